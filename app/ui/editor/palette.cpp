/*
 * Builds a fixed-width column of tiles, one per entry of the node kind table, in a scroll area
 * under a caption. A tile paints itself and reports a tap through its callback; the palette
 * answers by adding a node at the middle of the viewport. The texts are set by retranslate(), at
 * the end of construction and on a language change, and it pairs tiles with kinds by position
 * alone.
 */
#include "ui/editor/palette.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>

#include "l10n/app_localizations.h"
#include "state/editor_controller.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/kind_styles.h"

namespace vx::app {
namespace {

constexpr Text kCaption{"BLOCKS", "BLOQUES"};
constexpr Text kAddPrefix{"Add ", "Añadir "};

constexpr int kPaletteWidth = 62;
constexpr int kTileHeight = 46;
constexpr int kTileMargin = 6;

// One kind: its icon over its label, tinted with the kind's colour.
class PaletteTile : public QWidget {
public:
    PaletteTile(NodeKind kind, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), kind_(kind), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("paletteTile_") + wireValue(kind));
        setFixedHeight(kTileHeight);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

    void setLabel(const QString& label) {
        label_ = label;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = kindColor(kind_);
        QColor fill = colour;
        // Slightly stronger under the mouse; the enter and leave handlers ask for the repaint that
        // shows it.
        fill.setAlphaF(underMouse() ? 0.16 : 0.10);
        QColor border = colour;
        border.setAlphaF(0.35);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        // Half a pixel in on each side, so the 1-pixel border falls on whole pixels and is not cut
        // off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        paintIcon(p, QRectF(0, 6, width(), 18), kindIconName(kind_), colour);
        const QFont font = uiFont(9, QFont::Medium);
        p.setFont(font);
        p.setPen(theme::kSecondaryText);
        // The label has at most 62 - 2 * 6 - 6 = 44 pixels; longer ones end in an ellipsis, and
        // the tool tip has the full text.
        const QRectF line(3, 27, width() - 6, 13);
        p.drawText(line, Qt::AlignCenter,
                   QFontMetricsF(font).elidedText(label_, Qt::ElideRight, line.width()));
    }
    // Accepting the press keeps it from the parent widgets and makes this tile receive the
    // release, even one outside its bounds.
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A tap needs the left button pressed and released on this tile; dragging off before the
        // release cancels it.
        const bool tap =
            pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        // Cleared before the callback runs, so nothing of this press is left over whatever the
        // callback does.
        pressed_ = false;
        event->accept();
        if (tap && onTap_) onTap_();
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    NodeKind kind_;
    std::function<void()> onTap_;
    QString label_;
    bool pressed_ = false;
};

}  // namespace

Palette::Palette(EditorController* controller, QWidget* parent) : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("palette"));
    setFixedWidth(kPaletteWidth);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#palette { background: %1; border-right: 1px solid %2; }")
                      .arg(theme::css(theme::kPanel), theme::css(theme::kDivider)));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(8);

    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("paletteCaption"));
    caption_->setAlignment(Qt::AlignHCenter);
    QFont captionFont = uiFont(9, QFont::Bold);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    caption_->setFont(captionFont);
    caption_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kFaintText)));
    column->addWidget(caption_);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("paletteScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* list = new QWidget(scroll);
    auto* tiles = new QVBoxLayout(list);
    tiles->setContentsMargins(kTileMargin, 0, kTileMargin, kTileMargin);
    tiles->setSpacing(6);
    // tiles_ is filled in the order of the entries, which retranslate() relies on.
    for (const auto& entry : WireEnumTraits<NodeKind>::entries) {
        const NodeKind kind = entry.value;
        auto* tile = new PaletteTile(
            kind, [this, kind] { addNodeOfKind(kind); }, list);
        tiles->addWidget(tile);
        tiles_.append(tile);
    }
    // Takes up the spare height, so that the tiles stay together at the top.
    tiles->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    // Last, since it needs the caption and the tiles to exist.
    retranslate();
}

void Palette::addNodeOfKind(NodeKind kind) {
    // A QPointer: null when there was no controller or it has been destroyed, and a tap then does
    // nothing.
    if (!controller_) return;
    const QSizeF viewport = controller_->viewportSize;
    const QPointF centre =
        controller_->transform.toScene(QPointF(viewport.width() / 2, viewport.height() / 2));
    // The position lies 116 left of and 50 above the centre in scene units: for a centre of (500,
    // 300) the node gets (384, 250). Its label is the kind's name in the language shown at that
    // moment.
    controller_->addNode(kind, Position{centre.x() - 116, centre.y() - 50},
                         kindLabel(AppLocalizations::of(this), kind));
}

void Palette::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    caption_->setText(l10n.text(kCaption));
    for (int i = 0; i < tiles_.size(); ++i) {
        const NodeKind kind = WireEnumTraits<NodeKind>::entries[i].value;
        const QString label = kindLabel(l10n, kind);
        // The cast holds because the constructor puts nothing but PaletteTile objects in tiles_.
        static_cast<PaletteTile*>(tiles_[i])->setLabel(label);
        tiles_[i]->setToolTip(l10n.text(kAddPrefix) + label);
    }
}

void Palette::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace vx::app
