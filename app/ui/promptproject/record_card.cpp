#include "ui/promptproject/record_card.h"

#include <QHBoxLayout>
#include <QLabel>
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
constexpr Text kRemove{"Remove", "Quitar"};

}  // namespace

// ---- AnchorFrame ----

AnchorFrame::AnchorFrame(const QString& name, QWidget* content, QWidget* parent)
    : QFrame(parent), name_(name), content_(content) {
    setObjectName(QStringLiteral("anchor-") + name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    content->setParent(this);
    // A record card keeps its own name.
    if (content->objectName().isEmpty()) content->setObjectName(QStringLiteral("correction-") + name);
    layout->addWidget(content);
    setOutlined(false);
}

void AnchorFrame::setOutlined(bool outlined) {
    if (outlined == outlined_ && !styleSheet().isEmpty()) return;
    outlined_ = outlined;
    setStyleSheet(QStringLiteral("QFrame#%1 { border: 2px solid %2; border-radius: 8px; background: transparent; }")
                      .arg(objectName(), outlined ? theme::css(theme::kAccent) : QStringLiteral("transparent")));
}

// ---- AnchorRegistry ----

AnchorFrame* AnchorRegistry::wrap(const QString& name, QWidget* content, QWidget* parent) {
    auto* anchor = new AnchorFrame(name, content, parent);
    add(anchor);
    return anchor;
}

void AnchorRegistry::add(AnchorFrame* anchor) {
    anchors_.insert(anchor->name(), anchor);
    anchor->setOutlined(focus_ && *focus_ == anchor->name());
}

AnchorFrame* AnchorRegistry::find(const QString& name) const {
    return anchors_.value(name).data();
}

void AnchorRegistry::setFocus(const std::optional<QString>& name) {
    focus_ = name;
    for (auto it = anchors_.begin(); it != anchors_.end(); ++it) {
        if (it.value()) it.value()->setOutlined(name && *name == it.key());
    }
}

// ---- ExpandableSection ----

ExpandableSection::ExpandableSection(Style style, const QString& flagKey, const QString& title,
                                     bool initiallyExpanded, ExpansionFlags flags, Builder builder, QWidget* parent)
    : QFrame(parent),
      style_(style),
      flagKey_(flagKey),
      flags_(std::move(flags)),
      builder_(std::move(builder)),
      header_(new QPushButton(this)),
      body_(new QWidget(this)),
      contentLayout_(new QVBoxLayout(body_)) {
    if (style == Style::card) {
        setProperty("role", QStringLiteral("card"));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(style == Style::card ? 12 : 0, 4, style == Style::card ? 12 : 0, 4);
    layout->setSpacing(4);

    header_->setObjectName(QStringLiteral("section-header"));
    header_->setCursor(Qt::PointingHandCursor);
    header_->setStyleSheet(QStringLiteral("QPushButton#section-header { background: transparent; border: none;"
                                          " padding: 6px 0px; }"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    title_ = new ElidedLabel(header_);
    title_->setFont(uiFont(style == Style::card ? 13.5 : 15, QFont::DemiBold));
    title_->setToolTipFollowsText(true);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    title_->setText(title);
    row->addWidget(title_, 1);
    chevron_ = new QLabel(header_);
    chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron_);
    header_->setMinimumHeight(30);
    layout->addWidget(header_);

    contentLayout_->setContentsMargins(0, 0, 0, 4);
    contentLayout_->setSpacing(2);
    layout->addWidget(body_);

    connect(header_, &QPushButton::clicked, this, [this] {
        const bool open = !expanded_;
        if (flags_.set) flags_.set(flagKey_, open);
        setExpanded(open);
    });

    std::optional<bool> stored = flags_.get ? flags_.get(flagKey_) : std::nullopt;
    expanded_ = !stored.value_or(initiallyExpanded);
    setExpanded(stored.value_or(initiallyExpanded));
}

void ExpandableSection::build() {
    if (built_) return;
    built_ = true;
    if (builder_) builder_(contentLayout_);
}

void ExpandableSection::setExpanded(bool open) {
    if (open == expanded_ && (built_ || !open)) {
        body_->setVisible(open);
        return;
    }
    expanded_ = open;
    if (open) build();
    body_->setVisible(open);
    chevron_->setPixmap(iconPixmap(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                   theme::kSecondaryText, 20));
}

void ExpandableSection::syncTitle(const QString& title) {
    title_->setText(title);
}

void ExpandableSection::setSubtitle(const QString& text) {
    if (!subtitle_) {
        subtitle_ = muted(text, this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, subtitle_);
    }
    subtitle_->setText(text);
}

void ExpandableSection::syncFromFlag() {
    if (!flags_.get) return;
    if (std::optional<bool> stored = flags_.get(flagKey_)) {
        if (*stored != expanded_) setExpanded(*stored);
    }
}

// ---- RecordCard ----

RecordCard::RecordCard(const QString& promptProjectId, const QString& recordId, const QString& title,
                       bool initiallyExpanded, ExpansionFlags flags, Builder builder, std::function<void()> onRemove,
                       QWidget* parent)
    : ExpandableSection(
          Style::card, promptProjectId + QLatin1Char('-') + recordId, shownTitle(title), initiallyExpanded,
          std::move(flags),
          [builder = std::move(builder), onRemove = std::move(onRemove)](QVBoxLayout* content) {
              if (builder) builder(content);
              auto* row = new QHBoxLayout;
              row->addStretch(1);
              QPushButton* remove = button(tx(kRemove), "text", QStringLiteral("delete_outline"));
              remove->setObjectName(QStringLiteral("record-remove"));
              QObject::connect(remove, &QPushButton::clicked, remove, [onRemove] {
                  if (onRemove) onRemove();
              });
              row->addWidget(remove);
              content->addLayout(row);
          },
          parent) {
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
    row->addWidget(title_, 1);
    QToolButton* remove = iconButton(QStringLiteral("delete_outline"), tx(kRemove), theme::kSecondaryText, this);
    remove->setObjectName(QStringLiteral("record-remove"));
    connect(remove, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove) onRemove();
    });
    row->addWidget(remove);
    layout->addLayout(row);
    contentLayout_->setSpacing(2);
    layout->addLayout(contentLayout_);
}

void PlainCard::syncTitle(const QString& title) {
    title_->setText(RecordCard::shownTitle(title));
}

}  // namespace vx::app::pp
