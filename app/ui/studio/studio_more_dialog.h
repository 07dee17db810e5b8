// The further options of one facet row beyond the first twelve. A choice
// here filters the studio at once, without reloading its skills.
#pragma once

#include <QList>
#include <QStringList>

#include "state/studio_view_state.h"
#include "ui/studio/studio_widgets.h"

namespace vx::app {

class StudioMoreDialog : public StudioDialog {
public:
    StudioMoreDialog(QWidget* parent, const QString& label, StudioFacet facet, const QStringList& options,
                     StudioViewState* state);
    static void open(QWidget* parent, const QString& label, StudioFacet facet, const QStringList& options,
                     StudioViewState* state);

    static constexpr QSize kSize{520, 360};
};

}  // namespace vx::app
