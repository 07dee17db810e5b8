/*
 * Offers platform, languages, engines and database as chips next to a panel of recommendations.
 * The constructor builds the rows once from the catalog functions and ties each chip to a call on
 * the wizard state. refresh() works the other way: it writes the texts, marks the chips that match
 * the state and hands the state's recommendation board to rows and panel. The texts set in
 * refresh() stay empty until its first call.
 */
#include "ui/wizard/wizard_context_step.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include "state/new_project_wizard_state.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/wizard/wizard_widgets.h"

namespace vx::app {

namespace {

constexpr Text kWizardContextStepTitle{"Technical context", "Contexto técnico"};
constexpr Text kWizardContextStepSubtitle{
    "Pick what you already know; you can change it later. Filters and suggestions depend on it.",
    "Elija lo que ya sepa; podrá cambiarlo después. De ello dependen los filtros y las "
    "sugerencias."};
constexpr Text kWizardContextStepPlatform{"Platform", "Plataforma"};
constexpr Text kLanguages{"Languages (pick more than one)", "Lenguajes (puede ser más de uno)"};
constexpr Text kWizardContextStepMixed{
    "Mixed projects are the norm: Dart + Rust, GDScript + C#, TypeScript + PHP…",
    "Proyectos mixtos son la norma: Dart + Rust, GDScript + C#, TypeScript + PHP…"};
constexpr Text kEngines{"Environments & engines", "Entornos y motores"};
constexpr Text kWizardContextStepDatabase{"Database", "Base de datos"};
constexpr Text kNone{"None", "Ninguna"};

}  // namespace

WizardContextStep::WizardContextStep(NewProjectWizardState* state, QWidget* parent)
    : WizardStep(state, parent) {
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(4, 4, 8, 12);
    column->setSpacing(4);
    title_ = wizTitle(list);
    subtitle_ = wizSubtitle(list);
    column->addWidget(title_);
    column->addWidget(subtitle_);

    platformLabel_ = wizSectionLabel(list);
    column->addWidget(platformLabel_);
    platforms_ = new WizChipRow(list);
    platforms_->setObjectName(QStringLiteral("wizard-platforms"));
    // A single choice that can be undone: clicking the platform already chosen passes an empty
    // string, which clears it. The comparison reads the state at the moment of the click, not when
    // the chip was built.
    for (const QString& platform : wizPlatforms())
        platforms_->add(platform, platform, [this](const QString& value) {
            state_->choosePlatform(state_->_platform == value ? QString() : value);
        });
    column->addWidget(platforms_);

    languagesLabel_ = wizSectionLabel(list);
    column->addWidget(languagesLabel_);
    languages_ = new WizChipRow(list);
    languages_->setObjectName(QStringLiteral("wizard-languages"));
    // Several languages may be chosen at once, so a click toggles its own entry and leaves the
    // others alone.
    for (const WizLanguage& language : wizLanguages())
        languages_->add(language.name, language.name,
                        [this](const QString& value) { state_->toggleLanguage(value); });
    column->addWidget(languages_);
    mixedNote_ = wizNote(list);
    column->addWidget(mixedNote_);

    enginesLabel_ = wizSectionLabel(list);
    column->addWidget(enginesLabel_);
    // Each group gets a caption and a row of its own. An engine appears only if its group is in
    // wizEngineGroups(); one with an unlisted group would get no chip. Captions are set here and
    // not in refresh(), so they stay the same when the language changes.
    for (const QString& group : wizEngineGroups()) {
        auto* caption = new QLabel(group, list);
        caption->setTextFormat(Qt::PlainText);
        QFont font = uiFont(11.5);
        font.setItalic(true);
        caption->setFont(font);
        column->addWidget(caption);
        auto* row = new WizChipRow(list);
        for (const WizEngine& engine : wizEngines())
            if (engine.group == group)
                row->add(engine.id, engine.id, [this](const QString& value) { state_->toggleEngine(value); });
        engineGroups_.append(row);
        column->addWidget(row);
    }

    databaseLabel_ = wizSectionLabel(list);
    column->addWidget(databaseLabel_);
    databases_ = new WizChipRow(list);
    databases_->setObjectName(QStringLiteral("wizard-databases"));
    // This chip stands for no database and must be added first, because refresh() finds it by
    // position. Its value is empty, so it matches an empty _database and shows as selected when
    // nothing is chosen. Clicking it again keeps that choice instead of toggling.
    databases_->add(QString(), QString(), [this](const QString&) { state_->chooseDatabase(QString()); });
    for (const WizDatabase& database : wizDatabases())
        databases_->add(database.name, database.name, [this](const QString& value) {
            // Clicking the chosen database again returns to the empty value, which selects the
            // first chip.
            state_->chooseDatabase(state_->_database == value ? QString() : value);
        });
    column->addWidget(databases_);

    loading_ = new QProgressBar(list);
    loading_->setObjectName(QStringLiteral("wizard-catalog-loading"));
    // The empty range makes this a moving busy bar; refresh() shows it while the catalog loads.
    loading_->setRange(0, 0);
    loading_->setFixedHeight(2);
    loading_->setTextVisible(false);
    loading_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: transparent; }"
                                           "QProgressBar::chunk { background: %1; }")
                                .arg(theme::css(theme::kAccent)));
    column->addWidget(loading_);
    column->addStretch(1);

    panel_ = new WizRecommendPanel;
    body_ = new WizTwoColumn(list, panel_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(body_);
}

void WizardContextStep::refresh() {
    title_->setText(wizText(kWizardContextStepTitle));
    subtitle_->setText(wizText(kWizardContextStepSubtitle));
    platformLabel_->setText(wizText(kWizardContextStepPlatform));
    languagesLabel_->setText(wizText(kLanguages));
    mixedNote_->setText(wizText(kWizardContextStepMixed));
    enginesLabel_->setText(wizText(kEngines));
    databaseLabel_->setText(wizText(kWizardContextStepDatabase));
    const NewProjectWizardState& s = *state_;
    const RecommendBoard& board = s._board;
    // The predicate decides which chips look selected, and the board's list supplies the badges.
    // Platform and database compare with one value, languages and engines look the value up in a
    // collection.
    platforms_->sync([&](const QString& v) { return s._platform == v; }, &board.platforms);
    languages_->sync([&](const QString& v) { return s._languages.contains(v); }, &board.languages);
    // Every engine row receives the full list of engine recommendations, not just those of its own
    // group.
    for (WizChipRow* row : engineGroups_)
        row->sync([&](const QString& v) { return s._engines.contains(v); }, &board.engines);
    databases_->sync([&](const QString& v) { return s._database == v; }, &board.databases);
    // The "None" chip carries no badge and its own label.
    WizChip* none = databases_->chips().first();
    // These two calls must follow sync(), which is given the board's recommendations for the whole
    // database row, this chip included.
    none->setRecommendation(nullptr);
    none->setLabel(wizText(kNone));
    loading_->setVisible(s._loadingCatalog);

    // The panel's callbacks capture the state pointer itself and so do not depend on this step.
    NewProjectWizardState* st = state_;
    // Unlike the chips, the panel's callbacks do not toggle: they pass the value straight on.
    // Picking a recommended platform that is already chosen sends the same value again, where its
    // chip would have cleared it.
    panel_->setContent(
        board.notes, {{wizText(kWizardContextStepPlatform), board.platforms,
                       [st](const QString& v) { st->choosePlatform(v); }},
                      {wizText(kLanguages), board.languages, [st](const QString& v) { st->addLanguage(v); }},
                      {wizText(kEngines), board.engines, [st](const QString& v) { st->addEngine(v); }},
                      {wizText(kWizardContextStepDatabase), board.databases,
                       [st](const QString& v) { st->chooseDatabase(v); }}});
}

}  // namespace vx::app
