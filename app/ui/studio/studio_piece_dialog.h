// The dialog of one code piece: what it offers, what it does, how to use it
// and every file with its selectable content.
#pragma once

#include "model/template.h"
#include "ui/studio/studio_widgets.h"

namespace vx::app {

class StudioPieceDialog : public StudioDialog {
public:
    StudioPieceDialog(QWidget* parent, const CodeTemplate& piece);
    static void open(QWidget* parent, const CodeTemplate& piece);

    static constexpr QSize kSize{720, 480};
};

}  // namespace vx::app
