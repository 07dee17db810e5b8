// The semantic content of a screen as an AI provider proposes it (title,
// menu, KPIs, table, form fields, actions, hero texts, posts), read from the
// provider's reply text, and the system prompt that asks for it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vx::app {

struct MockupSpecSection {
    QString kind;  // "menu", "kpis", "table", "form", "actions", "hero", "posts"
    QString title;
    QStringList items;  // a KPI is "label|value|delta", a post "author|time|text"
    QList<QStringList> rows;
};

struct MockupSpec {
    QString title;
    QList<MockupSpecSection> sections;

    // The first section whose kind is exactly `kind`, or null.
    const MockupSpecSection* section(const QString& kind) const;
};

// The system prompt asking for a spec of a screen of the given pattern label.
QString mockupSpecSystemPrompt(const QString& patternLabel);

// The spec in a reply: the outermost braces of the text (inside a code fence
// when there is one). A reply without a JSON object, with invalid JSON, with
// nesting past 128 levels or with a value that is not an object gives the
// empty spec; a section whose "items" is neither a list nor null raises
// TypeError.
MockupSpec parseMockupSpec(const QString& reply);

}  // namespace vx::app
