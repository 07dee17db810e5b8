// The wizard's plan: the answers as sections, the megaprompt built from them
// and the design, its parts as the user edits them.
#include "state/new_project_wizard_state.h"

#include <algorithm>

#include "common/json_reader.h"
#include "core/vermilux_core.h"

namespace vx::app {

namespace {

// Turns the wizard's answers into JSON sections and into a megaprompt whose parts the user can
// edit. _rebuildMega gathers the design and the answers in a MegaInput, builds the prompt, merges
// the stored edits from _parts and refreshes the edit field; _planMd renders whatever _mega then
// holds. Editing or acknowledging a part goes through _invalidateResponses, which drops the review
// and the saved-plan mark. Sorted copies keep the order of selection from changing the sections.
QStringList sortedCopy(QStringList list) {
    std::sort(list.begin(), list.end());
    return list;
}

using read::textOf;

// Body of the "trama" part, put by _rebuildMega in place of the built one. The Spanish and English
// texts have to be changed together, as the interface language picks between them.
constexpr const char* kTramaEs =
    "Este megaprompt es un borrador de diseño, no una orden para producir software. Lee identidad, contexto, "
    "visual, lógica, recursos, equipo y decisiones en conjunto. Vincula cada recomendación con el objetivo y "
    "un "
    "criterio verificable. Si dos partes discrepan, detente y pregunta: ninguna gana por ser más específica. "
    "No "
    "inventes alcance, datos ni decisiones. Propón cambios razonados y espera aprobación. Completa "
    "requisitos, "
    "permisos, errores y pruebas en el diseño editable antes de exportar un contrato final.";
constexpr const char* kTramaEn =
    "This megaprompt is a design draft, not an instruction to produce software. Read identity, context, "
    "visuals, "
    "logic, resources, team and decisions together. Tie recommendations to the goal and a verifiable "
    "criterion. "
    "Stop and ask about conflicts; no section wins merely by being more specific. Never invent scope, data "
    "or "
    "decisions. Propose reasoned changes and wait for approval. Complete requirements, permissions, errors "
    "and "
    "tests in the editable design before exporting a final contract.";
// Takes the place of the "decisiones" body only when _pending() is empty; otherwise the built list
// stays.
constexpr const char* kDecisionsEs =
    "Pendiente de revisión: alcance y exclusiones, usuarios y permisos, reglas y errores, criterios de "
    "aceptación. "
    "La ausencia de preguntas no significa que el alcance esté cerrado.";
constexpr const char* kDecisionsEn =
    "Needs review: scope and exclusions, users and permissions, rules and errors, acceptance criteria. No "
    "questions recorded does not mean the scope is settled.";

}  // namespace

// ---- Plan ----

Json NewProjectWizardState::_inputSections(bool includeFolder) const {
    // Text fields go in untrimmed, unlike in _brief, so even a trailing space changes the result.
    Json sections = Json::object();
    Json identity = Json::object();
    identity["name"] = toStdString(_nameCtrl.text());
    identity["intent"] = toStdString(_intentCtrl.text());
    identity["description"] = toStdString(_descriptionCtrl.text());
    sections["identity"] = identity;
    // Without includeFolder the key is absent, not null.
    if (includeFolder) sections["folder"] = toStdString(_folderCtrl.text());
    Json stack = Json::object();
    stack["platform"] = toStdString(_platform);
    // Picking Rust then C++ gives the same list as C++ then Rust. Engines, assets and roles are
    // sorted likewise.
    stack["languages"] = read::textListToJson(sortedCopy(_languages));
    stack["engines"] = read::textListToJson(sortedCopy(_engines));
    stack["database"] = toStdString(_database);
    sections["stack"] = stack;
    Json visual = Json::object();
    visual["palette"] = toStdString(_palette);
    visual["custom_hex"] = toStdString(_customHexCtrl.text());
    visual["style"] = toStdString(_style);
    visual["pattern"] = toStdString(_pattern);
    visual["assets"] = read::textListToJson(sortedCopy(_assets));
    sections["visual"] = visual;
    // Entities, templates and skills keep their own order, so reordering them does change the
    // sections.
    sections["entities"] = read::textListToJson(_entities);
    Json templates = Json::array();
    for (const QString& id : _templateIds) {
        Json item = Json::object();
        item["id"] = toStdString(id);
        // Null means the catalog is not loaded; a loaded catalog without this id gives an empty
        // title and an empty list.
        if (_catalog) {
            QString title;
            QStringList gives;
            for (const CodeTemplate& t : _catalog->templates) {
                if (t.id != id) continue;
                // Appends instead of assigning, so entries that share an id are all reflected.
                title += t.title;
                gives += t.gives;
            }
            item["title"] = toStdString(title);
            item["gives"] = read::textListToJson(gives);
        } else {
            item["title"] = nullptr;
            item["gives"] = nullptr;
        }
        templates.push_back(item);
    }
    sections["templates"] = templates;
    Json skills = Json::array();
    for (const QString& id : _skillIds) {
        Json item = Json::object();
        item["id"] = toStdString(id);
        // An id with no known name gives null, which stays distinct from a known but empty name.
        item["name"] =
            _skillNameById.contains(id) ? Json(toStdString(_skillNameById.value(id))) : Json(nullptr);
        item["specialty"] = _skillSpecialtyById.contains(id)
                                ? Json(toStdString(_skillSpecialtyById.value(id)))
                                : Json(nullptr);
        skills.push_back(item);
    }
    sections["skills"] = skills;
    sections["roles"] = read::textListToJson(sortedCopy(_roles));
    sections["expert"] = expert ? Json(toStdString(expert->name)) : Json(nullptr);
    sections["pending"] = read::textListToJson(_pending());
    return sections;
}

void NewProjectWizardState::_rebuildMega() {
    MegaInput input;
    if (_blueprint) {
        const Json* nodes = read::find(*_blueprint, "nodes");
        // Every level is checked for its type, so a malformed design contributes fewer lines
        // instead of stopping the rebuild.
        if (nodes && nodes->is_array()) {
            for (const Json& node : *nodes) {
                if (!node.is_object()) continue;
                QString pseudocode;
                // The try covers one node: if its program cannot be read or rendered, the node is
                // still listed, with empty pseudocode.
                try {
                    const Json* spec = read::find(node, "spec");
                    if (spec && spec->is_object()) {
                        const Json* content = read::find(*spec, "content");
                        // The fields may sit under "content" or directly in the spec, and a null
                        // content counts as absent. So {"content": {"pseudocode": P}} and
                        // {"pseudocode": P} both lead to P.
                        const Json& body = content && !content->is_null() ? *content : *spec;
                        const Json* program = body.is_object() ? read::find(body, "pseudocode") : nullptr;
                        if (program && program->is_object())
                            pseudocode =
                                core().renderPseudocode(Program::fromJson(*program), QStringLiteral("es"));
                    }
                } catch (const std::exception&) {
                    pseudocode.clear();
                }
                input.nodes.append(MegaNodeLine{
                    textOf(read::find(node, "id")), textOf(read::find(node, "kind")),
                    textOf(read::find(node, "name")), textOf(read::find(node, "description")), pseudocode});
            }
        }
        const Json* connections = read::find(*_blueprint, "connections");
        if (connections && connections->is_array()) {
            for (const Json& c : *connections) {
                if (!c.is_object()) continue;
                input.connections.append(
                    MegaConnectionLine{textOf(read::find(c, "source")), textOf(read::find(c, "target")),
                                       textOf(read::find(c, "kind")), textOf(read::find(c, "label"))});
            }
        }
    }
    if (_catalog) {
        // The outer loop runs over the chosen ids, so templates keep the user's order and not the
        // catalog's. Ids the catalog lacks add nothing.
        for (const QString& id : _templateIds)
            for (const CodeTemplate& t : _catalog->templates)
                if (t.id == id)
                    input.templates.append(MegaTemplate{t.title, t.gives.join(QStringLiteral(" · "))});
    }
    for (const QString& id : _skillIds)
        input.skills.append(MegaSkill{_skillNameById.value(id), _skillSpecialtyById.value(id)});
    // Roles come out in the order of _teamRoles(), and a selected role missing from that list is
    // left out.
    for (const TeamRole& role : _teamRoles())
        if (_roles.contains(role.role))
            input.experts.append(MegaExpert{role.role, role.skills, role.specialty});

    input.snapshot = _snapshot();
    input.description = _descriptionCtrl.text();
    input.codeFolder = _folderCtrl.text().trimmed();
    // A named palette wins over the hex value, as in _brief. With neither, the name stays unset
    // while the colours below are still filled from _currentPalette().
    if (!_palette.isEmpty()) {
        input.paletteName = _palette;
    } else if (!_customHexCtrl.text().trimmed().isEmpty()) {
        input.paletteName = QStringLiteral("personalizada");
    }
    const WizPalette palette = _currentPalette();
    input.paletteColors = {palette.background, palette.accent, palette.secondary};
    input.assetSources = _assets;
    input.referenceScreen = _patternLabel();
    input.pendingDecisions = _pending();
    input.blueprintName = _designName;
    if (_mockup) {
        input.mockupName = _mockup->name.value_or(QString());
        // Four top-level children at 1280 by 800 give "4 secciones · viewport 1280×800". Only
        // direct children of the root are counted, and the casts print the size as whole numbers.
        input.mockupSummary = QStringLiteral("%1 secciones · viewport %2×%3")
                                  .arg(qsizetype(_mockup->root.children.size()))
                                  .arg(qint64(_mockup->width))
                                  .arg(qint64(_mockup->height));
    }
    input.blueprintWarnings = _blueprintWarnings;

    MegaPrompt mega = buildMegaPrompt(input);
    // The replacement bodies go in before _parts.merge; set afterwards, they would overwrite an
    // edit the merge had brought in.
    if (MegaPart* trama = mega.part(QStringLiteral("trama"))) trama->body = _text(kTramaEn, kTramaEs);
    if (_pending().isEmpty())
        if (MegaPart* decisions = mega.part(QStringLiteral("decisiones")))
            decisions->body = _text(kDecisionsEn, kDecisionsEs);
    _parts.merge(mega);
    _mega = std::move(mega);
    // The pointer is taken from _mega after the move, as the local one has been emptied. The field
    // is set only when its text differs, which spares it a needless update while the user types.
    if (const MegaPart* selected = _mega->part(_selectedPart))
        if (_partEditCtrl.text() != selected->body) _partEditCtrl.setText(selected->body);
}

QString NewProjectWizardState::_planMd() const {
    // Empty until the first rebuild; callers get no error.
    if (!_mega) return QString();
    // A set clock fixes the date in the plan, so the same input can render the same text.
    return _mega->renderPlanMd(clock ? clock() : QDateTime::currentDateTime());
}

void NewProjectWizardState::_invalidateResponses() {
    // Raising the epoch gives earlier requests a number that no longer matches the current one.
    // The busy flags below are cleared at once, without waiting for those requests to end.
    ++_responsesEpoch;
    // The plan on disk may no longer match the current answers, so it stops counting as saved; the
    // file itself is not touched.
    _planSaved = false;
    _savedPlanPath.clear();
    _critique.clear();
    _reviewed = false;
    _reviewError.reset();
    _reviewing = false;
    _aiBusy = false;
    for (auto& guide : _guides)
        guide.invalidate();
}

void NewProjectWizardState::selectPart(const QString& partId) {
    // The id is kept even if no such part exists yet; the field then keeps its old text, and a
    // later rebuild that has the part fills it.
    _selectedPart = partId;
    if (_mega)
        if (const MegaPart* part = _mega->part(partId)) _partEditCtrl.setText(part->body);
    notify();
}

void NewProjectWizardState::editSelectedPart(const QString& text) {
    // The field takes the text even when there is no part to store it in; in that case nothing is
    // invalidated and no notice is sent.
    _partEditCtrl.setText(text);
    if (!_mega) return;
    MegaPart* part = _mega->part(_selectedPart);
    if (!part) return;
    // A part that came from "ia" becomes "mixto" once edited and stays so on further edits; one of
    // any other origin becomes "manual".
    const bool mixed = part->origin == QLatin1String("ia") || part->origin == QLatin1String("mixto");
    _parts.edit(*part, text, mixed ? QStringLiteral("mixto") : QStringLiteral("manual"));
    // Runs after the edit is stored, so listeners told by notify() see the new text together with
    // the cleared review.
    _invalidateResponses();
    notify();
}

void NewProjectWizardState::acknowledgeSelectedPart() {
    _parts.acknowledge(_selectedPart);
    // Acknowledging counts as a change like an edit does: the review and the saved mark are
    // dropped here too.
    _invalidateResponses();
    notify();
}

void NewProjectWizardState::setReaderMode(const QString& mode) {
    // Changes the display mode alone; a saved plan stays marked as saved and the review is kept.
    _readerMode = mode;
    notify();
}

}  // namespace vx::app
