#include "ui/editor/card_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "l10n/app_localizations.h"
#include "state/editor_controller.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/canvas_frame.h"
#include "ui/editor/kind_styles.h"

namespace vx::app {

using namespace canvas;

namespace {

constexpr Text kEnterHint{"Double-click to enter", "Doble clic para entrar"};
constexpr Text kNoDescription{"No description", "Sin descripción"};

const QColor kInputPort(0x60, 0xA5, 0xFA);
const QColor kChevron(0x0B, 0x12, 0x20);

constexpr double kCardRadius = 10;

const QFont& headerFont() {
    static const QFont font = uiFont(10, QFont::Bold, 0.8);
    return font;
}
const QFont& nameFont() {
    static const QFont font = uiFont(13, QFont::DemiBold);
    return font;
}
const QFont& collapsedNameFont() {
    static const QFont font = uiFont(11, QFont::DemiBold);
    return font;
}
const QFont& descriptionFont() {
    static const QFont font = uiFont(11, QFont::Normal);
    return font;
}
const QFont& placeholderFont() {
    static const QFont font = [] {
        QFont f = uiFont(11, QFont::Normal);
        f.setItalic(true);
        return f;
    }();
    return font;
}
const QFont& badgeFont() {
    static const QFont font = uiFont(10, QFont::Bold);
    return font;
}

// Characters of the prefix past the shown ones that must still be there for
// its lines to be those of the whole text (the neighbours the line breaker
// and the shaper look at).
constexpr qsizetype kSettled = 16;

struct DescriptionLines {
    QStringList lines;
    // Whether the whole text would show the same lines.
    bool settled = false;
};

// At most two lines of `text` (already simplified) as the card shows them:
// the second ends in an ellipsis when the text goes on.
DescriptionLines layOutTwo(const QString& text, const QFont& font, double width, bool whole) {
    DescriptionLines out;
    out.settled = whole;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return out;
    }
    first.setLineWidth(width);
    out.lines.append(text.mid(first.textStart(), first.textLength()).trimmed());
    QTextLine second = layout.createLine();
    layout.endLayout();
    if (second.isValid()) {
        const QString rest = text.mid(second.textStart()).simplified();
        const QString shown = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
        // Cut with its own ellipsis well before the prefix ends: more text
        // would not change it.
        if (shown != rest && second.textStart() + 1 + shown.size() + kSettled < text.size())
            out.settled = true;
        out.lines.append(shown);
    }
    return out;
}

// The characters of `lines` lines of `width` in characters of half the
// average width: a prefix of that length settles nearly every text.
qsizetype typicalLength(const QFont& font, double width, int lines) {
    const double half = QFontMetricsF(font).averageCharWidth() / 2;
    if (!(half > 0)) return shownPrefixLength(font, width, lines);
    return qsizetype(std::ceil(lines * std::max(width, 0.0) / half)) + kSettled;
}

// At most two lines; the second ends in an ellipsis when the text goes on.
// Line breaks in the text count as spaces. Only a bounded prefix of the text
// is laid out: first a typical one, and where that does not settle the lines,
// one long enough for the narrowest characters.
QStringList twoLines(const QString& original, const QFont& font, double width) {
    const qsizetype bound = shownPrefixLength(font, width, 2);
    const qsizetype typical = typicalLength(font, width, 2);
    if (typical < bound) {
        const QString prefix = shownPrefix(original, typical);
        const DescriptionLines lines = layOutTwo(prefix.simplified(), font, width, prefix == original);
        if (lines.settled) return lines.lines;
    }
    return layOutTwo(shownPrefix(original, bound).simplified(), font, width, true).lines;
}

// One line of a name, cut with an ellipsis; bounded as the description.
QString oneLine(const QString& name, const QFont& font, double width) {
    const QFontMetricsF metrics(font);
    const qsizetype typical = typicalLength(font, width, 1);
    if (typical < shownPrefixLength(font, width, 1)) {
        const QString prefix = shownPrefix(name, typical);
        const QString text = prefix.simplified();
        QString shown = metrics.elidedText(text, Qt::ElideRight, width);
        if (prefix == name || (shown != text && shown.size() + kSettled < text.size())) return shown;
    }
    return metrics.elidedText(shownPrefix(name, font, width, 1).simplified(), Qt::ElideRight, width);
}

// Body, the header tint and the border.
void paintFrame(QPainter& p, const BlueprintCanvas::Card& card, const QRectF& frame) {
    const QColor kind = kindColor(card.kind);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::kPanel);
    p.drawRoundedRect(frame, kCardRadius, kCardRadius);
    p.save();
    p.setClipRect(QRectF(0, 0, frame.width(), kHeaderHeight));
    p.setBrush(theme::withAlpha(kind, 0.14));
    p.drawRoundedRect(frame, kCardRadius, kCardRadius);
    p.restore();
    p.setPen(QPen(theme::withAlpha(kind, 0.22), 1));
    p.drawLine(QPointF(1, kHeaderHeight), QPointF(frame.width() - 1, kHeaderHeight));

    QPen border = card.selected ? QPen(theme::kAccent, 1.8)
                  : card.assist ? QPen(theme::kAmber, 1.4)
                                : QPen(theme::kStrongBorder, 1.0);
    p.setPen(border);
    p.setBrush(Qt::NoBrush);
    const double inset = border.widthF() / 2;
    p.drawRoundedRect(frame.adjusted(inset, inset, -inset, -inset), kCardRadius - inset, kCardRadius - inset);
}

void paintPorts(QPainter& p, const BlueprintCanvas::Card& card, const QRectF& frame) {
    const double r = kPortDiameter / 2;
    p.setPen(QPen(theme::kBackground, 2));
    p.setBrush(kInputPort);
    p.drawEllipse(inputPortPoint(frame), r, r);
    p.setBrush(kindColor(card.kind));
    p.drawEllipse(outputPortPoint(frame), r, r);
}

}  // namespace

QStringList cardDescriptionLines(const QString& description, double width) {
    return twoLines(description, descriptionFont(), width);
}

void paintSimpleCard(QPainter& p, const BlueprintCanvas::Card& card) {
    const QRectF frame(0, 0, kCardWidth, card.rect.height());
    p.setRenderHint(QPainter::Antialiasing);
    paintFrame(p, card, frame);
    paintPorts(p, card, frame);
}

void paintCard(QPainter& p, const BlueprintCanvas::Card& card, const AppLocalizations& l10n) {
    const double w = kCardWidth;
    const double h = card.rect.height();
    const QRectF frame(0, 0, w, h);
    const QColor kind = kindColor(card.kind);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Shadow, tinted like the border.
    const bool tinted = card.selected || card.assist;
    const QColor shadow = card.selected ? theme::kAccent : card.assist ? theme::kAmber : QColor(0, 0, 0);
    const double shadowAlpha = tinted ? 0.10 : 0.12;
    const double drop = tinted ? 0 : 3;
    p.setPen(Qt::NoPen);
    for (int i = 4; i >= 1; --i) {
        const double grow = i * 2.0;
        p.setBrush(theme::withAlpha(shadow, shadowAlpha));
        p.drawRoundedRect(frame.adjusted(-grow, -grow + drop, grow, grow + drop), kCardRadius + grow,
                          kCardRadius + grow);
    }

    paintFrame(p, card, frame);

    // Header: marks from the right end, then the kind's icon and label.
    double right = w - 8;
    if (card.container) {
        const QRectF toggle = collapseToggleRect(frame);
        paintIcon(p, toggle.adjusted(1, 1, -1, -1),
                  card.collapsed ? QStringLiteral("unfold_more") : QStringLiteral("unfold_less"),
                  theme::kSecondaryText);
        right = toggle.left() - 3;
        if (card.children > 0) {
            const QString count = QString::number(card.children);
            const double bw = std::max(18.0, QFontMetricsF(badgeFont()).horizontalAdvance(count) + 10);
            const QRectF badge(right - bw, 7, bw, 16);
            p.setPen(Qt::NoPen);
            p.setBrush(theme::withAlpha(kind, 0.22));
            p.drawRoundedRect(badge, 8, 8);
            p.setFont(badgeFont());
            p.setPen(kind);
            p.drawText(badge, Qt::AlignCenter, count);
            right = badge.left() - 4;
        }
    }
    auto mark = [&](const char* icon, const QColor& colour) {
        const QRectF place(right - 14, 8, 14, 14);
        paintIcon(p, place, QString::fromLatin1(icon), colour);
        right = place.left() - 4;
    };
    if (card.hasCode) mark("code", theme::kSecondaryText);
    if (card.pendingProposal) mark("pending", theme::kAmber);
    if (card.assist) mark("functions", theme::kAmber);

    paintIcon(p, QRectF(10, 7, 16, 16), kindIconName(card.kind), kind);
    const QFontMetricsF headerMetrics(headerFont());
    const double labelWidth = std::max(0.0, right - 2 - 32);
    p.setFont(headerFont());
    p.setPen(kind);
    p.drawText(QRectF(32, 0, labelWidth, kHeaderHeight), Qt::AlignVCenter | Qt::AlignLeft,
               headerMetrics.elidedText(kindLabel(l10n, card.kind).toUpper(), Qt::ElideRight, labelWidth));

    // Body.
    const double textWidth = w - 24;
    if (card.collapsed) {
        p.setFont(collapsedNameFont());
        p.setPen(theme::kText);
        p.drawText(QRectF(12, kHeaderHeight, textWidth, h - kHeaderHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   oneLine(card.name, collapsedNameFont(), textWidth));
    } else {
        p.setFont(nameFont());
        p.setPen(theme::kText);
        p.drawText(QRectF(12, kHeaderHeight + 8, textWidth, 18), Qt::AlignVCenter | Qt::AlignLeft,
                   oneLine(card.name, nameFont(), textWidth));
        const double descriptionWidth = textWidth - (card.external > 0 ? 18 : 0);
        const bool placeholder = card.description.isEmpty();
        const QFont& font = placeholder ? placeholderFont() : descriptionFont();
        const QString text =
            placeholder ? l10n.text(card.container ? kEnterHint : kNoDescription) : card.description;
        p.setFont(font);
        p.setPen(placeholder ? theme::kFaintText : theme::kSecondaryText);
        const QFontMetricsF metrics(font);
        double baseline = kHeaderHeight + 30 + metrics.ascent();
        for (const QString& line : twoLines(text, font, descriptionWidth)) {
            p.drawText(QPointF(12, baseline), line);
            baseline += 15;
        }
        if (card.external > 0)
            paintIcon(p, externalLinksIconRect(frame), QStringLiteral("swap_horiz"), theme::kSecondaryText);
    }

    paintPorts(p, card, frame);
    const QPointF in = inputPortPoint(frame);
    QPen chevron(kChevron, 1.6);
    chevron.setCapStyle(Qt::RoundCap);
    chevron.setJoinStyle(Qt::RoundJoin);
    p.setPen(chevron);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({in + QPointF(-1.5, -3), in + QPointF(1.5, 0), in + QPointF(-1.5, 3)}));
}

}  // namespace vx::app
