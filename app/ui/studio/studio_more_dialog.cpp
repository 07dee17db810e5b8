/*
 * Shows the options it is given as toggle chips in a dialog, using the same chip builder as the
 * facet bar. A click changes the state, and the state's filterChanged signal marks the chips again
 * from the selection it holds.
 */
#include "ui/studio/studio_more_dialog.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "ui/explorer/flow_layout.h"
#include "ui/studio/studio_facet_bar.h"

namespace vx::app {

StudioMoreDialog::StudioMoreDialog(QWidget* parent, const QString& label, StudioFacet facet,
                                   const QStringList& options, StudioViewState* state)
    : StudioDialog(parent, QStringLiteral("studioMoreDialog"), label, kSize) {
    auto* box = new QWidget;
    auto* flow = new FlowLayout(box, 6);
    QList<QPushButton*> chips;
    for (const QString& value : options) {
        QPushButton* chip = studioFacetChip(facet, value, state->selected(facet).contains(value));
        flow->addWidget(chip);
        chips.append(chip);
        connect(chip, &QPushButton::clicked, this,
                [state, facet, value] { state->toggleWithoutReload(facet, value); });
    }
    // Every chip follows the selection, however it changed.
    connect(state, &StudioViewState::filterChanged, this, [this, state, facet] {
        // The dialog is the connection's context, so the connection ends with it while the state
        // lives on. The name finds the chips at any depth below the dialog.
        for (QPushButton* chip : findChildren<QPushButton*>(QStringLiteral("studioFacetChip")))
            markFacetChip(chip, state->selected(facet).contains(chip->property("value").toString()));
    });
    content()->addWidget(box);
    content()->addStretch(1);
    addCloseButton();
}

void StudioMoreDialog::open(QWidget* parent, const QString& label, StudioFacet facet,
                            const QStringList& options, StudioViewState* state) {
    StudioMoreDialog dialog(parent, label, facet, options, state);
    // The result is ignored because each click has already acted on the state; closing has nothing
    // left to apply or undo.
    runStudioDialog(dialog);
}

}  // namespace vx::app
