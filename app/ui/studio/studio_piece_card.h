// The card of one code piece in the studio's Pieces tab; a click opens its
// dialog.
#pragma once

#include "model/template.h"
#include "ui/studio/studio_widgets.h"

namespace vx::app {

class StudioPieceCard : public StudioCard {
public:
    explicit StudioPieceCard(const CodeTemplate& piece, QWidget* parent = nullptr);

    const CodeTemplate& piece() const { return piece_; }

    static constexpr int kHeight = 168;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CodeTemplate piece_;
};

}  // namespace vx::app
