/*
 * Builds the editor's top bar once and then brings it in line with the controller on each
 * refresh(). Clicks go three ways: some call the controller, some call the application state, and
 * the rest leave as signals for the owner to act on. refresh() changes the existing widgets in
 * place and adds breadcrumb buttons when the path grows, while the blueprint menu is rebuilt as it
 * opens. The widgets and an icon cache live in the Ui struct, which the constructor, refresh() and
 * the menu code share.
 */
#include "ui/editor/editor_top_bar.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "l10n/app_localizations.h"
#include "model/blueprint.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"
#include "ui/editor/function_sets_dialog.h"

namespace vx::app {
namespace {

constexpr Text kProjects{"Projects", "Proyectos"};
constexpr Text kDeleteSelection{"Delete selection", "Eliminar selección"};
constexpr Text kValidate{"Validate structure", "Validar estructura"};
constexpr Text kFlatView{"See the whole system on one canvas (or by levels)",
                         "Ver todo el sistema en un lienzo (o por niveles)"};
constexpr Text kAutoLayout{"Layer auto-layout", "Ordenar por capas (auto)"};
constexpr Text kMultiSelect{"Multi-select mode (for function sets)",
                            "Modo selección múltiple (para conjuntos funcionales)"};
constexpr Text kConsole{"Simulation console", "Consola de simulación"};
constexpr Text kImport{"Import JSON", "Importar JSON"};
constexpr Text kExport{"Export JSON", "Exportar JSON"};
constexpr Text kFunctionSets{"Function sets", "Conjuntos funcionales"};
constexpr Text kMegaprompt{"Megaprompt", "Megaprompt"};
constexpr Text kBlueprintMenu{"Project Blueprints", "Blueprints del proyecto"};
constexpr Text kSaveDirty{"Save *", "Guardar *"};
constexpr Text kSavingAfterImport{"Saving after the import…", "Guardando tras la importación…"};

const QColor kEngineer{0x3E, 0x7C, 0xA6};

constexpr int kTopBarHeight = 56;
constexpr int kBlueprintNameMaxWidth = 180;

// The level arrives as one of the model's Spanish words, whatever language is displayed. Anything
// but the two names tested here gets the accent colour.
QColor levelColour(const QString& level) {
    if (level == QLatin1String("Arquitecto")) return theme::kSecondary;
    if (level == QLatin1String("Ingeniero")) return kEngineer;
    return theme::kAccent;
}

// A ring with a gap: the save button's busy sign.
QIcon ringIcon(const QColor& colour, int size) {
    // The bitmap has twice the logical size and is marked as such, so the code below draws in
    // logical units and stays sharp on dense screens. For size 18 that is a 36-pixel bitmap with
    // an arc in a 14 by 14 box.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
    // starts at the top and runs 270 degrees clockwise to nine o'clock, leaving the upper left
    // quarter open.
    painter.drawArc(QRectF(2, 2, size - 4, size - 4), 90 * 16, -270 * 16);
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

struct EditorTopBar::Ui {
    QHash<QString, QIcon> iconCache;
    // Icons are shared by name, colour with alpha, and size. The cache is never emptied, but it
    // grows by distinct combinations, not by calls.
    QIcon iconOf(const QString& name, const QColor& colour, int size = 20) {
        const QString key =
            name + QLatin1Char('|') + colour.name(QColor::HexArgb) + QLatin1Char('|') + QString::number(size);
        auto found = iconCache.constFind(key);
        if (found != iconCache.constEnd()) return *found;
        return *iconCache.insert(key, icon(name, colour, size));
    }
    // Remembers on the button itself which icon it shows, so a refresh with the same name and
    // colour does no work. The size is not part of that mark, so a button must keep to one size,
    // as each caller here does: 18 for the save button, 20 for the others.
    void setIcon(QAbstractButton* button, const QString& name, const QColor& colour, int size = 20) {
        const QString key = name + QLatin1Char('|') + colour.name(QColor::HexArgb);
        if (button->property("iconKey").toString() == key) return;
        button->setProperty("iconKey", key);
        button->setIcon(iconOf(name, colour, size));
    }

    QToolButton* back = nullptr;
    QWidget* breadcrumb = nullptr;
    QHBoxLayout* breadcrumbLayout = nullptr;
    QList<QToolButton*> crumbs;  // the project crumb, then one per container
    QList<QLabel*> chevrons;     // chevrons[i] precedes crumbs[i + 1]
    QStringList crumbIds;        // node id per container crumb
    QFrame* levelChip = nullptr;
    QLabel* levelIcon = nullptr;
    QLabel* levelText = nullptr;
    // The level the chip was last styled for; refresh() compares it to skip needless restyling.
    QString levelShown;
    QToolButton* deleteSelection = nullptr;
    QToolButton* validate = nullptr;
    QLabel* validateBadge = nullptr;
    QToolButton* flatView = nullptr;
    QToolButton* autoLayout = nullptr;
    QToolButton* multiSelect = nullptr;
    QToolButton* console = nullptr;
    QToolButton* importJson = nullptr;
    QToolButton* exportJson = nullptr;
    QToolButton* functionSets = nullptr;
    QToolButton* megaprompt = nullptr;
    QPushButton* blueprintMenuButton = nullptr;
    ElidedLabel* blueprintName = nullptr;
    QMenu* blueprintMenu = nullptr;
    QPushButton* saveButton = nullptr;
};

// Creates and connects the widgets. Tooltips, most texts and the icons that depend on editor state
// are left to refresh(), so the bar is not complete until that has run.
EditorTopBar::EditorTopBar(AppState* state, QWidget* parent) : QFrame(parent), state_(state), ui_(new Ui) {
    Ui& ui = *ui_;
    setObjectName(QStringLiteral("topBar"));
    setFixedHeight(kTopBarHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(2);
    ui.back = iconButton("backButton", this);
    ui.setIcon(ui.back, QStringLiteral("arrow_back"), theme::kSecondaryText);
    connect(ui.back, &QToolButton::clicked, this, [this] { state_->setView(AppView::projects); });
    row->addWidget(ui.back);
    row->addSpacing(4);

    ui.breadcrumb = new QWidget(this);
    ui.breadcrumb->setObjectName(QStringLiteral("breadcrumb"));
    ui.breadcrumbLayout = new QHBoxLayout(ui.breadcrumb);
    ui.breadcrumbLayout->setContentsMargins(0, 0, 0, 0);
    ui.breadcrumbLayout->setSpacing(0);
    // The crumbs give way when the bar is short of width, so the window never
    // grows past the screen.
    ui.breadcrumb->setMinimumWidth(40);
    row->addWidget(ui.breadcrumb, 0);
    row->addSpacing(8);

    ui.levelChip = new QFrame(this);
    ui.levelChip->setObjectName(QStringLiteral("levelChip"));
    auto* chipRow = new QHBoxLayout(ui.levelChip);
    chipRow->setContentsMargins(8, 3, 10, 3);
    chipRow->setSpacing(5);
    ui.levelIcon = iconLabel(ui.levelChip);
    ui.levelText = textLabel("levelChipText", ui.levelChip);
    ui.levelText->setFont(uiFont(12, QFont::DemiBold));
    chipRow->addWidget(ui.levelIcon);
    chipRow->addWidget(ui.levelText);
    ui.levelChip->setFixedHeight(24);
    row->addWidget(ui.levelChip, 0, Qt::AlignVCenter);
    // Takes up the free width, which pushes everything added after it to the right.
    row->addStretch(1);

    ui.deleteSelection = iconButton("deleteSelectionButton", this);
    ui.setIcon(ui.deleteSelection, QStringLiteral("delete_outline"), theme::kError);
    connect(ui.deleteSelection, &QToolButton::clicked, this, [this] {
        // The handlers read controller_ when clicked instead of capturing it, so they follow a
        // later setController() without being connected again.
        if (controller_) controller_->deleteSelection();
    });
    row->addWidget(ui.deleteSelection);

    ui.validate = iconButton("validateButton", this);
    // The badge is a child of the button placed by coordinates, outside any layout, so that it can
    // overlap the icon.
    ui.validateBadge = textLabel("validateBadge", ui.validate);
    ui.validateBadge->setAlignment(Qt::AlignCenter);
    ui.validateBadge->setFont(uiFont(9, QFont::Bold));
    // Lets clicks on the badge reach the button beneath it.
    ui.validateBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui.validateBadge->setGeometry(18, 2, 15, 13);
    connect(ui.validate, &QToolButton::clicked, this, [this] { emit validateRequested(); });
    row->addWidget(ui.validate);

    ui.flatView = iconButton("flatViewButton", this);
    connect(ui.flatView, &QToolButton::clicked, this, [this] {
        if (controller_) controller_->toggleFlatView();
    });
    row->addWidget(ui.flatView);

    ui.autoLayout = iconButton("autoLayoutButton", this);
    ui.setIcon(ui.autoLayout, QStringLiteral("account_tree"), theme::kSecondaryText);
    connect(ui.autoLayout, &QToolButton::clicked, this, [this] {
        if (controller_) controller_->autoLayout();
    });
    row->addWidget(ui.autoLayout);

    ui.multiSelect = iconButton("multiSelectButton", this);
    connect(ui.multiSelect, &QToolButton::clicked, this, [this] {
        if (controller_) controller_->toggleSelectionMode();
    });
    row->addWidget(ui.multiSelect);

    ui.console = iconButton("consoleButton", this);
    connect(ui.console, &QToolButton::clicked, this, [this] {
        if (controller_) controller_->toggleConsole();
    });
    row->addWidget(ui.console);

    ui.importJson = iconButton("importButton", this);
    ui.setIcon(ui.importJson, QStringLiteral("file_upload"), theme::kSecondaryText);
    connect(ui.importJson, &QToolButton::clicked, this, [this] { emit importRequested(); });
    row->addWidget(ui.importJson);

    ui.exportJson = iconButton("exportButton", this);
    ui.setIcon(ui.exportJson, QStringLiteral("file_download"), theme::kSecondaryText);
    connect(ui.exportJson, &QToolButton::clicked, this, [this] { emit exportRequested(); });
    row->addWidget(ui.exportJson);

    ui.functionSets = iconButton("functionSetsButton", this);
    connect(ui.functionSets, &QToolButton::clicked, this, [this] {
        if (controller_) FunctionSetsDialog::show(this, controller_);
    });
    row->addWidget(ui.functionSets);

    ui.megaprompt = iconButton("megapromptButton", this);
    ui.setIcon(ui.megaprompt, QStringLiteral("auto_awesome"), theme::kAccent);
    connect(ui.megaprompt, &QToolButton::clicked, this,
            [this] { state_->showDesign(QStringLiteral("megaprompt")); });
    row->addWidget(ui.megaprompt);
    row->addSpacing(8);

    ui.blueprintMenuButton = textButton("blueprintMenuButton", "menu", this);
    ui.blueprintMenuButton->setFixedHeight(34);
    // The button carries its own row of icon, name and arrow instead of a button text. Its width
    // is therefore worked out from this layout in refresh().
    auto* menuRow = new QHBoxLayout(ui.blueprintMenuButton);
    menuRow->setContentsMargins(10, 0, 6, 0);
    menuRow->setSpacing(6);
    auto* documentIcon = iconLabel(ui.blueprintMenuButton);
    documentIcon->setPixmap(
        iconPixmap(QStringLiteral("description"), theme::kSecondaryText, 18, devicePixelRatioF()));
    ui.blueprintName = new ElidedLabel(QStringLiteral("blueprintMenuName"), ui.blueprintMenuButton);
    ui.blueprintName->setToolTipFollowsText(true);
    ui.blueprintName->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui.blueprintName->setMaximumWidth(kBlueprintNameMaxWidth);
    ui.blueprintName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* arrow = iconLabel(ui.blueprintMenuButton);
    arrow->setPixmap(
        iconPixmap(QStringLiteral("arrow_drop_down"), theme::kSecondaryText, 20, devicePixelRatioF()));
    menuRow->addWidget(documentIcon);
    menuRow->addWidget(ui.blueprintName);
    menuRow->addWidget(arrow);
    ui.blueprintMenu = new QMenu(this);
    ui.blueprintMenu->setObjectName(QStringLiteral("blueprintMenu"));
    // Filling the menu just before it shows means that a changed blueprint list needs no update
    // here.
    connect(ui.blueprintMenu, &QMenu::aboutToShow, this, [this] { populateBlueprintMenu(); });
    connect(ui.blueprintMenuButton, &QPushButton::clicked, this, [this] {
        // The menu opens 4 pixels below the button's lower left corner. popup() returns at once,
        // and the choice comes later through the actions' signals.
        ui_->blueprintMenu->popup(
            ui_->blueprintMenuButton->mapToGlobal(QPoint(0, ui_->blueprintMenuButton->height() + 4)));
    });
    row->addWidget(ui.blueprintMenuButton);
    row->addSpacing(8);

    ui.saveButton = textButton("saveButton", "save", this);
    ui.saveButton->setFixedHeight(34);
    ui.saveButton->setIconSize(QSize(18, 18));
    connect(ui.saveButton, &QPushButton::clicked, this, [this] { emit saveRequested(); });
    row->addWidget(ui.saveButton);
}

EditorTopBar::~EditorTopBar() = default;

// Stores the pointer and nothing more; the bar shows the new controller's state after the next
// refresh().
void EditorTopBar::setController(EditorController* controller) {
    controller_ = controller;
}

// Needs a controller, since it is dereferenced without a check; setController() has to come first.
// Calling it often is cheap, because most texts, icons and styles are compared before they are
// set.
void EditorTopBar::refresh() {
    Ui& ui = *ui_;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    EditorController& editor = *controller_;

    // Breadcrumb: the project, then each container down to the current level.
    // Buttons are reused, never deleted here: a crumb's own click may be what
    // notified.
    const QList<const BlueprintNode*> path = editor.breadcrumb();
    // One more than the containers, for the project crumb. A path of two containers needs three
    // crumbs and two chevrons.
    const int needed = int(path.size()) + 1;
    // Adds the shortfall and no more. After going from depth 3 to depth 1 and back, the same
    // buttons are used again.
    while (ui.crumbs.size() < needed) {
        const int index = int(ui.crumbs.size());
        // The first crumb has no chevron, so there is always one chevron fewer than crumbs.
        if (index > 0) {
            auto* chevron = iconLabel(ui.breadcrumb);
            chevron->setPixmap(
                iconPixmap(QStringLiteral("chevron_right"), theme::kFaintText, 18, devicePixelRatioF()));
            ui.breadcrumbLayout->addWidget(chevron);
            ui.chevrons.append(chevron);
        }
        auto* crumb = new QToolButton(ui.breadcrumb);
        crumb->setObjectName(QStringLiteral("crumb%1").arg(index));
        crumb->setProperty("crumb", true);
        crumb->setCursor(Qt::PointingHandCursor);
        crumb->setFocusPolicy(Qt::NoFocus);
        // The handler captures the position, not a node id. The id is looked up at click time, so
        // a reused button leads to the container it now shows.
        connect(crumb, &QToolButton::clicked, this, [this, index] {
            if (!controller_) return;
            if (index == 0) {
                controller_->goToRoot();
            } else if (index - 1 < ui_->crumbIds.size()) {
                controller_->enterContainer(ui_->crumbIds.at(index - 1));
            }
        });
        ui.breadcrumbLayout->addWidget(crumb);
        ui.crumbs.append(crumb);
    }
    // Rebuilt in the loop below for the visible containers alone, so it can be shorter than the
    // list of buttons. The click handler checks its index against it for that reason.
    ui.crumbIds.clear();
    const QFont crumbFont = uiFont(13, QFont::Bold);
    const QFontMetrics crumbMetrics(crumbFont);
    for (int index = 0; index < ui.crumbs.size(); ++index) {
        QToolButton* crumb = ui.crumbs.at(index);
        const bool shown = index < needed;
        crumb->setVisible(shown);
        if (index > 0) ui.chevrons.at(index - 1)->setVisible(shown);
        if (!shown) continue;
        QString name;
        if (index == 0) {
            name = state_->project() ? state_->project()->name : l10n.text(kProjects);
        } else {
            name = path.at(index - 1)->name;
            ui.crumbIds.append(path.at(index - 1)->id);
        }
        // QToolButton reads "&" as a mnemonic.
        QString shownName =
            crumbMetrics.elidedText(shownPrefix(name, crumbFont, 160, 1), Qt::ElideRight, 160);
        // Doubling comes after the eliding, so the width is measured on what is seen and the cut
        // cannot split a pair.
        shownName.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (crumb->text() != shownName) crumb->setText(shownName);
        // The tooltip carries the full name, as the button text is limited to 160 pixels.
        crumb->setToolTip(name);
        const bool current = index == needed - 1;
        // A style sheet rule on a dynamic property is not evaluated again by itself when the
        // property changes; unpolishing and polishing forces it. A new crumb has no such property,
        // which reads as false, so it is restyled only if it is the current one.
        if (crumb->property("current").toBool() != current) {
            crumb->setProperty("current", current);
            crumb->style()->unpolish(crumb);
            crumb->style()->polish(crumb);
        }
    }

    // Level chip.
    const QString level = editor.level();
    if (ui.levelShown != level) {
        ui.levelShown = level;
        const QColor tint = levelColour(level);
        ui.levelIcon->setPixmap(iconPixmap(QStringLiteral("layers"), tint, 15, devicePixelRatioF()));
        ui.levelChip->setStyleSheet(
            QStringLiteral("QFrame#levelChip { background: %1; border: 1px solid %2; border-radius: 12px; }"
                           "QLabel { color: %3; }")
                .arg(rgba(tint, 0.14), rgba(tint, 0.45), theme::css(tint)));
    }
    // Stays outside the check above because the label depends on the language as well as on the
    // level.
    setTextIfChanged(ui.levelText, levelLabel(l10n, level));

    // Icon buttons.
    const bool selected = editor.selectedNodeId.has_value() || editor.selectedConnectionId.has_value();
    ui.deleteSelection->setVisible(selected);
    ui.deleteSelection->setToolTip(l10n.text(kDeleteSelection));

    // The badge counts errors and warnings together, but the colour follows errors alone. Three
    // warnings give a "3" in the secondary text colour; one error among them turns both icon and
    // badge amber.
    const int errors = editor.report ? int(editor.report->errorTotal()) : 0;
    const int issues = editor.report ? errors + int(editor.report->warningTotal()) : 0;
    const QColor validateColour = errors > 0 ? theme::kAmber : theme::kSecondaryText;
    ui.setIcon(ui.validate, QStringLiteral("checklist"), validateColour);
    ui.validate->setToolTip(l10n.text(kValidate));
    ui.validateBadge->setVisible(issues > 0);
    setTextIfChanged(ui.validateBadge, issues > 99 ? QStringLiteral("99+") : QString::number(issues));
    // Two or more characters need a wider badge, which also starts further left so that its right
    // edge hardly moves: 7 issues occupy 18 to 33, 12 issues 14 to 34.
    ui.validateBadge->setFixedWidth(issues > 9 ? 20 : 15);
    ui.validateBadge->move(issues > 9 ? 14 : 18, 2);
    setSheet(ui.validateBadge, QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; }")
                                   .arg(theme::css(validateColour), theme::css(theme::kBackground)));

    ui.setIcon(ui.flatView, QStringLiteral("layers"),
               editor.flatView ? theme::kAccent : theme::kSecondaryText);
    ui.flatView->setToolTip(l10n.text(kFlatView));
    ui.autoLayout->setToolTip(l10n.text(kAutoLayout));
    ui.setIcon(ui.multiSelect, QStringLiteral("select_all"),
               editor.selectionMode ? theme::kAccent : theme::kSecondaryText);
    ui.multiSelect->setToolTip(l10n.text(kMultiSelect));
    ui.setIcon(ui.console, QStringLiteral("terminal"),
               editor.consoleOpen ? theme::kAccent : theme::kSecondaryText);
    ui.console->setToolTip(l10n.text(kConsole));
    ui.importJson->setToolTip(l10n.text(kImport));
    ui.exportJson->setToolTip(l10n.text(kExport));
    ui.setIcon(ui.functionSets, QStringLiteral("workspaces"),
               editor.assistSet ? theme::kAmber : theme::kSecondaryText);
    ui.functionSets->setToolTip(l10n.text(kFunctionSets));
    ui.megaprompt->setToolTip(l10n.text(kMegaprompt));

    // Blueprint menu and save button.
    ui.blueprintName->setText(editor.blueprint.name);
    // The button's layout sizes it, so the name gets the width it needs up to its limit.
    // Measured over the part the label can show: a long name costs no more.
    const QString shownName =
        shownPrefix(editor.blueprint.name, ui.blueprintName->font(), kBlueprintNameMaxWidth, 1);
    // A name that measures 100 pixels gets 102, and one that measures 300 is held to 180, where
    // the label elides it.
    const int nameWidth =
        qMin(ui.blueprintName->fontMetrics().horizontalAdvance(shownName) + 2, kBlueprintNameMaxWidth);
    // A fixed width also sets the minimum width, so the label's minimum records the last width
    // applied. A zero minimum on the button means that it has not been sized yet, and the first
    // refresh then sizes it even if the name's width happens to match.
    if (ui.blueprintName->minimumWidth() != nameWidth || ui.blueprintMenuButton->minimumWidth() == 0) {
        ui.blueprintName->setFixedWidth(nameWidth);
        ui.blueprintMenuButton->setFixedWidth(ui.blueprintMenuButton->layout()->sizeHint().width());
    }
    ui.blueprintMenuButton->setToolTip(l10n.text(kBlueprintMenu));
    // A save held until an import is stored says so on the button.
    const QString saveText = editor.saveHeld ? l10n.text(kSavingAfterImport)
                             : editor.dirty  ? l10n.text(kSaveDirty)
                                             : l10n.text(kSaved);
    if (ui.saveButton->text() != saveText) ui.saveButton->setText(saveText);
    // A held save blocks the button just as a running one does, so a second request cannot be
    // clicked in the meantime.
    const bool busy = editor.saving || editor.saveHeld;
    ui.saveButton->setEnabled(!busy);
    if (busy) {
        // The ring is set without going through setIcon(), so the remembered key must be cleared.
        // Otherwise, if the save icon came back in its earlier colour, setIcon() would find its
        // key unchanged and leave the ring in place.
        ui.saveButton->setProperty("iconKey", QString());
        ui.saveButton->setIcon(ringIcon(theme::kSecondaryText, 18));
    } else {
        ui.setIcon(ui.saveButton, QStringLiteral("save"),
                   editor.dirty ? theme::kOnAccent : theme::kSecondaryText, 18);
    }
    // The filled look is kept for a save that can be clicked and has something to store. While
    // busy, the button is outlined even if the blueprint is dirty.
    setSheet(ui.saveButton,
             editor.dirty && !busy
                 ? QStringLiteral(
                       "QPushButton { background: %1; color: %2; font-weight: 600; padding: 0px 14px; }")
                       .arg(theme::css(theme::kAccent), theme::css(theme::kOnAccent))
                 : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                  " padding: 0px 14px; }")
                       .arg(theme::css(theme::kSecondaryText), theme::css(theme::kStrongBorder)));
}

// Runs each time the menu is about to show. Clearing it deletes the actions that it owns, and
// their connections go with them, so repeated openings do not pile up handlers.
void EditorTopBar::populateBlueprintMenu() {
    Ui& ui = *ui_;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    ui.blueprintMenu->clear();
    const QString openId = controller_ ? controller_->blueprint.id : QString();
    for (const BlueprintSummary& summary : state_->blueprints()) {
        const bool open = summary.id == openId;
        QString label = summary.name;
        // Menu texts treat "&" as a mnemonic too: "R&D" is passed as "R&&D" and appears as "R&D".
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = ui.blueprintMenu->addAction(
            ui.iconOf(open ? QStringLiteral("check") : QStringLiteral("description"),
                      open ? theme::kAccent : theme::kSecondaryText, 18),
            label);
        action->setObjectName(QStringLiteral("blueprintEntry"));
        action->setData(summary.id);
        // The handler keeps its own copy of the id, because the summary is a reference into a list
        // that may have changed by the time the entry is chosen.
        const QString id = summary.id;
        connect(action, &QAction::triggered, this, [this, id] { emit blueprintChosen(id); });
    }
    ui.blueprintMenu->addSeparator();
    // Added after the loop, so creating a blueprint is on offer even when the project has none.
    QAction* create = ui.blueprintMenu->addAction(ui.iconOf(QStringLiteral("add"), theme::kAccent, 18),
                                                  l10n.text(kNewBlueprint));
    create->setObjectName(QStringLiteral("newBlueprintEntry"));
    connect(create, &QAction::triggered, this, [this] { emit newBlueprintRequested(); });
}

}  // namespace vx::app
