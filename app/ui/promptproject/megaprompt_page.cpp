/*
 * Lays out the page that shows the master prompt and lets the user take it away. One call to the
 * view state yields either a failure, which then is all the page shows, or the text with a note on
 * pseudocode still to be applied. After the headings come the buttons, the findings and the
 * formatted text. The page keeps no state of its own: the buttons call back into the view state,
 * which therefore has to outlive the widgets.
 */
#include "ui/promptproject/megaprompt_page.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/common_texts.h"
#include "state/prompt_project_view_state.h"
#include "ui/common/dialogs.h"
#include "ui/common/markdown_view.h"
#include "ui/common/theme.h"
#include "ui/promptproject/pp_widgets.h"
#include "ui/promptproject/review_page.h"

namespace vx::app::pp {
namespace {

constexpr Text kReady{"Your design, ready for another agent. No software is built here.",
                      "Tu diseño, listo para otro agente. Aquí no se construye software."};
constexpr Text kPreview{
    "Current draft preview. Export saves a revision; the package keeps its context files.",
    "Vista del borrador actual. Exportar guarda una revisión; el paquete conserva sus archivos de "
    "contexto."};
constexpr Text kPending{"Unapplied pseudocode is not included yet.",
                        "El pseudocódigo pendiente de aplicar aún no está incluido."};
constexpr Text kCopy{"Copy MEGAPROMPT", "Copiar MEGAPROMPT"};
constexpr Text kSaveExport{"Save and export package", "Guardar y exportar paquete"};
constexpr Text kReviewFindings{"Review findings", "Revisar hallazgos"};
constexpr Text kCopied{"MEGAPROMPT copied", "MEGAPROMPT copiado"};

}  // namespace

void megapromptPage(PromptProjectViewState& state, QVBoxLayout* layout) {
    // Taken once per build, so the failure, the note and the text shown all come from the same
    // result.
    const MegapromptPage page = state._megaprompt();
    if (page.failure) {
        // The stretches above and below centre the message vertically; the early return leaves out
        // the buttons and findings.
        layout->addStretch(1);
        QLabel* failure = label(*page.failure, 13, theme::kError);
        failure->setObjectName(QStringLiteral("megaprompt-failure"));
        failure->setAlignment(Qt::AlignCenter);
        failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(failure);
        layout->addStretch(1);
        return;
    }
    layout->addWidget(label(tx(kReady), 18, theme::kText, true));
    layout->addWidget(muted(tx(kPreview)));
    // Warns that the text below lacks pseudocode edits that have not been applied.
    if (page.pendingPseudocode) {
        QLabel* pending = label(tx(kPending), 12.5, theme::kAmber);
        pending->setObjectName(QStringLiteral("megaprompt-pending"));
        layout->addWidget(pending);
    }
    auto* buttons = new QHBoxLayout;
    // The callbacks copy this pointer, so they don't refer to the function's own parameter after
    // it has returned.
    PromptProjectViewState* s = &state;
    QPushButton* copy = button(tx(kCopy), "filled", QStringLiteral("content_copy"));
    copy->setObjectName(QStringLiteral("copy-megaprompt"));
    QObject::connect(copy, &QPushButton::clicked, copy, [s, copy] {
        // The text is asked for at click time instead of reusing the one on the page, so the
        // page's copy need not be held by the callback.
        QApplication::clipboard()->setText(s->megapromptText());
        QPointer<QPushButton> alive(copy);
        if (alive) showSnackBar(copy, tx(kCopied));
    });
    QPushButton* save = button(tx(kSaveExport), "outlined", QStringLiteral("save_alt"));
    save->setObjectName(QStringLiteral("megaprompt-save-export"));
    QObject::connect(save, &QPushButton::clicked, save, [s] { s->_writeToDisk(); });
    QPushButton* again = button(tx(kReevaluate), "text", QStringLiteral("refresh"));
    again->setObjectName(QStringLiteral("megaprompt-reevaluate"));
    QObject::connect(again, &QPushButton::clicked, again, [s] { s->_reevaluate(); });
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addWidget(again);
    // Takes up the spare width, which keeps the buttons together at the left.
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The count and the list are read from the same report, so the number in the heading matches
    // the findings under it.
    layout->addWidget(findingsSection(state, QStringLiteral("megaprompt-findings"), tx(kReviewFindings),
                                      QString::number(state.report().findings.size()),
                                      state.report().findings));
    auto* markdown = new MarkdownView(page.text, true, 1.2);
    markdown->setObjectName(QStringLiteral("megaprompt-markdown"));
    // Keeps a readable height when the findings above take much room; the stretch factor below
    // gives the text the spare height.
    markdown->setMinimumHeight(480);
    layout->addWidget(markdown, 1);
}

}  // namespace vx::app::pp
