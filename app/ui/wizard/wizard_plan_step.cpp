/*
 * Shows the finished plan and lets the user read it, edit a part, ask for an AI review and export
 * it. The constructor builds the fixed widgets and their connections, and refresh() then copies
 * the wizard state into them. User input goes the other way: the handlers call the shared state
 * object and do not touch the widgets themselves. Interface texts are set in refresh(), so a
 * language change shows up on the next call. Three cached strings let refresh() skip rebuilding
 * the part rows, the review cards and the rendered document while their content is unchanged.
 */
#include "ui/wizard/wizard_plan_step.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>

#include "l10n/app_localizations.h"
#include "l10n/common_texts.h"
#include "state/new_project_wizard_state.h"
#include "ui/common/icons.h"
#include "ui/common/markdown_view.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/wizard/wizard_widgets.h"

namespace vx::app {

namespace {

constexpr Text kWizardPlanStepTitle{"Delivery: the project plan", "Entrega: el plan del proyecto"};
constexpr Text kWizardPlanStepSubtitle{
    "This document is what an AI agent receives to implement the project. You can read it "
    "formatted, edit each part and save it as plan.md.",
    "Este documento es lo que recibe un agente de IA para implementar el proyecto. Puedes "
    "leerlo con formato, editar cada parte y guardarlo como plan.md."};
constexpr Text kParts{"Document parts", "Partes del documento"};
constexpr Text kWeave{"Improve the instructions with AI", "Mejorar las instrucciones con IA"};
constexpr Text kModeDoc{"Full document", "Documento completo"};
constexpr Text kModeEdit{"Edit part", "Editar parte"};
constexpr Text kModeReview{"Review", "Revisión"};
constexpr Text kPreserved{"Preserved part: check consistency with the new decisions.",
                          "Parte conservada: comprueba su coherencia con las nuevas decisiones."};
constexpr Text kReviewed{"Reviewed", "Revisada"};
constexpr Text kReviewHeading{"Plan review before delivery", "Revisión del plan antes de entregar"};
constexpr Text kReviewText{
    "The AI reads the whole plan and tells you what contradicts itself or what is missing. Its "
    "job is to challenge you, not to approve politely.",
    "La IA lee el plan completo y te dice qué se contradice o qué falta. Su trabajo es "
    "cuestionarte, no aprobar por cortesía."};
constexpr Text kReviewButton{"Review with AI", "Revisar con IA"};
constexpr Text kReviewAgain{"Review again", "Volver a revisar"};
constexpr Text kNoProblems{"The review found no problems: the plan is coherent enough to deliver.",
                           "La revisión no encontró problemas: el plan está coherente para entregarse."};
constexpr Text kWhyItMatters{"Why it matters:", "Por qué importa:"};
constexpr Text kExport{"Export the plan", "Exportar el plan"};
constexpr Text kExportText{
    "Vermilux does not write your code: it delivers this plan. Save it and give it to the "
    "agent you choose.",
    "Vermilux no escribe tu código: entrega este plan. Guárdalo y dáselo al agente que elijas."};
constexpr Text kWizardPlanStepFolder{"Folder:", "Carpeta:"};
constexpr Text kNoFolder{"No folder chosen: pick one to save.",
                         "Sin carpeta elegida: elige una para guardar."};
constexpr Text kChange{"Change…", "Cambiar…"};
constexpr Text kCopy{"Copy plan", "Copiar plan"};
constexpr Text kSave{"Save plan.md", "Guardar plan.md"};
constexpr Text kSaved{"Saved ✓", "Guardado ✓"};
constexpr Text kAi{"ai", "ia"};
constexpr Text kWizardPlanStepMixed{"mixed", "mixto"};

// Gives one fixed word per kind, not a Text pair, so the label does not follow the interface
// language. The switch has no default, which lets a compiler warn when a new enumerator is not
// handled; such a value would reach the last return and leave the row's second line empty.
QString kindLabelOf(MegaKind kind) {
    switch (kind) {
    case MegaKind::documental:
        return QStringLiteral("documental");
    case MegaKind::contexto:
        return QStringLiteral("contexto");
    case MegaKind::visual:
        return QStringLiteral("visual");
    case MegaKind::logica:
        return QString::fromUtf8("lógica");
    case MegaKind::recursos:
        return QStringLiteral("recursos");
    case MegaKind::equipo:
        return QStringLiteral("equipo");
    case MegaKind::decisiones:
        return QStringLiteral("decisiones");
    case MegaKind::trama:
        return QStringLiteral("instrucciones");
    }
    return QString();
}

// Compares the exact, case-sensitive identifier that came with the finding. An unknown or empty
// severity falls through to the final grey, so a card still gets a valid edge colour.
QColor severityColour(const QString& severity) {
    if (severity == QLatin1String("critical")) return theme::kError;
    if (severity == QLatin1String("inconsistency")) return {0xFB, 0x92, 0x3C};
    if (severity == QLatin1String("missing")) return theme::kAmber;
    if (severity == QLatin1String("warning")) return {0x60, 0xA5, 0xFA};
    if (severity == QLatin1String("recommendation")) return {0x93, 0xC5, 0xFD};
    return {0x9C, 0xA3, 0xAF};
}

// One finding: its severity as the edge colour, the reviewer's texts as they came.
QFrame* critiqueCard(QWidget* parent, const Critique& critique) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("wizard-critique"));
    // The object name selector keeps the border off the child labels, which are frames too and
    // would otherwise match a general rule. border-left has to come after border, because the
    // later declaration overrides the left side with the thicker severity colour.
    card->setStyleSheet(QStringLiteral("#wizard-critique { border: 1px solid %1; border-left: 4px solid %2;"
                                       " border-radius: 8px; background: %3; }")
                            .arg(theme::css(theme::kDivider), theme::css(severityColour(critique.severity)),
                                 theme::css(theme::kPanel)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    // Captures by reference, which holds because the lambda is called within this function and is
    // not stored. Each call appends one label, so the order of the calls below is the order on the
    // card.
    const auto line = [&](const QString& text, QFont::Weight weight, const QColor& colour) {
        QLabel* label = wizLabel(card, 12.5, weight, colour);
        label->setText(text);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label);
    };
    line(critique.problem, QFont::Bold, theme::kText);
    // The reason and the suggestion are optional and take no space when empty; the problem line
    // above is added unconditionally.
    if (!critique.why.isEmpty())
        line(wizText(kWhyItMatters) + QLatin1Char(' ') + critique.why, QFont::Normal, theme::kSecondaryText);
    if (!critique.suggestion.isEmpty())
        line(QStringLiteral("→ ") + critique.suggestion, QFont::Normal, theme::kSecondaryText);
    return card;
}

}  // namespace

// Builds the page without its wording, which stays blank until refresh() runs. The member pointers
// do not own their widgets: Qt's parent tree deletes them with this step. Part rows and review
// cards are not created here, because refresh() makes them from the state.
WizardPlanStep::WizardPlanStep(NewProjectWizardState* state, QWidget* parent) : WizardStep(state, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(8);
    title_ = wizTitle(this);
    subtitle_ = wizSubtitle(this);
    column->addWidget(title_);
    column->addWidget(subtitle_);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(12);
    auto* parts = new QFrame(this);
    parts->setObjectName(QStringLiteral("wizard-parts-panel"));
    parts->setFixedWidth(260);
    parts->setStyleSheet(QStringLiteral("#wizard-parts-panel { border: 1px solid %1; border-radius: 10px; }")
                             .arg(theme::css(theme::kDivider)));
    auto* partsColumn = new QVBoxLayout(parts);
    partsColumn->setContentsMargins(8, 8, 8, 8);
    partsHeading_ = wizSectionLabel(parts);
    partsColumn->addWidget(partsHeading_);
    // The rows get their own nested layout so that refresh() can empty it without removing the
    // heading, the stretch or the weave button that share the panel.
    partRows_ = new QVBoxLayout;
    partRows_->setSpacing(2);
    partsColumn->addLayout(partRows_);
    partsColumn->addStretch(1);
    weave_ = new QPushButton(parts);
    weave_->setObjectName(QStringLiteral("wizard-weave"));
    weave_->setIcon(icon(QStringLiteral("auto_awesome"), theme::kAccent, 16));
    weave_->setStyleSheet(wizOutlinedStyle() + QStringLiteral("QPushButton { padding: 6px 8px; }"));
    weave_->setFont(uiFont(11.5));
    // Starts disabled so that it cannot be pressed before refresh() has checked the AI
    // configuration.
    weave_->setEnabled(false);
    partsColumn->addWidget(weave_);
    middle->addWidget(parts);

    auto* readerColumn = new QVBoxLayout;
    auto* selector = new QHBoxLayout;
    // A button group is exclusive by default, so checking one mode unchecks the previous one. The
    // ids given below equal the array index.
    modeGroup_ = new QButtonGroup(this);
    // The order is a contract: 0 is doc, 1 is edit and 2 is review here, in modeTexts and the mode
    // choice in refresh(), and in the order the pages are added to reader_. Changing one place
    // means changing the others.
    const char* modeKeys[] = {"doc", "edit", "review"};
    for (int i = 0; i < 3; ++i) {
        modes_[i] = new QPushButton(this);
        modes_[i]->setObjectName(QStringLiteral("wizard-mode-") + QLatin1String(modeKeys[i]));
        modes_[i]->setCheckable(true);
        modes_[i]->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                           " padding: 5px 12px; border-radius: 8px; }"
                           "QPushButton:checked { color: %3; background: %4; border-color: %3; }")
                .arg(theme::css(theme::kSecondaryText), theme::css(theme::kStrongBorder),
                     theme::css(theme::kAccent), wizCss(theme::withAlpha(theme::kAccent, 0.14))));
        modeGroup_->addButton(modes_[i], i);
        selector->addWidget(modes_[i]);
        // The handler keeps its own string, because the array and the loop index are gone by the
        // time the user clicks. With i = 2 the button stores "review" and passes it to
        // setReaderMode().
        const QString key = QLatin1String(modeKeys[i]);
        connect(modes_[i], &QPushButton::clicked, this, [this, key] { state_->setReaderMode(key); });
    }
    editTitle_ = new ElidedLabel(QStringLiteral("wizard-edit-title"), this);
    editTitle_->setColour(theme::kText);
    selector->addWidget(editTitle_, 1);
    readerColumn->addLayout(selector);

    reviewStrip_ = new QFrame(this);
    reviewStrip_->setObjectName(QStringLiteral("wizard-preserved-strip"));
    reviewStrip_->setStyleSheet(
        QStringLiteral("#wizard-preserved-strip { border: 1px solid %1; border-radius: 8px;"
                       " background: %2; }")
            .arg(theme::css(theme::kAmber), wizCss(theme::withAlpha(theme::kAmber, 0.1))));
    auto* strip = new QHBoxLayout(reviewStrip_);
    strip->setContentsMargins(10, 6, 10, 6);
    reviewStripText_ = wizLabel(reviewStrip_, 12, QFont::Normal, theme::kAmber);
    reviewed_ = new QPushButton(reviewStrip_);
    reviewed_->setObjectName(QStringLiteral("wizard-part-reviewed"));
    reviewed_->setStyleSheet(wizTextButtonStyle());
    strip->addWidget(reviewStripText_, 1);
    strip->addWidget(reviewed_);
    readerColumn->addWidget(reviewStrip_);

    // The stacked layout needs a host widget of its own. The three pages are created without a
    // parent and are adopted by this host when they are added to reader_ further down.
    auto* readerHost = new QWidget(this);
    reader_ = new QStackedLayout(readerHost);
    document_ = new MarkdownView(QString(), true, 1.0);
    document_->setObjectName(QStringLiteral("wizard-plan-document"));
    editor_ = new QPlainTextEdit;
    editor_->setObjectName(QStringLiteral("wizard-part-editor"));
    editor_->setFont(monospaceFont(12.5));
    editor_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 8px; padding: 6px; }")
            .arg(theme::css(theme::kBackground), theme::css(theme::kText), theme::css(theme::kStrongBorder)));
    auto* review = new QWidget;
    auto* reviewColumn = new QVBoxLayout(review);
    reviewHeading_ = wizLabel(review, 14, QFont::Bold, theme::kText);
    reviewText_ = wizLabel(review, 12, QFont::Normal, theme::kSecondaryText);
    auto* reviewRow = new QHBoxLayout;
    reviewButton_ = new QPushButton(review);
    reviewButton_->setObjectName(QStringLiteral("wizard-review-ai"));
    reviewButton_->setIcon(icon(QStringLiteral("rate_review"), theme::kAccent, 16));
    reviewButton_->setStyleSheet(wizOutlinedStyle());
    reviewButton_->setEnabled(false);
    reviewSpinner_ = new Spinner(review, 16, 2);
    reviewSpinner_->setObjectName(QStringLiteral("wizard-review-progress"));
    reviewNoAi_ = wizLabel(review, 12, QFont::Normal, theme::kFaintText);
    reviewRow->addWidget(reviewSpinner_);
    reviewRow->addWidget(reviewButton_);
    reviewRow->addWidget(reviewNoAi_, 1);
    // Keeps the button at its own width when the no-provider note is hidden.
    reviewRow->addStretch();
    reviewError_ = wizLabel(review, 12, QFont::Normal, theme::kError);
    reviewError_->setObjectName(QStringLiteral("wizard-review-error"));
    reviewError_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    reviewClean_ = wizLabel(review, 12.5, QFont::Normal, theme::kText);
    reviewClean_->setObjectName(QStringLiteral("wizard-review-clean"));
    // The cards sit in an inner widget and the stretch in an outer one. Clearing critiques_
    // therefore leaves the stretch in place, and a short list stays at the top of the scroll area.
    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("wizard-critiques"));
    critiques_ = new QVBoxLayout(cards);
    critiques_->setContentsMargins(0, 0, 0, 0);
    critiques_->setSpacing(8);
    auto* cardsHost = new QWidget;
    auto* cardsColumn = new QVBoxLayout(cardsHost);
    cardsColumn->setContentsMargins(0, 0, 8, 0);
    cardsColumn->addWidget(cards);
    cardsColumn->addStretch(1);
    auto* cardsScroll = new QScrollArea(review);
    // Makes the cards follow the width of the viewport, so long findings wrap to it; otherwise the
    // host would keep the size of its own hint.
    cardsScroll->setWidgetResizable(true);
    cardsScroll->setFrameShape(QFrame::NoFrame);
    cardsScroll->setWidget(cardsHost);
    reviewColumn->addWidget(reviewHeading_);
    reviewColumn->addWidget(reviewText_);
    reviewColumn->addLayout(reviewRow);
    reviewColumn->addWidget(reviewError_);
    reviewColumn->addWidget(reviewClean_);
    reviewColumn->addWidget(cardsScroll, 1);
    // The insertion order defines the page numbers that refresh() passes to setCurrentIndex().
    reader_->addWidget(document_);
    reader_->addWidget(editor_);
    reader_->addWidget(review);
    readerColumn->addWidget(readerHost, 1);
    middle->addLayout(readerColumn, 1);
    column->addLayout(middle, 1);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("wizard-export-bar"));
    bar->setStyleSheet(QStringLiteral("#wizard-export-bar { border: 1px solid %1; border-radius: 10px; }")
                           .arg(theme::css(theme::kDivider)));
    auto* barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(12, 8, 12, 8);
    exportTitle_ = wizLabel(bar, 13, QFont::Bold, theme::kText);
    exportText_ = wizLabel(bar, 11.5, QFont::Normal, theme::kSecondaryText);
    barColumn->addWidget(exportTitle_);
    barColumn->addWidget(exportText_);
    auto* barRow = new QHBoxLayout;
    folderLine_ = new ElidedLabel(QStringLiteral("wizard-folder-line"), bar);
    folderLine_->setColour(theme::kSecondaryText);
    change_ = new QPushButton(bar);
    change_->setObjectName(QStringLiteral("wizard-change-folder"));
    copy_ = new QPushButton(bar);
    copy_->setObjectName(QStringLiteral("wizard-copy-plan"));
    save_ = new QPushButton(bar);
    save_->setObjectName(QStringLiteral("wizard-save-plan"));
    change_->setStyleSheet(wizTextButtonStyle());
    copy_->setStyleSheet(wizOutlinedStyle());
    save_->setStyleSheet(wizFilledStyle());
    barRow->addWidget(folderLine_, 1);
    barRow->addWidget(change_);
    barRow->addWidget(copy_);
    barRow->addWidget(save_);
    barColumn->addLayout(barRow);
    column->addWidget(bar);

    // textChanged also fires when the text is set from code, so the comparison drops changes that
    // match what the state already holds. Example: the state has "abc" and the user types "d";
    // "abcd" differs and is sent to editSelectedPart().
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        if (editor_->toPlainText() != state_->_partEditCtrl.text())
            state_->editSelectedPart(editor_->toPlainText());
    });
    // These handlers forward the click and leave the visible result to a later refresh(). Passing
    // this as the context object ends the connections when the step is destroyed.
    connect(weave_, &QPushButton::clicked, this, [this] { state_->_weaveWithAi(); });
    connect(reviewButton_, &QPushButton::clicked, this, [this] { state_->_runReview(); });
    connect(reviewed_, &QPushButton::clicked, this, [this] { state_->acknowledgeSelectedPart(); });
    connect(change_, &QPushButton::clicked, this, [this] { state_->_pickFolder(); });
    connect(copy_, &QPushButton::clicked, this, [this] { state_->_copyPlan(); });
    connect(save_, &QPushButton::clicked, this, [this] { state_->_savePlan(); });
}

// Can be called repeatedly: it reads the state, sets simple properties outright and rebuilds the
// costly parts only when their cached string differs. Without a plan it stops after the headings,
// the weave button and the mode selection, and the remaining widgets keep what they had.
void WizardPlanStep::refresh() {
    const NewProjectWizardState& s = *state_;
    title_->setText(wizText(kWizardPlanStepTitle));
    subtitle_->setText(wizText(kWizardPlanStepSubtitle));
    partsHeading_->setText(wizText(kParts));
    weave_->setText(wizText(kWeave));
    weave_->setEnabled(s.aiConfigured() && !s._aiBusy);
    const Text modeTexts[] = {kModeDoc, kModeEdit, kModeReview};
    // An unrecognised mode string falls back to 0, the full document, so the index is within 0 to
    // 2 and valid for both modes_ and reader_.
    const int mode = s._readerMode == QLatin1String("edit")     ? 1
                     : s._readerMode == QLatin1String("review") ? 2
                                                                : 0;
    for (int i = 0; i < 3; ++i) {
        modes_[i]->setText(wizText(modeTexts[i]));
        // setChecked() does not emit clicked, so this does not call back into setReaderMode(). An
        // exclusive group ignores unchecking its checked button; going from 0 to 2, the call for
        // button 0 has no effect and checking button 2 is what clears it.
        modes_[i]->setChecked(i == mode);
    }
    reader_->setCurrentIndex(mode);
    // Everything below may dereference the plan, so this check has to stay ahead of it.
    if (!s._mega) return;

    // Collects what should trigger a rebuild of the rows: the language for the badge text, the
    // selection for the highlight, and the key, title and origin of the parts. QChar(1) marks
    // where a part begins. Selecting "b" instead of "a" changes the string, so the rows are
    // recreated with the highlight moved.
    QString signature = AppLocalizations::of().localeName() + s._selectedPart;
    for (const MegaPart& part : s._mega->parts)
        signature += QChar(1) + part.key + part.title + part.origin;
    if (signature != partsSignature_) {
        partsSignature_ = signature;
        wizClearLayout(partRows_);
        for (const MegaPart& part : s._mega->parts) {
            auto* row = new WizClickFrame(this);
            row->setObjectName(QStringLiteral("wizard-part-") + part.key);
            const bool selected = part.key == s._selectedPart;
            // The part key becomes part of the object name and of the selector, so it must be
            // usable as a style sheet identifier; a key with a space or a dot would stop the rule
            // from matching its row.
            row->setStyleSheet(
                QStringLiteral("#%1 { border-radius: 8px; background: %2; }")
                    .arg(row->objectName(), selected ? wizCss(theme::withAlpha(theme::kAccent, 0.16))
                                                     : QStringLiteral("transparent")));
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(8, 5, 8, 5);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            auto* name = wizLabel(row, 12.5, selected ? QFont::Bold : QFont::Normal, theme::kText);
            name->setText(part.title);
            auto* kind = wizLabel(row, 10.5, QFont::Normal, theme::kFaintText);
            kind->setText(kindLabelOf(part.kind));
            texts->addWidget(name);
            texts->addWidget(kind);
            rowLayout->addLayout(texts, 1);
            // Manual parts carry no badge. Origin "ia" gets the AI badge, and whatever else is
            // stored there is shown as mixed.
            if (part.origin != QLatin1String("manual")) {
                auto* badge = wizLabel(row, 10, QFont::DemiBold, theme::kAccent);
                badge->setObjectName(QStringLiteral("wizard-part-badge"));
                badge->setWordWrap(false);
                badge->setText(wizText(part.origin == QLatin1String("ia") ? kAi : kWizardPlanStepMixed));
                rowLayout->addWidget(badge, 0, Qt::AlignTop);
            }
            // Copied because the lambda outlives this loop and the part it refers to may be
            // replaced before the click.
            const QString key = part.key;
            connect(row, &WizClickFrame::clicked, this, [this, key] { state_->selectPart(key); });
            partRows_->addWidget(row);
        }
    }
    // The lookup gives a null pointer when the selected key has no part, hence the empty title two
    // lines down.
    const MegaPart* selected = s._mega->part(s._selectedPart);
    editTitle_->setVisible(mode == 1);
    editTitle_->setText(selected ? selected->title : QString());
    // The strip depends on the selected part and not on the mode, so it also shows above the full
    // document and the review. Its button calls acknowledgeSelectedPart().
    reviewStrip_->setVisible(s._parts.needsReview.contains(s._selectedPart));
    reviewStripText_->setText(wizText(kPreserved));
    reviewed_->setText(wizText(kReviewed));
    // The Markdown is composed only while the document page is in front. Edits made in another
    // mode are picked up on return: the new text differs from shownPlan_ and is rendered then,
    // while an unchanged plan skips the rendering.
    if (mode == 0) {
        const QString plan = s._planMd();
        if (plan != shownPlan_) {
            shownPlan_ = plan;
            document_->setMarkdownText(plan);
        }
    }
    // Writes to the editor only when the texts differ, because setPlainText() resets the cursor
    // and the undo history and would disturb typing. The blocker keeps this write from coming back
    // through textChanged as a user edit. It runs in each mode, so the editor is already current
    // when its page opens.
    if (editor_->toPlainText() != s._partEditCtrl.text()) {
        const QSignalBlocker blocker(editor_);
        editor_->setPlainText(s._partEditCtrl.text());
    }
    reviewHeading_->setText(wizText(kReviewHeading));
    reviewText_->setText(wizText(kReviewText));
    reviewButton_->setText(wizText(s._reviewed ? kReviewAgain : kReviewButton));
    // The icon gives way to the spinner beside the button while a review runs, and the button is
    // disabled below for the same period.
    reviewButton_->setIcon(s._reviewing ? QIcon() : icon(QStringLiteral("rate_review"), theme::kAccent, 16));
    reviewButton_->setEnabled(s.aiConfigured() && !s._reviewing);
    reviewSpinner_->setVisible(s._reviewing);
    reviewNoAi_->setText(wizText(kConnectAiProvider));
    reviewNoAi_->setVisible(!s.aiConfigured());
    // The stored error is turned into text on each refresh, so it follows the current language;
    // reading it needs the check for a value first.
    reviewError_->setText(s._reviewError ? s._reviewError->in(AppLocalizations::of(this)) : QString());
    reviewError_->setVisible(s._reviewError.has_value());
    reviewClean_->setText(wizText(kNoProblems));
    // An empty list of findings is not enough to report a clean plan: it is also empty before the
    // first review. The message needs a completed review, none in progress and no error.
    reviewClean_->setVisible(s._reviewed && !s._reviewing && s._critique.isEmpty() && !s._reviewError);
    // QChar(1) separates findings and QChar(2) separates their fields, so moving text between
    // fields counts as a change: problem "ab" with an empty reason differs from problem "a" with
    // reason "b". The language is included because the cards contain a translated label.
    QString critiques = AppLocalizations::of().localeName();
    for (const Critique& c : s._critique)
        critiques +=
            QChar(1) + c.severity + QChar(2) + c.problem + QChar(2) + c.why + QChar(2) + c.suggestion;
    if (critiques != critiquesSignature_) {
        critiquesSignature_ = critiques;
        wizClearLayout(critiques_);
        // The cards keep the order of the findings in the state; severity affects the colour, not
        // the position.
        for (const Critique& c : s._critique)
            critiques_->addWidget(critiqueCard(this, c));
    }

    exportTitle_->setText(wizText(kExport));
    exportText_->setText(wizText(kExportText));
    // Trimming makes a path of blanks count as no folder: "  " becomes empty, the line asks for a
    // folder and Save is disabled.
    const QString folder = s._folderCtrl.text().trimmed();
    folderLine_->setText(folder.isEmpty() ? wizText(kNoFolder)
                                          : wizText(kWizardPlanStepFolder) + QLatin1Char(' ') + folder);
    change_->setText(wizText(kChange));
    copy_->setText(wizText(kCopy));
    copy_->setEnabled(!folder.isEmpty());
    // The saved mark changes the label and icon but not whether the button is enabled, so the plan
    // can be saved again while a folder is set.
    save_->setText(wizText(s._planSaved ? kSaved : kSave));
    save_->setIcon(s._planSaved ? icon(QStringLiteral("check"), theme::kOnAccent, 16) : QIcon());
    save_->setEnabled(!folder.isEmpty());
}

}  // namespace vx::app
