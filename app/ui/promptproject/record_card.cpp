/*
 * Builds the collapsible sections and cards that show records, and the frames that can be found by
 * name and outlined. A section paints its own header, handles clicks on it and runs its builder
 * when it first opens, so a closed section costs little. The open state is read from and written
 * to caller-supplied flags, which lets a rebuilt section come back as it was left. A record card
 * is such a section with a remove button after its content, while the plain card has no header to
 * click and stays open. The registry remembers the focused name, so a frame added after the focus
 * was set is outlined too.
 */
#include "ui/promptproject/record_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/promptproject/pp_widgets.h"

namespace vx::app::pp {
namespace {

constexpr Text kUntitled{"Untitled", "Sin título"};
constexpr Text kRecordCardRemove{"Remove", "Quitar"};

// The chevron of a header, drawn once per state and pixel ratio: a long list
// of cards would otherwise shape the icon's ligature at every paint.
const QPixmap& chevronPixmap(bool expanded, qreal pixelRatio) {
    // Entries stay for the whole run and are shared by all sections. The pixel ratio is part of
    // the key, so a screen with another ratio gets its own sharp pair of pixmaps.
    static QMap<QPair<bool, qreal>, QPixmap> drawn;
    auto it = drawn.find({expanded, pixelRatio});
    if (it == drawn.end()) {
        it = drawn.insert({expanded, pixelRatio},
                          iconPixmap(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                     theme::kSecondaryText, 20, pixelRatio));
    }
    return *it;
}

}  // namespace

// ---- AnchorFrame ----

AnchorFrame::AnchorFrame(const QString& name, QWidget* content, QWidget* parent)
    : QFrame(parent), name_(name), content_(content) {
    setObjectName(QStringLiteral("anchor-") + name);
    auto* layout = new QVBoxLayout(this);
    // The 2 px margin is kept free for the outline: children are painted over their parent, so
    // content reaching the edge would hide it.
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    content->setParent(this);
    // A record card keeps its own name.
    if (content->objectName().isEmpty()) content->setObjectName(QStringLiteral("correction-") + name);
    layout->addWidget(content);
    setOutlined(false);
}

void AnchorFrame::setOutlined(bool outlined) {
    if (outlined == outlined_) return;
    outlined_ = outlined;
    update();
}

void AnchorFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!outlined_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::kAccent, 2));
    // The 2 px pen is centred on a rectangle 1 px inside the edge, so the straight sides cover 0
    // to 2 px, just the layout margin.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}

// ---- AnchorRegistry ----

AnchorFrame* AnchorRegistry::wrap(const QString& name, QWidget* content, QWidget* parent) {
    auto* anchor = new AnchorFrame(name, content, parent);
    add(anchor);
    return anchor;
}

void AnchorRegistry::add(AnchorFrame* anchor) {
    // A second frame with the same name replaces the first in the map, so names must be unique
    // among the frames in use.
    anchors_.insert(anchor->name(), anchor);
    anchor->setOutlined(focus_ && *focus_ == anchor->name());
}

AnchorFrame* AnchorRegistry::find(const QString& name) const {
    return anchors_.value(name).data();
}

// Passing no name clears the outline of the registered frames. Entries whose frame is gone are
// skipped.
void AnchorRegistry::setFocus(const std::optional<QString>& name) {
    focus_ = name;
    for (auto it = anchors_.begin(); it != anchors_.end(); ++it) {
        if (it.value()) it.value()->setOutlined(name && *name == it.key());
    }
}

// ---- ExpandableSection ----

ExpandableSection::ExpandableSection(Style style, const QString& flagKey, const QString& title,
                                     bool initiallyExpanded, ExpansionFlags flags, Builder builder,
                                     QWidget* parent)
    : QFrame(parent),
      style_(style),
      flagKey_(flagKey),
      flags_(std::move(flags)),
      builder_(std::move(builder)),
      title_(title) {
    if (style == Style::card) setProperty("role", QStringLiteral("card"));
    setFont(uiFont(style == Style::card ? 13.5 : 15, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    const int side = style == Style::card ? 12 : 0;
    // The header is painted, not a widget, so the top margin reserves its height and keeps the
    // content below it.
    layout->setContentsMargins(side, headerHeight(), side, 4);
    layout->setSpacing(4);
    // A stored flag wins over the initial state, which is not written back. When the section
    // starts open, the builder runs inside this constructor, before a derived constructor's body.
    const std::optional<bool> stored = flags_.get ? flags_.get(flagKey_) : std::nullopt;
    setExpanded(stored.value_or(initiallyExpanded));
}

int ExpandableSection::headerHeight() const {
    return 36;
}

// Runs the builder at most once. Closing only hides the body, so its widgets keep their state
// until the next opening.
void ExpandableSection::build() {
    if (body_) return;
    body_ = new QWidget(this);
    // Without its own cursor the body would inherit the pointing hand meant for the header.
    body_->setCursor(Qt::ArrowCursor);
    contentLayout_ = new QVBoxLayout(body_);
    contentLayout_->setContentsMargins(0, 0, 0, 4);
    contentLayout_->setSpacing(2);
    layout()->addWidget(body_);
    if (builder_) builder_(contentLayout_);
}

void ExpandableSection::setExpanded(bool open) {
    expanded_ = open;
    if (open) build();
    if (body_) body_->setVisible(open);
    update();
}

// Stores the new state as well as showing it; setExpanded alone leaves the flag untouched.
void ExpandableSection::toggle() {
    const bool open = !expanded_;
    if (flags_.set) flags_.set(flagKey_, open);
    setExpanded(open);
}

void ExpandableSection::mousePressEvent(QMouseEvent* event) {
    // Only the top 36 px react: a left press at y 35 toggles, one at y 36 goes to the base class.
    if (event->button() == Qt::LeftButton && event->position().y() < headerHeight()) {
        toggle();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void ExpandableSection::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int side = style_ == Style::card ? 12 : 0;
    const QRect header(side, 4, width() - 2 * side, headerHeight() - 8);
    // With a card 300 px wide, the header spans x 12 to 287 and the chevron starts at 267. The
    // title ends at 259, which leaves a gap of 7 px.
    const QRect chevron(header.right() - 20, header.top() + (header.height() - 20) / 2, 20, 20);
    painter.drawPixmap(chevron.topLeft(), chevronPixmap(expanded_, devicePixelRatioF()));
    painter.setPen(theme::kText);
    painter.setFont(font());
    const QRect text = header.adjusted(0, 0, -28, 0);
    painter.drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        fontMetrics().elidedText(shownPrefix(title_, font(), text.width(), 1), Qt::ElideRight, text.width()));
}

void ExpandableSection::syncTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    setToolTip(title);
    update();
}

void ExpandableSection::setSubtitle(const QString& text) {
    if (!subtitle_) {
        subtitle_ = muted(text, this);
        subtitle_->setCursor(Qt::ArrowCursor);
        // Index 0 puts the subtitle above the body even if that was built earlier. As it lies
        // outside the body, it stays visible when the section is closed.
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, subtitle_);
    }
    subtitle_->setText(text);
}

// Takes over a state changed elsewhere. With no stored value the section stays as it is, and
// nothing is written back.
void ExpandableSection::syncFromFlag() {
    if (!flags_.get) return;
    if (std::optional<bool> stored = flags_.get(flagKey_)) {
        if (*stored != expanded_) setExpanded(*stored);
    }
}

// ---- RecordCard ----

RecordCard::RecordCard(const QString& promptProjectId, const QString& recordId, const QString& title,
                       bool initiallyExpanded, ExpansionFlags flags, Builder builder,
                       std::function<void()> onRemove, QWidget* parent)
    : ExpandableSection(
          Style::card, promptProjectId + QLatin1Char('-') + recordId, shownTitle(title), initiallyExpanded,
          std::move(flags),
          [builder = std::move(builder), onRemove = std::move(onRemove)](QVBoxLayout* content) {
              // The builder fills the layout first, so the remove row always comes last. Both are
              // created on first opening.
              if (builder) builder(content);
              auto* row = new QHBoxLayout;
              row->addStretch(1);
              QPushButton* remove = button(tx(kRecordCardRemove), "text", QStringLiteral("delete_outline"));
              remove->setObjectName(QStringLiteral("record-remove"));
              QObject::connect(remove, &QPushButton::clicked, remove, [onRemove] {
                  if (onRemove) onRemove();
              });
              row->addWidget(remove);
              content->addLayout(row);
          },
          parent) {
    // The flag key uses the same two ids and not the title, so a renamed record keeps its open
    // state. Ids "p1" and "r7" give the key "p1-r7" and this name with "p1-r7" at its end.
    setObjectName(QStringLiteral("architecture-record-") + promptProjectId + QLatin1Char('-') + recordId);
}

QString RecordCard::shownTitle(const QString& title) {
    return title.isEmpty() ? tx(kUntitled) : title;
}

// ---- PlainCard ----

PlainCard::PlainCard(const QString& title, std::function<void()> onRemove, QWidget* parent)
    : QFrame(parent), title_(new ElidedLabel(this)), contentLayout_(new QVBoxLayout) {
    setProperty("role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 10);
    layout->setSpacing(4);
    auto* row = new QHBoxLayout;
    title_->setFont(uiFont(13.5, QFont::DemiBold));
    title_->setToolTipFollowsText(true);
    syncTitle(title);
    // The stretch gives the title all the spare width and keeps the remove button at the right
    // edge.
    row->addWidget(title_, 1);
    QToolButton* remove =
        iconButton(QStringLiteral("delete_outline"), tx(kRecordCardRemove), theme::kSecondaryText, this);
    remove->setObjectName(QStringLiteral("record-remove"));
    connect(remove, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove) onRemove();
    });
    row->addWidget(remove);
    layout->addLayout(row);
    contentLayout_->setSpacing(2);
    // The content layout was created without a parent; adding it here hands it to the card, which
    // then owns it.
    layout->addLayout(contentLayout_);
}

void PlainCard::syncTitle(const QString& title) {
    title_->setText(RecordCard::shownTitle(title));
}

}  // namespace vx::app::pp
