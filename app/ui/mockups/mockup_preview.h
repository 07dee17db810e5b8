// A read-only thumbnail of one mockup document that other screens embed: the
// visual tree drawn in a framed, rounded picture scaled to the space given,
// never beyond the mockup's own size. Every paint reads the document afresh.
#pragma once

#include <QWidget>

#include "model/mockup.h"

namespace vx::app {

class MockupPreview : public QWidget {
public:
    explicit MockupPreview(MockupDoc document, QWidget* parent = nullptr);

    const MockupDoc& document() const { return document_; }
    // Replaces the document drawn and repaints.
    void setDocument(MockupDoc document);

    // The scale of a mockup of `width` x `height` in a space of `available`:
    // the fit within 4 units of margin on each side, held within 0.15 .. 1.
    static double scaleFor(const QSizeF& available, double width, double height);
    // The frame in the widget's coordinates, centred in its size.
    QRectF frameRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MockupDoc document_;
};

}  // namespace vx::app
