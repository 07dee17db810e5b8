/*
 * Turns an idea into a team of experts with questions, then into a stored blueprint, a mockup or
 * both, and can also have the open blueprint reviewed. Each AI step is asynchronous: a room method
 * checks that it may start, sets `busy` and the status, and hands free functions a copy of what
 * they need, because the room can disappear before the reply comes. Replies are parsed, checked by
 * the core and stored through the application state; the room is updated only if it still exists.
 * Pending decisions of the brief are resolved before the first blueprint request and written back
 * when the user applies them.
 */
#include "state/room_state.h"

#include <QDateTime>
#include <QPointer>
#include <algorithm>
#include <memory>

#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "l10n/common_texts.h"
#include "model/mockup.h"
#include "services/ai/ai_controller.h"
#include "services/ai/ai_json_read.h"
#include "state/app_state.h"
#include "state/core_not_open.h"
#include "state/editor_controller.h"

namespace vx::app {
namespace {

constexpr Text kAnalyzing{"Analyzing the idea…", "Analizando la idea…"};
// This text and the others ending in "Reason: " are prefixes: `followedBy` joins the cause to
// them, so the trailing colon and space have to stay in both languages.
constexpr Text kAnalysisFailed{
    "The AI could not convene the team, so the default experts and questions stay. Reason: ",
    "La IA no pudo convocar al equipo, así que se mantienen los expertos y las preguntas predeterminados. "
    "Motivo: "};
// For a reply that brought usable questions but no usable expert: the team stays at its default
// while the questions are the AI's, so the text must not claim that the questions stayed too.
constexpr Text kAnalysisKeptTeam{
    "The AI could not convene the team, so the default experts stay. Reason: ",
    "La IA no pudo convocar al equipo, así que se mantienen los expertos predeterminados. Motivo: "};
constexpr Text kNamedNoExpert{"The reply named no expert backed by the catalog",
                              "La respuesta no nombró ningún experto respaldado por el catálogo"};
constexpr Text kNoSkills{"No relevant skills found. Load the catalog in Skills first.",
                         "No se encontraron skills relevantes. Cargue el catálogo en Skills."};
constexpr Text kSelectExpert{"Select at least one expert", "Seleccione al menos un experto"};
constexpr Text kGenerating{"The team is generating the Blueprint…", "El equipo está generando el Blueprint…"};
constexpr Text kPendingDecision{"Pending decision from the brief: ", "Decisión pendiente del brief: "};
constexpr Text kGenerated{"Blueprint generated and opened in the editor",
                          "Blueprint generado y abierto en el editor"};
constexpr Text kGeneratedNotice{
    "Blueprint generated: opened in the editor. Next flow step: Validate.",
    "Blueprint generado: abierto en el editor. Siguiente paso del flujo: Validar."};
constexpr Text kNotOpened{"The Blueprint was stored but not opened: the editor has unsaved changes.",
                          "El Blueprint se guardó pero no se abrió: el editor tiene cambios sin guardar."};
constexpr Text kDesigning{"The team is designing the screen…", "El equipo está diseñando la pantalla…"};
constexpr Text kMockupGenerated{"Mockup generated and opened in the Mockups section",
                                "Mockup generado y abierto en la sección Mockups"};
constexpr Text kMockupNotMade{"The Blueprint was generated and opened, but the mockup was not. Reason: ",
                              "El Blueprint se generó y se abrió, pero el mockup no. Motivo: "};
constexpr Text kOpenProject{"Open a project to submit it for review.",
                            "Abra un proyecto para someterlo a revisión."};
constexpr Text kReviewing{"The specialists are reviewing the project…",
                          "Los especialistas están revisando el proyecto…"};
constexpr Text kApplied{"Decisions applied to the brief: the expert signed its own recommendations.",
                        "Decisiones aplicadas al brief: el experto firmó sus propias recomendaciones."};

// Appended to the complete first prompt, with one "- message" line per core error after it; the
// final line break keeps the first error off the heading.
const char* const kRetryIntro =
    "\n\nThe previous structure failed validation. Return the complete corrected JSON.\nErrors:\n";
// Follows the compact brief directly, hence the leading line break.
const char* const kBriefClosing =
    "\nThe brief is the agreed planning contract: respect its stack, skills and starting pieces. If it "
    "conflicts "
    "with the idea, prefer the brief and say why.";

// The JSON keys named here are a contract with the code below: `resolvePending` looks for
// "resoluciones", and `_aplicarResoluciones` reads "pregunta", "respuesta", "razon" and "riesgo"
// from each item. Renaming one in the prompt means renaming it there as well. The question has to
// come back close to its original wording, since it is matched by text against the pending
// decisions.
const char* const kResolutionSystem =
    "Eres el experto de dominio de Vermilux Studio (Convención Vermilux).\n"
    "Recibes el brief de un proyecto y sus decisiones pendientes. Responde SOLO con JSON:\n"
    "{\"resoluciones\":[{\"pregunta\":\"…\",\"respuesta\":\"decisión concreta en una frase\",\"razon\":\"por "
    "qué\",\"riesgo\":\"bajo|medio|alto\"}]}\n"
    "Una resolución por cada pregunta pendiente, en el mismo orden.\n"
    "Si la pregunta depende de información que no está en el contexto, elige la opción más conservadora y "
    "dilo en \"riesgo\".\n"
    "Nunca inventes datos del negocio.\n";

// Decodes explicitly as UTF-8 because several literals passed here hold characters outside ASCII,
// such as "→", "·" and accented letters.
QString U(const char* text) {
    return QString::fromUtf8(text);
}

// Only the prefix is translated; the decision is the user's own text and reads the same in both
// languages.
LocalizedText pendingLine(const QString& decision) {
    return LocalizedText::followedBy(kPendingDecision, LocalizedText::same(decision));
}

// A missing key and a value that is not a string both give an empty text, so an incomplete AI
// reply can be read without a type error.
QString memberText(const Json& object, const char* key) {
    const Json* value = jsonAt(object, {key});
    return value && value->is_string() ? toQString(value->get<std::string>()) : QString();
}

// Starts from an explicit array so that an empty list is sent as [] and not as null.
Json roomTextList(const QStringList& items) {
    Json list = Json::array();
    for (const QString& item : items)
        list.push_back(toStdString(item));
    return list;
}

// The context a step carries through its waits: the application state lives
// as long as the app; the room may go away meanwhile.
struct StepContext {
    AppState* app;
    // Becomes null when the room is destroyed, so it has to be tested after each wait and after
    // each call that may switch the view.
    QPointer<RoomState> room;
    QString idea;
    // The ids go into the stored skill usage, the names into the prompts.
    QStringList skillIds;
    QStringList skillNames;
};

// Where the mockup half of a full design reports a mockup it could not make:
// the user is in the editor by then, with the room gone.
struct MockupHalf {
    // False when the mockup was asked for on its own: the room is then the place where a failure
    // shows, as its error or notes, and no notice is raised.
    bool afterBlueprint = false;
    std::function<void(const LocalizedText&)> announce;  // the window's notice, when given
};

// Last act of a step on the room. Status, notes and error are set before it, so that the single
// `changed` it emits shows them together with the released `busy`.
void endBusy(const QPointer<RoomState>& room) {
    if (!room) return;
    room->busy = false;
    emit room->changed();
}

// The mockup step; with the room gone it still stores the mockup and the
// usage, and leaves screen and view alone.
void runMockupStep(const StepContext& context, const MockupHalf& half = {}) {
    // Sets `busy` again even after a full design, because the blueprint half released it before
    // this step began.
    if (RoomState* room = context.room) {
        room->busy = true;
        room->error.reset();
        room->status = LocalizedText::of(kDesigning);
        emit room->changed();
    }
    AppState* app = context.app;
    app->ai()->client().complete(
        RoomEngine::mockupSystemPrompt(), RoomEngine::mockupUserPrompt(context.idea, context.skillNames),
        3200, true, [context, half, app](const AiOutcome<QString>& outcome) {
            // Refers to the copy of the context held by the callback, so it follows the room's
            // lifetime and reads null once the room is gone.
            const QPointer<RoomState>& room = context.room;
            // After a full design's blueprint nothing else would tell the user.
            const auto notMade = [&half, &room](const LocalizedText& reason) {
                if (!half.afterBlueprint) return;
                const LocalizedText line = LocalizedText::followedBy(kMockupNotMade, reason);
                // The window's notice comes first because it does not depend on the room; the
                // room's own signal is the fallback while the room exists.
                if (half.announce)
                    half.announce(line);
                else if (room)
                    emit room->notice(line);
            };
            // The outcome is opened inside the try, so an exception from it, from the parsers or
            // from the core ends in the one catch below.
            try {
                const RoomMockup parsed = RoomEngine::parseMockup(outcome.value());
                const MockupDoc document = MockupDoc::fromJson(parsed.document);
                // Looked up when the reply arrives and not when the request is sent, since the
                // core may have been closed during the wait. The calls below rely on
                // `refuseWithoutCore` not returning.
                VermiluxCore* core = app->core();
                if (!core) refuseWithoutCore();
                const MockupValidationReport report = core->validateMockup(document);
                // A refused mockup is not stored. The messages become one note each in the room
                // and a single line for the notice: "a" and "b" are announced as "a; b".
                if (!report.valid) {
                    QStringList messages;
                    for (const MockupIssue& issue : report.errors)
                        messages.append(issue.message);
                    if (room) {
                        room->notes.clear();
                        for (const QString& message : std::as_const(messages))
                            room->notes.append(LocalizedText::same(message));
                        room->status.reset();
                    }
                    endBusy(room);
                    notMade(LocalizedText::same(messages.join(U("; "))));
                    return;
                }
                // The mockup is tied to whatever project and blueprint are open at this moment.
                // Without one the id stays empty. After a full design these are normally the ones
                // just opened.
                const QString projectId = app->project() ? app->project()->id : QString();
                const QString blueprintId = app->editor() ? app->editor()->blueprint.id : QString();
                const Mockup mockup = core->createMockup(document, projectId, blueprintId);
                const SkillUsage usage = core->createSkillUsage(U("Diseñar pantalla: ") + context.idea,
                                                                U("implementador"), context.skillIds);
                core->setSkillUsageStatus(usage.id, U("executed"));
                // Set before the view changes, and also when the room is gone, so that the Mockups
                // section finds the new mockup selected whenever the user goes there.
                app->selectedMockupId = mockup.id;
                if (room) {
                    room->status = LocalizedText::of(kMockupGenerated);
                    room->notes.clear();
                    room->resolutions.clear();
                    // The room is finished with before the view is switched, because leaving the
                    // screen can destroy it. With the room already gone the user is somewhere
                    // else, and the view is left as it is.
                    endBusy(room);
                    app->setView(AppView::mockups);
                }
                return;
            } catch (const std::exception& failure) {
                if (room) {
                    room->error = shownFailure(failure);
                    room->status.reset();
                }
                endBusy(room);
                notMade(shownFailure(failure));
                return;
            }
            endBusy(room);
        });
}

// What the blueprint steps carry through their waits.
struct BlueprintRun {
    StepContext context;
    // Read once when the run starts, so the resolution request and the blueprint request work from
    // the same brief.
    std::optional<ProjectBrief> brief;
    QString answers;  // the chosen options, one "- question → option" line each
    bool thenMockup = false;
    // True when the stored blueprint may replace the editor's.
    std::function<bool()> guard;
    // The window's notice, when the screen gave one.
    std::function<void(const LocalizedText&)> announce;
};

using BlueprintRunPtr = std::shared_ptr<const BlueprintRun>;

// Stores the valid blueprint with its project and skill usage, then opens it
// unless the guard keeps the editor as it is; true when opened.
bool storeBlueprint(const BlueprintRun& run, const RoomBlueprint& parsed, VermiluxCore& core) {
    AppState* app = run.context.app;
    const QPointer<RoomState>& room = run.context.room;
    // An open project receives the blueprint; otherwise a project is created with the blueprint's
    // own title and summary. This happens before the guard is asked, so a blueprint the user
    // declines to open is still stored.
    const QString projectId =
        app->project() ? app->project()->id : core.createProject(parsed.title, parsed.summary).id;
    const Blueprint blueprint =
        core.createBlueprint(projectId, parsed.title, parsed.summary, parsed.document);
    const SkillUsage usage = core.createSkillUsage(run.context.idea, U("arquitecto"), run.context.skillIds);
    core.setSkillUsageStatus(usage.id, U("executed"));
    // Counts the nodes whose spec holds at least one pseudocode statement; a node without a spec,
    // or with an empty statement list, is not counted.
    int withCode = 0;
    for (const BlueprintNode& node : blueprint.nodes)
        if (node.spec && !node.spec->content.pseudocode.statements.empty()) ++withCode;
    if (room) {
        // The note gives the sizes of the stored blueprint: 5 nodes, 4 connections and 2 nodes
        // with statements read "5 nodos · 4 conexiones · 2 con pseudocódigo". It is announced
        // before the guard runs, so the result is on screen if the guard stops to ask the user.
        room->status = LocalizedText::of(kGenerated);
        room->phase = U("generated");
        room->notes = {LocalizedText::same(QStringLiteral("%1 nodos · %2 conexiones · %3 con pseudocódigo")
                                               .arg(blueprint.nodes.size())
                                               .arg(blueprint.connections.size())
                                               .arg(withCode))};
        emit room->changed();
    }
    // Opening replaces the editor's blueprint: unsaved edits are asked about first.
    if (!run.guard()) {
        // The room is tested again because the guard is outside code that may take its time.
        // Returning to the "experts" phase lets the user go on from the team. No signal is emitted
        // here: `receiveBlueprint` does it through `endBusy`.
        if (room) {
            room->error = LocalizedText::of(kNotOpened);
            room->phase = U("experts");
            room->status.reset();
        }
        return false;
    }
    // The project goes first, since it may have been created a moment ago and the blueprint
    // belongs to it; the view changes last, when the editor already has its content.
    app->openProject(projectId);
    app->openBlueprint(blueprint.id);
    app->setView(AppView::editor);
    // The room is gone with the switch; the notice is for the editor's window.
    if (run.announce)
        run.announce(LocalizedText::of(kGeneratedNotice));
    else if (room)
        emit room->notice(LocalizedText::of(kGeneratedNotice));
    return true;
}

// Declared ahead because request and reply call each other: a refused first reply sends the second
// request.
void requestBlueprint(const BlueprintRunPtr& run, const QString& userText, int number);

// One blueprint reply: a first one the core refuses is asked again once with
// the core's complaints; a second refusal is shown as notes.
void receiveBlueprint(const BlueprintRunPtr& run, const QString& userText, int number,
                      const AiOutcome<QString>& outcome) {
    // `number` is the attempt, 1 or 2. Validation errors on attempt 1 lead to one retry, and on
    // attempt 2 to notes, so the exchange cannot loop. An exception, for instance from a reply
    // that cannot be parsed, is shown at once and not retried.
    const QPointer<RoomState>& room = run->context.room;
    bool opened = false;
    try {
        const RoomBlueprint parsed = RoomEngine::parseBlueprint(outcome.value());
        VermiluxCore* core = run->context.app->core();
        if (!core) refuseWithoutCore();
        const ValidationReport report = core->validate(parsed.document);
        QStringList messages;
        for (const ValidationIssue& issue : report.errors)
            messages.append(issue.message);
        if (!messages.isEmpty() && number == 1) {
            QStringList lines;
            for (const QString& message : std::as_const(messages))
                lines.append(U("- ") + message);
            // The whole prompt is repeated because each request carries a single user message.
            // Returning here skips `endBusy` on purpose: the room stays busy until the second
            // reply has been dealt with.
            requestBlueprint(run, userText + QString::fromUtf8(kRetryIntro) + lines.join(QLatin1Char('\n')),
                             2);
            return;
        }
        if (!messages.isEmpty()) {
            if (room) {
                room->notes.clear();
                for (const QString& message : std::as_const(messages))
                    room->notes.append(LocalizedText::same(message));
                room->status.reset();
                room->phase = U("experts");
            }
        } else {
            opened = storeBlueprint(*run, parsed, *core);
        }
    } catch (const std::exception& failure) {
        // Also reached when storing or opening throws, so the room never stays in the "generating"
        // phase after a failure.
        if (room) {
            room->error = shownFailure(failure);
            room->phase = U("experts");
            room->status.reset();
        }
    }
    endBusy(room);
    // Only an opened blueprint is followed by the mockup, because the mockup takes its project and
    // blueprint ids from what is open; after a declined opening it would be tied to the wrong
    // blueprint.
    if (opened && run->thenMockup) runMockupStep(run->context, MockupHalf{true, run->announce});
}

void requestBlueprint(const BlueprintRunPtr& run, const QString& userText, int number) {
    // The callback keeps the prompt along with the run, since a retry is built by adding to it.
    run->context.app->ai()->client().completeChat(RoomEngine::blueprintSystemPrompt(),
                                                  {AiMessage{U("user"), userText}}, 4000, true,
                                                  [run, userText, number](const AiOutcome<QString>& outcome) {
                                                      receiveBlueprint(run, userText, number, outcome);
                                                  });
}

// The first blueprint request: the idea, the skills and the answers, and the
// brief once per screen life.
void startBlueprint(const BlueprintRunPtr& run) {
    // `briefSent` is raised before the request leaves, so later runs of the same room omit the
    // brief. The retry within this run still contains it, because it reuses the finished prompt.
    // If the room vanished while decisions were being resolved, the prompt goes out without the
    // brief.
    QPointer<RoomState> room = run->context.room;
    QString user = RoomEngine::blueprintUserPrompt(run->context.idea, run->context.skillNames, run->answers);
    if (run->brief && room && !room->briefSent) {
        room->briefSent = true;
        user += U("\n\n") + run->brief->compact() + QString::fromUtf8(kBriefClosing);
    }
    requestBlueprint(run, user, 1);
}

// Asks the AI to resolve the brief's pending decisions; the blueprint follows
// whatever the reply, and a failed request leaves no resolutions.
void resolvePending(const BlueprintRunPtr& run) {
    // The caller must have checked that the run has a brief; it is dereferenced without a test.
    const ProjectBrief& current = *run->brief;
    Json user = Json::object();
    user["proyecto"] = toStdString(current.projectName);
    user["intencion"] = toStdString(current.intent);
    user["stack"] = Json{{"plataformas", roomTextList(current.platforms)},
                         {"lenguajes", roomTextList(current.languages)},
                         {"bases", roomTextList(current.databases)}};
    user["pendientes"] = roomTextList(current.pendingDecisions);
    // Compact output, with invalid UTF-8 replaced: under the library's default handling a damaged
    // character in the brief would throw here and stop the run before the blueprint is requested.
    run->context.app->ai()->client().complete(
        QString::fromUtf8(kResolutionSystem),
        toQString(user.dump(-1, ' ', false, Json::error_handler_t::replace)), 1200, true,
        [run](const AiOutcome<QString>& outcome) {
            const QPointer<RoomState>& self = run->context.room;
            if (self && outcome.ok()) {
                // The old resolutions are replaced once the reply proves to hold an array, and
                // items that are not objects are dropped. A reply that cannot be parsed leaves the
                // list as `runBlueprint` emptied it, and the blueprint is requested next either
                // way.
                try {
                    const Json reply = parseJsonText(outcome.value().toUtf8());
                    if (const Json* list = jsonAt(reply, {"resoluciones"}); list && list->is_array()) {
                        self->resolutions.clear();
                        for (const Json& item : *list)
                            if (item.is_object()) self->resolutions.append(item);
                        emit self->changed();
                    }
                } catch (const AppException&) {
                }
            }
            startBlueprint(run);
        });
}

}  // namespace

RoomState::RoomState(AppState* app, QObject* parent) : QObject(parent), app_(app) {
    // With a configured AI the experts found by an analysis start out selected; without one the
    // user picks them, until `setAutomatic` says otherwise.
    automatic = isConfigured();
    app_->consumePendingIdea();
}

bool RoomState::isConfigured() const {
    return app_->ai() && app_->ai()->isConfigured();
}

// Read anew from the editor's metadata on each call, so it reflects decisions applied since the
// last one. Without an editor an empty object is read in its place.
std::optional<ProjectBrief> RoomState::brief() const {
    if (EditorController* editor = app_->editor())
        return ProjectBrief::fromBlueprintMetadata(editor->blueprint.metadata);
    return ProjectBrief::fromBlueprintMetadata(Json::object());
}

int RoomState::_specialtyColor(const QString& specialty) {
    // FNV-1a over the UTF-8 bytes, reduced to a colour index from 0 to 7. The same specialty gets
    // the same index in every run, which `qHash` with its per-process seed would not promise. The
    // byte is made unsigned first, as a negative `char` would flip the upper bits too; the
    // multiplication wraps at 32 bits by design. For "a" the hash is 0xE40C292C, so the index is
    // 4.
    std::uint32_t hash = 2166136261u;
    for (const char byte : specialty.toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return static_cast<int>(hash % 8u);
}

QString RoomState::_trim(const QString& text, int n) {
    // The ellipsis comes on top of the limit, so a cut text has n + 1 characters: with n = 5,
    // "catálogo" becomes "catál…".
    return text.size() > n ? text.left(n) + U("…") : text;
}

void RoomState::toggleExpert(int index) {
    // The order of selection is kept, and it sets the order in which `selectedSkills` lists the
    // skills.
    if (selected.contains(index))
        selected.removeAll(index);
    else
        selected.append(index);
    emit changed();
}

void RoomState::setAutomatic(bool on) {
    automatic = on;
    // Switching it off leaves the present selection alone, as a starting point for picking by
    // hand.
    if (on) {
        selected.clear();
        for (int i = 0; i < experts.size(); ++i)
            selected.append(i);
    }
    emit changed();
}

void RoomState::answer(int question, int option) {
    // The option is stored unchecked; `runBlueprint` leaves out an index that does not fit the
    // question.
    answers[question] = option;
    emit changed();
}

RoomState::Skills RoomState::selectedSkills() const {
    // Joins the skills of the chosen experts without repeats, in order of first appearance: ids
    // [a, b] and [b, c] give [a, b, c]. Ids and names are filtered separately, so two skills
    // sharing a name give two ids and one name; the lists must not be paired by position.
    Skills skills;
    for (const int index : selected) {
        if (index < 0 || index >= experts.size()) continue;
        const RoomExpert& expert = experts[index];
        for (const QString& id : expert.skillIds)
            if (!skills.ids.contains(id)) skills.ids.append(id);
        for (const QString& name : expert.skillNames)
            if (!skills.names.contains(name)) skills.names.append(name);
    }
    return skills;
}

// ---- analysis ---------------------------------------------------------------

void RoomState::_analyze() {
    const QString text = idea.trimmed();
    if (text.isEmpty() || busy) return;
    busy = true;
    error.reset();
    status = LocalizedText::of(kAnalyzing);
    phase = U("analyzing");
    // `selected` and `answers` hold positions in `experts` and `questions`, so they are emptied
    // together; a leftover index would point at another expert or question. The remaining lists
    // belong to the previous idea.
    experts.clear();
    selected.clear();
    questions.clear();
    answers.clear();
    notes.clear();
    resolutions.clear();
    findings.clear();
    analysisFailure.reset();
    emit changed();

    QList<SkillSummary> catalogue;
    QList<RoomExpert> team;
    QList<RoomQuestion> defaults;
    // The default team and questions are prepared before the AI is asked, so there is something to
    // fall back on whatever it replies. A failure here leaves nothing to show, hence the return to
    // "idle".
    try {
        VermiluxCore* core = app_->core();
        if (!core) refuseWithoutCore();
        catalogue = core->listSkills();
        // The recommendations are completed with the catalogue's description, looked up by skill
        // id; a skill not listed there gets an empty one.
        QHash<QString, SkillSummary> byId;
        for (const SkillSummary& skill : std::as_const(catalogue))
            byId.insert(skill.id, skill);
        QList<RoomRecommendation> records;
        for (const SkillRecommendation& found : core->recommendSkills(text))
            records.append(RoomRecommendation{
                found.skillId, found.name, found.specialty,
                byId.contains(found.skillId) ? byId[found.skillId].description : QString()});
        team = RoomEngine::expertsFromRecommendations(records);
        defaults = RoomEngine::fallbackQuestions();
        // Decisions still pending in the brief replace the general questions, one question each.
        // "Sí" is marked as recommended and so becomes the preselected answer.
        if (const std::optional<ProjectBrief> current = brief();
            current && !current->pendingDecisions.isEmpty()) {
            defaults.clear();
            for (const QString& decision : current->pendingDecisions)
                defaults.append(RoomQuestion{decision,
                                             {RoomOption{U("Sí"), true}, RoomOption{U("No"), false},
                                              RoomOption{U("Importa en fases posteriores"), false}}});
        }
    } catch (const AppException& failure) {
        error = shownFailure(failure);
        phase = U("idle");
        status.reset();
        busy = false;
        emit changed();
        return;
    }

    // Shared by the immediate path without AI and by the AI's callback. It captures nothing and
    // receives the room as a guarded pointer, so it can run after the room is gone and then does
    // nothing.
    const auto apply = [](const QPointer<RoomState>& room, QList<RoomExpert> found, QList<RoomQuestion> asked,
                          std::optional<LocalizedText> failure) {
        if (!room) return;
        room->analysisFailure = std::move(failure);
        room->experts = std::move(found);
        room->questions = std::move(asked);
        room->answers.clear();
        // Gives each question an answer in advance: its first recommended option, or option 0 when
        // none is. Flags false, true, true choose 1. A question without options also gets 0, which
        // `runBlueprint` later skips as out of range.
        for (int q = 0; q < room->questions.size(); ++q) {
            int chosen = 0;
            const QList<RoomOption>& options = room->questions[q].options;
            for (int o = 0; o < options.size(); ++o) {
                if (options[o].recommended) {
                    chosen = o;
                    break;
                }
            }
            room->answers[q] = chosen;
        }
        room->phase = U("experts");
        room->status.reset();
        room->selected.clear();
        // Without `automatic` the selection stays empty, and `readyToGenerate` refuses until the
        // user picks an expert.
        if (room->automatic)
            for (int i = 0; i < room->experts.size(); ++i)
                room->selected.append(i);
        if (room->experts.isEmpty()) room->error = LocalizedText::of(kNoSkills);
        room->busy = false;
        emit room->changed();
    };

    QPointer<RoomState> self(this);
    // With no AI, or no skills to offer it, the defaults are applied at once and no analysis
    // failure is reported.
    if (!isConfigured() || catalogue.isEmpty()) {
        apply(self, team, defaults, std::nullopt);
        return;
    }
    QStringList lines;
    // Holds the whole catalogue for checking the reply, while the prompt lists the first 30 skills
    // with shortened descriptions to keep its size bounded. With 50 skills, 30 lines are sent and
    // 50 entries are known to the parser.
    RoomCatalogue excerpt;
    for (const SkillSummary& skill : std::as_const(catalogue)) {
        excerpt.insert(skill.id, RoomSkillInfo{skill.name, skill.specialty, skill.description});
        if (lines.size() < 30)
            lines.append(skill.id + U(" | ") + skill.name + U(" | ") + _trim(skill.description, 160));
    }
    // The callback owns copies of the defaults, as the local lists are gone by the time the reply
    // arrives.
    app_->ai()->client().complete(
        RoomEngine::analysisSystemPrompt(),
        RoomEngine::analysisUserPrompt(text, lines.join(QLatin1Char('\n'))), 1600, true,
        [self, apply, team, defaults, excerpt](const AiOutcome<QString>& outcome) {
            QList<RoomExpert> found = team;
            QList<RoomQuestion> asked = defaults;
            std::optional<LocalizedText> failure;
            // The AI's team is a suggestion: on any failure, and on a reply
            // that names no usable expert, the defaults stay and the screen
            // says why; the reply's questions are taken all the same.
            try {
                auto [experts, questions] = RoomEngine::parseAnalysis(outcome.value(), excerpt);
                // Noted before the list is moved from, because the choice of the failure text
                // below still needs to know whether the reply brought questions.
                const bool ownQuestions = !questions.isEmpty();
                if (ownQuestions) asked = std::move(questions);
                if (!experts.isEmpty())
                    found = std::move(experts);
                else
                    failure = LocalizedText::followedBy(ownQuestions ? kAnalysisKeptTeam : kAnalysisFailed,
                                                        LocalizedText::of(kNamedNoExpert));
            } catch (const std::exception& error) {
                failure = LocalizedText::followedBy(kAnalysisFailed, shownFailure(error));
            }
            apply(self, std::move(found), std::move(asked), std::move(failure));
        });
}

// ---- blueprint --------------------------------------------------------------

bool RoomState::readyToGenerate() {
    // An empty idea or a step already running is refused silently; a missing expert or AI provider
    // is explained in `error`. Callers must return on false before they change any state.
    if (idea.trimmed().isEmpty() || busy) return false;
    if (selected.isEmpty()) {
        error = LocalizedText::of(kSelectExpert);
        emit changed();
        return false;
    }
    if (!isConfigured()) {
        error = LocalizedText::of(kConnectAiProvider);
        emit changed();
        return false;
    }
    return true;
}

void RoomState::_generate() {
    runBlueprint(false);
}

void RoomState::_generateAll() {
    runBlueprint(true);
}

void RoomState::runBlueprint(bool thenMockup) {
    if (!readyToGenerate()) return;
    // Skills, idea and answers are copied before the first request, so a change the user makes
    // during the wait does not mix into this run.
    const Skills skills = selectedSkills();
    const QString text = idea.trimmed();
    busy = true;
    error.reset();
    status = LocalizedText::of(kGenerating);
    phase = U("generating");
    notes.clear();
    resolutions.clear();
    emit changed();

    // Each answered question becomes one line, such as "- Offline? → Sí". A question with no
    // stored answer counts as option 0, and an index outside its options drops the line.
    QStringList answerLines;
    for (int q = 0; q < questions.size(); ++q) {
        const int chosen = answers.value(q, 0);
        if (chosen < 0 || chosen >= questions[q].options.size()) continue;
        answerLines.append(U("- ") + questions[q].question + U(" → ") + questions[q].options[chosen].label);
    }
    auto run = std::make_shared<BlueprintRun>();
    run->context = StepContext{app_, this, text, skills.ids, skills.names};
    run->brief = brief();
    run->answers = answerLines.join(QLatin1Char('\n')).trimmed();
    run->thenMockup = thenMockup;
    // Without a guard from the screen, unsaved edits are never dropped.
    run->guard = guardEdits ? guardEdits : [app = app_] { return !app->editor() || !app->editor()->dirty; };
    // Copied into the run, like the guard, because both are needed at the end, when the room may
    // no longer exist. The default guard holds the application state and not the room for the same
    // reason.
    run->announce = windowNotice;

    // The brief's pending decisions are sent for resolution once per screen life.
    if (run->brief && !pendingAsked && !run->brief->pendingDecisions.isEmpty()) {
        // Raised before the request, so a failed resolution is not asked again by this room.
        // Meanwhile the pending decisions are shown as notes. `resolvePending` starts the
        // blueprint itself, hence the return.
        pendingAsked = true;
        notes.clear();
        for (const QString& decision : run->brief->pendingDecisions)
            notes.append(pendingLine(decision));
        emit changed();
        resolvePending(run);
        return;
    }
    startBlueprint(run);
}

// Passes no `MockupHalf`, so a failure stays in the room's error or notes and raises no notice.
void RoomState::_generateMockup() {
    if (!readyToGenerate()) return;
    const Skills skills = selectedSkills();
    runMockupStep(StepContext{app_, this, idea.trimmed(), skills.ids, skills.names});
}

// ---- review -----------------------------------------------------------------

void RoomState::_review() {
    // Works on the open blueprint, so it needs neither an idea nor a selected expert; the chosen
    // experts' skills merely add to the prompt.
    if (busy) return;
    EditorController* editor = app_->editor();
    if (!editor) {
        error = LocalizedText::of(kOpenProject);
        emit changed();
        return;
    }
    if (!isConfigured()) {
        error = LocalizedText::of(kConnectAiProvider);
        emit changed();
        return;
    }
    busy = true;
    error.reset();
    status = LocalizedText::of(kReviewing);
    findings.clear();
    emit changed();

    // Plain text for the prompt: nodes as "- id [kind] name: description", then connections as "*
    // source -> target (kind · label)", with the label part left out when there is none.
    // Connections refer to nodes by id, which is why the node lines begin with it.
    QString listing;
    for (const BlueprintNode& node : editor->blueprint.nodes)
        listing += U("- ") + node.id + U(" [") + wireValue(node.kind) + U("] ") + node.name + U(": ") +
                   node.description + QLatin1Char('\n');
    for (const BlueprintConnection& connection : editor->blueprint.connections) {
        listing += U("* ") + connection.source + U(" -> ") + connection.target + U(" (") +
                   wireValue(connection.kind);
        if (connection.label) listing += U(" · ") + *connection.label;
        listing += U(")\n");
    }
    QStringList names;
    for (const int index : std::as_const(selected))
        if (index >= 0 && index < experts.size()) names += experts[index].skillNames;

    QPointer<RoomState> self(this);
    app_->ai()->client().complete(RoomEngine::reviewSystemPrompt(),
                                  RoomEngine::reviewUserPrompt(listing, names), 1600, true,
                                  [self](const AiOutcome<QString>& outcome) {
                                      // Unlike the blueprint and mockup steps, a review stores
                                      // nothing, so its reply has no use once the room is gone.
                                      if (!self) return;
                                      try {
                                          self->findings = RoomEngine::parseReview(outcome.value());
                                      } catch (const std::exception& failure) {
                                          self->error = shownFailure(failure);
                                      }
                                      // Runs after success and failure alike; `endBusy` then emits
                                      // the change that shows the findings or the error.
                                      self->status.reset();
                                      endBusy(self);
                                  });
}

// ---- resolutions ------------------------------------------------------------

void RoomState::_aplicarResoluciones() {
    EditorController* editor = app_->editor();
    const std::optional<ProjectBrief> current = brief();
    // With no editor, no brief or no resolutions there is nothing to write, so the offer is
    // withdrawn from the screen.
    if (!editor || !current || resolutions.isEmpty()) {
        resolutions.clear();
        emit changed();
        return;
    }
    // Taken once, so the decisions applied together carry the same time, in milliseconds since the
    // epoch.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QList<Json> resolved = current->resolvedDecisions;
    QStringList pending = current->pendingDecisions;
    for (const Json& resolution : std::as_const(resolutions)) {
        const QString question = memberText(resolution, "pregunta");
        // Besides having nothing to record, an empty question would clear the whole pending list
        // below, since every text contains the empty string.
        if (question.isEmpty()) continue;
        Json record = Json::object();
        record["pregunta"] = toStdString(question);
        record["respuesta"] = toStdString(memberText(resolution, "respuesta"));
        record["razon"] = toStdString(memberText(resolution, "razon"));
        record["riesgo"] = toStdString(memberText(resolution, "riesgo"));
        record["por"] = "experto-ia";
        record["cuando"] = now;
        resolved.append(std::move(record));
        // The AI may shorten or extend the question, so containment in either direction counts as
        // a match, with case respected: "Usar SQLite" settles the pending "¿Usar SQLite o
        // PostgreSQL?" if it is part of it, and here that holds. One resolution can settle several
        // pending entries, and one that matches none is still recorded as resolved.
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [&question](const QString& decision) {
                                         return decision == question || decision.contains(question) ||
                                                question.contains(decision);
                                     }),
                      pending.end());
    }
    // Works on a copy so that the other metadata keys survive; metadata that is not an object is
    // replaced by an empty one, as a key could not be set on it.
    Json metadata = editor->blueprint.metadata.is_object() ? editor->blueprint.metadata : Json::object();
    metadata["brief"] = current->copyWith(pending, resolved).toMetadataJson();
    editor->blueprint.metadata = std::move(metadata);
    editor->_touch();
    // Saving runs code outside this class that might end the room, so its survival is checked
    // before its members are touched again.
    QPointer<RoomState> self(this);
    try {
        editor->save(U("decisiones pendientes resueltas por el experto"));
    } catch (const AppException&) {
        // The editor reports its own save outcome in its status bar.
    }
    if (!self) return;
    // Emptied so that the same resolutions cannot be recorded twice; the notes now list just the
    // decisions that are still open.
    resolutions.clear();
    notes.clear();
    for (const QString& decision : std::as_const(pending))
        notes.append(pendingLine(decision));
    emit changed();
    emit notice(LocalizedText::of(kApplied));
}

}  // namespace vx::app
