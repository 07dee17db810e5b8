// A layout that places its items left to right and wraps them onto new
// lines, for rows of chips; or, right-aligned, for rows of dialog actions.
#pragma once

#include <QLayout>
#include <QList>

namespace vx::app {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 6);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect& rect) override;
    // Each line flush with the right edge instead of the left one.
    void setRightAligned(bool right) { right_ = right; }

private:
    int place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int spacing_;
    bool right_ = false;
};

}  // namespace vx::app
