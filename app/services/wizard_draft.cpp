#include "services/wizard_draft.h"

#include "common/json_reader.h"

namespace vx::app {

namespace {

Json listOrEmpty(const Json& document, const char* key) {
    const Json* value = read::find(document, key);
    return value && value->is_array() ? *value : Json::array();
}

void removeById(Json& list, const std::string& id) {
    Json kept = Json::array();
    for (const Json& item : list) {
        const Json* itemId = item.is_object() ? read::find(item, "id") : nullptr;
        if (itemId && itemId->is_string() && itemId->get<std::string>() == id) continue;
        kept.push_back(item);
    }
    list = std::move(kept);
}

void appendOnce(Json& list, const char* text) {
    for (const Json& item : list)
        if (item.is_string() && item.get<std::string>() == text) return;
    list.push_back(text);
}

bool alwaysHandedOff(const QString& key) {
    return key == QLatin1String("logica") || key == QLatin1String("recursos") ||
           key == QLatin1String("equipo") || key == QLatin1String("decisiones");
}

}  // namespace

Json wizardHandoffDocument(const Json& document, const MegaPrompt& mega, const QSet<QString>& editedPartIds) {
    Json copy = document;
    if (!copy.is_object()) copy = Json::object();
    Json contexts = listOrEmpty(copy, "contexts");
    Json notes = listOrEmpty(copy, "notes");

    for (const MegaPart& part : mega.parts) {
        if (part.key == QLatin1String("trama")) continue;
        const bool edited = editedPartIds.contains(part.key);
        if (!edited && !alwaysHandedOff(part.key)) continue;
        const QString contextId = QStringLiteral("wizard-part-") + part.key;
        removeById(contexts, toStdString(contextId));
        Json context = Json::object();
        context["id"] = toStdString(contextId);
        const bool technical = part.key == QLatin1String("contexto") || part.key == QLatin1String("logica");
        context["kind"] = technical ? "tecnologico" : "referencia";
        context["title"] = toStdString(QStringLiteral("Wizard · ") + part.title);
        context["summary"] = toStdString(part.body);
        context["source_note"] =
            edited ? toStdString(
                         QStringLiteral("Borrador editado (") + part.origin +
                         QStringLiteral("). Pendiente de conciliar con los campos estructurados; no es una "
                                        "decisión aprobada adicional."))
                   : std::string(
                         "Referencia inicial del wizard, no contrato adicional. El diseño editable es la "
                         "fuente vigente.");
        contexts.push_back(std::move(context));
        if (!edited) continue;
        const QString noteId = QStringLiteral("wizard-reconcile-") + part.key;
        removeById(notes, toStdString(noteId));
        Json note = Json::object();
        note["id"] = toStdString(noteId);
        note["kind"] = "task";
        note["status"] = "open";
        note["text"] =
            toStdString(QStringLiteral("Conciliar el borrador «") + part.title +
                        QStringLiteral("» en Contextos (") + contextId +
                        QStringLiteral(") con su módulo antes de aprobar o implementar. No resolver "
                                       "discrepancias automáticamente."));
        notes.push_back(std::move(note));
    }
    copy["contexts"] = contexts;
    copy["notes"] = notes;

    Json instructions = read::objectOrEmpty(copy, "instructions");
    instructions["notes"] = toStdString(mega.bodyOf());
    Json order = listOrEmpty(instructions, "must_read_order");
    appendOnce(order, "PROMPTPROJECT.md");
    if (!contexts.empty()) appendOnce(order, "06-contextos/");
    instructions["must_read_order"] = order;
    copy["instructions"] = instructions;
    return copy;
}

}  // namespace vx::app
