// Readable differences between two design documents: where each lies, named
// with readable labels in Spanish or English, and its old and new values as
// plain text. Shown before anything an assistant produced replaces a document.
#pragma once

#include <QList>
#include <QString>

#include "common/wire_enum.h"

namespace vx::app {

struct PlanningChange {
    QString section;  // the document's top-level key
    QString label;    // readable path inside it, " / " between steps; empty for a plain member
    QString before;
    QString after;

    bool operator==(const PlanningChange&) const = default;
};

// "es" gives the Spanish labels and texts, any other code the English ones.
QList<PlanningChange> diffPromptProjects(const Json& before, const Json& after, const QString& language);

// The readable name of a module, field or record member; a name outside the
// table with "_" read as spaces.
QString planningLabel(const QString& name, const QString& language);

// A value as readable text: nested maps and lists on indented lines.
QString _human(const Json& value, const QString& language, int depth = 0);

// Deep equality: member order of maps does not matter; 3 equals 3.0.
bool _same(const Json& a, const Json& b);

}  // namespace vx::app
