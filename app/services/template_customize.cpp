/*
 * Turns a user's answers into a flat list of edit ops and runs them on a copy of the template's
 * JSON document. customizedDocument gathers the ops in question order, and applyTemplateOps passes
 * them one by one to applyOne, which walks the dotted module path and edits the member at its end.
 * A throw discards the copy, so the caller gets the full result or an exception.
 */
#include "services/template_customize.h"

#include <stdexcept>

#include "common/core_exception.h"

namespace vx::app {

namespace {

QString requiredOpText(const Json& op, const char* key) {
    const auto it = op.find(key);
    if (it == op.end() || !it->is_string())
        throw TypeError(
            QStringLiteral("La op de plantilla necesita el texto \"%1\"").arg(QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

// A missing key reads as JSON null, so a "set" or "add" without "value" stores null instead of
// failing.
Json memberOr(const Json& op, const char* key) {
    const auto it = op.find(key);
    return it == op.end() ? Json() : *it;
}

void applyOne(Json& document, const Json& op, const QString& answerText) {
    if (!op.is_object()) throw TypeError(QStringLiteral("La op de plantilla no es un objeto"));
    const QString name = requiredOpText(op, "op");
    const QString module = requiredOpText(op, "module");
    const QStringList parts = module.split(QLatin1Char('.'));
    Json* container = &document;
    // Stops one part short, since the last part names the member to edit: "a.b.c" walks through a
    // and b and leaves c for the lookup below. A path without a dot skips the loop and names a
    // member of the document itself.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const auto it = container->find(parts[i].toStdString());
        if (it == container->end() || !it->is_object())
            throw TypeError(
                QStringLiteral("La ruta \"%1\" no lleva a un objeto en \"%2\"").arg(module, parts[i]));
        container = &*it;
    }
    const std::string memberName = parts.last().toStdString();
    const auto member = container->find(memberName);
    const auto wrongKind = [&](const char* kind) {
        return TypeError(QStringLiteral("\"%1\" no es %2").arg(module, QLatin1String(kind)));
    };

    if (name == QLatin1String("set")) {
        if (member == container->end() || !member->is_object()) throw wrongKind("un objeto");
        const QString field = requiredOpText(op, "field");
        // "value_from": "text" wins over a "value" in the same op; with anything else in
        // "value_from" the "value" is used.
        Json value = memberOr(op, "value_from") == Json("text") ? Json(answerText.toStdString())
                                                                : memberOr(op, "value");
        (*member)[field.toStdString()] = std::move(value);
    } else if (name == QLatin1String("add")) {
        if (member == container->end() || !member->is_array()) throw wrongKind("una lista");
        member->push_back(memberOr(op, "value"));
    } else if (name == QLatin1String("remove")) {
        const Json target(requiredOpText(op, "target").toStdString());
        if (member == container->end() || !member->is_array()) throw wrongKind("una lista");
        // Drops every element whose id or code equals the target, and no match is not an error. An
        // element with neither key compares null with a text and stays. The list is replaced after
        // the loop, so a throw on a non-object leaves it whole.
        Json kept = Json::array();
        for (const Json& element : *member) {
            if (!element.is_object()) throw wrongKind("una lista de objetos");
            if (memberOr(element, "id") == target || memberOr(element, "code") == target) continue;
            kept.push_back(element);
        }
        *member = std::move(kept);
    } else {
        throw std::invalid_argument((QStringLiteral("Op de plantilla desconocida: ") + name).toStdString());
    }
}

}  // namespace

Json applyTemplateOps(const Json& document, const QList<Json>& ops, const QString& answerText) {
    // Work on a copy so that a failing op leaves the caller's document as it was.
    Json copy = document;
    for (const Json& op : ops)
        applyOne(copy, op, answerText);
    return copy;
}

Json customizedDocument(const ProjectTemplate& projectTemplate, const TemplateAnswers& answers) {
    QList<Json> ops;
    QString answerText;
    for (const TemplateQuestion& question : projectTemplate.customization) {
        const auto found = answers.constFind(question.id);
        if (found == answers.constEnd()) continue;
        const TemplateAnswer& answer = *found;
        // No option and blank text together count as unanswered.
        if (!answer.optionId && answer.text.trimmed().isEmpty()) continue;
        if (answer.optionId) {
            for (const TemplateOption& option : question.options) {
                if (option.id != *answer.optionId) continue;
                // The first option with the chosen id supplies its ops; an unknown id adds none.
                ops.append(option.ops);
                break;
            }
        }
        if (!question.textField) continue;
        const QString text = answer.text.trimmed();
        if (text.isEmpty()) continue;
        // Queued after the option's ops, so the text's op works on what they changed.
        ops.append(question.textField->op);
        answerText = text;
    }
    return applyTemplateOps(projectTemplate.document, ops, answerText);
}

}  // namespace vx::app
