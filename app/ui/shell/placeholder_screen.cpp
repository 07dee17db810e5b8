/*
 * Centres one translated title on an otherwise empty page, keeping the Text itself so that a
 * language change can resolve it again through retranslate().
 */
#include "ui/shell/placeholder_screen.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/common/theme.h"

namespace vx::app {

PlaceholderScreen::PlaceholderScreen(const Text& title, QWidget* parent)
    : QWidget(parent), title_(title), label_(new QLabel(this)) {
    setObjectName(QStringLiteral("placeholder-screen"));
    label_->setObjectName(QStringLiteral("placeholder-title"));
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignCenter);
    label_->setStyleSheet(
        QStringLiteral("color: %1; font-size: 20px; font-weight: 600; background: transparent;")
            .arg(theme::css(theme::kSecondaryText)));
    auto* layout = new QVBoxLayout(this);
    // The stretch gives the label's cell the whole page, and the alignment then centres the label
    // within it.
    layout->addWidget(label_, 1, Qt::AlignCenter);
    retranslate();
}

// Returns the title as currently displayed, so it follows the language in use.
QString PlaceholderScreen::title() const {
    return label_->text();
}

void PlaceholderScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void PlaceholderScreen::retranslate() {
    label_->setText(AppLocalizations::of(this).text(title_));
}

}  // namespace vx::app
