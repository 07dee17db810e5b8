#include "state/new_project_wizard_state.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <algorithm>

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/ai/ai_controller.h"
#include "services/mockup_composer.h"
#include "services/mockup_repair.h"
#include "services/mockup_spec.h"
#include "services/mockup_tokens.h"
#include "services/prompt_project_assistant.h"
#include "services/wizard_draft.h"
#include "state/app_state.h"

namespace vx::app {

namespace {

QString dumped(const Json& value) {
    return QString::fromStdString(value.dump());
}

QStringList sortedCopy(QStringList list) {
    std::sort(list.begin(), list.end());
    return list;
}

// Adds once or removes, keeping the order of the others.
void toggleIn(QStringList& set, const QString& value) {
    if (set.contains(value)) {
        set.removeAll(value);
    } else {
        set.append(value);
    }
}

void addOnce(QStringList& set, const QString& value) {
    if (!set.contains(value)) set.append(value);
}

using read::textOf;

Statement statement(StatementOp op) {
    Statement s;
    s.op = op;
    return s;
}

Json specJson(const QString& objective, std::vector<Statement> statements) {
    ComponentSpec spec;
    spec.content.objective = objective;
    spec.content.pseudocode.statements = std::move(statements);
    return spec.toJson();
}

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
constexpr const char* kDecisionsEs =
    "Pendiente de revisión: alcance y exclusiones, usuarios y permisos, reglas y errores, criterios de "
    "aceptación. "
    "La ausencia de preguntas no significa que el alcance esté cerrado.";
constexpr const char* kDecisionsEn =
    "Needs review: scope and exclusions, users and permissions, rules and errors, acceptance criteria. No "
    "questions recorded does not mean the scope is settled.";

constexpr Text kPhaseGoals[] = {
    {"Define the problem and a worthwhile outcome.", "Define el problema y el resultado que vale la pena."},
    {"Choose a technical context proportionate to the goal.",
     "Elige un contexto técnico proporcional al objetivo."},
    {"Connect the visual experience to user tasks.",
     "Conecta la experiencia visual con las tareas del usuario."},
    {"Choose resources for their contribution, not quantity.",
     "Selecciona recursos por su aporte, no por cantidad."},
    {"Decide which specialties will review the design.", "Define qué especialidades revisarán el diseño."},
    {"Check structure, data and screen against intent.",
     "Contrasta estructura, datos y pantalla con la intención."},
    {"Review the megaprompt and continue in the editable design.",
     "Revisa el megaprompt y continúa en el diseño editable."},
};
constexpr Text kPhaseDecisions[] = {
    {"Decide: users, scope, exclusions and an observable success criterion.",
     "Decide: usuarios, alcance, exclusiones y un criterio observable de éxito."},
    {"Decide: platform, languages, environments and persistence; explain constraints and alternatives.",
     "Decide: plataforma, lenguajes, entornos y persistencia; explica restricciones y alternativas."},
    {"Decide: hierarchy, navigation, accessibility, palette and asset provenance.",
     "Decide: jerarquía, navegación, accesibilidad, paleta y procedencia de recursos."},
    {"Decide: what to reuse, why, and under which limits or licenses.",
     "Decide: qué reutilizar, para qué y con qué límites o licencias."},
    {"Decide: responsibilities and review criteria. A skill is not an autonomous agent.",
     "Decide: responsabilidades y criterios de revisión. Una skill no es un agente autónomo."},
    {"Decide: real entities, flows, permissions, errors and checks. Structural validation does not validate "
     "business rules.",
     "Decide: entidades reales, flujos, permisos, errores y comprobaciones. Validar estructura no prueba el "
     "negocio."},
    {"Decide: what is agreed and what is pending. Next, edit modules, resolve questions and export; no "
     "software is built here.",
     "Decide: qué está acordado y qué sigue pendiente. Después editarás módulos, resolverás dudas y "
     "exportarás; aquí no se construye software."},
};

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

LocalizedText failureLine(const std::exception_ptr& error) {
    return LocalizedText::same(failureText(error));
}

}  // namespace

QString _phaseGoal(int phase) {
    return AppLocalizations::of().text(kPhaseGoals[std::clamp(phase, 0, 6)]);
}

QString _phaseDecisions(int phase) {
    return AppLocalizations::of().text(kPhaseDecisions[std::clamp(phase, 0, 6)]);
}

// ---- WizardTextField ----

void WizardTextField::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    if (listener) listener();
}

// ---- NewProjectWizardState ----

NewProjectWizardState::NewProjectWizardState(AppState* appState, std::optional<DomainExpert> startExpert,
                                             const QString& startIntent, const QString& startSkillName,
                                             WizardHost* wizardHost, QObject* parent)
    : QObject(parent),
      state(appState),
      expert(std::move(startExpert)),
      preIntent(startIntent),
      preSkillName(startSkillName),
      host(wizardHost) {
    if (expert) {
        _intentCtrl.setText(expert->starterIntent);
        if (expert->platforms.size() == 1) _platform = expert->platforms.first();
        for (const QString& language : expert->languages)
            addOnce(_languages, language);
        if (expert->databases.size() == 1) _database = expert->databases.first();
        for (const QString& id : expert->templates)
            addOnce(_templateIds, id);
    } else if (!preIntent.trimmed().isEmpty()) {
        _intentCtrl.setText(preIntent.trimmed());
    }

    for (WizardTextField* field :
         {&_nameCtrl, &_descriptionCtrl, &_intentCtrl, &_folderCtrl, &_customHexCtrl})
        field->listener = [this] { _inputsChanged(); };
    for (int i = 0; i < kPhaseCount; ++i) {
        _guideQuestionCtrls[size_t(i)].listener = [this, i] {
            _guides[size_t(i)].invalidate();
            notify();
        };
    }

    // The AI controls follow the provider settings as they change.
    if (state && state->ai()) connect(state->ai(), &AiController::changed, this, [this] { notify(); });

    _recompute();
    _inputsJson = dumped(_inputSections(true));
    _designInputsJson = dumped(_inputSections(false));
    openingInputsJson_ = _inputsJson;

    QTimer::singleShot(0, this, [this] {
        if (_loadingCatalog) _load();
    });
}

NewProjectWizardState::~NewProjectWizardState() {
    dispose();
}

void NewProjectWizardState::dispose() {
    if (!mounted_) return;
    mounted_ = false;
    for (WizardTextField* field :
         {&_nameCtrl, &_descriptionCtrl, &_intentCtrl, &_folderCtrl, &_customHexCtrl})
        field->listener = nullptr;
    for (auto& field : _guideQuestionCtrls)
        field.listener = nullptr;
    for (auto& guide : _guides)
        guide.invalidate();
}

QString NewProjectWizardState::_text(const char* en, const char* es) {
    return AppLocalizations::of().text(Text{en, es});
}

void NewProjectWizardState::notify() {
    if (mounted_) emit changed();
}

void NewProjectWizardState::setError(const char* en, const char* es) {
    _error = LocalizedText{QString::fromUtf8(en), QString::fromUtf8(es)};
}

VermiluxCore& NewProjectWizardState::core() const {
    if (!state || !state->core()) throw StateError(QStringLiteral("El núcleo no está abierto"));
    return *state->core();
}

bool NewProjectWizardState::aiConfigured() const {
    return state && state->ai() && state->ai()->isConfigured();
}

bool NewProjectWizardState::current(int responsesEpoch, int phaseEpoch) const {
    return mounted_ && responsesEpoch == _responsesEpoch && phaseEpoch == _phaseEpoch;
}

QStringList NewProjectWizardState::_pending() const {
    return expert ? expert->starterQuestions : QStringList();
}

bool NewProjectWizardState::hasEnteredData() const {
    return _inputsJson != openingInputsJson_ || !_parts.edits.isEmpty();
}

// ---- Loading ----

void NewProjectWizardState::_load() {
    const bool pristine = _inputsJson == openingInputsJson_;
    try {
        TemplateCatalog catalog = catalogLoader ? catalogLoader() : TemplateCatalog::load();
        if (!mounted_) return;
        _catalog = std::move(catalog);
        _loadingCatalog = false;
        notify();
        _recommendSkills();
    } catch (const std::exception&) {
        // The wizard goes on without code pieces.
        if (!mounted_) return;
        _loadingCatalog = false;
        notify();
    }
    // The catalogue's titles and the preselected skills are presets, not answers.
    if (pristine) {
        _inputsChanged();
        openingInputsJson_ = _inputsJson;
    }
}

// ---- Answers ----

WizardSnapshot NewProjectWizardState::_snapshot() const {
    return WizardSnapshot{_nameCtrl.text(),
                          _intentCtrl.text(),
                          _descriptionCtrl.text(),
                          _platform,
                          _languages,
                          _engines,
                          _database,
                          _style,
                          _entities};
}

void NewProjectWizardState::_recompute() {
    _board = wizRecommend(_snapshot());
}

void NewProjectWizardState::_mutate(const std::function<void()>& change) {
    change();
    notify();
    _inputsChanged();
}

void NewProjectWizardState::_inputsChanged() {
    if (!mounted_) return;
    const QString inputs = dumped(_inputSections(true));
    if (inputs == _inputsJson) return;
    _inputsJson = inputs;
    const QString design = dumped(_inputSections(false));
    if (design != _designInputsJson) {
        if (_blueprint) _designStale = true;
        _blueprint.reset();
        _mockup.reset();
        _designName.clear();
        _designSummary.clear();
        _designOrigin.clear();
        _parts.invalidateDecisions();
        _blueprintErrors.clear();
        _blueprintWarnings.clear();
        _mockupErrors.clear();
        _mockupWarnings.clear();
        _furthest = std::min(_furthest, 5);
        _designInputsJson = design;
    }
    _invalidateResponses();
    _recompute();
    if (_mega) _rebuildMega();
    notify();
}

void NewProjectWizardState::choosePlatform(const QString& platform) {
    _mutate([&] { _platform = platform; });
}

void NewProjectWizardState::toggleLanguage(const QString& language) {
    _mutate([&] { toggleIn(_languages, language); });
}

void NewProjectWizardState::addLanguage(const QString& language) {
    _mutate([&] { addOnce(_languages, language); });
}

void NewProjectWizardState::toggleEngine(const QString& engine) {
    _mutate([&] { toggleIn(_engines, engine); });
}

void NewProjectWizardState::addEngine(const QString& engine) {
    _mutate([&] { addOnce(_engines, engine); });
}

void NewProjectWizardState::chooseDatabase(const QString& database) {
    _mutate([&] { _database = database == QLatin1String("sin base de datos") ? QString() : database; });
}

void NewProjectWizardState::choosePalette(const QString& palette) {
    _mutate([&] { _palette = palette; });
}

void NewProjectWizardState::chooseStyle(const QString& style) {
    _mutate([&] { _style = style; });
}

void NewProjectWizardState::choosePattern(const QString& pattern) {
    _mutate([&] { _pattern = pattern; });
}

void NewProjectWizardState::toggleAsset(const QString& asset) {
    _mutate([&] { toggleIn(_assets, asset); });
}

void NewProjectWizardState::toggleTemplate(const QString& templateId) {
    _mutate([&] { toggleIn(_templateIds, templateId); });
}

void NewProjectWizardState::toggleSkill(const SkillSuggestion& skill) {
    _mutate([&] {
        if (_skillIds.contains(skill.id)) {
            _skillIds.removeAll(skill.id);
            _skillNameById.remove(skill.id);
            _skillSpecialtyById.remove(skill.id);
        } else {
            _skillIds.append(skill.id);
            _skillNameById.insert(skill.id, skill.name);
            _skillSpecialtyById.insert(skill.id, skill.specialty);
        }
    });
}

void NewProjectWizardState::toggleRole(const QString& role) {
    _mutate([&] { toggleIn(_roles, role); });
}

void NewProjectWizardState::addEntity(const QString& entity) {
    _mutate([&] { addOnce(_entities, entity); });
}

void NewProjectWizardState::removeEntity(const QString& entity) {
    _mutate([&] { _entities.removeAll(entity); });
}

void NewProjectWizardState::submitEntity() {
    const QString entity = _entityCtrl.text().trimmed().toLower();
    if (entity.isEmpty()) return;
    _mutate([&] {
        addOnce(_entities, entity);
        _entityCtrl.setText(QString());
    });
}

// ---- Navigation ----

bool NewProjectWizardState::_validateStep(int phase) {
    if (phase == 0 && _nameCtrl.text().trimmed().isEmpty()) {
        setError("Give the project a name", "Ponga un nombre al proyecto");
        return false;
    }
    if (phase == 5) {
        if (!_blueprint || !_mockup) {
            setError("Compose or generate the design (blueprint + mockup) before continuing.",
                     "Componga o genere el diseño (blueprint + mockup) antes de continuar.");
            return false;
        }
        if (!_blueprintErrors.isEmpty() || !_mockupErrors.isEmpty()) {
            setError("The design has validation errors: fix them before continuing.",
                     "El diseño tiene errores de validación: corríjalos antes de continuar.");
            return false;
        }
    }
    return true;
}

void NewProjectWizardState::_leavePhase() {
    ++_phaseEpoch;
    _aiBusy = false;
    WizardPhaseGuide& guide = _guides[size_t(std::clamp(_phase, 0, kPhaseCount - 1))];
    if (guide.loading) guide.invalidate();
    if (_reviewing) {
        _reviewing = false;
        _reviewed = false;
    }
}

void NewProjectWizardState::seedRoles() {
    if (!_roles.isEmpty() || _rolesSeeded) return;
    for (const TeamRole& role : _teamRoles())
        addOnce(_roles, role.role);
    _rolesSeeded = true;
    _inputsChanged();
}

void NewProjectWizardState::_goNext() {
    if (_working || _phase >= kPhaseCount - 1) return;
    if (!_validateStep(_phase)) {
        notify();
        return;
    }
    _error.reset();
    _leavePhase();
    ++_phase;
    _furthest = std::max(_furthest, _phase);
    notify();
    switch (_phase) {
    case 3:
        _recommendSkills();
        break;
    case 4:
        seedRoles();
        break;
    case 5:
        if (!_blueprint) _composeDesign(aiConfigured());
        break;
    case 6:
        _ensureFolder();
        _rebuildMega();
        break;
    default:
        break;
    }
    notify();
}

void NewProjectWizardState::_goBack() {
    if (_working) return;
    _error.reset();
    if (_phase > 0) {
        _leavePhase();
        --_phase;
    }
    notify();
}

void NewProjectWizardState::_goTo(int phase) {
    if (_working || phase == _phase || phase > _furthest || phase < 0) return;
    if (phase == 6 && !_validateStep(5)) {
        if (_phase != 5) {
            _leavePhase();
            _phase = 5;
        }
        notify();
        return;
    }
    _error.reset();
    _leavePhase();
    _phase = phase;
    if (phase == 4) seedRoles();
    if (phase == 6) _rebuildMega();
    notify();
}

QStringList NewProjectWizardState::_phaseMissing(int phase) const {
    QStringList missing;
    if (phase == 0 && _intentCtrl.text().trimmed().isEmpty())
        missing << _text("Intent is missing.", "Falta la intención.");
    if (phase == 1 && _platform.isEmpty()) missing << _text("Choose a platform.", "Falta elegir plataforma.");
    if (phase == 1 && _languages.isEmpty())
        missing << _text("No languages selected.", "No se eligieron lenguajes.");
    if (phase == 2 && _style.isEmpty())
        missing << _text("Visual style is undecided.", "Estilo visual sin decidir.");
    if (phase == 3 && _templateIds.isEmpty() && _skillIds.isEmpty())
        missing << _text("No resources selected; confirm whether they are needed.",
                         "Sin recursos elegidos; confirma si son necesarios.");
    if (phase == 4 && _roles.isEmpty())
        missing << _text("No specialties selected.", "Sin especialidades elegidas.");
    if (phase >= 5 && !_blueprint)
        missing << _text("Compose the current design.", "Falta componer el diseño vigente.");
    if (phase >= 5) missing << _blueprintErrors << _mockupErrors;
    if (phase == 6 && !_parts.needsReview.isEmpty())
        missing << _text("Review preserved parts after changes: ",
                         "Revisa partes conservadas tras cambios: ") +
                       _parts.needsReview.join(QStringLiteral(", "));
    missing << _pending();
    return missing;
}

// ---- Look ----

WizPalette NewProjectWizardState::_currentPalette() const {
    if (const WizPalette* preset = wizPalette(_palette)) return *preset;
    QString custom = _customHexCtrl.text().trimmed();
    custom.remove(QLatin1Char('#'));
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (hex.match(custom).hasMatch())
        return WizPalette{QStringLiteral("personalizada"), custom, QStringLiteral("2DD4BF"),
                          QStringLiteral("F5B84C")};
    return wizPalettes().first();
}

QString NewProjectWizardState::_patternId() const {
    if (!_pattern.isEmpty()) return _pattern;
    if (!_board.patterns.isEmpty()) return _board.patterns.first().value;
    return QStringLiteral("dashboard");
}

QString NewProjectWizardState::_patternLabel() const {
    if (const WizPattern* chosen = wizPattern(_pattern)) return chosen->label;
    if (!_board.patterns.isEmpty())
        if (const WizPattern* top = wizPattern(_board.patterns.first().value)) return top->label;
    return QStringLiteral("Tablero / admin");
}

// ---- Pieces and team ----

QList<CodeTemplate> NewProjectWizardState::_matchingPieces() const {
    if (!_catalog) return {};
    QList<CodeTemplate> pieces =
        _catalog->filtered(_platform, _languages.isEmpty() ? QString() : _languages.first(), _database);
    if (pieces.size() > 12) pieces.resize(12);
    return pieces;
}

QList<TeamRole> NewProjectWizardState::_teamRoles() const {
    QList<TeamRole> roles;
    for (const QString& id : _skillIds) {
        const QString specialty = _skillSpecialtyById.value(id);
        if (specialty.isEmpty()) continue;
        const QString name = _skillNameById.value(id);
        auto group = std::find_if(roles.begin(), roles.end(),
                                  [&](const TeamRole& role) { return role.specialty == specialty; });
        if (group == roles.end()) {
            roles.append(
                TeamRole{QStringLiteral("Especialista en ") + specialty.toLower(), specialty, {name}});
        } else {
            group->skills.append(name);
        }
    }
    if (expert) roles.prepend(TeamRole{expert->name, expert->tagline, expert->skills});
    return roles;
}

// ---- Design ----

void NewProjectWizardState::_recommendSkills() {
    const QString task = (_intentCtrl.text() + QLatin1Char(' ') + _descriptionCtrl.text() + QLatin1Char(' ') +
                          _platform + QLatin1Char(' ') + _languages.join(QLatin1Char(' ')))
                             .trimmed();
    if (task.isEmpty()) return;
    try {
        QList<SkillSuggestion> suggestions;
        for (const SkillRecommendation& rec : core().recommendSkills(task))
            suggestions.append(SkillSuggestion{rec.skillId, rec.name, rec.specialty,
                                               rec.status != QLatin1String("installed")});
        const QStringList expertSkills = expert ? expert->skills : QStringList();
        for (const SkillSuggestion& s : suggestions) {
            const bool wanted =
                expertSkills.contains(s.name) || (!preSkillName.isEmpty() && s.name == preSkillName);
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
        _skillSuggestions.clear();
        notify();
    }
}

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

QStringList NewProjectWizardState::_skillNames() const {
    QStringList names;
    for (const QString& id : _skillIds) {
        const QString name = _skillNameById.value(id);
        if (!name.isEmpty()) names.append(name);
    }
    return names;
}

RoomBlueprint NewProjectWizardState::_deterministicBlueprint() const {
    const QString trimmedName = _nameCtrl.text().trimmed();
    const QString n = trimmedName.isEmpty() ? QStringLiteral("Proyecto sin título") : trimmedName;
    const QString i = _intentCtrl.text().trimmed();
    const QString p = _patternLabel();
    QStringList e = _entities.mid(0, 3);
    if (e.isEmpty()) e = {QStringLiteral("registros")};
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
    callQuery.process = QStringLiteral("consultar ") + f;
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
    connections.push_back(connectionJson(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("n2"),
                                         "flow", QStringLiteral("abre")));
    for (int index = 0; index < e.size(); ++index) {
        const QString& entity = e[index];
        const QString processId = QStringLiteral("n%1").arg(2 * index + 3);
        const QString dataId = QStringLiteral("n%1").arg(2 * index + 4);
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
        branch.thenBody.push_back(store);
        branch.elseBody.push_back(query);
        Statement returnResult = statement(StatementOp::devolver);
        returnResult.value = QStringLiteral("resultado");

        nodes.push_back(nodeJson(processId, "process", QStringLiteral("Gestionar ") + entity,
                                 QStringLiteral("Alta, consulta y actualización de ") + entity, x, 240,
                                 QStringLiteral("n1"),
                                 specJson(QStringLiteral("Reglas de negocio de ") + entity +
                                              QStringLiteral(": validar, persistir y responder."),
                                          {receiveRequest, branch, returnResult})));
        nodes.push_back(nodeJson(dataId, "data", entity + QStringLiteral(" (datos)"),
                                 d.isEmpty()
                                     ? QStringLiteral("Almacén de ") + entity
                                     : QStringLiteral("Almacén de ") + entity + QStringLiteral(" en ") + d,
                                 x, 440, std::nullopt, std::nullopt));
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

void NewProjectWizardState::_composeDesign(bool useAi) {
    if (_working) return;
    _working = true;
    _error.reset();
    auto run = std::make_shared<ComposeRun>();
    run->epoch = _responsesEpoch;
    notify();
    const WizPalette palette = _currentPalette();
    run->tokens = MockupTokens::fromPalette(palette.background, palette.accent, palette.secondary);
    if (!useAi || !aiConfigured()) {
        finishCompose(run);
        return;
    }
    try {
        run->context = wizardBoundedContext(_aiSections(5));
    } catch (const std::exception&) {
        endCompose(*run, std::current_exception());
        return;
    }
    QPointer<NewProjectWizardState> self(this);
    _complete(wizardMockupSpecRequest(run->context, _patternLabel()), [self, run](
                                                                          const AiOutcome<QString>& outcome) {
        if (!self) return;
        if (!self->mounted_ || run->epoch != self->_responsesEpoch) {
            self->endCompose(*run);
            return;
        }
        // The screen's content is a bonus: without it the composer uses its own.
        if (outcome.ok()) {
            try {
                run->spec = parseMockupSpec(outcome.value());
            } catch (const std::exception&) {
                run->spec.reset();
            }
        }
        self->composeBlueprint(run,
                               wizardBlueprintRequest(run->context, self->_intentCtrl.text(),
                                                      self->_skillNames(), self->_refinedRequirements()),
                               1);
    });
}

void NewProjectWizardState::composeBlueprint(const std::shared_ptr<ComposeRun>& run,
                                             const WizardAiRequest& request, int attempt) {
    QPointer<NewProjectWizardState> self(this);
    _complete(request, [self, run, request, attempt](const AiOutcome<QString>& outcome) {
        if (!self) return;
        if (!self->mounted_ || run->epoch != self->_responsesEpoch) {
            self->endCompose(*run);
            return;
        }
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

void NewProjectWizardState::finishCompose(const std::shared_ptr<ComposeRun>& run) {
    try {
        // An invalid AI blueprint is never stored: the rules take its place.
        if (!run->blueprint || !run->blueprintErrors.isEmpty()) {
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
        clampMockupTree(mockup.root);
        const MockupValidationReport report = core().validateMockup(mockup);
        run->mockup = std::move(mockup);
        run->mockupErrors = messagesOf(report.errors);
        run->mockupWarnings = messagesOf(report.warnings);
    } catch (const std::exception&) {
        endCompose(*run, std::current_exception());
        return;
    }
    if (!mounted_ || run->epoch != _responsesEpoch) {
        endCompose(*run);
        return;
    }
    if (run->origin != QLatin1String("ia") && !run->spec) {
        storeDesign(*run);
        return;
    }
    // The AI took part: nothing is stored before the user approves it.
    std::optional<WizardDesignPreview> preview;
    try {
        preview = _designProposalContent(
            *run->blueprint, *run->mockup,
            run->blueprintErrors + run->blueprintWarnings + run->mockupErrors + run->mockupWarnings);
    } catch (const std::exception&) {
        endCompose(*run, std::current_exception());
        return;
    }
    QPointer<NewProjectWizardState> self(this);
    _approveProposal(QString(), QString(), std::move(preview), [self, run](bool approved) {
        if (!self) return;
        if (!approved || !self->mounted_ || run->epoch != self->_responsesEpoch) {
            self->endCompose(*run);
            return;
        }
        self->storeDesign(*run);
    });
}

void NewProjectWizardState::storeDesign(const ComposeRun& run) {
    _invalidateResponses();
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
    try {
        _rebuildMega();
    } catch (const std::exception& error) {
        _error = LocalizedText::same(errorText(error));
    }
    notify();
}

void NewProjectWizardState::endCompose(const ComposeRun& run, const std::exception_ptr& error) {
    if (!mounted_) return;
    if (error && run.epoch == _responsesEpoch) _error = failureLine(error);
    _working = false;
    notify();
}

WizardDesignPreview NewProjectWizardState::_designProposalContent(const RoomBlueprint& blueprint,
                                                                  const MockupDoc& mockup,
                                                                  const QStringList& issues) {
    WizardDesignPreview preview;
    preview.title = blueprint.title;
    preview.summary = blueprint.summary;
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
        if (!node.is_object()) continue;
        WizardDesignPreview::Node item;
        item.name = textOf(read::find(node, "name"));
        item.description = textOf(read::find(node, "description"));
        const QString id = textOf(read::find(node, "id"));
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
    for (const Json& c : preview.connections) {
        if (!c.is_object()) continue;
        const Json* label = read::find(c, "label");
        preview.flows.append(WizardDesignPreview::Flow{
            names.value(textOf(read::find(c, "source"))), names.value(textOf(read::find(c, "target"))),
            label && label->is_string() ? textOf(label) : QString()});
    }
    return preview;
}

// ---- Plan ----

Json NewProjectWizardState::_inputSections(bool includeFolder) const {
    Json sections = Json::object();
    Json identity = Json::object();
    identity["name"] = toStdString(_nameCtrl.text());
    identity["intent"] = toStdString(_intentCtrl.text());
    identity["description"] = toStdString(_descriptionCtrl.text());
    sections["identity"] = identity;
    if (includeFolder) sections["folder"] = toStdString(_folderCtrl.text());
    Json stack = Json::object();
    stack["platform"] = toStdString(_platform);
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
    sections["entities"] = read::textListToJson(_entities);
    Json templates = Json::array();
    for (const QString& id : _templateIds) {
        Json item = Json::object();
        item["id"] = toStdString(id);
        if (_catalog) {
            QString title;
            QStringList gives;
            for (const CodeTemplate& t : _catalog->templates) {
                if (t.id != id) continue;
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
        if (nodes && nodes->is_array()) {
            for (const Json& node : *nodes) {
                if (!node.is_object()) continue;
                QString pseudocode;
                try {
                    const Json* spec = read::find(node, "spec");
                    if (spec && spec->is_object()) {
                        const Json* content = read::find(*spec, "content");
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
        for (const QString& id : _templateIds)
            for (const CodeTemplate& t : _catalog->templates)
                if (t.id == id)
                    input.templates.append(MegaTemplate{t.title, t.gives.join(QStringLiteral(" · "))});
    }
    for (const QString& id : _skillIds)
        input.skills.append(MegaSkill{_skillNameById.value(id), _skillSpecialtyById.value(id)});
    for (const TeamRole& role : _teamRoles())
        if (_roles.contains(role.role))
            input.experts.append(MegaExpert{role.role, role.skills, role.specialty});

    input.snapshot = _snapshot();
    input.description = _descriptionCtrl.text();
    input.codeFolder = _folderCtrl.text().trimmed();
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
        input.mockupSummary = QStringLiteral("%1 secciones · viewport %2×%3")
                                  .arg(qsizetype(_mockup->root.children.size()))
                                  .arg(qint64(_mockup->width))
                                  .arg(qint64(_mockup->height));
    }
    input.blueprintWarnings = _blueprintWarnings;

    MegaPrompt mega = buildMegaPrompt(input);
    if (MegaPart* trama = mega.part(QStringLiteral("trama"))) trama->body = _text(kTramaEn, kTramaEs);
    if (_pending().isEmpty())
        if (MegaPart* decisions = mega.part(QStringLiteral("decisiones")))
            decisions->body = _text(kDecisionsEn, kDecisionsEs);
    _parts.merge(mega);
    _mega = std::move(mega);
    if (const MegaPart* selected = _mega->part(_selectedPart))
        if (_partEditCtrl.text() != selected->body) _partEditCtrl.setText(selected->body);
}

QString NewProjectWizardState::_planMd() const {
    if (!_mega) return QString();
    return _mega->renderPlanMd(clock ? clock() : QDateTime::currentDateTime());
}

void NewProjectWizardState::_invalidateResponses() {
    ++_responsesEpoch;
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
    _selectedPart = partId;
    if (_mega)
        if (const MegaPart* part = _mega->part(partId)) _partEditCtrl.setText(part->body);
    notify();
}

void NewProjectWizardState::editSelectedPart(const QString& text) {
    _partEditCtrl.setText(text);
    if (!_mega) return;
    MegaPart* part = _mega->part(_selectedPart);
    if (!part) return;
    const bool mixed = part->origin == QLatin1String("ia") || part->origin == QLatin1String("mixto");
    _parts.edit(*part, text, mixed ? QStringLiteral("mixto") : QStringLiteral("manual"));
    _invalidateResponses();
    notify();
}

void NewProjectWizardState::acknowledgeSelectedPart() {
    _parts.acknowledge(_selectedPart);
    _invalidateResponses();
    notify();
}

void NewProjectWizardState::setReaderMode(const QString& mode) {
    _readerMode = mode;
    notify();
}

// ---- AI ----

QString NewProjectWizardState::_languageCode() {
    return AppLocalizations::of().localeName();
}

Json NewProjectWizardState::_aiSections(int phase) {
    _rebuildMega();
    Json sections = Json::object();
    Json about = Json::object();
    about["number"] = phase + 1;
    about["goal"] = toStdString(_phaseGoal(phase));
    about["decisions"] = toStdString(_phaseDecisions(phase));
    sections["phase"] = about;
    const Json inputs = _inputSections(true);
    for (auto it = inputs.begin(); it != inputs.end(); ++it)
        sections[it.key()] = it.value();
    sections["blueprint"] = _blueprint ? *_blueprint : Json(nullptr);
    sections["mockup"] = _mockup ? _mockup->toJson() : Json(nullptr);
    Json validation = Json::object();
    validation["blueprint_errors"] = read::textListToJson(_blueprintErrors);
    validation["blueprint_warnings"] = read::textListToJson(_blueprintWarnings);
    validation["mockup_errors"] = read::textListToJson(_mockupErrors);
    validation["mockup_warnings"] = read::textListToJson(_mockupWarnings);
    validation["stale"] = _designStale;
    sections["validation"] = validation;
    if (_mega) {
        for (const MegaPart& part : _mega->parts) {
            Json entry = Json::object();
            entry["title"] = toStdString(part.title);
            entry["origin"] = toStdString(part.origin);
            entry["edited"] = _parts.edits.contains(part.key);
            entry["needs_review"] = _parts.needsReview.contains(part.key);
            entry["body"] = toStdString(part.body);
            sections[toStdString(QStringLiteral("part:") + part.key)] = entry;
        }
    }
    return sections;
}

void NewProjectWizardState::_complete(const WizardAiRequest& request, AiTextDone done) {
    AiController* ai = state ? state->ai() : nullptr;
    if (!ai) {
        QTimer::singleShot(0, this, [done = std::move(done)] {
            done(AiOutcome<QString>::failure(
                std::make_exception_ptr(AiException(QStringLiteral("No AI provider is connected")))));
        });
        return;
    }
    ai->client().complete(request.system, request.user, request.maxTokens, request.json, std::move(done));
}

void NewProjectWizardState::_approveProposal(const QString& currentText, const QString& proposed,
                                             std::optional<WizardDesignPreview> preview,
                                             std::function<void(bool)> answer) {
    if (!host || !mounted_) {
        answer(false);
        return;
    }
    host->approveProposal(WizardProposal{currentText, proposed, std::move(preview)}, std::move(answer));
}

void NewProjectWizardState::_askGuide() {
    const int phase = std::clamp(_phase, 0, kPhaseCount - 1);
    WizardPhaseGuide& guide = _guides[size_t(phase)];
    if (!aiConfigured() || guide.loading || _working) return;
    const QString question = _guideQuestionCtrls[size_t(phase)].text().trimmed();
    WizardAiRequest request;
    try {
        request = wizardGuideRequest(wizardBoundedContext(_aiSections(phase), kWizardGuideBudget),
                                     _languageCode(), question, _phaseDecisions(phase));
    } catch (const std::exception& error) {
        guide.error = errorText(error);
        notify();
        return;
    }
    const int epoch = guide.begin();
    notify();
    QPointer<NewProjectWizardState> self(this);
    _complete(request, [self, phase, epoch](const AiOutcome<QString>& outcome) {
        if (!self || !self->mounted_) return;
        WizardPhaseGuide& asked = self->_guides[size_t(phase)];
        if (asked.epoch != epoch) return;
        try {
            asked.guidance = WizardGuidance::parse(outcome.value());
        } catch (const std::exception&) {
            asked.error = failureText(std::current_exception());
        }
        asked.loading = false;
        self->notify();
    });
}

void NewProjectWizardState::_improveIntent() {
    if (_working || _aiBusy || !aiConfigured()) return;
    const int responses = _responsesEpoch;
    const int phase = _phaseEpoch;
    const QString currentText = wizardIntentText(_intentCtrl.text(), _descriptionCtrl.text());
    WizardAiRequest request;
    try {
        request = wizardImproveRequest(wizardBoundedContext(_aiSections(0)));
    } catch (const std::exception& error) {
        _error = LocalizedText::same(errorText(error));
        notify();
        return;
    }
    _aiBusy = true;
    notify();
    QPointer<NewProjectWizardState> self(this);
    _complete(request, [self, responses, phase, currentText](const AiOutcome<QString>& outcome) {
        if (!self || !self->current(responses, phase)) return;
        RoomIntent improved;
        try {
            improved = wizardReadImprovement(outcome.value());
        } catch (const std::exception&) {
            self->_error = failureLine(std::current_exception());
            self->_aiBusy = false;
            self->notify();
            return;
        }
        self->_approveProposal(currentText, wizardIntentText(improved.intent, improved.description),
                               std::nullopt, [self, responses, phase, improved](bool approved) {
                                   if (!self || !self->current(responses, phase)) return;
                                   if (approved) {
                                       // Both land, although the first already counts as an answer change.
                                       self->_intentCtrl.setText(improved.intent);
                                       self->_descriptionCtrl.setText(improved.description);
                                   }
                                   self->_aiBusy = false;
                                   self->notify();
                               });
    });
}

void NewProjectWizardState::_weaveWithAi() {
    if (!aiConfigured() || _aiBusy || _working) return;
    const int responses = _responsesEpoch;
    const int phase = _phaseEpoch;
    WizardAiRequest request;
    QString currentText;
    try {
        const Json sections = _aiSections(6);
        currentText = _mega ? _mega->bodyOf() : QString();
        request = wizardWeaveRequest(wizardBoundedContext(sections), _languageCode());
    } catch (const std::exception& error) {
        _error = LocalizedText::same(errorText(error));
        notify();
        return;
    }
    _aiBusy = true;
    notify();
    QPointer<NewProjectWizardState> self(this);
    _complete(request, [self, responses, phase, currentText](const AiOutcome<QString>& outcome) {
        if (!self || !self->current(responses, phase)) return;
        QString proposal;
        try {
            proposal = wizardReadWeave(outcome.value());
        } catch (const std::exception&) {
            self->_error = failureLine(std::current_exception());
            self->_aiBusy = false;
            self->notify();
            return;
        }
        self->_approveProposal(
            currentText, proposal, std::nullopt, [self, responses, phase, proposal](bool ok) {
                if (!self || !self->current(responses, phase)) return;
                self->_aiBusy = false;
                MegaPart* trama = ok && self->_mega ? self->_mega->part(QStringLiteral("trama")) : nullptr;
                if (trama) {
                    self->_parts.edit(*trama, proposal, QStringLiteral("ia"));
                    if (self->_selectedPart == QLatin1String("trama")) self->_partEditCtrl.setText(proposal);
                    self->_invalidateResponses();
                }
                self->notify();
            });
    });
}

void NewProjectWizardState::_runReview() {
    if (_reviewing || !aiConfigured()) return;
    const int responses = _responsesEpoch;
    const int phase = _phaseEpoch;
    std::shared_ptr<PromptProjectAssistant> reviewer;
    QString plan;
    try {
        plan = wizardBoundedContext(_aiSections(6));
        reviewer = std::make_shared<PromptProjectAssistant>(&core(), state->ai()->client().completionFn());
    } catch (const std::exception& error) {
        _reviewError = errorText(error);
        notify();
        return;
    }
    _reviewing = true;
    _reviewError.reset();
    _reviewed = true;
    notify();
    QPointer<NewProjectWizardState> self(this);
    reviewer->reviewPlan(plan, [self, responses, phase, reviewer](const AiOutcome<QList<Critique>>& outcome) {
        if (!self || !self->current(responses, phase)) return;
        if (outcome.ok()) {
            self->_critique = outcome.value();
        } else {
            self->_reviewError = failureText(outcome.error());
        }
        self->_reviewing = false;
        self->notify();
    });
}

// ---- Delivery ----

QString NewProjectWizardState::folderSlug(const QString& name) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    QString slug = wizNormalize(name.trimmed());
    slug.replace(others, QStringLiteral("-"));
    if (slug.startsWith(QLatin1Char('-'))) slug.remove(0, 1);
    if (slug.endsWith(QLatin1Char('-'))) slug.chop(1);
    return slug.isEmpty() ? QStringLiteral("proyecto") : slug;
}

QString NewProjectWizardState::_ensureFolder() {
    QString typed = _folderCtrl.text().trimmed();
    if (!typed.isEmpty()) return typed;
    QString base = qEnvironmentVariable("USERPROFILE");
    if (base.isEmpty()) base = qEnvironmentVariable("HOME");
    if (base.isEmpty()) base = QDir::tempPath();
    QString folder = QDir::toNativeSeparators(
        QDir(base).filePath(QStringLiteral("Documents/Vermilux/") + folderSlug(_nameCtrl.text())));
    _folderCtrl.setText(folder);
    return folder;
}

void NewProjectWizardState::_pickFolder() {
    if (!host) return;
    const std::optional<QString> folder = host->chooseFolder();
    if (!folder || !mounted_) return;
    _folderCtrl.setText(*folder);
    _planSaved = false;
    _savedPlanPath.clear();
    notify();
}

std::optional<NewProjectWizardState::PlanWrite> NewProjectWizardState::writePlan() {
    const QString folder = _ensureFolder();
    try {
        std::optional<PlanWrite> write = planFile_.write(folder, _planMd(), [this](const QString& path) {
            return host && host->confirmReplacePlan(path);
        });
        if (!write) return std::nullopt;
        _planSaved = true;
        _savedPlanPath = QDir::toNativeSeparators(write->path);
        if (host) host->showMessage(_text("plan.md saved at ", "plan.md guardado en ") + _savedPlanPath);
        notify();
        return write;
    } catch (const std::exception& error) {
        const QString reason = errorText(error);
        _error = LocalizedText{QStringLiteral("Could not save plan.md: ") + reason,
                               QStringLiteral("No se pudo guardar plan.md: ") + reason};
        notify();
        return std::nullopt;
    }
}

void NewProjectWizardState::undoPlan(const PlanWrite& write) {
    planFile_.undo(write);
    _planSaved = false;
    _savedPlanPath.clear();
}

bool NewProjectWizardState::_savePlan() {
    return writePlan().has_value();
}

void NewProjectWizardState::_copyPlan() {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(_planMd());
    if (host && mounted_)
        host->showMessage(_text("Plan copied to clipboard.", "Plan copiado al portapapeles."));
}

// ---- Finish ----

ProjectBrief NewProjectWizardState::_brief(const QString& folder) const {
    ProjectBrief brief;
    brief.projectName = _nameCtrl.text().trimmed();
    brief.intent = _intentCtrl.text().trimmed();
    brief.folder = folder;
    brief.expertId = expert ? expert->id : QString();
    brief.platforms = !_platform.isEmpty() ? QStringList{_platform}
                      : expert             ? expert->platforms
                                           : QStringList();
    brief.languages = !_languages.isEmpty() ? _languages : expert ? expert->languages : QStringList();
    brief.engines = _engines;
    brief.databases = !_database.isEmpty() ? QStringList{_database}
                      : expert             ? expert->databases
                                           : QStringList();
    brief.projectTypes = expert ? expert->projectTypes : QStringList();
    brief.templates = _templateIds;
    brief.skills = _skillNames();
    if (expert)
        for (const QString& skill : expert->skills)
            addOnce(brief.skills, skill);
    if (!_palette.isEmpty()) {
        brief.palette = _palette;
    } else if (!_customHexCtrl.text().trimmed().isEmpty()) {
        brief.palette = QStringLiteral("custom #") + _customHexCtrl.text().trimmed().remove(QLatin1Char('#'));
    }
    brief.visualStyle = _style;
    brief.assetSources = _assets;
    brief.mockup = _patternLabel();
    brief.pendingDecisions = _pending();
    brief.createdAt = QDateTime::currentDateTime();
    return brief;
}

QString NewProjectWizardState::_projectDescription() const {
    QStringList facts;
    if (!_platform.isEmpty()) facts << _text("Platform: ", "Plataforma: ") + _platform;
    if (!_languages.isEmpty())
        facts << _text("Language: ", "Lenguaje: ") + _languages.join(QStringLiteral(", "));
    if (!_engines.isEmpty())
        facts << _text("Environments: ", "Entornos: ") + _engines.join(QStringLiteral(", "));
    if (!_database.isEmpty()) facts << _text("Database: ", "Base de datos: ") + _database;
    QStringList lines{_descriptionCtrl.text().trimmed(), facts.join(QStringLiteral(" · "))};
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

Json NewProjectWizardState::_blueprintDocument(const ProjectBrief& brief) const {
    Json document = _blueprint ? *_blueprint : Json::object();
    Json metadata = Json::object();
    metadata["wizard"] = true;
    metadata["intent"] = toStdString(_intentCtrl.text().trimmed());
    metadata["platform"] = toStdString(_platform);
    metadata["languages"] = read::textListToJson(_languages);
    metadata["engines"] = read::textListToJson(_engines);
    metadata["database"] = toStdString(_database);
    metadata["palette"] = toStdString(_palette);
    metadata["visual_style"] = toStdString(_style);
    metadata["asset_sources"] = read::textListToJson(_assets);
    metadata["mockup"] = toStdString(_patternLabel());
    metadata["templates"] = read::textListToJson(_templateIds);
    metadata["skills"] = read::textListToJson(_skillIds);
    metadata["design_origin"] = toStdString(_designOrigin);
    metadata["brief"] = brief.toMetadataJson();
    document["metadata"] = metadata;
    return document;
}

void NewProjectWizardState::_finish() {
    if (_working) return;
    if (!_validateStep(5)) {
        if (_phase != 5) {
            _leavePhase();
            _phase = 5;
        }
        notify();
        return;
    }
    if (_nameCtrl.text().trimmed().isEmpty()) {
        setError("Give the project a name", "Ponga un nombre al proyecto");
        _leavePhase();
        _phase = 0;
        notify();
        return;
    }
    // Opening the new project drops the open blueprint: its guard asks first.
    if (host && !host->guardUnsavedEdits()) return;

    _invalidateResponses();
    _working = true;
    _error.reset();
    notify();

    // What the finish made, so a failure can take all of it back.
    std::optional<PlanWrite> plan;
    std::optional<QString> projectId;
    std::optional<QString> mockupId;
    std::optional<QString> usageId;
    std::optional<QString> promptProjectId;
    const auto step = [this](const char* name) {
        if (finishStepHook) finishStepHook(QString::fromLatin1(name));
    };

    try {
        step("folder");
        const QString folder = _ensureFolder();
        const ProjectBrief brief = _brief(folder);
        const QString description = _projectDescription();
        const Json document = _blueprintDocument(brief);

        step("plan");
        plan = writePlan();
        if (!plan) {
            // Declined or refused: nothing was created; the error line says why.
            if (!_error)
                setError("plan.md was not replaced: the project was not created.",
                         "No se reemplazó plan.md: el proyecto no se creó.");
            _working = false;
            notify();
            return;
        }
        VermiluxCore& c = core();
        step("project");
        const Project project = c.createProject(brief.projectName, description, folder);
        projectId = project.id;
        step("blueprint");
        const Blueprint blueprint = c.createBlueprint(
            project.id, _designName.isEmpty() ? _text("Main blueprint", "Blueprint principal") : _designName,
            _designSummary.isEmpty() ? brief.intent : _designSummary, document);
        step("mockup");
        mockupId = c.createMockup(*_mockup, project.id, blueprint.id).id;
        if (!_skillIds.isEmpty()) {
            step("usage");
            usageId = c.createSkillUsage(brief.intent.isEmpty() ? brief.projectName : brief.intent,
                                         QStringLiteral("plan"), _skillIds)
                          .id;
            step("usage_status");
            c.setSkillUsageStatus(*usageId, QStringLiteral("prepared"));
        }
        step("prompt_project");
        const PromptProjectFromProject made = c.promptProjectFromProject(project.id);
        if (made.created) promptProjectId = made.promptProject.id;
        step("save_prompt_project");
        QSet<QString> edited;
        for (auto it = _parts.edits.constBegin(); it != _parts.edits.constEnd(); ++it)
            edited.insert(it.key());
        c.savePromptProject(
            made.promptProject.id, wizardHandoffDocument(made.promptProject.document, *_mega, edited),
            QStringLiteral("Cierre del wizard: megaprompt editable y borradores por conciliar"));
        step("open");
        state->openProject(project.id);
    } catch (const std::exception& error) {
        const QString message = errorText(error);
        // Newest first; a step that cannot be taken back is left as it is.
        const auto attempt = [](const std::function<void()>& undo) {
            try {
                undo();
            } catch (const std::exception&) {
            }
        };
        if (promptProjectId) attempt([&] { core().deletePromptProject(*promptProjectId); });
        if (usageId) attempt([&] { core().setSkillUsageStatus(*usageId, QStringLiteral("cancelled")); });
        if (mockupId) attempt([&] { core().deleteMockup(*mockupId); });
        // The blueprint goes with its project.
        if (projectId) attempt([&] { state->deleteProject(*projectId); });
        if (plan) undoPlan(*plan);
        if (!mounted_) return;
        _error = LocalizedText::same(message);
        _working = false;
        notify();
        return;
    }
    if (!mounted_) return;
    _working = false;
    const QString saved = _savedPlanPath;
    notify();
    if (host) {
        host->closeWizard();
        host->showMessage(_text("Plan delivered at ", "Plan entregado en ") + saved);
    }
}

}  // namespace vx::app
