/*
 * Switches the root view between a loading page, a startup error page and the working shell,
 * following the app state. AppState::changed runs RootShell::refresh(), which picks the page,
 * builds the shell the first time neither loading nor an error holds, and then passes later
 * changes on to WorkspaceBody::refresh(). The body keeps one lasting container per visited view
 * and replaces the screen inside it when the open project's identity changes. The solution panel
 * is shown for the editor view alone and makes a new explorer when it is shown.
 */
#include "ui/shell/root_shell.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "ui/common/theme.h"
#include "ui/explorer/solution_explorer.h"
#include "ui/shell/pipeline_bar.h"
#include "ui/shell/rail.h"
#include "ui/shell/screen_factory.h"

namespace vx::app {

namespace {

constexpr Text kLoadingCore{"Loading core…", "Cargando núcleo…"};
// The trailing space matters: retranslate() appends the error detail directly after this text.
constexpr Text kStartupError{"Startup error: ", "Error al iniciar: "};

// Plain text format shows markup characters in an error message literally, and the selectable text
// lets a user copy the message.
QLabel* centredLabel(QWidget* parent, const QColor& colour) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

}  // namespace

// ---- SolutionPanel ----

SolutionPanel::SolutionPanel(AppState* state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("solution-panel"));
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    // The right margin of 1 keeps the explorer off the last pixel column, where paintEvent() draws
    // the divider; a child there would cover the line.
    layout->setContentsMargins(0, 0, 1, 0);
}

void SolutionPanel::showEvent(QShowEvent* event) {
    // A window restored from minimised shows the panel again as it was.
    if (event->spontaneous() && explorer_) {
        QWidget::showEvent(event);
        return;
    }
    // deleteLater() takes effect only back in the event loop, so the old explorer is hidden at
    // once to take no room beside the new one.
    if (explorer_) {
        explorer_->hide();
        explorer_->deleteLater();
    }
    explorer_ = new SolutionExplorer(state_, this);
    layout()->addWidget(explorer_);
    QWidget::showEvent(event);
}

void SolutionPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::kPanel);
    // With the fixed width of 232 the divider is the column at x = 231.
    painter.fillRect(QRect(width() - 1, 0, 1, height()), theme::kDivider);
}

// ---- WorkspaceBody ----

WorkspaceBody::WorkspaceBody(AppState* state, QWidget* parent)
    : QWidget(parent), state_(state), stack_(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("workspace-body"));
    stack_->setContentsMargins(0, 0, 0, 0);
    // A new body has its current screen from the start, so RootShell::refresh() need not refresh
    // it again after buildShell().
    refresh();
}

QList<AppView> WorkspaceBody::visitedViews() const {
    QList<AppView> views;
    for (const Entry& e : entries_)
        views.append(e.view);
    return views;
}

QWidget* WorkspaceBody::screen(AppView view) const {
    for (const Entry& e : entries_) {
        if (e.view == view) return e.screen;
    }
    return nullptr;
}

// The result is compared with the one stored when the screen was built; a difference means a
// rebuild. Going from project "a" to "b" changes the editor's identity from "a" to "b", while the
// mockups keep the constant "mockups".
std::optional<QString> WorkspaceBody::identityOf(AppView view) const {
    // The design document and its mockups follow the project themselves and
    // keep their state; every other screen starts over with another project.
    if (view == AppView::promptproject || view == AppView::mockups) return appViewKey(view);
    const auto& project = state_->project();
    if (!project) return std::nullopt;
    return project->id;
}

// The pointer leads into entries_, and an append may move the elements, so look the entry up again
// after adding one.
WorkspaceBody::Entry* WorkspaceBody::entry(AppView view) {
    for (Entry& e : entries_) {
        if (e.view == view) return &e;
    }
    return nullptr;
}

// Replaces only the inner screen. The outer widget stays in stack_, so the stack's pages and its
// current page are not disturbed.
void WorkspaceBody::build(Entry& e) {
    if (e.screen) {
        // Deleted later: the old screen may be the one whose action led here.
        QWidget* old = e.screen;
        old->hide();
        e.outer->layout()->removeWidget(old);
        old->deleteLater();
    }
    e.identity = identityOf(e.view);
    QWidget* screen = buildWorkspaceScreen(e.view, state_, e.outer);
    e.screen = screen;
    e.outer->layout()->addWidget(screen);
    screen->show();
}

// Checks the visited views that are not on show as well, so after a project change their screens
// are already rebuilt when the user returns to them.
void WorkspaceBody::refresh() {
    const AppView current = state_->view();
    if (!entry(current)) {
        auto* outer = new QWidget(this);
        outer->setObjectName(QStringLiteral("workspace-") + appViewKey(current));
        auto* layout = new QVBoxLayout(outer);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The null screen is what makes the loop below build it: with no project open, the empty
        // identity alone would already equal identityOf() and nothing would be made.
        entries_.append(Entry{current, outer, nullptr, std::nullopt});
        stack_->addWidget(outer);
    }
    for (int i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.screen || e.identity != identityOf(e.view)) build(e);
    }
    // entry() cannot be null here, since a missing entry was appended above.
    stack_->setCurrentWidget(entry(current)->outer);
}

// ---- RootShell ----

RootShell::RootShell(AppState* state, LocaleController* locale, QWidget* parent)
    : QWidget(parent),
      state_(state),
      locale_(locale),
      pages_(new QStackedLayout(this)),
      loadingPage_(new QWidget(this)),
      loadingText_(centredLabel(loadingPage_, theme::kSecondaryText)),
      errorPage_(new QWidget(this)),
      errorText_(centredLabel(errorPage_, theme::kError)) {
    // The initialiser list gives each label its page as parent. Members are initialised in the
    // order of their declaration, so the header must keep each page ahead of its label.
    setObjectName(QStringLiteral("root-shell"));
    pages_->setContentsMargins(0, 0, 0, 0);

    loadingText_->setObjectName(QStringLiteral("root-loading"));
    auto* loading = new QVBoxLayout(loadingPage_);
    loading->addStretch(1);
    loading->addWidget(new Spinner(loadingPage_), 0, Qt::AlignHCenter);
    loading->addSpacing(16);
    loading->addWidget(loadingText_);
    loading->addStretch(1);
    pages_->addWidget(loadingPage_);

    errorText_->setObjectName(QStringLiteral("root-error"));
    auto* error = new QVBoxLayout(errorPage_);
    error->setContentsMargins(32, 32, 32, 32);
    error->addStretch(1);
    error->addWidget(errorText_);
    error->addStretch(1);
    pages_->addWidget(errorPage_);

    connect(state_, &AppState::changed, this, &RootShell::refresh);
    // refresh() returns early while loading without setting any text, so the loading label has to
    // be filled here.
    retranslate();
    refresh();
}

// Besides returning the page it sets solutionPanel_ and body_, which refresh() dereferences once
// the shell exists.
QWidget* RootShell::buildShell() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("shell"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PipelineBar(state_, page));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new Rail(state_, locale_, page));
    solutionPanel_ = new SolutionPanel(state_, page);
    row->addWidget(solutionPanel_);
    body_ = new WorkspaceBody(state_, page);
    // The body alone stretches, so it gains the panel's width when the panel is hidden.
    row->addWidget(body_, 1);
    column->addLayout(row, 1);
    return page;
}

// Loading wins over an error, and an error over the shell. The early returns leave an existing
// shell alive but not refreshed.
void RootShell::refresh() {
    if (state_->loading()) {
        pages_->setCurrentWidget(loadingPage_);
        return;
    }
    if (state_->startupError()) {
        // The error arrives after the constructor filled the labels, so its text must be set
        // before the page is shown.
        retranslate();
        pages_->setCurrentWidget(errorPage_);
        return;
    }
    if (!shellPage_) {
        shellPage_ = buildShell();
        pages_->addWidget(shellPage_);
    } else {
        body_->refresh();
    }
    // Hiding the panel keeps the body and its screens where they are.
    solutionPanel_->setVisible(state_->view() == AppView::editor);
    pages_->setCurrentWidget(shellPage_);
}

void RootShell::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Sets both labels whichever page is current, so a hidden page is in the right language when it
// appears.
void RootShell::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    loadingText_->setText(l10n.text(kLoadingCore));
    errorText_->setText(state_->startupError() ? l10n.text(kStartupError) + *state_->startupError()
                                               : QString());
}

}  // namespace vx::app
