/*
 * Builds the sheet of one code template and runs it. The constructor fills the body from top to
 * bottom: description, the optional offers and usage sections, a fixed explanation, then one
 * framed box per file. Headings and the fixed text are picked in the parent's language, while the
 * piece's own texts go in as they are stored. The piece is read during construction alone, so the
 * dialog's own code keeps no reference to it afterwards.
 */
#include "ui/studio/studio_piece_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/theme.h"
#include "ui/skills/skill_widgets.h"
#include "ui/studio/studio_widgets.h"

namespace vx::app {

namespace {

constexpr Text kStudioPieceDialogOffers{"What it offers", "Qué ofrece"};
constexpr Text kStudioPieceDialogWhatItDoes{"What it does in your project", "Qué hace en su proyecto"};
constexpr Text kStudioPieceDialogWhatItDoesText{
    "Delivers copyable code file by file. Assigned to the project in the wizard's Pieces phase and included "
    "in "
    "the exported package.",
    "Entrega código copiable archivo por archivo. Se asigna al proyecto en la fase Piezas del wizard y se "
    "incluye "
    "en el paquete exportado."};
constexpr Text kHowToUse{"How to use it", "Cómo usarla"};

}  // namespace

StudioPieceDialog::StudioPieceDialog(QWidget* parent, const CodeTemplate& piece)
    : StudioDialog(parent, QStringLiteral("studioPieceDialog"), piece.title, kSize) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    QVBoxLayout* body = content();
    body->addWidget(studioWrappedText(piece.description, theme::kText));
    // The heading is tied to the list: a piece with nothing in `gives` shows neither, so no title
    // stands over an empty section.
    if (!piece.gives.isEmpty()) {
        body->addWidget(studioHeading(l10n.text(kStudioPieceDialogOffers)));
        for (const QString& entry : piece.gives)
            body->addWidget(studioWrappedText(QStringLiteral("✓ ") + entry, theme::kText));
    }
    body->addWidget(studioHeading(l10n.text(kStudioPieceDialogWhatItDoes)));
    body->addWidget(studioWrappedText(l10n.text(kStudioPieceDialogWhatItDoesText), theme::kSecondaryText));
    if (!piece.usage.isEmpty()) {
        body->addWidget(studioHeading(l10n.text(kHowToUse)));
        body->addWidget(studioWrappedText(piece.usage, theme::kText));
    }
    for (const TemplateFile& file : piece.files) {
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("studioPieceFile"));
        // The selector names this one frame. QLabel derives from QFrame, so a plain QFrame rule
        // would also put the border and background on the path and code labels inside.
        frame->setStyleSheet(QStringLiteral("QFrame#studioPieceFile { background: %1; border: 1px solid %2;"
                                            " border-radius: 8px; }")
                                 .arg(theme::css(theme::kBackground), theme::css(theme::kDivider)));
        auto* box = new QVBoxLayout(frame);
        box->setContentsMargins(12, 8, 12, 10);
        box->setSpacing(6);
        QLabel* path = styledLabel(file.path, 12, theme::kAccent);
        path->setFont(monospaceFont(12));
        box->addWidget(path);
        auto* divider = new QFrame;
        divider->setFixedHeight(1);
        divider->setStyleSheet(
            QStringLiteral("background: %1; border: none;").arg(theme::css(theme::kDivider)));
        box->addWidget(divider);
        QLabel* code = styledLabel(file.content, 12, theme::kText);
        code->setObjectName(QStringLiteral("studioPieceCode"));
        code->setFont(monospaceFont(12));
        // No copy button is made here, so selecting the text by mouse or keyboard is how the code
        // gets copied.
        code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // A long line folds inside its box: unfolded, it widened the whole
        // page past the dialog and cut every text at its right edge.
        code->setWordWrap(true);
        box->addWidget(code);
        body->addWidget(frame);
    }
    // Takes the spare height, so a short piece stays at the top instead of spreading over the
    // page.
    body->addStretch(1);
    addCloseButton();
}

// The dialog lives on the stack for the length of the run. Its result is ignored because this
// sheet has no action to follow up.
void StudioPieceDialog::open(QWidget* parent, const CodeTemplate& piece) {
    StudioPieceDialog dialog(parent, piece);
    runStudioDialog(dialog);
}

}  // namespace vx::app
