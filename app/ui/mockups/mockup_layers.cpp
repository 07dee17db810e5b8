/*
 * Shows the node tree of the current mockup as a flat column of indented rows and marks the
 * selected one. On each change of the view state, refresh compares a new list of rows with the
 * last one and recreates the widgets only if they differ; otherwise it just moves the highlight. A
 * click goes the other way: the row passes its id to the state, and the highlight follows from the
 * state's selection.
 */
#include "ui/mockups/mockup_layers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {

namespace {

class LayerRowWidget : public QWidget {
public:
    // Name, icons and indent are read once from the row; a changed row gets a new widget from
    // refresh, so only the highlight varies later.
    LayerRowWidget(const MockupsViewState::LayerRow& row, MockupsViewState* state, QWidget* parent)
        : QWidget(parent), id_(row.id), state_(state) {
        setObjectName(QStringLiteral("layer-") + row.id);
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(MockupLayers::indentOf(row.depth), 3, 4, 3);
        layout->setSpacing(6);
        auto* kindIcon = new QLabel(this);
        kindIcon->setPixmap(
            iconPixmap(isContainer(row.kind) ? QStringLiteral("layers") : QStringLiteral("crop_square"),
                       theme::kSecondaryText, 14, devicePixelRatioF()));
        layout->addWidget(kindIcon);
        auto* name = new ElidedLabel(QStringLiteral("layerName"), this);
        name->setText(row.name);
        name->setFont(uiFont(12));
        layout->addWidget(name, 1);
        auto* eye = new QLabel(this);
        eye->setObjectName(row.visible ? QStringLiteral("layerVisible") : QStringLiteral("layerHidden"));
        eye->setPixmap(
            iconPixmap(row.visible ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                       theme::kFaintText, 14, devicePixelRatioF()));
        layout->addWidget(eye);
    }

    void setHighlighted(bool on) {
        // Saves a repaint for the rows whose state stays the same, as refresh calls this for the
        // whole list.
        if (on == highlighted_) return;
        highlighted_ = on;
        update();
    }
    bool highlighted() const { return highlighted_; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!highlighted_) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::withAlpha(theme::kAccent, 0.14));
        painter.drawRoundedRect(QRectF(rect()).adjusted(4, 0, -4, 0), 6, 6);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Selects on release inside the row, so pressing and then dragging off it cancels the
        // click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            state_->_select(id_);
    }

private:
    QString id_;
    MockupsViewState* state_;
    bool highlighted_ = false;
};

}  // namespace

MockupLayers::MockupLayers(MockupsViewState* state, QWidget* parent)
    : QWidget(parent), state_(state), column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("mockup-layers"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(1);
    // The stretch stays the last item and pushes the rows to the top; refresh counts on it when
    // inserting.
    column_->addStretch(1);
    connect(state_, &MockupsViewState::changed, this, &MockupLayers::refresh);
    refresh();
}

void MockupLayers::refresh() {
    // Stays empty without a current mockup, which removes the old rows.
    QList<MockupsViewState::LayerRow> rows;
    if (const auto& current = state_->current()) MockupsViewState::_layers(current->document.root, 0, rows);
    if (rows != rows_) {
        qDeleteAll(rowWidgets_);
        rowWidgets_.clear();
        rows_ = rows;
        // New widgets start without a highlight, so the remembered id must go too; if it still
        // equalled the selection, the step below would be skipped and no row marked.
        highlighted_.reset();
        for (const auto& row : rows_) {
            auto* widget = new LayerRowWidget(row, state_, this);
            // Inserts before the stretch: with two rows present the count is 3, and the third goes
            // to index 2.
            column_->insertWidget(column_->count() - 1, widget);
            rowWidgets_.append(widget);
        }
    }
    const std::optional<QString> selected = state_->selectedId();
    if (selected != highlighted_) {
        // Visits all rows, so the old highlight is cleared in the same pass that sets the new one;
        // without a selection none stays marked.
        for (qsizetype i = 0; i < rows_.size(); ++i)
            static_cast<LayerRowWidget*>(rowWidgets_[i])
                ->setHighlighted(selected && rows_[i].id == *selected);
        highlighted_ = selected;
    }
}

}  // namespace vx::app
