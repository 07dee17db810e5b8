// Builds a whole wireframe mockup of one screen from a named pattern, a
// colour set and an optional AI spec, without any AI and always the same way
// for the same input.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "model/mockup.h"
#include "services/mockup_spec.h"
#include "services/mockup_tokens.h"

namespace vx::app {

struct ComposeInput {
    QString name;         // the project's name, trimmed ("Proyecto" when empty)
    QString description;  // trimmed; may be empty
    // "dashboard", "login", "listado", "formulario", "detalle", "tienda", "feed", "hud" or "wizard"
    QString pattern;
    MockupTokens tokens;
    QStringList entities;  // may be empty
    QString style;         // only copied into the document's tokens
    std::optional<MockupSpec> spec;
};

namespace composer {

// How a node looks; colours are token texts, none leaves the field empty.
struct Look {
    std::optional<QString> fill;
    std::optional<QString> border;
    double borderWidth = 0;
    double radius = 0;
    std::optional<MockupText> text;
};

// The optional parts of a text node; colour none means the token `text`.
struct TextLook {
    qint64 weight = 500;
    std::optional<QString> colour;
    QString align = QStringLiteral("left");
    qint64 maxLines = 0;
};

}  // namespace composer

class MockupComposer {
public:
    MockupComposer(ComposeInput input, MockupTokens tokens);

    // The document of the input's pattern; any other pattern id, "dashboard"
    // included, gives the dashboard. Ids restart at 0 on every call.
    MockupDoc compose();

private:
    using Look = composer::Look;
    using TextLook = composer::TextLook;

    MockupDoc dashboard();
    MockupDoc login();
    MockupDoc listing();
    MockupDoc entryForm();
    MockupDoc detail();
    MockupDoc shop();
    MockupDoc feed();
    MockupDoc hud();
    MockupDoc stepAssistant();

    QString _id(VisualKind kind);
    VisualNode _node(VisualKind kind, const QString& name, double x, double y, double w, double h,
                     Look look = {}, std::vector<VisualNode> children = {});
    MockupText textOf(const QString& value, double size, const TextLook& look) const;
    VisualNode _text(const QString& name, const QString& value, double x, double y, double w, double size,
                     double h, const TextLook& look = {});
    VisualNode _button(const QString& label, double x, double y, double w, double h, bool primary = true,
                       double size = 13);
    VisualNode _input(const QString& label, double x, double y, double w);
    VisualNode _card(const QString& name, double x, double y, double w, double h,
                     std::vector<VisualNode> children);
    VisualNode _header(const QStringList& items = {});
    VisualNode _table(const QString& name, double x, double y, double w, double h, int rows = 5);
    MockupDoc _doc(const QString& name, std::vector<VisualNode> nodes, double width, double height) const;

    QStringList _entities() const;
    static QString _cap(const QString& text);
    QStringList _tableColumns() const;
    QList<QStringList> _tableRows() const;
    // The named section of the spec, or null without a spec or section.
    const MockupSpecSection* section(const QString& kind) const;
    // The section's items when the section exists (even when empty), else `fallback`.
    QStringList itemsOr(const QString& kind, const QStringList& fallback) const;

    ComposeInput input_;
    MockupTokens t_;
    int counter_ = 0;
};

}  // namespace vx::app
