// The wizard's composition: the skills it proposes, the design the rules
// compose without an AI, the AI's screen and blueprint with one repair round,
// and the review content of a design awaiting approval.
#include "state/new_project_wizard_state.h"

#include <QPointer>

#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/mockup_composer.h"
#include "services/mockup_repair.h"
#include "services/mockup_spec.h"
#include "services/mockup_tokens.h"
#include "services/wizard_draft.h"
#include "state/new_project_wizard_internal.h"

namespace vx::app {

namespace {

using wizard_detail::failureLine;

using read::textOf;

// Sets the operation alone; the caller fills in the fields that this operation uses.
Statement statement(StatementOp op) {
    Statement s;
    s.op = op;
    return s;
}

// Goes through `ComponentSpec::toJson` instead of writing keys by hand, so the rules' specs have
// the same shape as any other serialized spec.
Json specJson(const QString& objective, std::vector<Statement> statements) {
    ComponentSpec spec;
    spec.content.objective = objective;
    spec.content.pseudocode.statements = std::move(statements);
    return spec.toJson();
}

// A missing parent is written as null, while a missing spec leaves its key out altogether. Data
// nodes rely on both.
Json nodeJson(const QString& id, const char* kind, const QString& name, const QString& description, double x,
              double y, const std::optional<QString>& parent, std::optional<Json> spec) {
    Json node = Json::object();
    node["id"] = toStdString(id);
    node["kind"] = kind;
    node["name"] = toStdString(name);
    node["description"] = toStdString(description);
    Json position = Json::object();
    position["x"] = x;
    position["y"] = y;
    node["position"] = position;
    node["parent_id"] = parent ? Json(toStdString(*parent)) : Json(nullptr);
    if (spec) node["spec"] = std::move(*spec);
    return node;
}

Json connectionJson(const QString& id, const QString& source, const QString& target, const char* kind,
                    const std::optional<QString>& label) {
    Json c = Json::object();
    c["id"] = toStdString(id);
    c["source"] = toStdString(source);
    c["target"] = toStdString(target);
    c["kind"] = kind;
    c["label"] = label ? Json(toStdString(*label)) : Json(nullptr);
    c["description"] = "";
    return c;
}

// Returns a reference into `document`, which must outlive its use, or to one shared empty array
// when the document is no object, the key is missing or its value is no array. Callers can
// therefore iterate without checks.
const Json& listIn(const Json& document, const char* key) {
    static const Json empty = Json::array();
    const Json* value = document.is_object() ? read::find(document, key) : nullptr;
    return value && value->is_array() ? *value : empty;
}

QStringList messagesOf(const QList<ValidationIssue>& issues) {
    QStringList messages;
    for (const ValidationIssue& issue : issues)
        messages << issue.message;
    return messages;
}

QStringList messagesOf(const QList<MockupIssue>& issues) {
    QStringList messages;
    for (const MockupIssue& issue : issues)
        messages << issue.message;
    return messages;
}

}  // namespace

// ---- Design ----

void NewProjectWizardState::_recommendSkills() {
    // Everything the wizard knows about the task goes into one line of text. When all the fields
    // are blank, the trimmed text is empty and the current suggestions are left alone.
    const QString task = (_intentCtrl.text() + QLatin1Char(' ') + _descriptionCtrl.text() + QLatin1Char(' ') +
                          _platform + QLatin1Char(' ') + _languages.join(QLatin1Char(' ')))
                             .trimmed();
    if (task.isEmpty()) return;
    try {
        QList<SkillSuggestion> suggestions;
        // The last field is true for a skill whose status is anything but `installed`.
        for (const SkillRecommendation& rec : core().recommendSkills(task))
            suggestions.append(SkillSuggestion{rec.skillId, rec.name, rec.specialty,
                                               rec.status != QLatin1String("installed")});
        const QStringList expertSkills = expert ? expert->skills : QStringList();
        for (const SkillSuggestion& s : suggestions) {
            // The expert and the preselected skill are matched by name, whereas the selection is
            // kept by id.
            const bool wanted =
                expertSkills.contains(s.name) || (!preSkillName.isEmpty() && s.name == preSkillName);
            // Skipping ids already selected keeps `_skillIds` free of duplicates when
            // recommendations are asked for again.
            if (!wanted || _skillIds.contains(s.id)) continue;
            _skillIds.append(s.id);
            _skillNameById.insert(s.id, s.name);
            _skillSpecialtyById.insert(s.id, s.specialty);
        }
        if (!mounted_) return;
        _skillSuggestions = suggestions;
        notify();
        _inputsChanged();
    } catch (const std::exception&) {
        if (!mounted_) return;
        // Only the suggestions are dropped; skills already selected stay selected.
        _skillSuggestions.clear();
        notify();
    }
}

// Joins the filled answers into one line, used both in the AI's blueprint request and as the
// context value of the rules' blueprint. Empty answers are left out, but the reference screen is
// always added, so the list has at least one part. With only the platform `web` set, the result is
// `plataforma: web; pantalla de referencia: ` followed by the pattern label.
QString NewProjectWizardState::_refinedRequirements() const {
    QStringList parts;
    if (!_platform.isEmpty()) parts << QStringLiteral("plataforma: ") + _platform;
    if (!_languages.isEmpty()) parts << QStringLiteral("lenguajes: ") + _languages.join(QStringLiteral(", "));
    if (!_engines.isEmpty()) parts << QStringLiteral("entornos: ") + _engines.join(QStringLiteral(", "));
    if (!_database.isEmpty()) parts << QStringLiteral("base de datos: ") + _database;
    if (!_entities.isEmpty())
        parts << QStringLiteral("entidades centrales: ") + _entities.join(QStringLiteral(", "));
    if (!_style.isEmpty()) parts << QStringLiteral("estilo visual: ") + _style;
    parts << QStringLiteral("pantalla de referencia: ") + _patternLabel();
    return parts.join(QStringLiteral("; "));
}

// An id without a known name is left out, so this list can be shorter than `_skillIds` and must
// not be paired with it by index.
QStringList NewProjectWizardState::_skillNames() const {
    QStringList names;
    for (const QString& id : _skillIds) {
        const QString name = _skillNameById.value(id);
        if (!name.isEmpty()) names.append(name);
    }
    return names;
}

// Composes a blueprint from the answers alone: an application, one screen, and a process with its
// data store for each entity. At most three entities are used, which gives up to eight nodes (`n1`
// to `n8`) and seven connections (`c1` to `c7`).
RoomBlueprint NewProjectWizardState::_deterministicBlueprint() const {
    const QString trimmedName = _nameCtrl.text().trimmed();
    const QString n = trimmedName.isEmpty() ? QStringLiteral("Proyecto sin título") : trimmedName;
    const QString i = _intentCtrl.text().trimmed();
    const QString p = _patternLabel();
    QStringList e = _entities.mid(0, 3);
    // With no entities a placeholder stands in, so `e.first()` below has an element and the
    // blueprint has at least one process.
    if (e.isEmpty()) e = {QStringLiteral("registros")};
    // A reference into `e`, so the list must not grow or shrink from here on.
    const QString& f = e.first();
    const QString& d = _database;

    Statement receiveSession = statement(StatementOp::recibir);
    receiveSession.variable = QStringLiteral("sesion");
    receiveSession.source = QStringLiteral("usuario");
    Statement defineContext = statement(StatementOp::definir);
    defineContext.variable = QStringLiteral("contexto");
    defineContext.dataType = QStringLiteral("texto");
    defineContext.value = _refinedRequirements();

    Statement receiveView = statement(StatementOp::recibir);
    receiveView.variable = QStringLiteral("vista");
    receiveView.source = QStringLiteral("navegacion");
    Statement callQuery = statement(StatementOp::llamar);
    // The process the composition makes for F below, so that the call resolves.
    callQuery.process = QStringLiteral("Gestionar ") + f;
    callQuery.into = QStringLiteral("datos");
    Statement returnData = statement(StatementOp::devolver);
    returnData.value = QStringLiteral("datos");

    Json nodes = Json::array();
    Json connections = Json::array();
    nodes.push_back(nodeJson(QStringLiteral("n1"), "application", n, i, 40, 40, std::nullopt,
                             specJson(QStringLiteral("Punto de entrada de ") + n +
                                          QStringLiteral(": recibe al usuario y prepara el contexto."),
                                      {receiveSession, defineContext})));
    nodes.push_back(nodeJson(QStringLiteral("n2"), "screen", p,
                             QStringLiteral("Pantalla principal compuesta por el asistente"), 40, 240,
                             QStringLiteral("n1"),
                             specJson(QStringLiteral("Muestra ") + p + QStringLiteral(" con los datos de ") +
                                          f + QStringLiteral("."),
                                      {receiveView, callQuery, returnData})));
    // Takes `c1`, so the numbering in the loop starts at `c2`.
    connections.push_back(connectionJson(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("n2"),
                                         "flow", QStringLiteral("abre")));
    for (int index = 0; index < e.size(); ++index) {
        const QString& entity = e[index];
        // Each entity takes two ids after `n1` and `n2`. Index 0 gives `n3` and `n4`, index 2
        // gives `n7` and `n8`, so no id repeats.
        const QString processId = QStringLiteral("n%1").arg(2 * index + 3);
        const QString dataId = QStringLiteral("n%1").arg(2 * index + 4);
        // One column per entity, at x 360, 620 and 880, with the process at y 240, level with the
        // screen, and its data at y 440.
        const double x = 360 + 260 * index;

        Statement receiveRequest = statement(StatementOp::recibir);
        receiveRequest.variable = QStringLiteral("solicitud");
        receiveRequest.source = QStringLiteral("pantalla");
        Statement store = statement(StatementOp::guardar);
        store.target = entity;
        store.value = QStringLiteral("solicitud");
        Statement query = statement(StatementOp::consultar);
        query.target = entity;
        query.query = QStringLiteral("filtrar ") + entity + QStringLiteral(" por criterio de búsqueda");
        query.into = QStringLiteral("resultado");
        Statement branch = statement(StatementOp::si);
        branch.condition = QStringLiteral("solicitud es alta");
        // The bodies receive copies, so `store` and `query` must be complete before these lines.
        branch.thenBody.push_back(store);
        branch.elseBody.push_back(query);
        Statement returnResult = statement(StatementOp::devolver);
        returnResult.value = QStringLiteral("resultado");

        // The name must keep the same prefix as `callQuery.process` above, because the screen's
        // call finds its process by that name.
        nodes.push_back(nodeJson(processId, "process", QStringLiteral("Gestionar ") + entity,
                                 QStringLiteral("Alta, consulta y actualización de ") + entity, x, 240,
                                 QStringLiteral("n1"),
                                 specJson(QStringLiteral("Reglas de negocio de ") + entity +
                                              QStringLiteral(": validar, persistir y responder."),
                                          {receiveRequest, branch, returnResult})));
        // Unlike the process, a data node has neither parent nor spec; only the connection from
        // its process ties it to the rest.
        nodes.push_back(nodeJson(dataId, "data", entity + QStringLiteral(" (datos)"),
                                 d.isEmpty()
                                     ? QStringLiteral("Almacén de ") + entity
                                     : QStringLiteral("Almacén de ") + entity + QStringLiteral(" en ") + d,
                                 x, 440, std::nullopt, std::nullopt));
        // The connection ids follow the same pairing: index 0 gives `c2` and `c3`, index 2 gives
        // `c6` and `c7`.
        connections.push_back(connectionJson(QStringLiteral("c%1").arg(2 * index + 2), QStringLiteral("n2"),
                                             processId, "flow", QStringLiteral("opera")));
        connections.push_back(connectionJson(QStringLiteral("c%1").arg(2 * index + 3), processId, dataId,
                                             "data_flow", std::nullopt));
    }

    Json document = Json::object();
    document["name"] = toStdString(n);
    document["description"] = toStdString(i);
    document["nodes"] = nodes;
    document["connections"] = connections;
    Json metadata = Json::object();
    metadata["generated_by"] = "wizard";
    metadata["schema_note"] = "composición determinista";
    document["metadata"] = metadata;
    return RoomBlueprint{n, i, document};
}

// Everything one composition produces, held apart from the wizard's own fields until `storeDesign`
// copies it over. A run that fails, is refused or is overtaken by new answers therefore leaves the
// existing design untouched. The callbacks share it by pointer across the requests and the
// approval.
struct NewProjectWizardState::ComposeRun {
    int epoch = 0;
    MockupTokens tokens;
    QString context;
    std::optional<RoomBlueprint> blueprint;
    QStringList blueprintErrors;
    QStringList blueprintWarnings;
    QString origin = QStringLiteral("determinista");
    std::optional<MockupSpec> spec;
    std::optional<MockupDoc> mockup;
    QStringList mockupErrors;
    QStringList mockupWarnings;
};

// Starts a run. Without AI it goes straight to `finishCompose`; with AI it asks for the screen's
// content first, then for the blueprint, and joins the same path. `_working` blocks a second run
// and is cleared by `storeDesign` or `endCompose`, so every way out while the wizard is alive has
// to reach one of them.
void NewProjectWizardState::_composeDesign(bool useAi) {
    if (_working) return;
    _working = true;
    _error.reset();
    auto run = std::make_shared<ComposeRun>();
    // The run belongs to the answers as they are now. Each later step compares this number with
    // `_responsesEpoch` before it goes on.
    run->epoch = _responsesEpoch;
    notify();
    const WizPalette palette = _currentPalette();
    run->tokens = MockupTokens::fromPalette(palette.background, palette.accent, palette.secondary);
    if (!useAi || !aiConfigured()) {
        finishCompose(run);
        return;
    }
    try {
        // The context is built once and serves both AI requests.
        run->context = wizardBoundedContext(_aiSections(5));
    } catch (const std::exception&) {
        endCompose(*run, std::current_exception());
        return;
    }
    QPointer<NewProjectWizardState> self(this);
    _complete(wizardMockupSpecRequest(run->context, _patternLabel()), [self, run](
                                                                          const AiOutcome<QString>& outcome) {
        if (!self) return;
        // A reply that comes too late still goes through `endCompose`, without an error, because
        // returning here directly would leave `_working` set.
        if (!self->mounted_ || run->epoch != self->_responsesEpoch) {
            self->endCompose(*run);
            return;
        }
        // The screen's content is a bonus: without it the composer uses its own.
        if (outcome.ok()) {
            try {
                run->spec = parseMockupSpec(outcome.value());
            } catch (const std::exception&) {
                // An unreadable reply counts as no spec; the run goes on to the blueprint and no
                // error is shown.
                run->spec.reset();
            }
        }
        // The fields are read now and not when the run began, which is sound because the epoch
        // check above has just passed.
        self->composeBlueprint(run,
                               wizardBlueprintRequest(run->context, self->_intentCtrl.text(),
                                                      self->_skillNames(), self->_refinedRequirements()),
                               1);
    });
}

// Asks for a blueprint and has the core validate it. `attempt` starts at 1 and a repair is sent
// only below 2, so one run makes at most two blueprint requests. If the second still has errors,
// `finishCompose` replaces it.
void NewProjectWizardState::composeBlueprint(const std::shared_ptr<ComposeRun>& run,
                                             const WizardAiRequest& request, int attempt) {
    QPointer<NewProjectWizardState> self(this);
    _complete(request, [self, run, request, attempt](const AiOutcome<QString>& outcome) {
        if (!self) return;
        if (!self->mounted_ || run->epoch != self->_responsesEpoch) {
            self->endCompose(*run);
            return;
        }
        // The repair round is only for a blueprint that was read but has validation errors. A
        // failed request or an unreadable reply ends the run with its error.
        try {
            RoomBlueprint blueprint = RoomEngine::parseBlueprint(outcome.value());
            const ValidationReport report = self->core().validate(blueprint.document);
            run->blueprint = std::move(blueprint);
            run->blueprintErrors = messagesOf(report.errors);
            run->blueprintWarnings = messagesOf(report.warnings);
        } catch (const std::exception&) {
            self->endCompose(*run, std::current_exception());
            return;
        }
        // Warnings do not count here: a blueprint with warnings alone is kept as the AI's.
        if (run->blueprintErrors.isEmpty()) {
            run->origin = QStringLiteral("ia");
        } else if (attempt < 2) {
            // One repair round: the same request with the core's complaints.
            self->composeBlueprint(run, wizardBlueprintRepair(request, run->blueprintErrors), attempt + 1);
            return;
        }
        self->finishCompose(run);
    });
}

// The common end of both paths: settles the blueprint, composes and validates the mockup, then
// stores the design or asks for approval first.
void NewProjectWizardState::finishCompose(const std::shared_ptr<ComposeRun>& run) {
    try {
        // An invalid AI blueprint is never stored: the rules take its place.
        if (!run->blueprint || !run->blueprintErrors.isEmpty()) {
            // Reached without AI, when no blueprint was set, and also when the repaired one still
            // has errors. Its report and origin replace those of the AI, so the messages describe
            // the blueprint that is kept.
            RoomBlueprint blueprint = _deterministicBlueprint();
            const ValidationReport report = core().validate(blueprint.document);
            run->blueprint = std::move(blueprint);
            run->blueprintErrors = messagesOf(report.errors);
            run->blueprintWarnings = messagesOf(report.warnings);
            run->origin = QStringLiteral("determinista");
        }
        const QString trimmedName = _nameCtrl.text().trimmed();
        ComposeInput input{trimmedName.isEmpty() ? QStringLiteral("Proyecto") : trimmedName,
                           _intentCtrl.text().trimmed(),
                           _patternId(),
                           run->tokens,
                           _entities,
                           _style,
                           run->spec};
        MockupDoc mockup = MockupComposer(input, run->tokens).compose();
        // Must come before the validation, so that the report describes the tree as it will be
        // stored.
        clampMockupTree(mockup.root);
        const MockupValidationReport report = core().validateMockup(mockup);
        run->mockup = std::move(mockup);
        run->mockupErrors = messagesOf(report.errors);
        run->mockupWarnings = messagesOf(report.warnings);
    } catch (const std::exception&) {
        endCompose(*run, std::current_exception());
        return;
    }
    // Checked again before anything is shown or stored.
    if (!mounted_ || run->epoch != _responsesEpoch) {
        endCompose(*run);
        return;
    }
    // Stored without a question only if neither half came from the AI. When the blueprint fell
    // back to the rules but the screen spec was read, the origin says `determinista` and approval
    // is still needed.
    if (run->origin != QLatin1String("ia") && !run->spec) {
        storeDesign(*run);
        return;
    }
    // The AI took part: nothing is stored before the user approves it.
    std::optional<WizardDesignPreview> preview;
    // Building the preview renders pseudocode through the core, and a throw there must still end
    // the run so that `_working` is cleared.
    try {
        preview = _designProposalContent(
            *run->blueprint, *run->mockup,
            run->blueprintErrors + run->blueprintWarnings + run->mockupErrors + run->mockupWarnings);
    } catch (const std::exception&) {
        endCompose(*run, std::current_exception());
        return;
    }
    QPointer<NewProjectWizardState> self(this);
    // Both texts are empty because this proposal is a design, carried by the preview. `_working`
    // stays set while the question is open.
    _approveProposal(QString(), QString(), std::move(preview), [self, run](bool approved) {
        if (!self) return;
        if (!approved || !self->mounted_ || run->epoch != self->_responsesEpoch) {
            self->endCompose(*run);
            return;
        }
        self->storeDesign(*run);
    });
}

// Copies a finished run into the wizard. `run.blueprint` is read without a check, so it must be
// set; `finishCompose` has filled it on every path that leads here.
void NewProjectWizardState::storeDesign(const ComposeRun& run) {
    _invalidateResponses();
    // Cleared after `_invalidateResponses`, so the design being stored counts as current whatever
    // that call leaves in the flag.
    _designStale = false;
    _blueprint = run.blueprint->document;
    _designName = run.blueprint->title;
    _designSummary = run.blueprint->summary;
    _mockup = run.mockup;
    _blueprintErrors = run.blueprintErrors;
    _blueprintWarnings = run.blueprintWarnings;
    _mockupErrors = run.mockupErrors;
    _mockupWarnings = run.mockupWarnings;
    _designOrigin = run.origin;
    _working = false;
    // The design is already in place by now, so a failed rebuild only reports its error and does
    // not undo it.
    try {
        _rebuildMega();
    } catch (const std::exception& error) {
        _error = LocalizedText::same(errorText(error));
    }
    notify();
}

// Ends a run without storing it. The error is shown only while the answers are still those of the
// run, so a failure of an overtaken run passes silently. After unmounting nothing is touched or
// notified.
void NewProjectWizardState::endCompose(const ComposeRun& run, const std::exception_ptr& error) {
    if (!mounted_) return;
    if (error && run.epoch == _responsesEpoch) _error = failureLine(error);
    _working = false;
    notify();
}

// Gathers what the user needs to judge a design: the changes against the current one, each
// component with its objective and pseudocode, the flows between them, and the validation
// messages.
WizardDesignPreview NewProjectWizardState::_designProposalContent(const RoomBlueprint& blueprint,
                                                                  const MockupDoc& mockup,
                                                                  const QStringList& issues) {
    WizardDesignPreview preview;
    preview.title = blueprint.title;
    preview.summary = blueprint.summary;
    // For a first design there is nothing to compare with, and null stands for the current one.
    const WizardDesignChange change =
        wizardDesignChange(_blueprint ? *_blueprint : Json(nullptr), blueprint.document);
    preview.counts = change.countsText(AppLocalizations::of());
    preview.added = change.added;
    preview.removed = change.removed;
    preview.nodes = listIn(blueprint.document, "nodes");
    preview.connections = listIn(blueprint.document, "connections");
    preview.mockup = mockup;
    preview.issues = issues;
    QHash<QString, QString> names;
    for (const Json& node : preview.nodes) {
        // Entries that are no objects are skipped, so `components` can be shorter than `nodes` and
        // the two must not be matched by index.
        if (!node.is_object()) continue;
        WizardDesignPreview::Node item;
        item.name = textOf(read::find(node, "name"));
        item.description = textOf(read::find(node, "description"));
        const QString id = textOf(read::find(node, "id"));
        // When an id repeats, the first node keeps it, and flows show that node's name.
        if (!names.contains(id)) names.insert(id, item.name);
        const Json* spec = read::find(node, "spec");
        if (spec && spec->is_object()) {
            item.objective = textOf(read::find(*spec, "objective"));
            const Json* program = read::find(*spec, "pseudocode");
            if (program && program->is_object())
                item.pseudocode = core().renderPseudocode(Program::fromJson(*program), _languageCode());
        }
        preview.components.append(item);
    }
    // Runs after all nodes, since the name lookup has to be complete. An id that no node has gives
    // an empty name, and a label that is not text becomes an empty one, so the flow is still
    // listed.
    for (const Json& c : preview.connections) {
        if (!c.is_object()) continue;
        const Json* label = read::find(c, "label");
        preview.flows.append(WizardDesignPreview::Flow{
            names.value(textOf(read::find(c, "source"))), names.value(textOf(read::find(c, "target"))),
            label && label->is_string() ? textOf(label) : QString()});
    }
    return preview;
}

}  // namespace vx::app
