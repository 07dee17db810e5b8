/*
 * Asks the user to approve or reject an AI proposal in a modal dialog. The constructor picks one
 * of two bodies: a composed design with its diagram and screen when the proposal carries a
 * preview, or the current and proposed texts otherwise. Either body comes back without a parent
 * and is handed to a scroll area, which then owns it. Nothing is applied here; the decision leaves
 * through the dialog's accepted or rejected result.
 */
#include "ui/wizard/wizard_proposal_dialog.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include "state/new_project_wizard_state.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/mockups/mockup_preview.h"
#include "ui/wizard/mini_blueprint.h"
#include "ui/wizard/wizard_widgets.h"

namespace vx::app {

namespace {

constexpr Text kWizardProposalDialogTitle{"AI proposal · review before applying",
                                          "Propuesta de IA · revise antes de aplicar"};
constexpr Text kCurrent{"Current", "Actual"};
constexpr Text kProposed{"Proposed", "Propuesto"};
constexpr Text kReject{"Reject", "Rechazar"};
constexpr Text kApprove{"Approve", "Aprobar"};
constexpr Text kWhatChanges{"What will change", "Qué cambiará"};
constexpr Text kAdded{"Added", "Se incorporan"};
constexpr Text kRemoved{"Removed", "Se retiran"};
constexpr Text kReplaces{
    "Approval replaces the draft diagram and screen. Rejection keeps the current design.",
    "Al aprobar se sustituirán el diagrama y la pantalla del borrador. Al rechazar se conservará el "
    "diseño actual."};
constexpr Text kDiagram{"Proposed diagram", "Diagrama propuesto"};
constexpr Text kWizardProposalDialogScreen{"Proposed screen", "Pantalla propuesta"};
constexpr Text kComponents{"Components and logic", "Componentes y lógica"};
constexpr Text kFlow{"Flow walkthrough", "Recorrido del flujo"};
constexpr Text kWizardProposalDialogNeedsReview{"Needs review", "Aspectos por revisar"};

// The other widths derive from this one: the scroll area is 900 + 18 = 918 and the dialog opens at
// 900 + 60 = 960. Less the two side margins of 20, that leaves 920, enough for the scroll area.
constexpr int kContentWidth = 900;

// Every text here may come from the AI: plain, never rich text.
QLabel* text(QWidget* parent, const QString& value, qreal size = 12.5, QFont::Weight weight = QFont::Normal,
             const QColor& colour = theme::kText, bool selectable = false) {
    QLabel* label = wizLabel(parent, size, weight, colour);
    label->setText(value);
    // Selection by mouse is opt-in: longer passages ask for it, headings do not.
    if (selectable) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A titled section that starts collapsed.
QVBoxLayout* collapsed(QWidget* parent, QVBoxLayout* column, const QString& title, const QString& name) {
    // Adds a toggle and a hidden body to the column and returns the body's layout, so the caller
    // can fill the section afterwards. The arrow, the unchecked toggle and the hidden body must
    // start in agreement, because the handler runs only when the checked state changes.
    auto* toggle = new QToolButton(parent);
    toggle->setObjectName(name);
    toggle->setText(title);
    toggle->setCheckable(true);
    toggle->setChecked(false);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(Qt::RightArrow);
    toggle->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; font-weight: 600; }")
                              .arg(theme::css(theme::kText)));
    auto* body = new QWidget(parent);
    // Derives the body's name from the toggle's: "wizard-proposal-flow" gives
    // "wizard-proposal-flow-body".
    body->setObjectName(name + QStringLiteral("-body"));
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(18, 0, 0, 4);
    inner->setSpacing(4);
    // An explicit hide is needed, since showing the dialog also shows children that were not
    // hidden themselves.
    body->setVisible(false);
    QObject::connect(toggle, &QToolButton::toggled, body, [toggle, body](bool open) {
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        body->setVisible(open);
    });
    column->addWidget(toggle);
    column->addWidget(body);
    return inner;
}

// Puts the summary of changes and the two previews first and the longer detail in collapsed
// sections below. Optional texts are skipped when empty, so they leave neither a label nor a gap.
QWidget* designContent(const WizardDesignPreview& preview) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("wizard-design-proposal-preview"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(text(content, preview.title, 18, QFont::Bold));
    if (!preview.summary.isEmpty())
        column->addWidget(text(content, preview.summary, 12.5, QFont::Normal, theme::kSecondaryText, true));
    column->addWidget(text(content, wizText(kWhatChanges), 13, QFont::Bold));
    QLabel* counts = text(content, preview.counts);
    counts->setObjectName(QStringLiteral("wizard-proposal-counts"));
    column->addWidget(counts);
    if (!preview.added.isEmpty())
        column->addWidget(
            text(content, wizText(kAdded) + QStringLiteral(": ") + preview.added.join(QStringLiteral(", "))));
    if (!preview.removed.isEmpty())
        column->addWidget(text(
            content, wizText(kRemoved) + QStringLiteral(": ") + preview.removed.join(QStringLiteral(", "))));
    column->addWidget(text(content, wizText(kReplaces), 12, QFont::Normal, theme::kSecondaryText));

    column->addWidget(text(content, wizText(kDiagram), 13, QFont::Bold));
    auto* mini = new MiniBlueprint(preview.nodes, preview.connections, content);
    mini->setObjectName(QStringLiteral("wizard-proposal-diagram"));
    // The column lives in a scroll area, so fixed heights give the diagram and the screen a steady
    // size however long the surrounding text is.
    mini->setFixedHeight(240);
    column->addWidget(mini);
    column->addWidget(text(content, wizText(kWizardProposalDialogScreen), 13, QFont::Bold));
    // A design may come without a screen; an empty document stands in, so the preview widget is
    // built either way.
    auto* screen = new MockupPreview(preview.mockup.value_or(MockupDoc(std::nullopt)), content);
    screen->setObjectName(QStringLiteral("wizard-proposal-screen"));
    screen->setFixedHeight(320);
    column->addWidget(screen);

    QVBoxLayout* components =
        collapsed(content, column, wizText(kComponents), QStringLiteral("wizard-proposal-components"));
    for (const WizardDesignPreview::Node& node : preview.components) {
        // The label is created under content, but adding it to this layout moves it to the
        // collapsed body. That is what makes it hide and show with the section.
        components->addWidget(text(content, node.name, 12.5, QFont::Bold));
        if (!node.description.isEmpty())
            components->addWidget(
                text(content, node.description, 12, QFont::Normal, theme::kSecondaryText, true));
        if (!node.objective.isEmpty())
            components->addWidget(
                text(content, node.objective, 12, QFont::Normal, theme::kSecondaryText, true));
        if (!node.pseudocode.isEmpty()) {
            QLabel* program = text(content, node.pseudocode, 12, QFont::Normal, theme::kText, true);
            program->setFont(monospaceFont(11.5));
            components->addWidget(program);
        }
    }
    QVBoxLayout* flows = collapsed(content, column, wizText(kFlow), QStringLiteral("wizard-proposal-flow"));
    for (const WizardDesignPreview::Flow& flow : preview.flows) {
        auto* row = new QHBoxLayout;
        auto* arrow = new QLabel(content);
        arrow->setPixmap(iconPixmap(QStringLiteral("arrow_forward"), theme::kAccent, 14));
        row->addWidget(arrow);
        row->addWidget(text(content, flow.source + QStringLiteral(" → ") + flow.target), 1);
        // The row is filled before it is attached; attaching it moves its arrow and label to the
        // section body, so they collapse with it.
        flows->addLayout(row);
        if (!flow.label.isEmpty())
            flows->addWidget(text(content, flow.label, 11.5, QFont::Normal, theme::kSecondaryText));
    }
    // Open issues are added to the main column, outside the collapsed sections, so the user sees
    // them without expanding anything.
    if (!preview.issues.isEmpty()) {
        column->addWidget(
            text(content, wizText(kWizardProposalDialogNeedsReview), 13, QFont::Bold, theme::kAmber));
        for (const QString& issue : preview.issues) {
            QLabel* line = text(content, QStringLiteral("• ") + issue);
            // The issue lines share one object name, so a lookup by name has to expect several
            // matches.
            line->setObjectName(QStringLiteral("wizard-proposal-issue"));
            column->addWidget(line);
        }
    }
    column->addStretch(1);
    return content;
}

// Stacks the old text above the new one for proposals without a design preview. Both are
// selectable, and the final stretch keeps short texts at the top.
QWidget* textsContent(const WizardProposal& proposal) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(text(content, wizText(kCurrent), 13, QFont::Bold));
    QLabel* current = text(content, proposal.current, 12.5, QFont::Normal, theme::kSecondaryText, true);
    current->setObjectName(QStringLiteral("wizard-proposal-current"));
    column->addWidget(current);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kDivider)));
    column->addWidget(divider);
    column->addWidget(text(content, wizText(kProposed), 13, QFont::Bold));
    QLabel* proposed = text(content, proposal.proposed, 12.5, QFont::Normal, theme::kText, true);
    proposed->setObjectName(QStringLiteral("wizard-proposal-proposed"));
    column->addWidget(proposed);
    column->addStretch(1);
    return content;
}

}  // namespace

// Builds the whole dialog from the proposal, which it takes as const and does not modify. The
// caller has to act on the result after the dialog closes.
WizardProposalDialog::WizardProposalDialog(const WizardProposal& proposal, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("wizard-proposal-dialog"));
    setModal(true);
    setWindowTitle(wizText(kWizardProposalDialogTitle));
    setStyleSheet(QStringLiteral("QDialog { background: %1; }").arg(theme::css(theme::kPanel)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    column->addWidget(text(this, wizText(kWizardProposalDialogTitle), 17, QFont::Bold));

    QWidget* content = proposal.preview ? designContent(*proposal.preview) : textsContent(proposal);
    content->setFixedWidth(kContentWidth);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar, content wider than the viewport would be cut off. The extra 18
    // pixels given to the scroll area below leave room for a vertical bar of up to that width
    // beside the fixed-width content.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->setFixedWidth(kContentWidth + 18);
    column->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    auto* reject = new QPushButton(wizText(kReject), this);
    reject->setObjectName(QStringLiteral("wizard-reject-proposal"));
    reject->setStyleSheet(wizTextButtonStyle());
    auto* approve = new QPushButton(wizText(kApprove), this);
    approve->setObjectName(QStringLiteral("wizard-approve-proposal"));
    approve->setStyleSheet(wizFilledStyle());
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
    // trigger one of them. Turning it off for both means that approving takes a deliberate press
    // of the button.
    approve->setAutoDefault(false);
    reject->setAutoDefault(false);
    actions->addStretch(1);
    actions->addWidget(reject);
    actions->addWidget(approve);
    column->addLayout(actions);
    connect(reject, &QPushButton::clicked, this, &QDialog::reject);
    connect(approve, &QPushButton::clicked, this, &QDialog::accept);
    // The design view opens taller, 720 against 520, because its two previews alone take 240 + 320
    // = 560.
    resize(kContentWidth + 60, proposal.preview ? 720 : 520);
}

}  // namespace vx::app
