/*
 * Shows the projects of AppState as a grid of cards and starts creating, importing, opening and
 * deleting them. The view keeps no list of its own: AppState::changed leads to rebuild(), which
 * replaces all cards, while a language change only sets texts again. Cards report clicks and menu
 * choices through two callbacks that the view fills in. An import runs from _importVpp() through
 * ProjectImport to finishImport(), with the button locked and turning meanwhile. Before the open
 * project is replaced or deleted, guardUnsavedEdits() settles its edits and can stop the action.
 */
#include "ui/projects/projects_view.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <cmath>
#include <functional>

#include "common/core_exception.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "model/blueprint.h"
#include "services/ai/ai_exception.h"
#include "services/host.h"
#include "state/app_state.h"
#include "state/project_import.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/unsaved_guard.h"
#include "ui/common/widgets.h"
#include "ui/shell/blueprint_entry.h"
#include "ui/wizard/new_project_wizard.h"

namespace vx::app {
namespace {

constexpr Text kProjectsViewTitle{"Projects", "Proyectos"};
constexpr Text kProjectsViewSubtitle{
    "Design your idea, review its coherence and deliver a megaprompt for another AI.",
    "Diseñe su idea, revise su coherencia y entregue un megaprompt listo para otra IA."};
constexpr Text kProjectsViewImport{"Import .vpp", "Importar .vpp"};
constexpr Text kNewProject{"New project", "Nuevo proyecto"};
// Joined with a count and the text below: three mockups give "Project imported: 3 mockups
// recreated with their relations".
constexpr Text kImported{"Project imported: ", "Proyecto importado: "};
constexpr Text kImportedAfter{" mockups recreated with their relations",
                              " mockups recreados con sus relaciones"};
constexpr Text kNotOpened{"The project could not be opened: ", "No se pudo abrir el proyecto: "};
constexpr Text kNotImported{"Package not imported: ", "El paquete no se importó: "};
// Stands in for a finding when a package was refused but its report lists no errors.
constexpr Text kNoProjectDocument{"no project document", "sin documento de proyecto"};
constexpr Text kProjectsViewEmpty{"No projects yet.", "No hay proyectos todavía."};
constexpr Text kOpen{"Open", "Abrir"};
constexpr Text kProjectsViewDelete{"Delete", "Eliminar"};
constexpr Text kNoDescription{"No description", "Sin descripción"};
constexpr Text kUpdated{"Updated ", "Actualizado "};
constexpr Text kDeleteTitle{"Delete project", "Eliminar proyecto"};
// The confirmation is built around the project's name; it names all that goes
// with the project.
constexpr Text kDeleteMessageBefore{"Delete \"", "¿Eliminar \""};
// Starts with the closing quote whose opening one ends the first half, so the name goes between
// them with nothing added.
constexpr Text kDeleteMessageAfter{
    "\"? Its blueprints, mockups and design document are deleted too. This cannot be undone.",
    "\"? También se eliminan sus Blueprints, mockups y documento de diseño. No se puede deshacer."};

// The grid computes its size from these numbers and does not ask the cards for theirs, so a card's
// content has to fit into the fixed height.
constexpr int kCardMaxWidth = 340;
constexpr int kCardHeight = 150;
constexpr int kCardGap = 16;
constexpr int kGridMargin = 24;
constexpr int kCardRadius = 12;
constexpr int kCardPadding = 16;

// Sets the colour through the palette, which is where ClampedLabel's own painting reads it from.
void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// A label of plain data text cut with an ellipsis after `maxLines` lines.
class ClampedLabel : public QLabel {
public:
    // Plain text keeps a project name or description that contains markup from being rendered as
    // such. The ignored horizontal policy lets the layout choose the width, so a long text cannot
    // push the card wider.
    ClampedLabel(const QString& objectName, int maxLines, QWidget* parent)
        : QLabel(parent), maxLines_(maxLines) {
        setObjectName(objectName);
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    // Reserves the height of all its lines even when the text is shorter, so the rows of
    // neighbouring cards stay level.
    QSize sizeHint() const override { return {0, fontMetrics().lineSpacing() * maxLines_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Wraps and draws the text line by line, since QLabel's own painting does not end wrapped text
    // in an ellipsis. A label of two lines breaks the first at a word and elides the second; a
    // label of one line goes straight to eliding.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        const QFontMetricsF metrics(font());
        const qreal width = contentsRect().width();
        QString rest = shownPrefix(text(), font(), width, maxLines_);
        // Line breaks become spaces, so a description of several paragraphs runs on and uses the
        // few lines there are.
        rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
        qreal y = contentsRect().top();
        for (int line = 0; line < maxLines_ && !rest.isEmpty(); ++line) {
            QString shown;
            if (line == maxLines_ - 1) {
                // The last permitted line takes all the remaining text; elidedText() leaves it as
                // it is when it fits.
                shown = metrics.elidedText(rest, Qt::ElideRight, width);
                rest.clear();
            } else {
                // Only the first line is laid out. Its length tells how much of the text to draw
                // now, and the rest goes into the next round.
                QTextLayout layout(rest, font());
                layout.beginLayout();
                QTextLine first = layout.createLine();
                first.setLineWidth(width);
                layout.endLayout();
                shown = rest.left(first.textLength());
                rest = rest.mid(first.textLength());
            }
            // Trimmed because a wrapped line usually ends with the space at which it was broken.
            painter.drawText(QRectF(contentsRect().left(), y, width, metrics.lineSpacing()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown.trimmed());
            y += metrics.lineSpacing();
        }
    }

private:
    int maxLines_;
};

// A menu entry drawn by the card itself, since a menu style sheet colours every
// item alike and Delete shows in the error colour.
class MenuEntry : public QWidget {
public:
    // Hover tracking repaints the entry when the pointer enters or leaves, which paintEvent()
    // relies on for the highlight.
    MenuEntry(QMenu* menu, QWidgetAction* action, const QColor& colour)
        : QWidget(menu), menu_(menu), action_(action), colour_(colour) {
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
        setMinimumWidth(140);
        setFixedHeight(34);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The highlight follows the pointer and also the menu's active action, so moving through
        // the menu by keyboard shows too.
        if (underMouse() || menu_->activeAction() == action_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::kDivider);
            painter.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        painter.setPen(colour_);
        painter.setFont(menu_->font());
        painter.drawText(rect().adjusted(14, 0, -14, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, action_->text());
    }

    // Acts on a left release inside the entry, so pressing and then dragging out of it cancels the
    // choice.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
        // The menu closes before the action opens anything of its own.
        menu_->hide();
        action_->trigger();
    }

private:
    QMenu* menu_;
    QWidgetAction* action_;
    QColor colour_;
};

// The action belongs to the menu and takes over the widget that draws it, so both go away together
// with the menu.
QWidgetAction* addEntry(QMenu* menu, const QString& objectName, const QColor& colour) {
    auto* action = new QWidgetAction(menu);
    action->setObjectName(objectName);
    action->setDefaultWidget(new MenuEntry(menu, action, colour));
    // Text changes repaint the entry.
    QObject::connect(action, &QAction::changed, action->defaultWidget(), qOverload<>(&QWidget::update));
    menu->addAction(action);
    return action;
}

// Converts to local time first, so a change made close to midnight shows the day on the user's
// clock. The fifth of March starts with 5/3 in Spanish and with 3/5 in English.
QString shortDate(const QDateTime& time, bool spanish) {
    // The short numeric date of each language: M/d/yyyy, d/M/yyyy.
    return time.toLocalTime().toString(spanish ? QStringLiteral("d/M/yyyy") : QStringLiteral("M/d/yyyy"));
}

// One project in the grid. It keeps its own copy of the project and of the open mark, so neither
// follows later changes; the view makes a new card instead.
class ProjectCard : public QWidget {
public:
    ProjectCard(const Project& project, bool isOpen, QWidget* parent)
        : QWidget(parent), project_(project), isOpen_(isOpen) {
        setObjectName(QStringLiteral("projectCard"));
        // Makes the id readable from outside through a plain QWidget pointer.
        setProperty("projectId", project.id);
        setCursor(Qt::PointingHandCursor);
        // Asks Qt to repaint on entering and leaving, because paintEvent() picks the fill colour
        // from underMouse().
        setAttribute(Qt::WA_Hover);

        auto* column = new QVBoxLayout(this);
        // The right margin is half the left one, to bring the menu button closer to the edge. The
        // text rows below make up the difference themselves.
        column->setContentsMargins(kCardPadding, 12, 8, 14);
        column->setSpacing(0);

        auto* top = new QHBoxLayout;
        top->setSpacing(10);
        auto* folder = new QLabel(this);
        folder->setPixmap(iconPixmap(QStringLiteral("folder"), theme::kAccent, 22, devicePixelRatioF()));
        folder->setFixedSize(22, 22);
        name_ = new ClampedLabel(QStringLiteral("projectName"), 1, this);
        name_->setFont(uiFont(15, QFont::Bold));
        setTextColour(name_, theme::kText);
        name_->setText(project.name);

        menuButton_ = new QToolButton(this);
        menuButton_->setObjectName(QStringLiteral("projectCardMenu"));
        menuButton_->setIcon(icon(QStringLiteral("more_vert"), theme::kSecondaryText, 20));
        menuButton_->setIconSize(QSize(20, 20));
        menuButton_->setFixedSize(32, 32);
        // Opens the menu on a plain click. The button handles that click itself, so it does not
        // reach the card and open the project.
        menuButton_->setPopupMode(QToolButton::InstantPopup);
        menuButton_->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: 16px; background: transparent; }"
                           "QToolButton:hover { background: %1; } QToolButton::menu-indicator { image: none; "
                           "width: 0; }")
                .arg(theme::css(theme::kRaised)));
        auto* menu = new QMenu(menuButton_);
        menu->setObjectName(QStringLiteral("projectCardMenuPopup"));
        open_ = addEntry(menu, QStringLiteral("projectOpen"), theme::kText);
        delete_ = addEntry(menu, QStringLiteral("projectDelete"), theme::kError);
        menuButton_->setMenu(menu);
        // The callbacks are set after construction and may be empty, so they are tested at each
        // use.
        connect(open_, &QAction::triggered, this, [this] {
            if (onOpen) onOpen(project_.id);
        });
        connect(delete_, &QAction::triggered, this, [this] {
            if (onDelete) onDelete(project_);
        });

        top->addWidget(folder, 0, Qt::AlignVCenter);
        top->addWidget(name_, 1, Qt::AlignVCenter);
        top->addWidget(menuButton_, 0, Qt::AlignVCenter);
        column->addLayout(top);
        column->addSpacing(6);

        // Adds 8 on the right to the card's margin of 8, so these rows end 16 from the edge, the
        // same distance as on the left.
        const auto indented = [](QWidget* widget) {
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 8, 0);
            row->addWidget(widget);
            return row;
        };
        description_ = new ClampedLabel(QStringLiteral("projectDescription"), 2, this);
        description_->setFont(uiFont(12.5));
        setTextColour(description_,
                      project.description.isEmpty() ? theme::kFaintText : theme::kSecondaryText);
        column->addLayout(indented(description_));
        // Takes up the spare height, so the date, and the path when there is one, sit at the
        // bottom of the card.
        column->addStretch(1);

        updated_ = new ClampedLabel(QStringLiteral("projectUpdated"), 1, this);
        updated_->setFont(uiFont(11.5));
        setTextColour(updated_, theme::kFaintText);
        column->addLayout(indented(updated_));

        if (!project.path.isEmpty()) {
            column->addSpacing(4);
            auto* path = new ClampedLabel(QStringLiteral("projectPath"), 1, this);
            path->setFont(monospaceFont(10.5));
            setTextColour(path, theme::kFaintText);
            path->setText(project.path);
            column->addLayout(indented(path));
        }
        // Comes last because it writes into the labels and menu actions made above.
        retranslate();
    }

    // Filled in by the view. onOpen serves both the menu entry and a click on the card.
    std::function<void(const QString&)> onOpen;
    std::function<void(const Project&)> onDelete;

    // Sets the texts that depend on the language. The name and the path are data and stay as they
    // are.
    void retranslate() {
        const AppLocalizations& l10n = AppLocalizations::of(this);
        open_->setText(l10n.text(kOpen));
        delete_->setText(l10n.text(kProjectsViewDelete));
        description_->setText(project_.description.isEmpty() ? l10n.text(kNoDescription)
                                                             : project_.description);
        updated_->setText(l10n.text(kUpdated) + shortDate(project_.updatedAt, l10n.isSpanish()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the outline, so the box is drawn in by half the border. For an
        // open project that is 0.8 of 1.6 on each side, without which the outer half of the stroke
        // would be cut off.
        const qreal border = isOpen_ ? 1.6 : 1.0;
        const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        painter.setPen(QPen(isOpen_ ? theme::kAccent : theme::kStrongBorder, border));
        painter.setBrush(underMouse() ? theme::kRaised : theme::kPanel);
        painter.drawRoundedRect(box, kCardRadius, kCardRadius);
    }

    // Opens on release, so dragging off the card before letting go cancels. It returns right after
    // the callback, because opening can raise a change that replaces this very card.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen) {
            onOpen(project_.id);
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    Project project_;
    bool isOpen_;
    ClampedLabel* name_;
    ClampedLabel* description_;
    ClampedLabel* updated_;
    QToolButton* menuButton_;
    QAction* open_;
    QAction* delete_;
};

// Cards at most 340 wide and exactly 150 high, 16 apart, as many per row as
// fit; they share the row's width evenly.
class CardGridLayout : public QLayout {
public:
    explicit CardGridLayout(QWidget* parent) : QLayout(parent) {
        setContentsMargins(kGridMargin, kGridMargin, kGridMargin, kGridMargin);
    }
    // A QLayout subclass has to delete its own items. The call is qualified because virtual
    // dispatch no longer reaches further subclasses in a destructor.
    ~CardGridLayout() override {
        while (QLayoutItem* item = CardGridLayout::takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    // Gives null for an index out of range, which is how Qt's layout code finds the end.
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    // The null past the end is also what stops the loops in the destructor and in
    // ProjectsView::rebuild().
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // Counts rows by rounding up. A width of 1000 leaves 952 inside the margins and gives 3
    // columns; 7 cards need (7 + 2) / 3 = 3 rows, so the height is 48 + 3 * 150 + 2 * 16 = 530.
    // With no cards only the 48 of the margins remain.
    int heightForWidth(int width) const override {
        const int inner = width - kGridMargin * 2;
        const int columns = columnCount(inner);
        const int rows = (count() + columns - 1) / columns;
        return kGridMargin * 2 + (rows > 0 ? rows * kCardHeight + (rows - 1) * kCardGap : 0);
    }
    // Prefers one column of full-width cards: 388 wide, which leaves exactly 340 inside the
    // margins.
    QSize sizeHint() const override {
        return {kGridMargin * 2 + kCardMaxWidth, heightForWidth(kGridMargin * 2 + kCardMaxWidth)};
    }
    // Lets the cards shrink to 120 before the layout resists. The height is left to
    // heightForWidth().
    QSize minimumSize() const override { return {kGridMargin * 2 + 120, 0}; }

    // Must use the same column count as heightForWidth(), or the last rows would fall outside the
    // height the scroll area was given.
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        const int inner = rect.width() - kGridMargin * 2;
        const int columns = columnCount(inner);
        const qreal cardWidth =
            qMin<qreal>(kCardMaxWidth, (inner - kCardGap * (columns - 1)) / qreal(columns));
        for (int i = 0; i < count(); ++i) {
            const int row = i / columns;
            const int col = i % columns;
            // Both edges are rounded from the exact position instead of adding up a rounded width,
            // so errors do not grow along the row. At a width of 1000 a card is 306.67 wide: the
            // first spans 24 to 331, the second 347 to 653 and the third 669 to 976, which is
            // exactly the right margin.
            const int left = rect.left() + kGridMargin + qRound(col * (cardWidth + kCardGap));
            const int right = rect.left() + kGridMargin + qRound(col * (cardWidth + kCardGap) + cardWidth);
            items_[i]->setGeometry(QRect(left, rect.top() + kGridMargin + row * (kCardHeight + kCardGap),
                                         right - left, kCardHeight));
        }
    }

    // Enough columns that none is wider than the maximum.
    static int columnCount(int inner) {
        // One gap is added to the inner width because n cards have n - 1 gaps. An inner width of
        // 340 gives 356 / 356 = 1 column; 341 gives 2, each 162.5 wide. The lower bound of 1
        // covers very narrow widths and keeps the callers from dividing by zero.
        return qMax(1, int(std::ceil((inner + kCardGap) / double(kCardMaxWidth + kCardGap))));
    }

private:
    QList<QLayoutItem*> items_;
};

QString outlinedStyle() {
    using namespace theme;
    return QStringLiteral(
               "QPushButton { color: %1; background: transparent; border: 1px solid %2; border-radius: 10px;"
               " padding: 8px 16px; }"
               "QPushButton:hover { background: %3; }"
               "QPushButton:disabled { color: %4; border-color: %5; }")
        .arg(css(kAccent), css(kStrongBorder), css(kRaised), css(kFaintText), css(kDivider));
}

QString filledStyle() {
    using namespace theme;
    return QStringLiteral(
               "QPushButton { color: %1; background: %2; border: none; border-radius: 10px; padding: 9px "
               "18px; }"
               "QPushButton:disabled { color: %3; background: %4; }")
        .arg(css(kOnAccent), css(kAccent), css(kFaintText), css(kRaised));
}

// Supplies pixmaps for normal and double density, and a disabled one in the theme's faint colour
// so that Qt does not derive a grey version itself.
QIcon buttonIcon(const QString& name, const QColor& normal) {
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        result.addPixmap(iconPixmap(name, normal, 18, ratio), QIcon::Normal);
        result.addPixmap(iconPixmap(name, theme::kFaintText, 18, ratio), QIcon::Disabled);
    }
    return result;
}

}  // namespace

ProjectsView::ProjectsView(AppState* state, QWidget* parent)
    : QWidget(parent), state_(state), import_(new ProjectImport(state, this)) {
    setObjectName(QStringLiteral("projectsView"));
    // Each import ends in this signal, whether it worked or not, and the handler has to release
    // the button again.
    connect(import_, &ProjectImport::finished, this, &ProjectsView::finishImport);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("projectsTitle"));
    title_->setFont(uiFont(24, QFont::ExtraBold));
    setTextColour(title_, theme::kText);
    subtitle_ = new QLabel(this);
    subtitle_->setObjectName(QStringLiteral("projectsSubtitle"));
    subtitle_->setFont(uiFont(13));
    subtitle_->setWordWrap(true);
    setTextColour(subtitle_, theme::kSecondaryText);

    importButton_ = new QPushButton(this);
    importButton_->setObjectName(QStringLiteral("projectsImport"));
    importButton_->setFont(uiFont(13.5, QFont::DemiBold));
    importButton_->setIcon(buttonIcon(QStringLiteral("upload_file"), theme::kAccent));
    importButton_->setIconSize(QSize(18, 18));
    importButton_->setStyleSheet(outlinedStyle());
    connect(importButton_, &QPushButton::clicked, this, &ProjectsView::_importVpp);
    // Turns the icon by 30 degrees every 80 ms, a full turn in 12 steps or 960 ms.
    spinner_ = new QTimer(this);
    spinner_->setInterval(80);
    connect(spinner_, &QTimer::timeout, this, [this] {
        spinnerAngle_ = (spinnerAngle_ + 30) % 360;
        importButton_->setIcon(spinnerIcon(spinnerAngle_, theme::kAccent));
    });

    newButton_ = new QPushButton(this);
    newButton_->setObjectName(QStringLiteral("projectsNew"));
    newButton_->setFont(uiFont(13.5, QFont::DemiBold));
    newButton_->setIcon(buttonIcon(QStringLiteral("add"), theme::kOnAccent));
    newButton_->setIconSize(QSize(18, 18));
    newButton_->setStyleSheet(filledStyle());
    connect(newButton_, &QPushButton::clicked, this, [this] { NewProjectWizard::show(this, state_); });

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(kGridMargin, kGridMargin, kGridMargin, 0);
    header->setSpacing(10);
    header->addLayout(texts, 1);
    header->addWidget(importButton_, 0, Qt::AlignVCenter);
    header->addWidget(newButton_, 0, Qt::AlignVCenter);

    empty_ = new QLabel(this);
    empty_->setObjectName(QStringLiteral("projectsEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setFont(uiFont(14));
    setTextColour(empty_, theme::kSecondaryText);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("projectsGrid"));
    // The grid takes the viewport's width and gets its height from heightForWidth(), so it scrolls
    // vertically only.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The viewport and the grid would otherwise fill themselves with their own background and
    // cover the page's.
    scroll_->viewport()->setAutoFillBackground(false);
    // Made without a parent; setWidget() below hands it to the scroll area.
    grid_ = new QWidget;
    grid_->setAutoFillBackground(false);
    // Passing the parent installs the layout on it, so the pointer need not be kept; rebuild()
    // fetches it through layout().
    new CardGridLayout(grid_);
    scroll_->setWidget(grid_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    // Both get the same stretch because rebuild() shows just one of them at a time.
    column->addWidget(empty_, 1);
    column->addWidget(scroll_, 1);

    connect(state_, &AppState::changed, this, &ProjectsView::rebuild);
    // No card exists at this point, so this sets the header's texts; the cards made by rebuild()
    // translate themselves when constructed.
    retranslate();
    rebuild();
}

void ProjectsView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void ProjectsView::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    title_->setText(l10n.text(kProjectsViewTitle));
    subtitle_->setText(l10n.text(kProjectsViewSubtitle));
    importButton_->setText(l10n.text(kProjectsViewImport));
    newButton_->setText(l10n.text(kNewProject));
    empty_->setText(l10n.text(kProjectsViewEmpty));
    // The cards are found by object name and cast without a check, so nothing but a ProjectCard
    // may carry this name directly under grid_.
    for (QWidget* card :
         grid_->findChildren<QWidget*>(QStringLiteral("projectCard"), Qt::FindDirectChildrenOnly))
        static_cast<ProjectCard*>(card)->retranslate();
}

// Replaces all cards instead of comparing them, which also moves the open mark when another
// project becomes the open one.
void ProjectsView::rebuild() {
    QLayout* layout = grid_->layout();
    // A card may be rebuilt away from inside its own click or menu action, so
    // the old ones leave now and are deleted once that handler has returned.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* card = item->widget()) {
            card->hide();
            // Taken out of the grid at once, so that retranslate() does not come across cards that
            // are waiting for deletion.
            card->setParent(nullptr);
            card->deleteLater();
        }
        // Deletes the layout's wrapper; the card itself is not owned by it.
        delete item;
    }

    const QList<Project>& projects = state_->projects();
    // The note and the grid exclude each other: one of the two is visible after each rebuild.
    empty_->setVisible(projects.isEmpty());
    scroll_->setVisible(!projects.isEmpty());
    const std::optional<Project>& open = state_->project();
    for (const Project& project : projects) {
        auto* card = new ProjectCard(project, open && open->id == project.id, grid_);
        card->onOpen = [this](const QString& id) { openProject(id); };
        card->onDelete = [this](const Project& chosen) { deleteProject(chosen); };
        layout->addWidget(card);
        // A child added to a parent that is already visible stays hidden until it is shown.
        card->show();
    }
}

void ProjectsView::openProject(const QString& projectId) {
    try {
        // Opening any project, the open one included, replaces the open blueprint.
        if (!guardUnsavedEdits(this, *state_)) return;
        // Said on the window, which outlives this screen.
        const QPointer<QWidget> window(this->window());
        // Raises a change that can rebuild or remove this screen, so what follows goes through the
        // guarded window pointer and not through the view.
        state_->openProject(projectId);
        if (window) sayOpenFailure(window, *state_);
    } catch (const std::exception& error) {
        const AppLocalizations& l10n = AppLocalizations::of(this);
        showSnackBar(this, l10n.text(kNotOpened) + shownFailure(error).in(l10n));
    }
}

// The timer and the enabled state are switched together, so the button cannot start a second
// import while the first is running.
void ProjectsView::setImporting(bool importing) {
    importButton_->setEnabled(!importing);
    if (importing) {
        spinner_->start();
        // Set right away so that the busy mark does not wait for the first tick, 80 ms later. The
        // angle is kept from the last import and not reset.
        importButton_->setIcon(spinnerIcon(spinnerAngle_, theme::kAccent));
    } else {
        spinner_->stop();
        // The timer has overwritten the icon, so the normal one is made again after the timer has
        // stopped.
        importButton_->setIcon(buttonIcon(QStringLiteral("upload_file"), theme::kAccent));
    }
}

void ProjectsView::_importVpp() {
    // Covers calls that do not come through the button, which is disabled during an import.
    if (import_->running()) return;
    // The file dialog keeps the application running while it is open, and the view may be gone
    // when it returns.
    QPointer<ProjectsView> self(this);
    const std::optional<QString> file =
        host().openFile(this, QList<FileTypeGroup>{{QStringLiteral("Vermilux Project Package"),
                                                    {QStringLiteral("vpp"), QStringLiteral("zip")}}});
    // The order matters: the view is checked before anything of it is used. No file means that the
    // user cancelled.
    if (!self || !file) return;
    // The new project is opened at the end: edits of the open one are
    // settled before anything is written.
    if (!guardUnsavedEdits(this, *state_)) return;
    // Comes before start(), so that an import which finishes within that call still finds the busy
    // mark set and clears it. In the reverse order the button would stay locked.
    setImporting(true);
    import_->start(*file);
}

ProjectsView::~ProjectsView() = default;

// Handles three outcomes. No result at all is shown as a failure, a result with a report is a
// refused package, and a result without one is a new project to open. Questions to the user may
// close the view in between, so each later use of it checks self.
void ProjectsView::finishImport(const ProjectImportOutcome& outcome) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    QPointer<ProjectsView> self(this);
    // The app state outlives the view, which the question below may close.
    AppState* state = state_;
    try {
        // Thrown so that a failed import and a failed opening share the handlers below.
        if (!outcome.result) throw AppException(outcome.error);
        const VppProjectImport& result = *outcome.result;
        // The absence of a report is the sign of success, and the project id is read without a
        // check on that basis.
        if (!result.report) {
            // The window stayed live during the import: edits made meanwhile
            // are settled before the new project replaces the open one.
            if (guardUnsavedEdits(this, *state)) {
                state->openProject(*result.projectId);
                if (self) sayOpenFailure(this, *state);
            }
            if (self)
                showSnackBar(
                    this, l10n.text(kImported) + QString::number(result.mockups) + l10n.text(kImportedAfter));
        } else {
            const QList<VppFinding> errors = result.report->errors();
            // Shows the first error alone, as its code and message joined by a dash.
            showSnackBar(this, l10n.text(kNotImported) + (errors.isEmpty()
                                                              ? l10n.text(kNoProjectDocument)
                                                              : errors.first().code + QStringLiteral(" — ") +
                                                                    errors.first().message));
        }
    } catch (const AppException& error) {
        if (self) showSnackBar(this, l10n.text(kNotImported) + error.toString());
    } catch (const std::exception& error) {
        if (self) showSnackBar(this, l10n.text(kNotImported) + QString::fromUtf8(error.what()));
    }
    // Runs after each of the outcomes above, and last, so the button stays locked while the
    // question about unsaved edits is open.
    if (self) setImporting(false);
}

// Asks for confirmation first and about unsaved edits second, so someone who backs out of the
// deletion is not troubled with the other question.
void ProjectsView::deleteProject(const Project& project) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const QString message = l10n.text(kDeleteMessageBefore) + project.name + l10n.text(kDeleteMessageAfter);
    if (!confirmDialog(this, l10n.text(kDeleteTitle), message)) return;
    try {
        // Only the open project can have unsaved edits at stake; the others are deleted without
        // that question.
        const bool isOpen = state_->project() && state_->project()->id == project.id;
        if (isOpen && !guardUnsavedEdits(this, *state_)) return;
        // The card is not removed here. The grid is rebuilt when the state signals the change.
        state_->deleteProject(project.id);
    } catch (const AppException&) {
    } catch (const std::exception&) {
    }
}

}  // namespace vx::app
