// What one notification of the controller leaves the canvas to draw: the
// visible level's cards and connections in scene units. The minimap shows the
// same frame and the card painter draws its cards.
#pragma once

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

#include "model/kinds.h"
#include "ui/editor/blueprint_canvas.h"
#include "ui/editor/canvas_geometry.h"
#include "ui/editor/canvas_raster.h"

namespace vx::app {

struct BlueprintCanvas::Card {
    QString id;
    NodeKind kind = NodeKind::component;
    QString name;
    QString description;
    QRectF rect;
    bool collapsed = false;
    bool container = false;
    bool selected = false;
    bool assist = false;
    bool pendingProposal = false;
    bool hasCode = false;
    int children = 0;
    int external = 0;

    bool sameLook(const Card& other) const {
        return kind == other.kind && collapsed == other.collapsed && container == other.container &&
               selected == other.selected && assist == other.assist &&
               pendingProposal == other.pendingProposal && hasCode == other.hasCode &&
               children == other.children && (external > 0) == (other.external > 0) && name == other.name &&
               description == other.description;
    }
};

struct BlueprintCanvas::Link {
    QString id;
    int source = -1;
    int target = -1;
    ConnectionKind kind = ConnectionKind::flow;
    bool selected = false;
    QString text;
    canvas::Cubic curve;
    QRectF pill;  // scene units

    bool sameAs(const Link& other) const {
        return kind == other.kind && selected == other.selected && curve.p0 == other.curve.p0 &&
               curve.p3 == other.curve.p3 && text == other.text;
    }
};

struct BlueprintCanvas::Frame {
    QList<Card> cards;
    QHash<QString, int> cardIndex;
    QList<Link> links;
    QList<canvas::LinkStroke> strokes;  // one per link, for the scene layer
    std::optional<QString> container;
    bool flat = false;
    std::optional<canvas::Cubic> pending;
};

}  // namespace vx::app
