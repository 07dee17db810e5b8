// What the workspace screen's card shows of one blueprint: counts of its
// entities, screens, processes, mockups and dependencies, and the nodes its
// chips stand for. Widget-free.
#pragma once

#include <QList>
#include <QString>

#include "model/blueprint.h"

namespace vx::app {

struct BlueprintOverview {
    static constexpr int kMaxChips = 40;

    int entities = 0;
    int screens = 0;
    int processes = 0;
    int mockups = 0;
    int dependencies = 0;
    // Entities, then screens, then processes, kept by the query, at most kMaxChips.
    QList<const BlueprintNode*> chips;
};

// `query` is trimmed and in lower case; empty keeps every chip.
BlueprintOverview overviewOf(const Blueprint& blueprint, const QString& query);

}  // namespace vx::app
