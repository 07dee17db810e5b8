/*
 * Shows the open blueprint's editor, or a page saying why none is shown with buttons to open,
 * create or leave. The view follows the state: a change either rebinds the panels to the state's
 * controller or runs refresh(), which sets the visible parts and their texts from the state and
 * the controller. Long work (validation, import, export) runs on workers with a connection of
 * their own, and its result is matched against the controller or request it was started for before
 * it touches the screen. Whatever may open a dialog or replace the controller is followed by a new
 * check of the pointers used after it. Blueprints cannot be created while an import is being
 * stored, so a requested one is kept by name and created when the import gate is released.
 */
#include "ui/editor/editor_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <functional>

#include "common/core_exception.h"
#include "core/import_gate.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "l10n/localized_text.h"
#include "model/blueprint.h"
#include "services/host.h"
#include "state/app_state.h"
#include "state/core_worker.h"
#include "state/editor_controller.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/unsaved_guard.h"
#include "ui/common/widgets.h"
#include "ui/editor/blueprint_canvas.h"
#include "ui/editor/console/simulation_console.h"
#include "ui/editor/editor_banner.h"
#include "ui/editor/editor_status_bar.h"
#include "ui/editor/editor_top_bar.h"
#include "ui/editor/editor_widgets.h"
#include "ui/editor/inspector/inspector.h"
#include "ui/editor/issues_sheet.h"
#include "ui/editor/palette.h"
#include "ui/editor/resolve_model_dialog.h"

namespace vx::app {
namespace {

// Screen without a blueprint.
constexpr Text kNoEditor{"Open a project to edit its Blueprint", "Abre un proyecto para editar su Blueprint"};
constexpr Text kGoToProjects{"Go to projects", "Ir a proyectos"};
constexpr Text kNoBlueprint{"This project has no Blueprint yet", "Este proyecto aún no tiene Blueprint"};
// %1 the blueprint's name.
constexpr Text kOpeningBlueprint{"Opening the Blueprint “%1”…", "Abriendo el Blueprint «%1»…"};
constexpr Text kOpeningSomeBlueprint{"Opening the Blueprint…", "Abriendo el Blueprint…"};
// %1 the blueprint's name, %2 why.
constexpr Text kBlueprintNotOpened{"The Blueprint “%1” could not be opened: %2",
                                   "No se pudo abrir el Blueprint «%1»: %2"};
// %1 why.
constexpr Text kSomeBlueprintNotOpened{"The Blueprint could not be opened: %1",
                                       "No se pudo abrir el Blueprint: %1"};
// Shown in two cases: after a failed opening, with the reason below it, and when the project has
// blueprints but none is open.
constexpr Text kChooseBlueprint{"Choose a Blueprint of this project to open",
                                "Elige un Blueprint de este proyecto para abrirlo"};
constexpr Text kOpenBlueprint{"Open a Blueprint", "Abrir un Blueprint"};

// Blueprint without nodes.
constexpr Text kNoNodesTitle{"This blueprint has no nodes yet", "Este blueprint aún no tiene nodos"};
constexpr Text kNoNodesText{
    "This canvas uses the earlier format. Continue in the design diagrams to keep requirements, logic and "
    "the "
    "megaprompt in one workflow.",
    "Este lienzo pertenece al formato anterior. Continúe en los diagramas del diseño para mantener "
    "requisitos, "
    "lógica y megaprompt en el mismo recorrido."};
constexpr Text kEditDiagrams{"Edit design diagrams", "Editar diagramas del diseño"};

// Top bar actions.
constexpr Text kImported{"Blueprint imported", "Blueprint importado"};
// %1 the blueprint's name.
constexpr Text kImportedElsewhere{"Blueprint imported: %1. It is open in the editor.",
                                  "Blueprint importado: %1. Está abierto en el editor."};
// A prefix: exportJson() appends the full path of the file, which is why it ends in a space.
constexpr Text kExported{"Exported: ", "Exportado: "};
// %1 the file's name.
constexpr Text kImporting{"Importing %1…", "Importando %1…"};
constexpr Text kExporting{"Exporting %1…", "Exportando %1…"};
constexpr Text kValidating{"Validating…", "Validando…"};
// The status bar's text while a new blueprint, or a write of the controller other than a held
// save, waits for the gate.
constexpr Text kHeldForImport{"Waiting for the import to be stored…",
                              "Esperando a que se guarde la importación…"};
// %1 the blueprint's name.
constexpr Text kCreatedAfterImport{"%1 is created once the import is stored.",
                                   "%1 se crea cuando se guarde la importación."};
// %1 why.
constexpr Text kNotRemoved{"A cancelled import could not be removed from the project: %1",
                           "No se pudo quitar del proyecto una importación cancelada: %1"};
constexpr Text kBlueprintName{"Blueprint name", "Nombre del Blueprint"};

// The file dialogs of the import and the export.
FileTypeGroup blueprintFileGroup() {
    // The import passes this group in a list of one, the export passes it alone; both dialogs thus
    // offer the same json files.
    return {QStringLiteral("Blueprint Vermilux"), {QStringLiteral("json")}};
}

// Legacy banner.
constexpr Text kLegacyTitle{"Legacy canvas (Blueprint)", "Lienzo heredado (Blueprint)"};
constexpr Text kLegacyText{"the full design lives in the PromptProject; here you only move boxes.",
                           "el diseño completo vive en el PromptProject; aquí sólo se mueven cajas."};
constexpr Text kGoToPromptProject{"Go to PromptProject", "Ir al PromptProject"};

// Open-issues notice.
constexpr PluralText kUnresolved{
    {"# unresolved issue in the model", "# problema sin resolver en el modelo"},
    {"# unresolved issues in the model", "# problemas sin resolver en el modelo"}};
// Appended to the plural text above to form one sentence, so it starts with its own space and
// dash.
constexpr Text kNoticeTail{" — the notice stays until the model is clean.",
                           " — el aviso permanece hasta que el modelo quede limpio."};
constexpr Text kSeeList{"See list", "Ver lista"};

constexpr int kInspectorWidth = 340;
// In pixels. Other widths on the page without a blueprint derive from it: the failure's reason may
// be 460 + 160 = 620 wide, and a blueprint's name is elided at 460 - 120 = 340.
constexpr int kLegacyCardMaxWidth = 460;

// The editor area: it takes the keyboard focus and receives the keys that its
// children leave unhandled.
class EditorArea : public QWidget {
public:
    explicit EditorArea(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("editorArea"));
        // StrongFocus accepts focus by click as well as by Tab, so a click on an empty spot of the
        // area brings the keys back here.
        setFocusPolicy(Qt::StrongFocus);
    }
    // Returns true when the key was used. Left empty, it lets each key go on to the base class.
    std::function<bool(const QKeyEvent&)> onKey;

protected:
    // Offers the key to onKey first and passes it to QWidget only when it was not used; the base
    // class then ignores it, and Qt offers it to the parent.
    void keyPressEvent(QKeyEvent* event) override {
        bool handled = false;
        try {
            handled = onKey && onKey(*event);
        } catch (const std::exception&) {
            // An exception must not travel up through Qt's event dispatch, so it ends here. The
            // key counts as used, since its action had already begun.
            handled = true;
        }
        if (handled) {
            event->accept();
        } else {
            QWidget::keyPressEvent(event);
        }
    }
};

// Builds the one style sheet set on the view, which its child widgets inherit. Selectors match
// object names and dynamic properties (role, crumb, iconButton), so a renamed widget loses its
// look without any error. The first arg() call fills %1 to %9 and the second the lowest markers
// left, %10 to %14. The colours must therefore keep the order of the numbers: %9 is the faint
// amber of the notice and %10, the first of the second call, its border.
QString baseStyle() {
    using namespace theme;
    const QString hover = rgba(kText, 0.06);
    return QStringLiteral(
               "#editorArea, #noEditorPage, #legacyCardArea, #middleRow { background: %1; }"
               "QFrame#topBar { background: %2; border: none; border-bottom: 1px solid %3; }"
               "QFrame#legacyBanner { background: %2; border: none; border-bottom: 1px solid %3; }"
               "QFrame#statusBar { background: %2; border: none; border-top: 1px solid %3; }"
               "QFrame#inspectorPanel { background: %2; border: none; border-left: 1px solid %3; }"
               "QFrame#consoleArea { background: %2; border: none; border-top: 1px solid %3; }"
               "QFrame#legacyCard { background: %2; border: 1px solid %3; border-radius: 14px; }"
               "QFrame#issuesNotice { background: %9; border: none; border-bottom: 1px solid %10; }"
               "QLabel { background: transparent; border: none; color: %4; }"
               "QToolTip { background: %11; color: %4; border: none; border-radius: 6px; padding: 4px 8px; }"
               "QToolButton[iconButton=\"true\"] { background: transparent; border: none; border-radius: "
               "8px; }"
               "QToolButton[iconButton=\"true\"]:hover { background: %5; }"
               "QToolButton[crumb=\"true\"] { background: transparent; border: none; border-radius: 6px;"
               " padding: 4px 6px; color: %6; font-size: 13px; }"
               "QToolButton[crumb=\"true\"]:hover { background: %5; }"
               "QToolButton[crumb=\"true\"][current=\"true\"] { color: %4; font-weight: 700; }"
               "QPushButton { border: none; border-radius: 8px; padding: 6px 12px; font-size: 13px; }"
               "QPushButton[role=\"text\"] { background: transparent; color: %7; }"
               "QPushButton[role=\"text\"]:hover { background: %12; }"
               "QPushButton[role=\"filled\"] { background: %7; color: %8; font-weight: 600; }"
               "QPushButton[role=\"filled\"]:disabled { background: %3; color: %13; }"
               "QPushButton[role=\"chip\"] { background: transparent; padding: 1px 6px; border-radius: 6px;"
               " font-size: 11px; }"
               "QPushButton[role=\"chip\"]:hover { background: %5; }"
               "QPushButton#blueprintMenuButton { background: %1; border: 1px solid %14; border-radius: 8px;"
               " padding: 0px; }"
               "QPushButton#blueprintMenuButton:hover { border-color: %6; }"
               "QMenu { background: %11; border: 1px solid %14; border-radius: 10px; padding: 6px 0px; "
               "color: %4; }"
               "QMenu::item { padding: 7px 18px 7px 10px; background: transparent; }"
               "QMenu::item:selected { background: %5; }"
               "QMenu::separator { height: 1px; background: %3; margin: 5px 0px; }"
               "QMenu::icon { padding-left: 8px; }")
        .arg(css(kBackground), css(kPanel), css(kDivider), css(kText), hover, css(kSecondaryText),
             css(kAccent), css(kOnAccent), rgba(kAmber, 0.10))
        .arg(rgba(kAmber, 0.35), css(kRaised), rgba(kAccent, 0.10), css(kFaintText), css(kStrongBorder));
}

// Removes what a dropped import stored, on a worker: the window never waits
// for another import to be stored. `anchor` says a failure, when still there.
void removeDroppedImport(const std::optional<Blueprint>& stored, const VermiluxCore::Place& place,
                         const QPointer<QWidget>& anchor) {
    // An import dropped before anything was stored leaves nothing to remove.
    if (!stored) return;
    // Only the id is copied into the worker's function; the caller's blueprint may be gone by the
    // time it runs.
    const QString id = stored->id;
    // The application is the context, not the view, because this also runs when the view no longer
    // exists.
    runOnOwnConnection<bool>(
        QCoreApplication::instance(), place,
        [id](OwnConnection& connection) {
            EditorController::removeImported(connection.core(), id);
            return true;
        },
        [anchor](const WorkerResult<bool>& removed) {
            // A success is silent. The anchor is tested when the result arrives, as the widget may
            // have been destroyed in between.
            if (removed.value || !anchor) return;
            showSnackBar(anchor,
                         LocalizedText::filled(kNotRemoved, removed.error).in(AppLocalizations::of(anchor)));
        });
}

}  // namespace
// Raw pointers to widgets that Qt's parent-child tree owns; destroying this struct deletes none of
// them. Most live as long as the view, but palette, canvas, inspectorPanel and console belong to
// one controller and are null when none is bound.
struct EditorView::Ui {
    QStackedWidget* stack = nullptr;

    QWidget* noEditorPage = nullptr;
    QLabel* noEditorText = nullptr;
    // Busy while a blueprint is being read for the editor.
    QProgressBar* openingBar = nullptr;
    // Why the blueprint opened last is not shown.
    QLabel* noEditorReason = nullptr;
    QPushButton* goToProjects = nullptr;
    QPushButton* createFirst = nullptr;
    // The project's blueprints, to open another.
    QPushButton* openOther = nullptr;
    QMenu* openOtherMenu = nullptr;

    // The stack's second page, shown while a controller is bound; the parts below sit in its
    // column.
    EditorArea* editorArea = nullptr;
    EditorTopBar* topBar = nullptr;

    EditorBanner* legacyBanner = nullptr;
    QLabel* legacyTitle = nullptr;
    ElidedLabel* legacyText = nullptr;
    QPushButton* goToPromptProject = nullptr;

    EditorBanner* notice = nullptr;
    ElidedLabel* noticeText = nullptr;
    QPushButton* seeList = nullptr;
    QPushButton* noticeResolve = nullptr;

    // Takes turns with middleRow: refresh() shows this one for a blueprint without nodes and the
    // other for one with nodes.
    QWidget* legacyCardArea = nullptr;
    QLabel* legacyCardTitle = nullptr;
    QLabel* legacyCardText = nullptr;
    QPushButton* editDiagrams = nullptr;

    QWidget* middleRow = nullptr;
    // Kept because bindController() inserts a new palette and canvas in front of the inspector.
    QHBoxLayout* middleLayout = nullptr;
    QWidget* palette = nullptr;
    QWidget* canvas = nullptr;
    // The frame stays for the life of the view; only the panel inside it is replaced with the
    // controller.
    QFrame* inspector = nullptr;
    Inspector* inspectorPanel = nullptr;
    // The frame stays and is shown or hidden, while the console inside it is created on opening
    // and deleted on closing.
    QFrame* consoleArea = nullptr;
    SimulationConsole* console = nullptr;

    EditorStatusBar* statusBar = nullptr;
};

// The widgets are built before the signals are connected and before the first sync, since both
// lead to code that uses them. The last call picks up a blueprint that was already open when the
// view was created.
EditorView::EditorView(AppState* state, QWidget* parent) : QWidget(parent), state_(state), ui_(new Ui) {
    setObjectName(QStringLiteral("editorView"));
    buildUi();
    // The panels hold the old controller, so they are taken down at this signal. The state's next
    // change binds whatever editor() returns then.
    connect(state_, &AppState::editorAboutToChange, this, [this] { unbindController(); });
    connect(state_, &AppState::changed, this, [this] { syncController(); });
    // Queued, so the creation starts from the event loop and not inside the gate's own signal.
    connect(
        &ImportGate::instance(), &ImportGate::released, this,
        [this] {
            if (!heldNewBlueprint_) return;
            // The name is copied and the field cleared before the call, because
            // createBlueprintWhenWritable() sets the field again if another import has taken the
            // gate in the meantime.
            const QString name = *heldNewBlueprint_;
            heldNewBlueprint_.reset();
            createBlueprintWhenWritable(name);
        },
        Qt::QueuedConnection);
    syncController();
}

// Tells a running import that the screen is gone, which also sets keepStored. The import's result
// handler finds its pointer to this view null and touches no widget.
EditorView::~EditorView() {
    dropImport(true);
}

// Runs once and builds the parts that do not depend on a controller. Most texts are left empty
// here and set in refresh(), so a change of language needs no rebuilding. The order in which
// things are added to the column is their order on screen, from the top bar down to the status
// bar.
void EditorView::buildUi() {
    Ui& ui = *ui_;
    setFont(uiFont(13));
    setStyleSheet(baseStyle());
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    ui.stack = new QStackedWidget(this);
    root->addWidget(ui.stack);

    // No blueprint open.
    ui.noEditorPage = new QWidget;
    ui.noEditorPage->setObjectName(QStringLiteral("noEditorPage"));
    // Lets a bare QWidget paint the background that the style sheet gives it; the object name is
    // what the selector matches.
    ui.noEditorPage->setAttribute(Qt::WA_StyledBackground);
    {
        auto* column = new QVBoxLayout(ui.noEditorPage);
        column->addStretch(1);
        auto* hub = iconLabel(ui.noEditorPage);
        hub->setPixmap(iconPixmap(QStringLiteral("hub"), theme::kFaintText, 56, devicePixelRatioF()));
        column->addWidget(hub, 0, Qt::AlignHCenter);
        column->addSpacing(12);
        ui.noEditorText = textLabel("noEditorText", ui.noEditorPage);
        ui.noEditorText->setFont(uiFont(15));
        ui.noEditorText->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
        column->addWidget(ui.noEditorText, 0, Qt::AlignHCenter);
        ui.noEditorReason = textLabel("noEditorReason", ui.noEditorPage);
        ui.noEditorReason->setWordWrap(true);
        ui.noEditorReason->setAlignment(Qt::AlignCenter);
        ui.noEditorReason->setMaximumWidth(kLegacyCardMaxWidth + 160);
        // The reason can be selected with the mouse, so that it can be copied.
        ui.noEditorReason->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(ui.noEditorReason, 0, Qt::AlignHCenter);
        ui.openingBar = new QProgressBar(ui.noEditorPage);
        ui.openingBar->setObjectName(QStringLiteral("openingBar"));
        // A range of 0 to 0 makes Qt show a moving bar without a percentage, as the length of the
        // opening is not known.
        ui.openingBar->setRange(0, 0);
        ui.openingBar->setTextVisible(false);
        ui.openingBar->setFixedSize(240, 4);
        column->addWidget(ui.openingBar, 0, Qt::AlignHCenter);
        column->addSpacing(12);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addStretch(1);
        ui.openOther = textButton("openOtherBlueprint", "filled", ui.noEditorPage);
        ui.openOther->setIcon(icon(QStringLiteral("hub"), theme::kOnAccent, 18));
        ui.openOtherMenu = new QMenu(ui.openOther);
        ui.openOtherMenu->setObjectName(QStringLiteral("openOtherBlueprintMenu"));
        // Filled as it opens, from the project's list at that moment.
        connect(ui.openOtherMenu, &QMenu::aboutToShow, this, [this] {
            QMenu* menu = ui_->openOtherMenu;
            // clear() also deletes the actions of the last opening, which the menu owns, so the
            // entries do not pile up.
            menu->clear();
            for (const BlueprintSummary& summary : state_->blueprints()) {
                QString label = summary.name;
                // Qt reads a single & in a menu label as the mark of a shortcut letter. Doubled,
                // it is shown as it is: a blueprint named "R&D" becomes "R&&D" and reads "R&D" in
                // the menu.
                label.replace(QLatin1Char('&'), QStringLiteral("&&"));
                // A copy for the action, which may be triggered long after this loop and its
                // reference have ended.
                const QString id = summary.id;
                menu->addAction(label, this, [this, id] { chooseBlueprint(id); });
            }
        });
        ui.openOther->setMenu(ui.openOtherMenu);
        buttons->addWidget(ui.openOther);
        // A project without blueprints is offered its first one.
        ui.createFirst = textButton("createFirstBlueprint", "filled", ui.noEditorPage);
        ui.createFirst->setIcon(icon(QStringLiteral("add"), theme::kOnAccent, 18));
        connect(ui.createFirst, &QPushButton::clicked, this, [this] { newBlueprint(); });
        buttons->addWidget(ui.createFirst);
        ui.goToProjects = textButton("goToProjects", "filled", ui.noEditorPage);
        connect(ui.goToProjects, &QPushButton::clicked, this, [this] { state_->setView(AppView::projects); });
        buttons->addWidget(ui.goToProjects);
        buttons->addStretch(1);
        column->addLayout(buttons);
        column->addStretch(1);
    }
    // The page was created without a parent; the stack takes it over here and deletes it with
    // itself. The same goes for the editor area below.
    ui.stack->addWidget(ui.noEditorPage);

    ui.editorArea = new EditorArea(nullptr);
    ui.editorArea->setAttribute(Qt::WA_StyledBackground);
    // The area holds no logic of its own: handleEditorKey() decides, and its false lets the key go
    // on.
    ui.editorArea->onKey = [this](const QKeyEvent& event) { return handleEditorKey(event); };
    ui.stack->addWidget(ui.editorArea);
    auto* column = new QVBoxLayout(ui.editorArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top bar.
    ui.topBar = new EditorTopBar(state_, ui.editorArea);
    connect(ui.topBar, &EditorTopBar::saveRequested, this, [this] { save(); });
    connect(ui.topBar, &EditorTopBar::validateRequested, this, [this] { validate(); });
    connect(ui.topBar, &EditorTopBar::importRequested, this, [this] { importJson(); });
    connect(ui.topBar, &EditorTopBar::exportRequested, this, [this] { exportJson(); });
    connect(ui.topBar, &EditorTopBar::blueprintChosen, this,
            [this](const QString& blueprintId) { chooseBlueprint(blueprintId); });
    connect(ui.topBar, &EditorTopBar::newBlueprintRequested, this, [this] { newBlueprint(); });
    column->addWidget(ui.topBar);

    // Legacy banner.
    ui.legacyBanner =
        new EditorBanner(QStringLiteral("legacyBanner"),
                         {34, 8, 8, QStringLiteral("info_outline"), theme::kSecondary, 16}, ui.editorArea);
    ui.legacyTitle = ui.legacyBanner->addTitle("legacyBannerTitle", uiFont(12, QFont::Bold));
    ui.legacyText = ui.legacyBanner->addText("legacyBannerText", uiFont(12), theme::kSecondaryText);
    ui.goToPromptProject = ui.legacyBanner->addButton("goToPromptProject", "text");
    // Set on the button itself, so its smaller padding and font win over those of the view's style
    // sheet.
    ui.goToPromptProject->setStyleSheet(QStringLiteral("padding: 3px 10px; font-size: 12px;"));
    connect(ui.goToPromptProject, &QPushButton::clicked, this,
            [this] { state_->setView(AppView::promptproject); });
    column->addWidget(ui.legacyBanner);

    // Open-issues notice.
    ui.notice =
        new EditorBanner(QStringLiteral("issuesNotice"),
                         {42, 10, 10, QStringLiteral("warning_amber"), theme::kAmber, 18}, ui.editorArea);
    ui.noticeText = ui.notice->addText("issuesNoticeText", uiFont(13), theme::kAmber);
    ui.seeList = ui.notice->addButton("seeListButton", "text");
    ui.seeList->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(theme::css(theme::kAmber)));
    connect(ui.seeList, &QPushButton::clicked, this, [this] { openIssuesSheet(); });
    ui.noticeResolve = ui.notice->addButton("noticeResolveButton", "filled");
    connect(ui.noticeResolve, &QPushButton::clicked, this, [this] { openResolveModel(); });
    column->addWidget(ui.notice);

    // Blueprint without nodes.
    ui.legacyCardArea = new QWidget(ui.editorArea);
    ui.legacyCardArea->setObjectName(QStringLiteral("legacyCardArea"));
    ui.legacyCardArea->setAttribute(Qt::WA_StyledBackground);
    {
        auto* outer = new QVBoxLayout(ui.legacyCardArea);
        outer->addStretch(1);
        auto* card = new QFrame(ui.legacyCardArea);
        card->setObjectName(QStringLiteral("legacyCard"));
        card->setMaximumWidth(kLegacyCardMaxWidth);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(28, 26, 28, 26);
        inner->setSpacing(12);
        auto* hub = iconLabel(card);
        hub->setPixmap(iconPixmap(QStringLiteral("hub"), theme::kSecondary, 40, devicePixelRatioF()));
        inner->addWidget(hub, 0, Qt::AlignHCenter);
        ui.legacyCardTitle = textLabel("legacyCardTitle", card);
        ui.legacyCardTitle->setFont(uiFont(17, QFont::DemiBold));
        ui.legacyCardTitle->setAlignment(Qt::AlignCenter);
        ui.legacyCardTitle->setWordWrap(true);
        inner->addWidget(ui.legacyCardTitle);
        ui.legacyCardText = textLabel("legacyCardText", card);
        ui.legacyCardText->setFont(uiFont(13));
        ui.legacyCardText->setAlignment(Qt::AlignCenter);
        ui.legacyCardText->setWordWrap(true);
        ui.legacyCardText->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
        inner->addWidget(ui.legacyCardText);
        inner->addSpacing(4);
        ui.editDiagrams = textButton("editDesignDiagrams", "filled", card);
        connect(ui.editDiagrams, &QPushButton::clicked, this,
                [this] { state_->showDesign(QStringLiteral("diagrams")); });
        inner->addWidget(ui.editDiagrams, 0, Qt::AlignHCenter);
        // Centred, as wide as the area allows up to its limit; the wrapped
        // text then gets the height it needs.
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* centre = new QHBoxLayout;
        centre->addStretch(1);
        // The factors 1, 100 and 1 give the card nearly all the width until its maximum stops it.
        // Leaving margins and spacing aside, an area 408 wide gives it 400 and 4 to each side; one
        // 1020 wide would give it 1000, so it stops at 460 and each side gets 280.
        centre->addWidget(card, 100);
        centre->addStretch(1);
        outer->addLayout(centre);
        outer->addStretch(1);
    }
    // This and the middle row both have stretch 1. Only one of them is visible at a time, and that
    // one takes the height the bars leave.
    column->addWidget(ui.legacyCardArea, 1);

    // Palette | canvas | inspector.
    ui.middleRow = new QWidget(ui.editorArea);
    ui.middleRow->setObjectName(QStringLiteral("middleRow"));
    ui.middleRow->setAttribute(Qt::WA_StyledBackground);
    ui.middleLayout = new QHBoxLayout(ui.middleRow);
    ui.middleLayout->setContentsMargins(0, 0, 0, 0);
    ui.middleLayout->setSpacing(0);
    ui.inspector = new QFrame(ui.middleRow);
    ui.inspector->setObjectName(QStringLiteral("inspectorPanel"));
    ui.inspector->setFixedWidth(kInspectorWidth);
    auto* inspectorLayout = new QVBoxLayout(ui.inspector);
    inspectorLayout->setContentsMargins(0, 0, 0, 0);
    // The inspector is the first item for now. A bound controller puts the palette at 0 and the
    // canvas at 1, which moves it to the right edge.
    ui.middleLayout->addWidget(ui.inspector);
    column->addWidget(ui.middleRow, 1);

    // The console's area follows consoleOpen; the console sets its own height.
    ui.consoleArea = new QFrame(ui.editorArea);
    ui.consoleArea->setObjectName(QStringLiteral("consoleArea"));
    auto* consoleLayout = new QVBoxLayout(ui.consoleArea);
    // The one pixel at the top keeps the console clear of the frame's border line.
    consoleLayout->setContentsMargins(0, 1, 0, 0);
    column->addWidget(ui.consoleArea);

    // Status bar.
    ui.statusBar = new EditorStatusBar(ui.editorArea);
    connect(ui.statusBar, &EditorStatusBar::issuesRequested, this, [this] { openIssuesSheet(); });
    column->addWidget(ui.statusBar);
}

// Brings the view in line with the state. Another controller means new panels, the same one only a
// new reading; bindController() ends in refresh() itself, so the screen is up to date either way.
void EditorView::syncController() {
    if (state_->editor() != controller_) {
        bindController(state_->editor());
    } else {
        refresh();
    }
}

// Replaces the controller, where null is allowed and leads to the page without a blueprint. The
// old panels go first, then new ones are created around the new controller.
void EditorView::bindController(EditorController* controller) {
    unbindController();
    controller_ = controller;
    Ui& ui = *ui_;
    if (controller_) {
        connect(controller_, &EditorController::changed, this, [this] { refresh(); });
        ui.palette = new Palette(controller_, ui.middleRow);
        ui.canvas = new BlueprintCanvas(controller_, ui.middleRow);
        // The positions give palette, canvas, inspector from left to right. Only the canvas has a
        // stretch factor, so it takes the width left over by its neighbours.
        ui.middleLayout->insertWidget(0, ui.palette);
        ui.middleLayout->insertWidget(1, ui.canvas, 1);
        ui.inspectorPanel = new Inspector(controller_, state_, ui.inspector);
        // Queued: opening may replace the controller, and with it the inspector.
        connect(ui.inspectorPanel, &Inspector::resolveRequested, this, &EditorView::openResolveModel,
                Qt::QueuedConnection);
        ui.inspector->layout()->addWidget(ui.inspectorPanel);
        ui.inspectorPanel->show();
    }
    // Must come before refresh(), which reads the top bar again and may do so only while it has a
    // controller.
    ui.topBar->setController(controller_);
    // Makes the refresh below treat the blueprint as newly shown and give its area the keyboard
    // focus.
    editorShown_ = false;
    refresh();
}

// Takes down whatever depends on the current controller. It can run twice for one switch, first at
// the state's signal and then from bindController(); the second run finds null pointers, and
// deleting null does nothing.
void EditorView::unbindController() {
    Ui& ui = *ui_;
    // Also raises the request number, so an import or an open file dialog started for this
    // controller no longer matches.
    dropImport();
    // Cuts only the controller's signals to this view, so that a late change does not refresh
    // panels about to be deleted.
    if (controller_) disconnect(controller_, nullptr, this, nullptr);
    controller_ = nullptr;
    ui.topBar->setController(nullptr);
    // The canvas and the palette hold the controller: they go with it. Neither
    // is on the call stack when the controller is replaced.
    delete ui.canvas;
    delete ui.palette;
    delete ui.inspectorPanel;
    delete ui.console;
    // The pointers are cleared because other code tests them: syncConsole() creates a console only
    // when it finds null here.
    ui.canvas = nullptr;
    ui.palette = nullptr;
    ui.inspectorPanel = nullptr;
    ui.console = nullptr;
}

// Sets the visible screen from the state, with no memory of what changed, so it may be called at
// any time. Without a controller it fills the first page and returns; otherwise it fills the
// editor area and queues a validation if one is due.
void EditorView::refresh() {
    Ui& ui = *ui_;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    if (!controller_) {
        const bool projectOpen = state_->project().has_value();
        const auto& opening = state_->openingBlueprint();
        const auto& failure = state_->editorFailure();
        const bool hasBlueprints = projectOpen && !state_->blueprints().isEmpty();
        // A name of any length keeps the page as wide as it is.
        const auto shortName = [&ui](const QString& name) {
            return ui.noEditorText->fontMetrics().elidedText(name, Qt::ElideMiddle,
                                                             kLegacyCardMaxWidth - 120);
        };
        // The texts are chosen by rank: an opening in progress, then a failure, then a project
        // with blueprints, then a project without, then no project. A failure left from before is
        // thus hidden while another blueprint is being opened.
        QString text = l10n.text(projectOpen ? kNoBlueprint : kNoEditor);
        QString reason;
        if (opening) {
            text = opening->name.isEmpty() ? l10n.text(kOpeningSomeBlueprint)
                                           : l10n.text(kOpeningBlueprint).arg(shortName(opening->name));
        } else if (failure) {
            text = l10n.text(kChooseBlueprint);
            reason =
                failure->blueprintName.isEmpty()
                    ? l10n.text(kSomeBlueprintNotOpened).arg(failure->reason)
                    : l10n.text(kBlueprintNotOpened).arg(shortName(failure->blueprintName), failure->reason);
        } else if (hasBlueprints) {
            text = l10n.text(kChooseBlueprint);
        }
        setTextIfChanged(ui.noEditorText, text);
        // A long reason (the core may quote what it could not read) stays a few lines.
        setTextIfChanged(ui.noEditorReason,
                         cappedLabelText(*ui.noEditorReason, reason, 8, ui.noEditorReason->maximumWidth()));
        ui.noEditorReason->setVisible(!reason.isEmpty());
        ui.openingBar->setVisible(opening.has_value());
        ui.goToProjects->setText(l10n.text(kGoToProjects));
        ui.openOther->setText(l10n.text(kOpenBlueprint));
        // Needs something to choose from, and is hidden during an opening so that a second one is
        // not started from here.
        ui.openOther->setVisible(hasBlueprints && !opening);
        // Beside the offer of a first blueprint the way back is the quieter one.
        const QString role = projectOpen ? QStringLiteral("text") : QStringLiteral("filled");
        // Qt evaluates property selectors when a widget is polished, so a new role shows only
        // after unpolish and polish. The comparison spares that work on refreshes that leave the
        // role as it is.
        if (ui.goToProjects->property("role").toString() != role) {
            ui.goToProjects->setProperty("role", role);
            ui.goToProjects->style()->unpolish(ui.goToProjects);
            ui.goToProjects->style()->polish(ui.goToProjects);
        }
        ui.createFirst->setText(l10n.text(kNewBlueprint));
        // Shown for any open project while nothing is being opened, so it can stand beside the
        // button that opens another blueprint.
        ui.createFirst->setVisible(projectOpen && !opening);
        ui.stack->setCurrentWidget(ui.noEditorPage);
        // The editor has left the screen; when it returns, its area gets the focus again.
        editorShown_ = false;
        return;
    }
    ui.stack->setCurrentWidget(ui.editorArea);
    // Decides between the two faces of the editor: the card for an empty blueprint, or the row
    // with the palette, canvas and inspector.
    const bool hasNodes = !controller_->blueprint.nodes.isEmpty();

    ui.legacyTitle->setText(l10n.text(kLegacyTitle));
    ui.legacyText->setText(QStringLiteral(" · ") + l10n.text(kLegacyText));
    ui.goToPromptProject->setText(l10n.text(kGoToPromptProject));
    ui.legacyCardTitle->setText(l10n.text(kNoNodesTitle));
    ui.legacyCardText->setText(l10n.text(kNoNodesText));
    ui.editDiagrams->setText(l10n.text(kEditDiagrams));

    ui.legacyCardArea->setVisible(!hasNodes);
    ui.middleRow->setVisible(hasNodes);
    // The console needs nodes as well as the flag. If the last node is removed while it is open,
    // it closes and its results go with it.
    syncConsole(hasNodes && controller_->consoleOpen);
    ui.topBar->refresh();
    refreshNotice();
    ui.statusBar->refresh(*state_, *controller_);
    // An empty text means nothing is running.
    ui.statusBar->setBusy(busyText());

    // The focus is given once per appearance. Given on every refresh, it would be taken away from
    // a field of the inspector while someone types in it.
    if (hasNodes && !editorShown_) {
        editorShown_ = true;
        // A hidden view leaves the focus where it is; showEvent() gives it once the view appears.
        if (isVisible()) ui.editorArea->setFocus(Qt::OtherFocusReason);
    } else if (!hasNodes) {
        // After the nodes are gone, the next one added counts as a new appearance and gives the
        // area the focus again.
        editorShown_ = false;
    }
    scheduleValidation();
}

// Makes the console match the flag. Called again with the same value, it creates and deletes
// nothing, so refresh() can call it each time.
void EditorView::syncConsole(bool open) {
    Ui& ui = *ui_;
    // Closing drops the console's scenario and results; opening starts afresh.
    if (open && !ui.console) {
        ui.console = new SimulationConsole(controller_, ui.consoleArea);
        ui.consoleArea->layout()->addWidget(ui.console);
        ui.console->show();
    } else if (!open && ui.console) {
        // Hidden at once, but deleted only when control is back in the event loop: a call still
        // running inside the console can then finish. The pointer is cleared right away, so a
        // reopening creates a new one.
        ui.console->hide();
        ui.console->deleteLater();
        ui.console = nullptr;
    }
    ui.consoleArea->setVisible(open);
}

// Shows the notice only for a blueprint with nodes and a report that counts at least one issue.
void EditorView::refreshNotice() {
    Ui& ui = *ui_;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const auto& report = controller_->report;
    // Errors and warnings count alike: 1 error and 2 warnings give 3. Without a report the count
    // is 0, which hides the notice.
    const qint64 issues = report ? report->errorTotal() + report->warningTotal() : 0;
    ui.notice->setVisible(!controller_->blueprint.nodes.isEmpty() && issues > 0);
    ui.noticeText->setText(l10n.plural(issues, kUnresolved) + l10n.text(kNoticeTail));
    ui.seeList->setText(l10n.text(kSeeList));
    ui.noticeResolve->setText(l10n.text(kResolveModel));
}

// Queues one validation for a blueprint that has none yet. The test compares ids, so an edit,
// which keeps the id, does not start one. The flag keeps several refreshes in a row from queueing
// several runs.
void EditorView::scheduleValidation() {
    if (!controller_ || validationQueued_) return;
    if (controller_->validatedBlueprintId == controller_->blueprint.id) return;
    validationQueued_ = true;
    // After the current frame, and only if the ids still differ then.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the run, so that a refresh caused by it can queue another one if the ids
        // differ again.
        validationQueued_ = false;
        // Between the queueing and this call the blueprint may have been closed, replaced or
        // validated by other means.
        if (!controller_ || controller_->validatedBlueprintId == controller_->blueprint.id) return;
        try {
            controller_->runValidation();
        } catch (const std::exception& error) {
            // Shown without a report, and not run again on every refresh:
            // a save or Validate runs it again.
            controller_->takeValidation(controller_->blueprint.id, std::nullopt);
            showMessage(errorMessage(error));
        }
    });
}

// Names the running work for the status bar. Only one text is shown, by rank: import, export,
// validation, then work waiting for an import to be stored.
QString EditorView::busyText() const {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    if (!importingFile_.isEmpty()) return l10n.text(kImporting).arg(importingFile_);
    // With several exports running, this is the file of the one started last.
    if (exportsRunning_ > 0) return l10n.text(kExporting).arg(exportingFile_);
    if (validating_) return l10n.text(kValidating);
    // A save that is itself waiting is left out here, so it gives no text of its own.
    if (heldNewBlueprint_ || (controller_ && controller_->writesHeld() && !controller_->saveHeld))
        return l10n.text(kHeldForImport);
    return {};
}

// Handles Ctrl+S and Escape for the editor area; false means the key was not used. A blueprint
// without nodes takes no keys here.
bool EditorView::handleEditorKey(const QKeyEvent& event) {
    if (!controller_ || controller_->blueprint.nodes.isEmpty()) return false;
    // Tests only that Ctrl is among the modifiers, so Ctrl+Shift+S saves as well.
    if (event.key() == Qt::Key_S && (event.modifiers() & Qt::ControlModifier)) {
        save();
        return true;
    }
    if (event.key() == Qt::Key_Escape) {
        // Escape works in steps: with a connection's source pending, the first press cancels that
        // and keeps the selection, and the next one clears the selection.
        if (controller_->pendingSourceId) {
            controller_->cancelPending();
        } else {
            controller_->clearSelection();
        }
        return true;
    }
    return false;
}

void EditorView::save() {
    // A save already running is not started again.
    if (!controller_ || controller_->saving) return;
    // The core's refusal lands in saveError; anything else ends here. While
    // an import is being stored the save waits for it off the window.
    try {
        controller_->saveWhenWritable();
    } catch (const std::exception& error) {
        showMessage(errorMessage(error));
    }
}

// Validates the document on a worker and opens the list of issues when the report arrives. One run
// at a time: the flag turns away further requests until the result is in.
void EditorView::validate() {
    if (!controller_ || validating_ || !controller_->core()) return;
    // The result handler uses this pointer only for comparison and never follows it, since the
    // controller may be deleted by then.
    EditorController* const asked = controller_;
    const QString blueprintId = asked->blueprint.id;
    VermiluxCore::Place place;
    try {
        place = asked->core()->place();
    } catch (const std::exception& error) {
        showMessage(errorMessage(error));
        return;
    }
    // A large blueprint's validation takes seconds: it runs off the window.
    validating_ = true;
    // Puts the "Validating…" text in the status bar before the work starts.
    refresh();
    runOnOwnConnection<ValidationReport>(
        this, place,
        [document = asked->blueprint.documentPayload()](OwnConnection& connection) {
            return EditorController::validateOn(connection.core(), document);
        },
        [this, asked, blueprintId](WorkerResult<ValidationReport> result) {
            // Cleared before any refresh below, because busyText() reads it.
            validating_ = false;
            // A report for a blueprint no longer shown is dropped without a message. The refresh
            // only removes the busy text.
            if (controller_ != asked || controller_->blueprint.id != blueprintId) {
                if (controller_) refresh();
                return;
            }
            if (!result.value) {
                refresh();
                showMessage(result.error);
                return;
            }
            // The report must be stored first: the sheet opened next reads it from the controller.
            controller_->takeValidation(blueprintId, std::move(*result.value));
            openIssuesSheet();
        });
}

// Shows the issues and acts on the choice made. Resolving goes straight to the dialog; picking an
// issue first brings its node or connection into view and then opens the same dialog.
void EditorView::openIssuesSheet() {
    if (!controller_) return;
    IssuesSheet sheet(this, controller_->report, AppLocalizations::of(this));
    sheet.run();
    // Points into the sheet's choice, so it is used only while the sheet is alive, up to the end
    // of this method.
    const ValidationIssue* issue = sheet.chosen();
    if (sheet.resolveChosen()) {
        openResolveModel();
        return;
    }
    // The controller is tested again because it may have changed while the sheet was open.
    if (!issue || !controller_) return;
    // The node goes before the connection. An issue that names neither opens the dialog without
    // moving the selection.
    if (issue->nodeId) {
        controller_->requestFocus(*issue->nodeId);
    } else if (issue->connectionId) {
        controller_->selectConnection(*issue->connectionId);
    }
    openResolveModel();
}

void EditorView::openResolveModel() {
    if (!controller_) return;
    ResolveModelDialog::openGuarded(this, *state_, resolveCompletion_);
}

// Ends the view's interest in an import, running or not. The new request number makes late results
// and open file dialogs mismatch, and the shared flag tells the worker.
void EditorView::dropImport(bool screenGone) {
    ++importRequests_;
    if (importDropped_) {
        // Set before dropped, so the choice is in place by the time the drop is announced.
        if (screenGone) importDropped_->keepStored = true;
        importDropped_->dropped = true;
    }
    // Gives up only this view's share; the worker and the result handler hold the same object
    // through their own pointers.
    importDropped_.reset();
    importingFile_.clear();
}

// Asks about unsaved edits, lets the user pick a file and imports it on a worker; finishImport()
// does the rest. The controller is tested again after the question, whose answer may have changed
// it.
void EditorView::importJson() {
    if (!controller_ || !guardUnsavedEdits(this, *state_) || !controller_) return;
    const QPointer<EditorView> self(this);
    EditorController* const asked = controller_;
    // Edits up to here were asked about: kept, saved or to be dropped.
    const quint64 editsAsked = asked->edits;
    // A newer import supersedes the running one from its dialog on.
    dropImport();
    if (controller_) refresh();
    // Taken after dropImport(), which raises the number. From 4 it becomes 5 and this import is
    // number 5; opening another blueprint raises it further, and the result no longer matches.
    const quint64 request = importRequests_;
    std::optional<QString> path;
    VermiluxCore::Place place;
    try {
        // The dialog runs while other events are handled, so the view, the controller and the
        // request are all tested when it returns. The view comes before its members in that test.
        path = host().openFile(this, QList<FileTypeGroup>{blueprintFileGroup()});
        // A blueprint opened while the dialog was up is not the one to replace.
        if (!path || !self || controller_ != asked || request != importRequests_) return;
        if (!asked->core()) return;
        place = asked->core()->place();
    } catch (const std::exception& error) {
        if (self) showMessage(errorMessage(error));
        return;
    }
    // Read, sent to the core and validated on a worker with a connection of
    // its own. The application is the watcher's context: a result that comes
    // once this screen is gone is still removed.
    auto drop = std::make_shared<EditorController::ImportDrop>();
    importDropped_ = drop;
    importingFile_ = QFileInfo(*path).fileName();
    refresh();
    runOnOwnConnection<EditorController::ImportOutcome>(
        QCoreApplication::instance(), place,
        [file = *path, projectId = asked->blueprint.projectId, drop](OwnConnection& connection) {
            return EditorController::importOnWorker(connection, file, projectId, *drop);
        },
        [self, request, asked, editsAsked, drop,
         place](WorkerResult<EditorController::ImportOutcome> result) {
            // Brings both kinds of result into one form: a worker that failed yields an outcome
            // with an error and no blueprint, which finishImport() reports.
            EditorController::ImportOutcome outcome;
            if (result.value) {
                outcome = std::move(*result.value);
            } else {
                outcome.error = result.error;
            }
            // Gone with the window, the loop no longer runs this, and
            // what was stored stays.
            if (!self || drop->dropped) {
                // The pointer to the view may be null here; then a failed removal is not shown.
                removeDroppedImport(outcome.blueprint, place, self.data());
                return;
            }
            self->finishImport(std::move(outcome), request, asked, editsAsked, place);
        });
}

// Opens an imported blueprint, or removes it again if it is no longer wanted. It owns the outcome:
// on each way out after something was stored, the blueprint is either opened or handed to
// removeDroppedImport().
void EditorView::finishImport(EditorController::ImportOutcome outcome, quint64 request,
                              EditorController* asked, quint64 editsAsked, const VermiluxCore::Place& place) {
    // A newer import, or another blueprint opened meanwhile, owns the screen.
    if (request != importRequests_ || controller_ != asked) {
        removeDroppedImport(outcome.blueprint, place, this);
        return;
    }
    // The import counts as finished from here on, so the busy text is gone before any message or
    // question appears.
    importDropped_.reset();
    importingFile_.clear();
    refresh();
    if (!outcome.blueprint) {
        showMessage(outcome.error);
        return;
    }
    const QPointer<EditorView> self(this);
    // Only edits made while the import ran are asked about again; kept, they
    // keep the open blueprint, and the import is not stored.
    if (asked->edits != editsAsked &&
        (!guardUnsavedEdits(this, *state_) || !self || request != importRequests_ || controller_ != asked)) {
        removeDroppedImport(outcome.blueprint, place, self.data());
        return;
    }
    // Copied first, because the next line moves the blueprint away.
    const QString name = outcome.blueprint->name;
    controller_->openImported(std::move(*outcome.blueprint), std::move(outcome.report));
    // Opening may end with this view gone; the message below needs it.
    if (!self) return;
    // Elsewhere in the window the notice says what was opened, and where; a
    // validation that failed says why beside it.
    const AppLocalizations& l10n = AppLocalizations::of(this);
    QString message = isVisible() ? l10n.text(kImported) : l10n.text(kImportedElsewhere).arg(name);
    // A blueprint can arrive together with an error, when it was stored but its validation failed.
    // The text for the hidden view already ends in a full stop, so only a space joins the two
    // there.
    if (!outcome.error.isEmpty())
        message += (isVisible() ? QStringLiteral(". ") : QStringLiteral(" ")) + outcome.error;
    showMessage(message);
}

// Asks for a file and has a worker write the export into it. Several exports may run at once; they
// are counted, not numbered, as each result stands for itself.
void EditorView::exportJson() {
    if (!controller_) return;
    const QPointer<EditorView> self(this);
    EditorController* const asked = controller_;
    std::optional<QString> path;
    VermiluxCore::Place place;
    try {
        path =
            host().saveFileLocation(this, blueprintFileGroup(), QStringLiteral("Exportar"),
                                    EditorController::suggestedExportFileName(controller_->blueprint.name));
        // A cancelled dialog, a closed view or another controller ends the export here without a
        // message.
        if (!path || !self || controller_ != asked || !asked->core()) return;
        place = asked->core()->place();
    } catch (const std::exception& error) {
        if (self) showMessage(errorMessage(error));
        return;
    }
    // The core's export and the file's writing take seconds for a large
    // blueprint: off the window, on a connection of its own.
    ++exportsRunning_;
    exportingFile_ = QFileInfo(*path).fileName();
    refresh();
    runOnOwnConnection<bool>(
        this, place,
        [blueprintId = asked->blueprint.id, file = *path](OwnConnection& connection) {
            // Only the blueprint's id goes to the worker, which exports through its own core;
            // validate() sends the document itself.
            EditorController::exportInto(connection.core(), blueprintId, file);
            return true;
        },
        [this, file = *path](const WorkerResult<bool>& exported) {
            // The name stays until the last export ends: with two running, the first result brings
            // the count to 1 and keeps it, the second brings it to 0 and clears it.
            if (--exportsRunning_ == 0) exportingFile_.clear();
            if (controller_) refresh();
            // A failure is told even when the view is hidden, a success only when it is visible.
            if (!exported.value) {
                showMessage(exported.error);
            } else if (isVisible()) {
                showMessage(AppLocalizations::of(this).text(kExported) + file);
            }
        });
}

void EditorView::chooseBlueprint(const QString& blueprintId) {
    // The open one too: opening it again reloads it and drops the edits.
    if (!guardUnsavedEdits(this, *state_)) return;
    try {
        state_->openBlueprint(blueprintId);
    } catch (const std::exception& error) {
        showMessage(errorMessage(error));
        // The failed opening may already have made the view drop its controller, so it is brought
        // back in line with what the state holds now.
        syncController();
    }
}

void EditorView::newBlueprint() {
    // Asked before the name, so that nobody types one only to keep the edits and stay.
    if (!guardUnsavedEdits(this, *state_)) return;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const std::optional<QString> name = promptText(this, l10n.text(kNewBlueprint), l10n.text(kBlueprintName));
    // No value means the prompt was cancelled.
    if (!name) return;
    createBlueprintWhenWritable(*name);
}

// Creates the blueprint at once if no import holds the gate, and otherwise keeps the name for
// later. The handler of the gate's release calls it again with that name, and it may have to wait
// once more.
void EditorView::createBlueprintWhenWritable(const QString& name) {
    {
        // Does not wait for a gate that is taken, since that would block the window. When it gets
        // the gate, it keeps it until the creation has ended, whether that succeeds or throws.
        const ImportGateHold hold(ImportGateHold::Mode::ifFree);
        if (hold.holds()) {
            try {
                state_->createBlueprint(name);
            } catch (const std::exception& error) {
                showMessage(errorMessage(error));
                // As in chooseBlueprint(): the failure may have come after the old controller was
                // let go.
                syncController();
            }
            return;
        }
    }
    // An import is being stored: created once it is, not behind it on the
    // window.
    heldNewBlueprint_ = name;
    // Lets the status bar show that something is waiting; without a controller there is no status
    // bar on screen to update.
    if (controller_) refresh();
    showMessage(LocalizedText::filled(kCreatedAfterImport, name).in(AppLocalizations::of(this)));
}

void EditorView::showMessage(const QString& message) {
    showSnackBar(this, message);
}

// Qt sends LanguageChange when the translations change. As refresh() sets the texts again, nothing
// has to be rebuilt.
void EditorView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        refresh();
    }
    QWidget::changeEvent(event);
}

// Completes what refresh() leaves undone on a hidden view: the editor area gets the focus, so
// Ctrl+S and Escape work without a click first.
void EditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (controller_ && !controller_->blueprint.nodes.isEmpty())
        ui_->editorArea->setFocus(Qt::OtherFocusReason);
}

}  // namespace vx::app
