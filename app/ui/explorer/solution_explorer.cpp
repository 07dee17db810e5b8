/*
 * Drives a two-tab side panel: one tab lists blueprints and nodes from the application state, the
 * other lists a folder read from disk. Changes of state, tab or language lead to refresh, which
 * brings the tab buttons up to date and then fills only the page in view. The folder is read on a
 * worker thread, and its result is stored in entries_ or loadError_ on the GUI thread before
 * refresh shows it. The counter reloads_ ties each result to the request that started it, so a
 * late answer cannot overwrite a newer one.
 */
#include "ui/explorer/solution_explorer.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

#include "common/core_exception.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "model/brief.h"
#include "services/host.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "state/project_file_tree.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/unsaved_guard.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"
#include "ui/editor/kind_styles.h"
#include "ui/explorer/explorer_widgets.h"
#include "ui/shell/blueprint_entry.h"
#include "ui/shell/root_shell.h"

namespace vx::app {
namespace {

// Each Text holds the English wording first and the Spanish second. The refresh methods look them
// up again each time, so a language change needs no rebuilding of widgets.
constexpr Text kModel{"Model", "Modelo"};
constexpr Text kFiles{"Files", "Archivos"};
constexpr Text kCheckAgain{"Check again", "Revisar de nuevo"};
constexpr Text kSolution{"Solution · ", "Solución · "};
constexpr Text kProjects{"Projects", "Proyectos"};
constexpr Text kHelp{
    "The tree mirrors the open blueprint. Click a node to select it on the canvas; click a "
    "blueprint to open it.",
    "El árbol refleja el blueprint abierto. Clic en un nodo lo selecciona en el lienzo; clic en "
    "un blueprint lo abre."};
constexpr Text kNoFolder{
    "The project has no folder yet. Pick where the code will live and you will see its real "
    "structure here, Visual Studio style.",
    "El proyecto aún no tiene carpeta. Elija dónde vivirá el código y aquí verá su estructura "
    "real, como en Visual Studio."};
constexpr Text kBrowse{"Browse", "Examinar"};
// The first pair is the singular wording and the second the plural, each in both languages.
constexpr PluralText kFileCount{{"# file in the project", "# archivo en el proyecto"},
                                {"# files in the project", "# archivos en el proyecto"}};

// The values are page indexes of filesPages_, so their order must match the order in which the
// constructor adds the pages.
enum FilesPage { noFolderPage, errorPage, loadingPage, treePage };

// Carries the outcome of one folder read from the worker to the GUI thread. When error is set,
// entries is ignored.
struct Listing {
    QList<FileEntry> entries;
    std::optional<QString> error;
};

// Adds the children of node, not node itself, and calls itself for each directory. A null parent
// puts the items at the top level of the tree, which is how the first call starts.
void addTreeItems(QTreeWidgetItem* parent, QTreeWidget* tree, const TreeNode& node) {
    for (const TreeNode& child : node.children) {
        // Constructing an item with a parent or tree also attaches it and hands over ownership, so
        // clearing the tree later deletes the items.
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, child.name);
        item->setToolTip(0, child.name);
        if (child.isDirectory) {
            item->setIcon(0, icon(QStringLiteral("folder"), theme::kAmber, 16));
            addTreeItems(item, tree, child);
        } else {
            item->setIcon(0, icon(_fileIcon(child.name), theme::kSecondaryText, 16));
            item->setText(1, _size(child.size));
            item->setForeground(1, theme::kFaintText);
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}

}  // namespace

// Builds both tabs up front and leaves the translated texts empty, since the refresh at the end
// fills them. Signals are connected before that first refresh, which also starts following an
// editor that is already open.
SolutionExplorer::SolutionExplorer(AppState* state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("solutionExplorer"));
    setStyleSheet(explorerStyle());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    modelTab_ = textButton("modelTabButton", "tab", this);
    filesTab_ = textButton("filesTabButton", "tab", this);
    connect(modelTab_, &QPushButton::clicked, this, [this] { setTab(0); });
    connect(filesTab_, &QPushButton::clicked, this, [this] { setTab(1); });
    header->addWidget(modelTab_);
    header->addWidget(filesTab_);
    header->addStretch(1);
    refresh_ = new QToolButton(this);
    refresh_->setObjectName(QStringLiteral("filesRefreshButton"));
    refresh_->setIcon(icon(QStringLiteral("refresh"), theme::kSecondaryText, 18));
    refresh_->setCursor(Qt::PointingHandCursor);
    connect(refresh_, &QToolButton::clicked, this, [this] { _reloadFiles(); });
    header->addWidget(refresh_);
    column->addLayout(header);

    pages_ = new QStackedWidget(this);
    column->addWidget(pages_, 1);

    // Model.
    auto* modelArea = new QScrollArea(pages_);
    modelArea->setWidgetResizable(true);
    modelArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget, on the next line, makes the scroll area its
    // owner.
    auto* modelContent = new QWidget;
    modelArea->setWidget(modelContent);
    auto* modelColumn = new QVBoxLayout(modelContent);
    modelColumn->setContentsMargins(0, 4, 0, 4);
    modelColumn->setSpacing(1);
    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(8, 0, 8, 6);
    headingRow->setSpacing(6);
    QLabel* folder = iconLabel(modelContent);
    folder->setPixmap(iconPixmap(QStringLiteral("folder"), theme::kAmber, 16, devicePixelRatioF()));
    headingRow->addWidget(folder);
    heading_ = new ElidedLabel(QStringLiteral("solutionHeading"), modelContent);
    heading_->setToolTipFollowsText(true);
    heading_->setFont(uiFont(12, QFont::Bold));
    headingRow->addWidget(heading_, 1);
    modelColumn->addLayout(headingRow);
    // Holds only the reusable rows, in a layout of its own, so that rows added later stay between
    // the heading and the help text.
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(1);
    modelColumn->addLayout(rowsLayout_);
    modelColumn->addSpacing(10);
    help_ = textLabel("solutionHelp", modelContent);
    help_->setWordWrap(true);
    help_->setFont(uiFont(11));
    help_->setContentsMargins(8, 0, 8, 0);
    help_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kFaintText)));
    modelColumn->addWidget(help_);
    modelColumn->addStretch(1);
    // Added first, so it is page 0; the files page follows as page 1. These indexes equal the tab
    // numbers, which refresh passes straight to the stack.
    pages_->addWidget(modelArea);

    // Files, by case.
    filesPages_ = new QStackedWidget(pages_);
    auto* noFolder = new QWidget(filesPages_);
    auto* noFolderColumn = new QVBoxLayout(noFolder);
    noFolderColumn->setContentsMargins(12, 24, 12, 12);
    noFolderColumn->setSpacing(12);
    QLabel* off = iconLabel(noFolder);
    off->setPixmap(iconPixmap(QStringLiteral("folder_off"), theme::kFaintText, 36, devicePixelRatioF()));
    noFolderColumn->addWidget(off, 0, Qt::AlignHCenter);
    noFolderText_ = textLabel("noFolderText", noFolder);
    noFolderText_->setWordWrap(true);
    noFolderText_->setAlignment(Qt::AlignCenter);
    noFolderText_->setFont(uiFont(12));
    noFolderText_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    noFolderColumn->addWidget(noFolderText_);
    browse_ = textButton("browseFolderButton", "outline", noFolder);
    browse_->setIcon(icon(QStringLiteral("folder_open"), theme::kAccent, 16));
    connect(browse_, &QPushButton::clicked, this, [this] { _elegirCarpeta(); });
    noFolderColumn->addWidget(browse_, 0, Qt::AlignHCenter);
    noFolderColumn->addStretch(1);
    // The four pages are added in the order of FilesPage: no folder, error, loading, tree.
    filesPages_->addWidget(noFolder);

    error_ = textLabel("filesError", filesPages_);
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    error_->setContentsMargins(12, 12, 12, 12);
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kError)));
    filesPages_->addWidget(error_);

    auto* loading = new QWidget(filesPages_);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new Spinner(loading), 0, Qt::AlignHCenter | Qt::AlignTop);
    filesPages_->addWidget(loading);

    auto* listing = new QWidget(filesPages_);
    auto* listingColumn = new QVBoxLayout(listing);
    listingColumn->setContentsMargins(0, 0, 0, 0);
    listingColumn->setSpacing(4);
    auto* pathRow = new QHBoxLayout;
    pathRow->setContentsMargins(6, 2, 6, 2);
    pathRow->setSpacing(6);
    QLabel* pathIcon = iconLabel(listing);
    pathIcon->setPixmap(iconPixmap(QStringLiteral("folder"), theme::kAmber, 16, devicePixelRatioF()));
    pathRow->addWidget(pathIcon);
    folderPath_ = new ElidedLabel(QStringLiteral("filesFolderPath"), listing);
    folderPath_->setToolTipFollowsText(true);
    folderPath_->setFont(monospaceFont(11));
    pathRow->addWidget(folderPath_, 1);
    listingColumn->addLayout(pathRow);
    tree_ = new QTreeWidget(listing);
    tree_->setObjectName(QStringLiteral("filesTree"));
    tree_->setColumnCount(2);
    tree_->setHeaderHidden(true);
    tree_->setIndentation(12);
    tree_->setRootIsDecorated(true);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionMode(QAbstractItemView::NoSelection);
    tree_->setFocusPolicy(Qt::NoFocus);
    // By default the last column takes the spare width. Turning that off lets the name column
    // stretch while the size column stays as wide as its contents.
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listingColumn->addWidget(tree_, 1);
    count_ = textLabel("filesCount", listing);
    count_->setFont(uiFont(11));
    count_->setContentsMargins(6, 2, 6, 2);
    count_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kFaintText)));
    listingColumn->addWidget(count_);
    filesPages_->addWidget(listing);
    pages_->addWidget(filesPages_);

    connect(state_, &AppState::changed, this, [this] { refresh(); });
    // Lets go of the old editor before it is replaced. Clearing watched_ as well makes the next
    // watchEditor connect afresh, even if a new editor were to get the same address.
    connect(state_, &AppState::editorAboutToChange, this, [this] {
        disconnect(editorChanges_);
        watched_ = nullptr;
    });
    refresh();
}

SolutionExplorer::~SolutionExplorer() = default;

// Takes the folder named in the open blueprint's brief first and falls back to the project's path.
// Both are trimmed, so a brief folder of only spaces counts as none. An empty result means there
// is no folder to read, which the callers treat as a case of its own.
QString SolutionExplorer::_projectFolder() const {
    if (const EditorController* editor = state_->editor()) {
        if (const auto brief = ProjectBrief::fromBlueprintMetadata(editor->blueprint.metadata)) {
            QString folder = brief->folder.trimmed();
            if (!folder.isEmpty()) return folder;
        }
    }
    return state_->project() ? state_->project()->path.trimmed() : QString();
}

void SolutionExplorer::setTab(int tab) {
    tab_ = tab;
    // Reads the folder only when there is neither a listing nor an error to show, so switching
    // back and forth reuses what is held. Reading again after that takes the refresh button or a
    // newly chosen folder.
    if (tab == 1 && !entries_ && !loadError_) _reloadFiles();
    refresh();
}

void SolutionExplorer::watchEditor() {
    EditorController* editor = state_->editor();
    // refresh calls this on each change, so without this check the same editor would be connected
    // again and again and one edit would rebuild the rows many times.
    if (editor == watched_) return;
    disconnect(editorChanges_);
    watched_ = editor;
    if (!editor) return;
    editorChanges_ = connect(editor, &EditorController::changed, this, [this] {
        // The files page does not depend on the nodes, so an edit is ignored there; switching back
        // to the model tab rebuilds the rows anyway.
        if (tab_ == 0) refreshModel();
    });
}

void SolutionExplorer::refresh() {
    watchEditor();
    const AppLocalizations& l10n = AppLocalizations::of(this);
    modelTab_->setText(l10n.text(kModel));
    filesTab_->setText(l10n.text(kFiles));
    for (auto [button, selected] : {std::pair{modelTab_, tab_ == 0}, std::pair{filesTab_, tab_ == 1}}) {
        // Repolishing is needed for the style sheet to notice the new property value, and is
        // skipped for a button whose state is unchanged.
        if (button->property("selected").toBool() != selected) {
            button->setProperty("selected", selected);
            button->style()->unpolish(button);
            button->style()->polish(button);
        }
    }
    refresh_->setVisible(tab_ == 1);
    refresh_->setToolTip(l10n.text(kCheckAgain));
    pages_->setCurrentIndex(tab_);
    if (tab_ == 0) {
        refreshModel();
    } else {
        refreshFiles();
    }
}

// Refills the rows from the top instead of recreating them. Each blueprint takes one row, the open
// one is followed by its indented nodes, and rows left over from a longer list are hidden for
// later use.
void SolutionExplorer::refreshModel() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const auto& project = state_->project();
    heading_->setText(l10n.text(kSolution) + (project ? project->name : l10n.text(kProjects)));
    const EditorController* editor = state_->editor();
    int used = 0;
    // Hands out the next row and creates one only when the pool is used up. With 5 rows held and 7
    // needed, the first five calls reuse rows and the last two add to the layout and the pool.
    auto next = [&]() -> ExplorerRow* {
        if (used == rows_.size()) {
            auto* row = new ExplorerRow(rowsLayout_->parentWidget());
            rowsLayout_->addWidget(row);
            rows_.append(row);
        }
        return rows_[used++];
    };
    if (project) {
        for (const BlueprintSummary& summary : state_->blueprints()) {
            // open implies a non-null editor, which the node loop below relies on.
            const bool open = editor && editor->blueprint.id == summary.id;
            const QString id = summary.id;
            next()->show(open ? QStringLiteral("article") : QStringLiteral("description"),
                         open ? theme::kAccent : theme::kSecondaryText, summary.name, 0, open,
                         [this, id] { openBlueprint(id); });
            if (!open) continue;
            int shown = 0;
            for (const BlueprintNode& node : editor->blueprint.nodes) {
                // Containers are skipped before counting, so they do not use up the node limit.
                if (isContainer(node.kind)) continue;
                // The counter is compared before it is raised: leaf 1 sees 0 and leaf 40 sees 39,
                // so both are shown, while leaf 41 sees 40 and ends the loop.
                if (shown++ == kMaxNodes) break;
                const QString nodeId = node.id;
                next()->show(iconForKind(node.kind), kindColor(node.kind), node.name, 16, false,
                             [this, nodeId] {
                                 // The editor is looked up at the time of the click, not captured,
                                 // because the one that filled this row may be gone by then.
                                 if (EditorController* current = state_->editor())
                                     current->requestFocus(nodeId);
                             });
            }
        }
    }
    // Hiding keeps the rows in the pool; the next call to show on a row makes it visible again.
    for (int i = used; i < rows_.size(); ++i)
        rows_[i]->hide();
    setTextIfChanged(help_, l10n.text(kHelp));
}

// Picks one of the four pages. The order of the tests matters: a missing folder hides any older
// result, an error comes before a listing, and having neither means that a read is still awaited.
void SolutionExplorer::refreshFiles() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const QString folder = _projectFolder();
    setTextIfChanged(noFolderText_, l10n.text(kNoFolder));
    browse_->setText(l10n.text(kBrowse));
    if (folder.isEmpty()) {
        filesPages_->setCurrentIndex(noFolderPage);
    } else if (loadError_) {
        setTextIfChanged(error_, *loadError_);
        filesPages_->setCurrentIndex(errorPage);
    } else if (!entries_) {
        filesPages_->setCurrentIndex(loadingPage);
    } else {
        folderPath_->setText(folder);
        // The key joins the folder and the reload number, for example /work/app|3. While it stays
        // the same the tree is left alone, because rebuilding it would close the branches the user
        // has opened.
        const QString shownFor = folder + QLatin1Char('|') + QString::number(reloads_);
        if (treeShownFor_ != shownFor) {
            treeShownFor_ = shownFor;
            tree_->clear();
            addTreeItems(nullptr, tree_, _buildTree(*entries_));
        }
        setTextIfChanged(count_, l10n.plural(entries_->size(), kFileCount));
        filesPages_->setCurrentIndex(treePage);
    }
}

void SolutionExplorer::_reloadFiles() {
    const QString folder = _projectFolder();
    // Raised before the folder is tested, so that even a reload without a folder outdates a read
    // still running.
    const quint64 reload = ++reloads_;
    if (folder.isEmpty()) {
        // With no folder nothing is read, so the old result is dropped and the signal is sent at
        // once; whoever waits for filesLoaded gets it on this path too.
        entries_.reset();
        loadError_.reset();
        refresh();
        emit filesLoaded();
        return;
    }
    // What is held stays on screen while the folder is read.
    loadError_.reset();
    refresh();
    // The watcher is a child of the panel, and its finished signal is delivered on the panel's
    // thread, so the handler may touch widgets and members directly.
    auto* watcher = new QFutureWatcher<Listing>(this);
    connect(watcher, &QFutureWatcher<Listing>::finished, this, [this, watcher, reload] {
        // The watcher is the sender of the signal being handled, so it is deleted later, from the
        // event loop, rather than here.
        watcher->deleteLater();
        // A newer reload owns the screen now, or the panel is no longer shown.
        if (reload != reloads_ || !isVisible()) {
            emit filesLoaded();
            return;
        }
        Listing listing = watcher->result();
        if (listing.error) {
            // A failed read also discards the previous listing, so that error and entries are not
            // held together.
            entries_.reset();
            loadError_ = listing.error;
        } else {
            entries_ = std::move(listing.entries);
        }
        // The refresh before the read may already have built the tree from the old entries under
        // this same reload number. Emptying the key forces a rebuild from the new ones.
        treeShownFor_.clear();
        refresh();
        emit filesLoaded();
    });
    // The task captures only its own copy of the folder and never the panel, so it can finish even
    // after the panel has been destroyed.
    watcher->setFuture(QtConcurrent::run([folder] {
        Listing listing;
        try {
            // Exceptions are turned into text here, on the worker, so that a failure reaches the
            // GUI thread as ordinary data in the Listing.
            listing.entries = ProjectFiles(folder).arbol();
        } catch (const std::exception& error) {
            listing.error = errorText(error);
        }
        return listing;
    }));
}

void SolutionExplorer::_elegirCarpeta() {
    // The dialogs and the reopening below can let the panel be destroyed before they return. self
    // turns null in that case, and it is tested before members are used again.
    const QPointer<SolutionExplorer> self(this);
    const std::optional<QString> chosen = host().chooseFolder(this);
    if (!chosen || !self) return;
    if (const auto& project = state_->project()) {
        // Reopening the project drops unsaved edits.
        if (!guardUnsavedEdits(this, *state_) || !self) return;
        // Copied because project refers to data held by the state, which openProject may replace
        // while the id is still in use.
        const QString projectId = project->id;
        try {
            // The folder is stored first and the project opened after it, so that the state reads
            // the new path. If storing fails, the method returns with the open project and the
            // listing as they were.
            state_->core()->updateProject(projectId, std::nullopt, *chosen);
        } catch (const std::exception& error) {
            // An open editor reports the failure itself; without one, a snack bar shows it.
            if (EditorController* editor = state_->editor()) {
                editor->reportActionError(errorText(error));
            } else {
                showSnackBar(this, errorText(error));
            }
            return;
        }
        try {
            state_->openProject(projectId);
            if (self) sayOpenFailure(this, *state_);
        } catch (const std::exception& error) {
            if (self) showSnackBar(this, errorText(error));
        }
        if (!self) return;
    }
    // Reached without an open project as well as after a failed reopening, so the page settles on
    // whatever folder the state gives now.
    _reloadFiles();
}

void SolutionExplorer::openBlueprint(const QString& blueprintId) {
    // The open one too: opening it again reloads it and drops the edits.
    if (!guardUnsavedEdits(this, *state_)) return;
    // Qt does not support exceptions that leave a slot, and this runs from a row's click, so a
    // failure to open ends here as a message.
    try {
        state_->openBlueprint(blueprintId);
    } catch (const std::exception& error) {
        showSnackBar(this, errorText(error));
    }
}

void SolutionExplorer::changeEvent(QEvent* event) {
    // Sets the texts again in the new language, on the tab in view; the other tab gets its own
    // when it is next selected.
    if (event->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(event);
}

}  // namespace vx::app
