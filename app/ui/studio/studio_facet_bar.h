// The studio's bar of four facet rows: a label column, the first twelve
// options as chips and a "+N more" chip that opens the further options.
#pragma once

#include <QList>
#include <QWidget>

#include "state/studio_view_state.h"

class QPushButton;
class QVBoxLayout;

namespace vx::app {

// A toggling chip of one facet option.
QPushButton* studioFacetChip(StudioFacet facet, const QString& value, bool selected);
void markFacetChip(QPushButton* chip, bool selected);

class StudioFacetBar : public QWidget {
public:
    explicit StudioFacetBar(StudioViewState* state, QWidget* parent = nullptr);

    // Builds the rows anew from the state's options.
    void rebuild();
    // Marks the chips of the current selection.
    void refresh();

    static constexpr int kShown = 12;
    static constexpr int kLabelWidth = 128;

private:
    StudioViewState* state_;
    QVBoxLayout* rows_;
    QList<QPushButton*> chips_;
};

}  // namespace vx::app
