/*
 * Shows the open project's name over a fixed subtitle, with a button beside them that opens the
 * new-project wizard. Two inputs drive it: the state's changed signal re-reads the name through
 * refresh(), and a language change runs retranslate(), which ends in refresh() because the title
 * shown with no project open is a translated text too. Each resize passes through arrange(), which
 * turns the one box layout between a row and a column instead of building a second layout.
 */
#include "ui/shell/pipeline_bar.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/wizard/new_project_wizard.h"

namespace vx::app {

namespace {

constexpr Text kNoProject{"Vermilux Studio", "Vermilux Studio"};
constexpr Text kPipelineBarSubtitle{"Megaprompt design", "Diseño del megaprompt"};
constexpr Text kNewProject{"New project", "Nuevo proyecto"};
constexpr Text kNewProjectTip{"Create another project with step-by-step guidance",
                              "Crear otro proyecto con guía paso a paso"};

}  // namespace

// ---- PipelineBar ----

PipelineBar::PipelineBar(AppState* state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      layout_(new QBoxLayout(QBoxLayout::LeftToRight, this)),
      title_(new ElidedLabel(this)),
      subtitle_(new QLabel(this)),
      newProject_(new QPushButton(this)) {
    setObjectName(QStringLiteral("pipeline-bar"));
    // The height stays at what the layout asks for, so the bar takes no spare vertical room from
    // the widgets around it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    title_->setObjectName(QStringLiteral("pipeline-title"));
    // The layout gives it the room the button leaves.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QFont titleFont = title_->font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::Bold);
    title_->setFont(titleFont);
    title_->setColour(theme::kText);

    subtitle_->setObjectName(QStringLiteral("pipeline-subtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    QFont subtitleFont = subtitle_->font();
    subtitleFont.setPixelSize(12);
    subtitle_->setFont(subtitleFont);
    // Coloured through the palette, not a style sheet; the copy is changed and set back because
    // palette() returns a const reference.
    QPalette subtitlePalette = subtitle_->palette();
    subtitlePalette.setColor(QPalette::WindowText, theme::kSecondaryText);
    subtitle_->setPalette(subtitlePalette);

    newProject_->setObjectName(QStringLiteral("pipeline-new-project"));
    newProject_->setIcon(icon(QStringLiteral("add"), theme::kFaintText, 18));
    // The disabled rule has its own text and border colours, since a style sheet colour set for
    // the plain button would otherwise hold in that state as well.
    newProject_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                       " border-radius: 10px; padding: 7px 14px; font-size: 13px;"
                       " font-weight: 600; }"
                       "QPushButton:disabled { color: %3; border-color: %4; }")
            .arg(theme::css(theme::kAccent), theme::css(theme::kStrongBorder), theme::css(theme::kFaintText),
                 theme::css(theme::kDivider)));
    connect(newProject_, &QPushButton::clicked, this, [this] { NewProjectWizard::show(this, state_); });

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    layout_->setContentsMargins(20, 10, 20, 10);
    layout_->setSpacing(10);
    // The stretch of 1 gives the texts all spare width, which pushes the button to the far edge
    // while the bar is a row.
    layout_->addLayout(texts, 1);
    layout_->addWidget(newProject_, 0, Qt::AlignVCenter);

    connect(state_, &AppState::changed, this, &PipelineBar::refresh);
    retranslate();
}

// The divider is painted after the panel, over its last row of pixels, so it needs no widget or
// layout space of its own.
void PipelineBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::kPanel);
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme::kDivider);
}

void PipelineBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The limit itself still counts as wide: at 479 pixels the button goes below, at 480 it stays
    // beside the texts.
    arrange(event->size().width() < kStackWidth);
}

void PipelineBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Runs on any change of the state, not just a change of project, so it must stay cheap and
// harmless to repeat.
void PipelineBar::refresh() {
    const auto& project = state_->project();
    title_->setText(project ? project->name : AppLocalizations::of(this).text(kNoProject));
}

void PipelineBar::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    subtitle_->setText(l10n.text(kPipelineBarSubtitle));
    newProject_->setText(l10n.text(kNewProject));
    newProject_->setToolTip(l10n.text(kNewProjectTip));
    refresh();
}

// Resizing calls this for every new width, so it returns at once unless the limit was crossed. The
// early return relies on stacked_ starting as false, which matches the left-to-right layout the
// constructor makes.
void PipelineBar::arrange(bool stacked) {
    if (stacked == stacked_) return;
    stacked_ = stacked;
    layout_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // The alignment has to change with the direction: in a column the button is set to the right
    // edge, in a row it is centred on the height of the texts.
    layout_->setAlignment(newProject_, stacked ? Qt::AlignRight : Qt::AlignVCenter);
}

}  // namespace vx::app
