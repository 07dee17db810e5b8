/*
 * Builds the form for a project's name, description, intent and folder, and keeps it in step with
 * the wizard state. The constructor creates the widgets without their wording; refresh fills in
 * the texts and copies the state's values into the fields. Typing goes the other way, straight
 * into the state's text controllers, so the step keeps no copy of its own. The browse and improve
 * buttons call the state, while the template button is passed on as a signal.
 */
#include "ui/wizard/wizard_intent_step.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

#include "platform/path_examples.h"
#include "state/new_project_wizard_state.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/wizard/wizard_widgets.h"

namespace vx::app {

namespace {

// Each pair gives the English wording first and the Spanish second. The pairs go through wizText
// in refresh rather than in the constructor, so a later refresh can replace the wording.
constexpr Text kWizardIntentStepTitle{"What do you want to build?", "¿Qué quiere construir?"};
constexpr Text kWizardIntentStepSubtitle{
    "Describe the idea in your own words; the room will turn it into a Blueprint.",
    "Describa la idea con sus palabras; la sala la convertirá en un Blueprint."};
constexpr Text kBanner{
    "Already know what kind of project you want? Complete, well-built templates are ready to take "
    "as a base.",
    "¿Ya sabe qué tipo de proyecto quiere? Hay plantillas completas y bien armadas, listas para "
    "tomar como base."};
constexpr Text kFromTemplate{"Start from a template", "Empezar desde una plantilla"};
constexpr Text kName{"Project name", "Nombre del proyecto"};
constexpr Text kDescription{"Short description (optional)", "Descripción breve (opcional)"};
constexpr Text kIntent{"Intent", "Intención"};
// Set as placeholder text, so toPlainText does not return it and an untouched box still counts as
// an empty intent.
constexpr Text kIntentHint{
    "Example: an app to manage a vet clinic: bookings, patients, invoicing, reminders.",
    "Ejemplo: una app para gestionar una clínica veterinaria: citas, pacientes, facturación y "
    "recordatorios."};
constexpr Text kImprove{"Improve with AI", "Mejorar con IA"};
constexpr Text kWizardIntentStepFolder{"Project folder", "Carpeta del proyecto"};
constexpr Text kBrowse{"Browse", "Examinar"};
constexpr Text kFolderNote{
    "Where the code will live. The agent will work in that folder once implementation lands.",
    "Donde vivirá el código. El agente trabajará en esa carpeta cuando llegue la "
    "implementación."};

// One sheet serves both field classes. The focus rule changes the border's colour but not its
// width, so a field keeps its size when it gains focus. The arguments fill %1 to %4 in order:
// background, text, border, focus border.
QString fieldStyle() {
    using namespace theme;
    return QStringLiteral(
               "QLineEdit, QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
               " border-radius: 8px; padding: 6px 8px; }"
               "QLineEdit:focus, QPlainTextEdit:focus { border-color: %4; }")
        .arg(css(kBackground), css(kText), css(kStrongBorder), css(kAccent));
}

}  // namespace

// The order of the addWidget and addLayout calls is the order on screen. The labels stay blank
// until the first refresh, so the step needs one before it is shown.
WizardIntentStep::WizardIntentStep(NewProjectWizardState* state, QWidget* parent)
    : WizardStep(state, parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 12, 12);
    column->setSpacing(8);

    title_ = wizTitle(content);
    subtitle_ = wizSubtitle(content);
    column->addWidget(title_);
    column->addWidget(subtitle_);

    auto* bannerFrame = new QFrame(content);
    bannerFrame->setObjectName(QStringLiteral("wizard-template-banner"));
    bannerFrame->setStyleSheet(
        QStringLiteral("#wizard-template-banner { border: 1px solid %1; border-radius: 10px;"
                       " background: %2; }")
            .arg(theme::css(theme::kDivider), theme::css(theme::kPanel)));
    auto* bannerRow = new QHBoxLayout(bannerFrame);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    auto* bannerIcon = new QLabel(bannerFrame);
    bannerIcon->setPixmap(iconPixmap(QStringLiteral("dashboard_customize"), theme::kAccent, 22));
    banner_ = wizSubtitle(bannerFrame);
    fromTemplate_ = new QPushButton(bannerFrame);
    fromTemplate_->setObjectName(QStringLiteral("wizard-from-template"));
    fromTemplate_->setStyleSheet(wizOutlinedStyle());
    bannerRow->addWidget(bannerIcon);
    bannerRow->addWidget(banner_, 1);
    bannerRow->addWidget(fromTemplate_);
    column->addWidget(bannerFrame);

    // The label is taken as a reference to the pointer, so the call fills the member itself, for
    // instance nameLabel_, which refresh later uses to set the text. The field must already exist,
    // as it is placed in the column right under its label.
    const auto addField = [&](QWidget* field, QLabel*& label) {
        label = wizLabel(content, 12, QFont::DemiBold, theme::kSecondaryText, false);
        column->addWidget(label);
        column->addWidget(field);
    };
    name_ = new QLineEdit(content);
    name_->setObjectName(QStringLiteral("wizard-name"));
    description_ = new QLineEdit(content);
    description_->setObjectName(QStringLiteral("wizard-description"));
    intent_ = new QPlainTextEdit(content);
    intent_->setObjectName(QStringLiteral("wizard-intent"));
    // The height is fixed, so a long intent scrolls inside the box instead of pushing down the
    // rows below. A line spacing of 18 pixels, for example, gives 6 * 18 + 16 = 124 pixels.
    intent_->setFixedHeight(6 * intent_->fontMetrics().lineSpacing() + 16);
    // The casts give the braced list a single element type; with two different pointer classes the
    // loop could not deduce one.
    for (QWidget* field : {static_cast<QWidget*>(name_), static_cast<QWidget*>(description_),
                           static_cast<QWidget*>(intent_)}) {
        field->setStyleSheet(fieldStyle());
        field->setFont(uiFont(13.5));
    }
    addField(name_, nameLabel_);
    addField(description_, descriptionLabel_);
    addField(intent_, intentLabel_);

    improve_ = new QPushButton(content);
    improve_->setObjectName(QStringLiteral("wizard-improve-intent"));
    improve_->setIcon(icon(QStringLiteral("auto_awesome"), theme::kAccent, 18));
    improve_->setStyleSheet(wizOutlinedStyle());
    // Starts disabled, since refresh is what decides whether the AI can be asked.
    improve_->setEnabled(false);
    auto* improveRow = new QHBoxLayout;
    improveRow->addStretch(1);
    improveRow->addWidget(improve_);
    column->addLayout(improveRow);

    folderLabel_ = wizSectionLabel(content);
    column->addWidget(folderLabel_);
    folder_ = new QLineEdit(content);
    folder_->setObjectName(QStringLiteral("wizard-folder"));
    folder_->setStyleSheet(fieldStyle());
    folder_->setFont(uiFont(12.5));
    browse_ = new QPushButton(content);
    browse_->setObjectName(QStringLiteral("wizard-browse"));
    browse_->setStyleSheet(wizOutlinedStyle());
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse_);
    column->addLayout(folderRow);
    note_ = wizNote(content);
    column->addWidget(note_);
    column->addStretch(1);

    wizScroll(this, content);

    // textEdited fires for the user's typing but not for setText, so values written by refresh do
    // not come back into the state as edits.
    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_nameCtrl.setText(text); });
    connect(description_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_descriptionCtrl.setText(text); });
    // QPlainTextEdit has no textEdited signal, and textChanged also fires when code sets the text.
    // This is why refresh has to block signals around setPlainText.
    connect(intent_, &QPlainTextEdit::textChanged, this,
            [this] { state_->_intentCtrl.setText(intent_->toPlainText()); });
    connect(folder_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_folderCtrl.setText(text); });
    // Nothing is written to the folder field here; a folder picked this way reaches it through
    // _folderCtrl at the next refresh.
    connect(browse_, &QPushButton::clicked, this, [this] { state_->_pickFolder(); });
    // Signal joined to signal: the step only reports the click, and whoever listens to
    // fromTemplate decides what happens next.
    connect(fromTemplate_, &QPushButton::clicked, this, &WizardIntentStep::fromTemplate);
    connect(improve_, &QPushButton::clicked, this, [this] { state_->_improveIntent(); });
}

// Safe to repeat, as it derives everything shown from the state and the current language and
// changes no state value itself.
void WizardIntentStep::refresh() {
    title_->setText(wizText(kWizardIntentStepTitle));
    subtitle_->setText(wizText(kWizardIntentStepSubtitle));
    banner_->setText(wizText(kBanner));
    fromTemplate_->setText(wizText(kFromTemplate));
    nameLabel_->setText(wizText(kName));
    descriptionLabel_->setText(wizText(kDescription));
    intentLabel_->setText(wizText(kIntent));
    intent_->setPlaceholderText(wizText(kIntentHint));
    improve_->setText(wizText(kImprove));
    // Both conditions must hold: with a provider set up but a request running, _aiBusy is true and
    // the button stays off until a refresh after the request ends.
    improve_->setEnabled(state_->aiConfigured() && !state_->_aiBusy);
    folderLabel_->setText(wizText(kWizardIntentStepFolder));
    folder_->setPlaceholderText(wizText(pathExample(PathExample::projectFolder)));
    browse_->setText(wizText(kBrowse));
    note_->setText(wizText(kFolderNote));

    wizSyncText(name_, state_->_nameCtrl.text());
    wizSyncText(description_, state_->_descriptionCtrl.text());
    // Setting equal text again would still reset the cursor and the undo history, so the box is
    // touched only when it differs. This matters while typing, when the state already holds what
    // the box shows. The blocker keeps setPlainText from firing textChanged and writing the same
    // text back to the state; it lifts at the end of the block.
    if (intent_->toPlainText() != state_->_intentCtrl.text()) {
        const QSignalBlocker blocker(intent_);
        intent_->setPlainText(state_->_intentCtrl.text());
    }
    wizSyncText(folder_, state_->_folderCtrl.text());
}

}  // namespace vx::app
