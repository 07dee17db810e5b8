/*
 * Lets the user pick one model id from a list handed over by the caller. Every change of the
 * search text runs showMatches(), which filters the models and rebuilds the rows; each row carries
 * its id, subtitle and current flag as item data, and the delegate paints from that data alone.
 * Clicking or activating a row stores its id in chosen_ and accepts the dialog, while Cancel
 * rejects it and leaves chosen_ empty. pick() wraps the whole run, so its caller only handles an
 * optional id.
 */
#include "ui/ai/ai_model_picker.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/ai/ai_format.h"
#include "ui/ai/ai_style.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"

namespace vx::app {
namespace {

constexpr Text kAiModelPickerTitle{"Choose a model", "Elegir modelo"};
constexpr Text kSearch{"Search a model", "Buscar modelo"};
constexpr Text kAiModelPickerNoModels{"The provider returned no models", "El proveedor no devolvió modelos"};
constexpr Text kContext{"context", "contexto"};
constexpr Text kPerMillion{"in / out per 1M", "entrada / salida por 1M"};

// Qt::UserRole itself holds the model id. These two are written in showMatches() and read by the
// delegate, so both sides must agree on them.
constexpr int kSubtitleRole = Qt::UserRole + 1;
constexpr int kCurrentRole = Qt::UserRole + 2;

// A row: the id (accent and a check mark for the current model), the
// subtitle under it, a thin line below.
class ModelRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The heights match the layout in paint(): 56 is 8 above, 22 for the id, 18 for the subtitle
    // and 8 below. Without a subtitle the id is centred in 40.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return {0, index.data(kSubtitleRole).toString().isEmpty() ? 40 : 56};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view uses the same painter for the other rows, so pen, font and hints are put back
        // at the end.
        painter->save();
        painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRect box = option.rect;
        const bool current = index.data(kCurrentRole).toBool();
        if (option.state & QStyle::State_Selected) {
            QColor tint = theme::kAccent;
            tint.setAlphaF(0.12);
            painter->fillRect(box, tint);
        } else if (option.state & QStyle::State_MouseOver) {
            painter->fillRect(box, theme::kRaised);
        }
        // Moves right when the check mark is drawn, so the id and the subtitle stay aligned with
        // each other.
        int left = box.left() + 16;
        const QString subtitle = index.data(kSubtitleRole).toString();
        const QFont idFont = uiFont(14, current ? QFont::DemiBold : QFont::Medium);
        const int idTop = subtitle.isEmpty() ? box.top() : box.top() + 8;
        const int idHeight = subtitle.isEmpty() ? box.height() : 22;
        if (current) {
            // Centred on the id line, not on the row: with a subtitle the icon starts (22 - 18) /
            // 2 = 2 pixels below idTop. The 24 added to left is the icon plus a gap of 6.
            paintIcon(*painter, QRectF(left, idTop + (idHeight - 18) / 2.0, 18, 18), QStringLiteral("check"),
                      theme::kAccent);
            left += 24;
        }
        // Keeps 16 pixels free on the right. It is computed after the check mark has moved left,
        // so the current row elides its text earlier.
        const int width = box.right() - 16 - left;
        painter->setFont(idFont);
        painter->setPen(current ? theme::kAccent : theme::kText);
        painter->drawText(
            QRect(left, idTop, width, idHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetrics(idFont).elidedText(
                shownPrefix(index.data(Qt::UserRole).toString(), idFont, width, 1), Qt::ElideRight, width));
        if (!subtitle.isEmpty()) {
            const QFont small = uiFont(12);
            painter->setFont(small);
            painter->setPen(theme::kSecondaryText);
            painter->drawText(QRect(left, idTop + idHeight, width, 18),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              QFontMetrics(small).elidedText(shownPrefix(subtitle, small, width, 1),
                                                             Qt::ElideRight, width));
        }
        // Drawn last so that the selection or hover tint does not cover it.
        painter->fillRect(QRect(box.left(), box.bottom(), box.width(), 1), theme::kDivider);
        painter->restore();
    }
};

}  // namespace

// Plain substring search, not split into words: " Mini " becomes "mini" and matches any field
// containing it, while "mini pro" needs exactly that run of characters. Matches keep the order of
// the input.
QList<AiModelInfo> filterModels(const QList<AiModelInfo>& models, const QString& query) {
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty()) return models;
    QList<AiModelInfo> matches;
    for (const AiModelInfo& model : models) {
        if (model.id.toLower().contains(needle) || model.name.toLower().contains(needle) ||
            model.description.toLower().contains(needle))
            matches.append(model);
    }
    return matches;
}

// Each part is left out when its data is missing. A window of 131,072 with prices 2 and 0.4 gives
// "131k context · $2 / $0.40 in / out per 1M" in English.
QString modelSubtitle(const AiModelInfo& model, const AppLocalizations& l10n) {
    QStringList parts;
    if (model.contextWindow && *model.contextWindow > 0)
        parts << compactNumber(*model.contextWindow) + QLatin1Char(' ') + l10n.text(kContext);
    // One price alone is not shown, since the text needs both sides. A price of 0 is a value and
    // appears as $0.
    if (model.inputPrice && model.outputPrice)
        parts << QLatin1Char('$') + formatPrice(*model.inputPrice) + QStringLiteral(" / $") +
                     formatPrice(*model.outputPrice) + QLatin1Char(' ') + l10n.text(kPerMillion);
    if (!model.description.isEmpty()) parts << model.description;
    return parts.join(QStringLiteral(" · "));
}

// Builds the card from top to bottom: title, search field, stacked pages, Cancel. The models and
// the current id are the dialog's own copies, so the caller's list may change while it is open.
AiModelPicker::AiModelPicker(QWidget* parent, QList<AiModelInfo> models, QString current)
    : ScrimDialog(parent, QStringLiteral("aiModelPicker"), QStringLiteral("aiModelPickerCard")),
      models_(std::move(models)),
      current_(std::move(current)) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    setWindowTitle(l10n.text(kAiModelPickerTitle));
    // The selector limits the border to the card itself; it has to match the card name passed to
    // ScrimDialog above.
    card()->setStyleSheet(
        QStringLiteral("QFrame#aiModelPickerCard { background-color: %1; border: 1px solid %2;"
                       " border-radius: %3px; }")
            .arg(theme::css(theme::kPanel), theme::css(theme::kStrongBorder))
            .arg(theme::kDialogRadius));
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(22, 20, 22, 14);
    column->setSpacing(12);

    QLabel* title = aiLabel("aiModelPickerTitle", 18, QFont::DemiBold, theme::kText, card());
    title->setText(l10n.text(kAiModelPickerTitle));
    column->addWidget(title);

    search_ = new QLineEdit(card());
    search_->setObjectName(QStringLiteral("aiModelSearch"));
    search_->setPlaceholderText(l10n.text(kSearch));
    search_->addAction(icon(QStringLiteral("search"), theme::kSecondaryText, 18), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, &AiModelPicker::showMatches);
    column->addWidget(search_);

    pages_ = new QStackedWidget(card());
    list_ = new QListWidget(pages_);
    list_->setObjectName(QStringLiteral("aiModelList"));
    // The view does not take ownership of a delegate, so the list is also made its parent.
    list_->setItemDelegate(new ModelRowDelegate(list_));
    list_->setMouseTracking(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setStyleSheet(
        QStringLiteral("QListWidget { background: transparent; border: none; outline: none; }"));
    // Shared by mouse and keyboard. The id is stored before accept(), so chosen() is already set
    // when the dialog finishes.
    const auto choose = [this](QListWidgetItem* item) {
        chosen_ = item->data(Qt::UserRole).toString();
        accept();
    };
    connect(list_, &QListWidget::itemClicked, this, choose);
    connect(list_, &QListWidget::itemActivated, this, choose);
    empty_ = aiLabel("aiModelEmpty", 14, QFont::Normal, theme::kSecondaryText, pages_);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setText(l10n.text(kAiModelPickerNoModels));
    pages_->addWidget(list_);
    pages_->addWidget(empty_);
    column->addWidget(pages_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, card());
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("aiModelCancel"));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setFlat(true);
    // Some platform styles put an icon on standard buttons; an empty one leaves just the text.
    cancel->setIcon(QIcon());
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                         " padding: 8px 14px; font-weight: 600; }"
                                         "QPushButton:hover { background: %2; border-radius: 8px; }")
                              .arg(theme::css(theme::kAccent), theme::css(theme::kRaised)));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    // Fills the list for the empty query. It must come after search_, list_, empty_ and pages_
    // exist, as it uses all four.
    showMatches();
}

// Rebuilds all rows from models_, never from the rows shown, so shortening the query brings models
// back.
void AiModelPicker::showMatches() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    list_->clear();
    const QList<AiModelInfo> matches = filterModels(models_, search_->text());
    for (const AiModelInfo& model : matches) {
        auto* item = new QListWidgetItem(list_);
        item->setData(Qt::UserRole, model.id);
        item->setData(kSubtitleRole, modelSubtitle(model, l10n));
        item->setData(kCurrentRole, model.id == current_);
        item->setToolTip(model.name);
        // Clearing the list dropped the current row, so it is set again if the current model
        // passes the filter; otherwise no row is made current here.
        if (model.id == current_) list_->setCurrentItem(item);
    }
    // The cast gives both branches one type, as QLabel* and QListWidget* do not convert to each
    // other.
    pages_->setCurrentWidget(matches.isEmpty() ? static_cast<QWidget*>(empty_) : list_);
}

// Typing goes straight to the search field. Scrolling waits until the dialog is shown, when the
// list has its real size to centre the row in; there is no item to scroll to when the current id
// is not listed.
void AiModelPicker::showEvent(QShowEvent* event) {
    ScrimDialog::showEvent(event);
    search_->setFocus();
    if (QListWidgetItem* item = list_->currentItem())
        list_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

// The picker lives on the stack, so the chosen id is returned as a copy before it is destroyed.
std::optional<QString> AiModelPicker::pick(QWidget* parent, const QList<AiModelInfo>& models,
                                           const QString& current) {
    AiModelPicker picker(parent, models, current);
    picker.run();
    return picker.chosen();
}

}  // namespace vx::app
