/*
 * Turns a view value into the widget that shows it, and into a fixed text key. WorkspaceBody asks
 * for a screen on the first visit to a view and again when the view's identity changes; nothing is
 * cached here, so each call makes a new widget. Two views get a notice screen in place of their
 * own while no project is open, and two others are wrapped in a widget that adds a button leading
 * back to the design document. The keys name the workspace containers and serve as the identity of
 * views that outlast a project change.
 */
#include "ui/shell/screen_factory.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "ui/agents/agent_center.h"
#include "ui/agents/agent_chat_view.h"
#include "ui/agents/room_view.h"
#include "ui/ai/ai_view.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/editor/editor_view.h"
#include "ui/explorer/architecture_explorer.h"
#include "ui/mockups/mockups_view.h"
#include "ui/project_templates/project_templates_view.h"
#include "ui/projects/projects_view.h"
#include "ui/promptproject/prompt_project_view.h"
#include "ui/settings/toolchains_view.h"
#include "ui/shell/no_project_screen.h"
#include "ui/shell/placeholder_screen.h"
#include "ui/skills/skills_view.h"
#include "ui/studio/studio_view.h"
#include "ui/templates/templates_view.h"

namespace vx::app {

namespace {

// Each Text gives the English wording first and the Spanish second.
constexpr Text kBackToArchitecture{"Back to Architecture", "Volver a Arquitectura"};
constexpr Text kExplorerNeedsProject{"Open a project to see its architecture",
                                     "Abre un proyecto para ver su arquitectura"};
constexpr Text kCentreNeedsProject{"Open a project to follow its proposals and audit log",
                                   "Abre un proyecto para seguir sus propuestas y su bitácora"};

// The return bar above the skills and mockups screens: back to the design
// document at the bar's section.
class ArchitectureTool : public QWidget {
public:
    // Adopts `screen`, which the callers create without a parent, so that it is deleted together
    // with this widget. Only the screen has a stretch factor, so it takes the height the bar
    // leaves.
    ArchitectureTool(AppState* state, const QString& section, QWidget* screen, QWidget* parent)
        : QWidget(parent), back_(new QPushButton(this)) {
        back_->setObjectName(QStringLiteral("return-to-architecture"));
        back_->setFlat(true);
        back_->setCursor(Qt::PointingHandCursor);
        back_->setIcon(icon(QStringLiteral("arrow_back"), theme::kAccent, 18));
        // %1 is the text colour and %2 the background under the pointer.
        back_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                            " padding: 6px 10px; font-size: 13px; font-weight: 600; }"
                                            "QPushButton:hover { background: %2; border-radius: 8px; }")
                                 .arg(theme::css(theme::kAccent), theme::css(theme::kRaised)));
        // `section` is captured by value because the parameter is a reference that may not outlive
        // the constructor, while the click comes later. With `this` as context the connection ends
        // with the widget.
        connect(back_, &QPushButton::clicked, this, [state, section] { state->showDesign(section); });
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* bar = new QHBoxLayout;
        bar->setContentsMargins(12, 8, 12, 4);
        bar->addWidget(back_);
        // The stretch after the button keeps it at the left edge.
        bar->addStretch(1);
        layout->addLayout(bar);
        screen->setParent(this);
        layout->addWidget(screen, 1);
        // The button has no text until this call; later language changes go through changeEvent().
        retranslate();
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) retranslate();
        QWidget::changeEvent(event);
    }

private:
    void retranslate() { back_->setText(AppLocalizations::of(this).text(kBackToArchitecture)); }

    QPushButton* back_;
};

}  // namespace

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out a view added without a screen. The caller must place the returned widget in a layout and
// show it, as WorkspaceBody::build() does.
QWidget* buildWorkspaceScreen(AppView view, AppState* state, QWidget* parent) {
    switch (view) {
    case AppView::projects:
        return new ProjectsView(state, parent);
    case AppView::promptproject:
        return new PromptProjectView(state, parent);
    case AppView::editor:
        return new EditorView(state, parent);
    // Both read the open project alone; the workspace builds them afresh
    // when one opens.
    case AppView::architectureExplorer:
        // The project is looked at only once, during the build. Opening one changes the view's
        // identity from empty to the project's id, and closing it changes it back; either way
        // WorkspaceBody calls here again and the other branch is taken.
        if (!state->project())
            return new NoProjectScreen(state, QStringLiteral("explore"), kExplorerNeedsProject, parent);
        return new ArchitectureExplorer(state, parent);
    case AppView::agentCenter:
        if (!state->project())
            return new NoProjectScreen(state, QStringLiteral("supervisor_account"), kCentreNeedsProject,
                                       parent);
        return new AgentCenter(state, parent);
    case AppView::skills:
        // The section name is what the return button hands to showDesign(), so it must match a
        // section known there.
        return new ArchitectureTool(state, QStringLiteral("skills"), new SkillsView(state, nullptr), parent);
    case AppView::studio:
        return new StudioView(state, parent);
    // The names cross here: `templates` shows ProjectTemplatesView, while TemplatesView belongs to
    // `codePieces`.
    case AppView::templates:
        return new ProjectTemplatesView(state, parent);
    case AppView::codePieces:
        return new TemplatesView(parent);
    case AppView::toolchains:
        return new ToolchainsView(state, parent);
    case AppView::room:
        return new RoomView(state, parent);
    case AppView::ai:
        return new AiView(state, parent);
    case AppView::mockups:
        return new ArchitectureTool(state, QStringLiteral("mockups"), new MockupsView(state, nullptr),
                                    parent);
    case AppView::agentChat:
        return new AgentChatView(state, parent);
    }
    // Reached only by a value that matches no case; the caller still gets a widget and never null.
    return new PlaceholderScreen(Text{"", ""}, parent);
}

// WorkspaceBody appends the key to "workspace-", so the editor's container is named
// "workspace-editor". Changing a key therefore changes an object name that a style sheet or
// findChild() may look up.
QString appViewKey(AppView view) {
    switch (view) {
    case AppView::projects:
        return QStringLiteral("projects");
    case AppView::promptproject:
        return QStringLiteral("promptproject");
    case AppView::editor:
        return QStringLiteral("editor");
    case AppView::architectureExplorer:
        return QStringLiteral("architectureExplorer");
    case AppView::agentCenter:
        return QStringLiteral("agentCenter");
    case AppView::skills:
        return QStringLiteral("skills");
    case AppView::studio:
        return QStringLiteral("studio");
    case AppView::templates:
        return QStringLiteral("templates");
    case AppView::codePieces:
        return QStringLiteral("codePieces");
    case AppView::toolchains:
        return QStringLiteral("toolchains");
    case AppView::room:
        return QStringLiteral("room");
    case AppView::ai:
        return QStringLiteral("ai");
    case AppView::mockups:
        return QStringLiteral("mockups");
    case AppView::agentChat:
        return QStringLiteral("agentChat");
    }
    // A value outside the cases gives a null string, which would leave a container named just
    // "workspace-".
    return QString();
}

}  // namespace vx::app
