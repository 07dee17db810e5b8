/*
 * Holds a seven-phase wizard's answers and decides what has to be rebuilt when one of them
 * changes. Setters edit an answer through _mutate, and listened text fields report their own
 * edits; both paths end in _inputsChanged, which compares serialized inputs with the last ones,
 * drops a design that no longer matches and refreshes recommendations and plan. Navigation
 * validates a phase, runs _leavePhase while _phase still names the old one, then does the new
 * phase's entry work. Two counters, _responsesEpoch and _phaseEpoch, let a late asynchronous reply
 * be recognised as outdated. After dispose, listeners are detached and changed() is no longer
 * emitted.
 */
#include "state/new_project_wizard_state.h"

#include <QRegularExpression>
#include <QTimer>
#include <algorithm>

#include "common/core_exception.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/ai/ai_controller.h"
#include "state/app_state.h"
#include "state/new_project_wizard_internal.h"

namespace vx::app {

namespace {

using wizard_detail::addOnce;

// Answers are compared as serialized text, so one string comparison covers a whole set of inputs.
QString dumped(const Json& value) {
    return QString::fromStdString(value.dump());
}

// Adds once or removes, keeping the order of the others.
void toggleIn(QStringList& set, const QString& value) {
    if (set.contains(value)) {
        // Toggling twice does not restore the order: with [a, b], toggling a gives [b], then [b,
        // a]. For _languages this matters, because _matchingPieces filters by the first entry.
        set.removeAll(value);
    } else {
        set.append(value);
    }
}

// Indexed by phase number, so the entries must stay in phase order and number seven, matching the
// 0 to 6 clamp in _phaseGoal.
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

}  // namespace

QString _phaseGoal(int phase) {
    // Out-of-range phases read the nearest entry: -1 gives the first text and 9 gives the last.
    return AppLocalizations::of().text(kPhaseGoals[std::clamp(phase, 0, 6)]);
}

QString _phaseDecisions(int phase) {
    return AppLocalizations::of().text(kPhaseDecisions[std::clamp(phase, 0, 6)]);
}

// ---- WizardTextField ----

void WizardTextField::setText(const QString& text) {
    // Setting an equal text stops here, so the listener does not run. On a real change the text is
    // stored first, because listeners read it back through text().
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
    // Presets are filled in before the listeners are attached below, so they do not count as user
    // edits. An expert takes precedence over a plain starting intent.
    if (expert) {
        _intentCtrl.setText(expert->starterIntent);
        // A platform is preset only when the expert offers exactly one; with two or more it stays
        // empty and _phaseMissing(1) reports it. The database follows the same rule.
        if (expert->platforms.size() == 1) _platform = expert->platforms.first();
        for (const QString& language : expert->languages)
            addOnce(_languages, language);
        if (expert->databases.size() == 1) _database = expert->databases.first();
        for (const QString& id : expert->templates)
            addOnce(_templateIds, id);
    } else if (!preIntent.trimmed().isEmpty()) {
        _intentCtrl.setText(preIntent.trimmed());
    }

    // _entityCtrl is left out on purpose of these inputs: typing in it changes no answer until
    // submitEntity adds the text to _entities.
    for (WizardTextField* field :
         {&_nameCtrl, &_descriptionCtrl, &_intentCtrl, &_folderCtrl, &_customHexCtrl})
        field->listener = [this] { _inputsChanged(); };
    for (int i = 0; i < kPhaseCount; ++i) {
        // The index is captured by value, so each question field invalidates its own phase's guide
        // and leaves the answers and the other guides alone.
        _guideQuestionCtrls[size_t(i)].listener = [this, i] {
            _guides[size_t(i)].invalidate();
            notify();
        };
    }

    // The AI controls follow the provider settings as they change.
    if (state && state->ai()) connect(state->ai(), &AiController::changed, this, [this] { notify(); });

    // The board comes first because _patternId and _patternLabel fall back on it when no pattern
    // is chosen.
    _recompute();
    _inputsJson = dumped(_inputSections(true));
    _designInputsJson = dumped(_inputSections(false));
    // The baseline for hasEnteredData: whatever the presets filled in is not counted as something
    // the user entered.
    openingInputsJson_ = _inputsJson;

    // Passing this as the timer's context drops the call if the wizard is destroyed first. The
    // flag check skips the load if one has already completed.
    QTimer::singleShot(0, this, [this] {
        if (_loadingCatalog) _load();
    });
}

NewProjectWizardState::~NewProjectWizardState() {
    dispose();
}

void NewProjectWizardState::dispose() {
    // Makes a second call harmless, since the destructor calls dispose again after an explicit
    // one.
    if (!mounted_) return;
    // Cleared before the rest, so notify() and current() already refuse while the listeners and
    // guides are being shut down.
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
    // Both languages are kept, so the stored error can still be shown after a language change;
    // _text, by contrast, resolves to one language at once.
    _error = LocalizedText{QString::fromUtf8(en), QString::fromUtf8(es)};
}

VermiluxCore& NewProjectWizardState::core() const {
    // Throws rather than returning null, so callers must be ready for a StateError when there is
    // no application state or no open core.
    if (!state || !state->core()) throw StateError(QStringLiteral("El núcleo no está abierto"));
    return *state->core();
}

bool NewProjectWizardState::aiConfigured() const {
    return state && state->ai() && state->ai()->isConfigured();
}

bool NewProjectWizardState::current(int responsesEpoch, int phaseEpoch) const {
    // The caller notes both counters when a request starts. If it noted 4 and 2 and the user then
    // changes phase, _phaseEpoch becomes 3 and the reply no longer qualifies.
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
    // Must be read before loading, because the catalogue and the skill recommendations can change
    // the inputs.
    const bool pristine = _inputsJson == openingInputsJson_;
    try {
        TemplateCatalog catalog = catalogLoader ? catalogLoader() : TemplateCatalog::load();
        // Checked again after the loader returns, before its result touches any state.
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
        // Takes the loaded presets into the inputs and then moves the baseline to them, so
        // hasEnteredData stays false for an untouched wizard. If the user had already entered
        // something, the old baseline is kept.
        _inputsChanged();
        openingInputsJson_ = _inputsJson;
    }
}

// ---- Answers ----

WizardSnapshot NewProjectWizardState::_snapshot() const {
    // The values are positional, so their order must match the fields of WizardSnapshot.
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
    // Announces the change even if the serialized inputs turn out equal; _inputsChanged notifies
    // again when they differ.
    notify();
    _inputsChanged();
}

void NewProjectWizardState::_inputsChanged() {
    if (!mounted_) return;
    const QString inputs = dumped(_inputSections(true));
    // Nothing is invalidated when the inputs are the same as before, so repeated calls are cheap
    // in effect and keep the current design.
    if (inputs == _inputsJson) return;
    _inputsJson = inputs;
    // The design comparison leaves out the folder. Changing just the folder therefore keeps the
    // blueprint and mockup, but still invalidates responses and refreshes an existing plan.
    const QString design = dumped(_inputSections(false));
    if (design != _designInputsJson) {
        // Has to precede the reset: the design is marked stale only if there was one to lose.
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
        // Locks the last phase again until a design passes validation: 6 becomes 5, while 3 stays
        // 3.
        _furthest = std::min(_furthest, 5);
        _designInputsJson = design;
    }
    _invalidateResponses();
    _recompute();
    // Refreshes a plan that already exists; the first one is built on entering phase 6.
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
    // The "no database" choice is stored as an empty string, the same as no choice at all.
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
        // The id list and the two lookup tables must change together, since _teamRoles finds each
        // skill's name and specialty by id.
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
    // Normalizing before addOnce makes " Cliente " and "cliente" the same entity. Blank input is
    // ignored without a notification.
    const QString entity = _entityCtrl.text().trimmed().toLower();
    if (entity.isEmpty()) return;
    _mutate([&] {
        addOnce(_entities, entity);
        // Cleared inside the change, so the first notification already shows an empty box, also
        // when the entity was a duplicate.
        _entityCtrl.setText(QString());
    });
}

// ---- Navigation ----

bool NewProjectWizardState::_validateStep(int phase) {
    // Just phases 0 and 5 can block progress; the other phases pass, and _phaseMissing lists their
    // gaps as advice.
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
        // Errors block, warnings do not: _blueprintWarnings and _mockupWarnings are not consulted.
        if (!_blueprintErrors.isEmpty() || !_mockupErrors.isEmpty()) {
            setError("The design has validation errors: fix them before continuing.",
                     "El diseño tiene errores de validación: corríjalos antes de continuar.");
            return false;
        }
    }
    return true;
}

void NewProjectWizardState::_leavePhase() {
    // Makes current() reject replies to requests begun in the phase being left.
    ++_phaseEpoch;
    _aiBusy = false;
    // Reads _phase, so _leavePhase must run before _phase is changed; otherwise the wrong guide
    // would be checked.
    WizardPhaseGuide& guide = _guides[size_t(std::clamp(_phase, 0, kPhaseCount - 1))];
    if (guide.loading) guide.invalidate();
    // A review still running is abandoned and does not count as done; a finished one keeps its
    // _reviewed mark.
    if (_reviewing) {
        _reviewing = false;
        _reviewed = false;
    }
}

void NewProjectWizardState::seedRoles() {
    // After seeding, a user who clears every role finds the list still empty on return instead of
    // filled again.
    if (!_roles.isEmpty() || _rolesSeeded) return;
    for (const TeamRole& role : _teamRoles())
        addOnce(_roles, role.role);
    _rolesSeeded = true;
    // The roles were changed without _mutate, so the input step has to be run here.
    _inputsChanged();
}

void NewProjectWizardState::_goNext() {
    if (_working || _phase >= kPhaseCount - 1) return;
    if (!_validateStep(_phase)) {
        notify();
        return;
    }
    // Cleared after validation has passed, since _validateStep sets the message that a refusal
    // must leave visible.
    _error.reset();
    _leavePhase();
    ++_phase;
    _furthest = std::max(_furthest, _phase);
    // Shows the new phase before its entry work starts; the call at the end shows what that work
    // changed.
    notify();
    switch (_phase) {
    case 3:
        _recommendSkills();
        break;
    case 4:
        seedRoles();
        break;
    case 5:
        // An existing design is kept when the user comes back to this phase; composing happens
        // only after it was dropped or never made.
        if (!_blueprint) _composeDesign(aiConfigured());
        break;
    case 6:
        // The folder is part of the plan's inputs, so it is settled before the plan is rebuilt.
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
    // Going back needs no validation and leaves _furthest alone, so the later phases stay
    // reachable through _goTo.
    if (_phase > 0) {
        _leavePhase();
        --_phase;
    }
    notify();
}

void NewProjectWizardState::_goTo(int phase) {
    // Jumps are limited to phases already reached: with _furthest at 3, asking for 4 does nothing.
    if (_working || phase == _phase || phase > _furthest || phase < 0) return;
    // The design may have become invalid since phase 6 was reached. A refused jump, say from phase
    // 2, lands on phase 5 with the error still set, where the design can be handled.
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
    // Unlike _goNext, a jump starts neither skill recommendations nor composition; it repeats just
    // the entry work for roles and plan.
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
    // Validation errors are listed word for word in both phase 5 and phase 6.
    if (phase >= 5) missing << _blueprintErrors << _mockupErrors;
    if (phase == 6 && !_parts.needsReview.isEmpty())
        missing << _text("Review preserved parts after changes: ",
                         "Revisa partes conservadas tras cambios: ") +
                       _parts.needsReview.join(QStringLiteral(", "));
    // The expert's starter questions are appended whatever the phase, so the list can be non-empty
    // even when every answer is given.
    missing << _pending();
    return missing;
}

// ---- Look ----

WizPalette NewProjectWizardState::_currentPalette() const {
    // A known preset wins over the custom colour. "#1A2B3C" becomes "1A2B3C" and is accepted,
    // while a short form such as "#abc" fails the six-digit test and falls through to the first
    // preset.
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
    // The user's choice comes first, then the top recommendation, then a fixed default, so the
    // result is never empty unless a recommendation's value is.
    if (!_pattern.isEmpty()) return _pattern;
    if (!_board.patterns.isEmpty()) return _board.patterns.first().value;
    return QStringLiteral("dashboard");
}

QString NewProjectWizardState::_patternLabel() const {
    // An id that wizPattern does not know falls through to the recommendation's label, whereas
    // _patternId would return that id unchanged.
    if (const WizPattern* chosen = wizPattern(_pattern)) return chosen->label;
    if (!_board.patterns.isEmpty())
        if (const WizPattern* top = wizPattern(_board.patterns.first().value)) return top->label;
    return QStringLiteral("Tablero / admin");
}

// ---- Pieces and team ----

QList<CodeTemplate> NewProjectWizardState::_matchingPieces() const {
    if (!_catalog) return {};
    // Only the first selected language filters the catalogue; an empty string is passed when none
    // is selected.
    QList<CodeTemplate> pieces =
        _catalog->filtered(_platform, _languages.isEmpty() ? QString() : _languages.first(), _database);
    // Keeps the first 12 matches in catalogue filter order: 30 become 12, and 5 stay 5.
    if (pieces.size() > 12) pieces.resize(12);
    return pieces;
}

QList<TeamRole> NewProjectWizardState::_teamRoles() const {
    QList<TeamRole> roles;
    for (const QString& id : _skillIds) {
        const QString specialty = _skillSpecialtyById.value(id);
        if (specialty.isEmpty()) continue;
        const QString name = _skillNameById.value(id);
        // Groups skills by specialty in first-seen order. Specialties Datos, Seguridad, Datos give
        // two roles, "Especialista en datos" with two skills and "Especialista en seguridad" with
        // one.
        auto group = std::find_if(roles.begin(), roles.end(),
                                  [&](const TeamRole& role) { return role.specialty == specialty; });
        if (group == roles.end()) {
            roles.append(
                TeamRole{QStringLiteral("Especialista en ") + specialty.toLower(), specialty, {name}});
        } else {
            group->skills.append(name);
        }
    }
    // Added after the grouping, so the expert comes first and is not merged with a group that has
    // the same specialty.
    if (expert) roles.prepend(TeamRole{expert->name, expert->tagline, expert->skills});
    return roles;
}

}  // namespace vx::app
