/*
 * Lays out a centred column of a faint icon, one wrapped sentence and an accent button that
 * switches the application state to the projects view. The sentence is kept as a bilingual Text
 * instead of a finished string, so the constructor and a later language change share one step,
 * retranslate(), which resolves it against the current language. The state pointer is not stored
 * in the widget: only the button's click handler holds it, so the state must outlive the screen.
 */
#include "ui/shell/no_project_screen.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "state/app_state.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {

namespace {

constexpr Text kGoToProjects{"Go to projects", "Ir a proyectos"};

}  // namespace

NoProjectScreen::NoProjectScreen(AppState* state, const QString& iconName, const Text& line, QWidget* parent)
    : QWidget(parent), line_(line), text_(new QLabel(this)), projects_(new QPushButton(this)) {
    setObjectName(QStringLiteral("noProjectScreen"));
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // gives it.
    setAttribute(Qt::WA_StyledBackground);
    // The background rule names this widget by its object name, so it does not spread to the label
    // and the button inside.
    setStyleSheet(QStringLiteral("#noProjectScreen { background: %1; }"
                                 "QLabel { background: transparent; color: %2; }"
                                 "QPushButton { background: %3; color: %4; border: none; border-radius: 8px;"
                                 " padding: 6px 12px; font-size: 13px; font-weight: 600; }")
                      .arg(theme::css(theme::kBackground), theme::css(theme::kSecondaryText),
                           theme::css(theme::kAccent), theme::css(theme::kOnAccent)));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* mark = new QLabel(this);
    // Rendered once, for the pixel ratio the widget has at construction.
    mark->setPixmap(iconPixmap(iconName, theme::kFaintText, 56, devicePixelRatioF()));
    column->addWidget(mark, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    text_->setObjectName(QStringLiteral("noProjectText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    text_->setFont(uiFont(15));
    column->addWidget(text_, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    projects_->setObjectName(QStringLiteral("noProjectGoToProjects"));
    projects_->setCursor(Qt::PointingHandCursor);
    connect(projects_, &QPushButton::clicked, this, [state] { state->setView(AppView::projects); });
    column->addWidget(projects_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The label and the button have no text until this call.
    retranslate();
}

QString NoProjectScreen::line() const {
    return text_->text();
}

void NoProjectScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void NoProjectScreen::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    text_->setText(l10n.text(line_));
    projects_->setText(l10n.text(kGoToProjects));
}

}  // namespace vx::app
