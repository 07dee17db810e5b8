/*
 * Draws a scrolling list of skills as painted cards, without a widget per skill. New skills reset
 * the model, the view asks the delegate for each row it shows, and the delegate reads the whole
 * skill straight from the model, because data() offers only the name and the id. Finished pictures
 * are kept in the application-wide QPixmapCache, so whatever paintCard() draws must also be part
 * of cardKey(), or an outdated picture would be shown. A click runs the other way: from the row to
 * the skill's id and out as a signal.
 */
#include "ui/skills/skill_card_list.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QStringList>

#include "l10n/app_localizations.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/skills/skill_labels.h"

namespace vx::app {
namespace {

QFont chipFont() {
    return uiFont(11, QFont::Medium);
}

QFont versionFont() {
    return uiFont(11);
}

// A pill at (x, y): the text in the colour on a 14 % tint; its width.
int paintChip(QPainter& painter, int x, int y, const QString& text, const QColor& colour) {
    // The centred text splits the 16 px into 8 on each side, so a text 40 px wide gives a pill of
    // 56. Callers add the returned width to find the x of the next chip.
    const QFont font = chipFont();
    const QFontMetrics metrics(font);
    const QRect box(x, y, metrics.horizontalAdvance(text) + 16, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::withAlpha(colour, 0.14));
    painter.drawRoundedRect(box, 10, 10);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
    return box.width();
}

QFont skillNameFont() {
    return uiFont(14, QFont::Bold);
}

QFont skillDescriptionFont() {
    return uiFont(12.5);
}

// Everything a card's picture depends on; of the name and description, the
// part a card of that width shows.
QString cardKey(const SkillSummary& skill, const QString& locale, QSize size, bool hovered, qreal ratio) {
    // The separator keeps neighbouring fields apart: without it, name "ab" with version "c" would
    // share a key with name "a" and version "bc".
    const QChar gap(0x1F);
    return QStringList{QStringLiteral("skillCard"),
                       shownPrefix(skill.name, skillNameFont(), size.width(), 1),
                       shownPrefix(skill.version, versionFont(), size.width(), 1),
                       skill.status,
                       skill.validation,
                       shownPrefix(skill.description, skillDescriptionFont(), size.width(), 2),
                       shownPrefix(skill.specialty, chipFont(), size.width(), 1),
                       skill.licenseCode,
                       locale,
                       QString::number(size.width()),
                       QString::number(size.height()),
                       QString::number(ratio),
                       hovered ? QStringLiteral("1") : QStringLiteral("0")}
        .join(gap);
}

}  // namespace

void SkillCardModel::setSkills(QList<SkillSummary> skills) {
    // The swap has to stand between the two calls: they make the views drop their old indexes and
    // read the row count again.
    beginResetModel();
    skills_ = std::move(skills);
    endResetModel();
}

int SkillCardModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(skills_.size());
}

QVariant SkillCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= skills_.size()) return {};
    const SkillSummary& skill = skills_[index.row()];
    // A card is only pixels, so the name is also given as the accessible text for screen readers.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return skill.name;
    if (role == Qt::UserRole) return skill.id;
    return {};
}

QSize SkillCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The width follows the view and the height is the same for every row, which
    // setUniformItemSizes() relies on.
    return {option.rect.width(), kCardHeight};
}

void SkillCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // Works only directly on a SkillCardModel: behind a proxy model the cast gives null and
    // nothing is painted.
    const auto* model = qobject_cast<const SkillCardModel*>(index.model());
    if (!model) return;
    const SkillSummary& skill = model->skillAt(index.row());
    const AppLocalizations& l10n = AppLocalizations::of(qobject_cast<const QWidget*>(option.widget));
    const bool hovered = option.state & QStyle::State_MouseOver;
    // A card is drawn once per look: a keystroke that lists the same skills
    // again only copies the pictures.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QString key = cardKey(skill, l10n.localeName(), option.rect.size(), hovered, ratio);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // The pixmap is sized in device pixels: a 600 x 112 card at ratio 1.5 gets 900 x 168. With
        // the ratio set on it, paintCard() still works in logical coordinates and the copy comes
        // out at 600 x 112.
        picture = QPixmap(option.rect.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        // A new pixmap has undefined content, and the margins and rounded corners must let the
        // background through.
        picture.fill(Qt::transparent);
        QPainter card(&picture);
        paintCard(card, QRect(QPoint(0, 0), option.rect.size()), skill, l10n, hovered);
        // Painting has to end before the pixmap is shared with the cache. The local picture is
        // drawn below even if the cache does not keep it.
        card.end();
        QPixmapCache::insert(key, picture);
    }
    painter->drawPixmap(option.rect.topLeft(), picture);
}

void SkillCardDelegate::paintCard(QPainter& target, const QRect& rect, const SkillSummary& skill,
                                  const AppLocalizations& l10n, bool hovered) {
    QPainter* painter = &target;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // In a 112 px row this leaves a card 104 px high, with 8 px between neighbouring cards and 4
    // px free on the right.
    const QRect card = rect.adjusted(0, 4, -4, -4);
    QPainterPath shape;
    shape.addRoundedRect(card, 12, 12);
    painter->fillPath(shape, hovered ? theme::kRaised : theme::kPanel);
    // The licence bar is a plain rectangle; the clip gives it the card's rounded corners. It is
    // lifted again before the text is drawn.
    painter->setClipPath(shape);
    painter->fillRect(QRect(card.left(), card.top(), 4, card.height()), skillLicenseColor(skill.licenseCode));
    painter->setClipping(false);

    const int left = card.left() + 18;
    const int right = card.right() - 14;
    int x = left;
    const QFont nameFont = skillNameFont();
    const QFontMetrics nameMetrics(nameFont);
    // The name gets at most half of the text room, so the version and chips keep a place beside
    // it. On a row 600 px wide, left is 18 and right is 581, which gives 281.
    const int nameWidth = qMax(40, (right - left) / 2);
    const QString name =
        nameMetrics.elidedText(shownPrefix(skill.name, nameFont, nameWidth, 1), Qt::ElideRight, nameWidth);
    painter->setFont(nameFont);
    painter->setPen(theme::kText);
    painter->drawText(QRect(x, card.top() + 10, nameMetrics.horizontalAdvance(name) + 2, 22),
                      Qt::AlignVCenter | Qt::AlignLeft, name);
    x += nameMetrics.horizontalAdvance(name) + 10;
    // "v" stands even before an empty version, as in the detail dialog's
    // title; a long one is cut at the card's edge.
    const QFont smallFont = versionFont();
    const QFontMetrics versionMetrics(smallFont);
    // The 2 px are those added to the text box below; the lower bound keeps a narrow card from
    // asking for a negative width.
    const int versionRoom = qMax(0, right - x - 2);
    const QString version =
        versionMetrics.elidedText(QStringLiteral("v") + shownPrefix(skill.version, smallFont, versionRoom, 1),
                                  Qt::ElideRight, versionRoom);
    painter->setFont(smallFont);
    painter->setPen(theme::kFaintText);
    const int versionWidth = versionMetrics.horizontalAdvance(version);
    painter->drawText(QRect(x, card.top() + 10, versionWidth + 2, 22), Qt::AlignVCenter | Qt::AlignLeft,
                      version);
    x += versionWidth + 10;
    x += paintChip(*painter, x, card.top() + 11, skillStatusLabel(l10n, skill.status),
                   skillStatusColor(skill.status)) +
         6;
    if (skill.validation != QLatin1String("unvalidated")) {
        paintChip(*painter, x, card.top() + 11, skillValidationLabel(l10n, skill.validation),
                  skillValidationColor(skill.validation));
    }

    if (!skill.description.isEmpty()) {
        const QFont body = skillDescriptionFont();
        const QFontMetrics metrics(body);
        painter->setFont(body);
        painter->setPen(theme::kSecondaryText);
        // Two lines at most, the second cut with an ellipsis.
        const int width = right - left;
        // Line breaks and runs of blanks become single spaces, so the search for a space below
        // finds every place to break.
        QString text = shownPrefix(skill.description, body, width, 2).simplified();
        const QRect box(left, card.top() + 38, width, metrics.lineSpacing() * 2);
        QString first = text;
        int cut = int(text.size());
        // No start longer than one line's worth of characters fits.
        const qsizetype oneLine = shownPrefix(text, body, width, 1).size();
        if (oneLine < text.size()) cut = int(text.lastIndexOf(QLatin1Char(' '), oneLine));
        // Steps back one word at a time until the start fits. In "Reads logs and finds errors" the
        // cut goes from 27 to 20, then to 14, which leaves "Reads logs and" for the first line.
        while (cut > 0 && metrics.horizontalAdvance(text.left(cut)) > width)
            cut = int(text.lastIndexOf(QLatin1Char(' '), cut - 1));
        // Either the whole text fits on one line, or there is no space to break at and the first
        // word is too wide. Eliding serves both, since it leaves a fitting text unchanged.
        if (cut <= 0 || cut >= text.size()) {
            first = metrics.elidedText(text, Qt::ElideRight, width);
            painter->drawText(box, Qt::AlignLeft | Qt::AlignTop, first);
        } else {
            first = text.left(cut);
            // The + 1 skips the space at the cut, so the second line does not start with a blank.
            const QString second = metrics.elidedText(text.mid(cut + 1), Qt::ElideRight, width);
            painter->drawText(box, Qt::AlignLeft | Qt::AlignTop, first + QLatin1Char('\n') + second);
        }
    }

    int chipX = left;
    const int chipY = card.bottom() - 28;
    if (!skill.specialty.isEmpty()) {
        // A long specialty is cut at the card's edge.
        const int room = qMax(0, right - chipX - 16);
        const QString specialty =
            QFontMetrics(chipFont())
                .elidedText(shownPrefix(skill.specialty, chipFont(), room, 1), Qt::ElideRight, room);
        chipX += paintChip(*painter, chipX, chipY, specialty, skill_colors::kBlueGrey) + 6;
    }
    // Drawn for every skill; without a specialty it starts at the left edge.
    paintChip(*painter, chipX, chipY, skillLicenseLabel(l10n, skill.licenseCode),
              skillLicenseColor(skill.licenseCode));
    painter->restore();
}

SkillCardList::SkillCardList(const QString& objectName, QWidget* parent)
    : QListView(parent), model_(new SkillCardModel(this)) {
    setObjectName(objectName);
    setModel(model_);
    setItemDelegate(new SkillCardDelegate(this));
    setUniformItemSizes(true);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit skillClicked(model_->skillAt(index.row()).id);
    });
}

void SkillCardList::setSkills(QList<SkillSummary> skills) {
    model_->setSkills(std::move(skills));
}

}  // namespace vx::app
