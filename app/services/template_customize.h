// A project template's document customised by the user's answers: every
// chosen option and every non-blank free text carries small edit operations
// ("set", "add", "remove") that run on a copy of the document.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "common/wire_enum.h"
#include "model/project_template.h"

namespace vx::app {

// The answer to one customisation question.
struct TemplateAnswer {
    std::optional<QString> optionId;
    QString text;

    bool operator==(const TemplateAnswer&) const = default;
};

// Question id -> answer.
using TemplateAnswers = QHash<QString, TemplateAnswer>;

// The template's document after the ops of the answers, in question order.
// Throws as applyTemplateOps does; nothing is applied partly.
Json customizedDocument(const ProjectTemplate& projectTemplate, const TemplateAnswers& answers);

// A new document: `document` after `ops`, one after another, each seeing the
// ones before. `answerText` is what an op with "value_from": "text" stores.
// std::invalid_argument for an unknown op, TypeError for any other mismatch;
// the input never changes.
Json applyTemplateOps(const Json& document, const QList<Json>& ops, const QString& answerText);

}  // namespace vx::app
