/*
 * Lists a node's neighbours in two sections of clickable tiles, one for outgoing and one for
 * incoming connections, with the calls found in the node's pseudocode between them. refresh splits
 * the node's connections by direction and passes each half to fill, which re-points existing tiles
 * before it creates or drops any. The call rows come from a recursive walk over the statements and
 * are reused in the same way, but surplus rows are hidden and not deleted. A click on a tile asks
 * the controller to go to the node at the other end.
 */
#include "ui/editor/inspector/dependencies_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "state/editor_controller.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"
#include "ui/editor/inspector/inspector_widgets.h"
#include "ui/editor/kind_styles.h"

namespace vx::app {
namespace {

constexpr Text kDependsOn{"Depends on (", "Depende de ("};
constexpr Text kNoOutgoing{"No outgoing dependencies", "Sin dependencias salientes"};
constexpr Text kUsedBy{"Used by (", "Usado por ("};
constexpr Text kNoIncoming{"No component depends on this one", "Ningún componente depende de este"};
constexpr Text kCall{"CALL ", "LLAMAR "};
constexpr Text kDependenciesTabHint{
    "If a change affects other components, review these dependencies before finishing.",
    "Si un cambio afecta a otros componentes, revisa estas dependencias antes de darlo por "
    "terminado."};

// Appends to the caller's list while recursing, so the nesting is flattened in reading order. For
// a si whose then-branch holds a call to A and a mientras calling B, and whose else-branch calls A
// again, the result is A, B, A.
void collect(const std::vector<Statement>& statements, QStringList& calls) {
    for (const Statement& s : statements) {
        switch (s.op) {
        case StatementOp::llamar:
            // A call without a process still adds an empty entry, so it keeps its row in the tab,
            // showing only the call word.
            calls.append(s.process.value_or(QString()));
            break;
        case StatementOp::proceso:
        case StatementOp::paraCada:
        case StatementOp::mientras:
            collect(s.body, calls);
            break;
        case StatementOp::si:
            collect(s.thenBody, calls);
            collect(s.elseBody, calls);
            break;
        // The remaining operations add nothing, and nothing is looked for inside them. A new
        // operation with a nested body needs its own case here, or the calls within it won't be
        // listed.
        default:
            break;
        }
    }
}

}  // namespace

QStringList _collectCalls(const std::vector<Statement>& statements) {
    QStringList calls;
    collect(statements, calls);
    return calls;
}

// One other end of a connection; a click goes to that node.
class DependencyTile : public QFrame {
public:
    explicit DependencyTile(QWidget* parent) : QFrame(parent) {
        setObjectName(QStringLiteral("dependencyTile"));
        setCursor(Qt::PointingHandCursor);
        // The selectors name the object so that the background and border apply to the tile itself
        // and aren't picked up by the labels inside it, which are QFrames too.
        setStyleSheet(QStringLiteral("QFrame#dependencyTile { background: %1; border: 1px solid %2;"
                                     " border-radius: 8px; }"
                                     "QFrame#dependencyTile:hover { border-color: %3; }")
                          .arg(theme::css(theme::kBackground), theme::css(theme::kDivider),
                               theme::css(theme::kStrongBorder)));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(8);
        icon_ = iconLabel(this);
        name_ = new ElidedLabel(QStringLiteral("dependencyName"), this);
        name_->setToolTipFollowsText(true);
        kind_ = textLabel("dependencyKind", this);
        kind_->setFont(uiFont(11));
        kind_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kFaintText)));
        row->addWidget(icon_);
        row->addWidget(name_, 1);
        row->addWidget(kind_);
    }

    // Re-points the tile at another node and makes it visible, so one tile can stand for different
    // connections over time. It hides the show() inherited from QWidget, which is why the last
    // line calls that one by its qualified name.
    void show(EditorController* controller, const QString& otherId, ConnectionKind kind,
              const AppLocalizations& l10n) {
        controller_ = controller;
        otherId_ = otherId;
        const BlueprintNode* other = controller->blueprint.nodeById(otherId);
        // The key joins icon name and colour, the two things that decide how the pixmap looks, so
        // the icon is drawn again only when one of them changes. A node that isn't in the
        // blueprint gets the key "?" and the help icon.
        const QString iconKey =
            other ? kindIconName(other->kind) + theme::css(kindColor(other->kind)) : QStringLiteral("?");
        if (iconKey != iconKey_) {
            iconKey_ = iconKey;
            icon_->setPixmap(
                other
                    ? iconPixmap(kindIconName(other->kind), kindColor(other->kind), 16, devicePixelRatioF())
                    : iconPixmap(QStringLiteral("help_outline"), theme::kFaintText, 16, devicePixelRatioF()));
        }
        name_->setText(boundedText(other ? other->name : otherId));
        setTextIfChanged(kind_, connectionKindLabel(l10n, kind));
        QFrame::show();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The click counts on release and only while the pointer is still over the tile, so
        // pressing and then dragging off cancels it. controller_ stays null until the first
        // show().
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && controller_)
            controller_->goToNode(otherId_);
    }

private:
    EditorController* controller_ = nullptr;
    QString otherId_;
    QString iconKey_;
    QLabel* icon_ = nullptr;
    ElidedLabel* name_ = nullptr;
    QLabel* kind_ = nullptr;
};

DependenciesTab::DependenciesTab(EditorController* controller, QWidget* parent)
    : QScrollArea(parent), controller_(controller) {
    setObjectName(QStringLiteral("dependenciesTab"));
    auto* content = new QWidget;
    QVBoxLayout* column = scrollColumn(this, content);
    auto makeSection = [&](Section& section, const char* title, const char* empty) {
        section.title = sectionLabel(title, content);
        section.empty = wrappedLabel(empty, theme::kFaintText, content);
        section.tiles = new QVBoxLayout;
        section.tiles->setSpacing(4);
        column->addWidget(section.title);
        column->addWidget(section.empty);
        column->addLayout(section.tiles);
    };
    makeSection(dependsOn_, "dependsOnTitle", "noOutgoingLabel");
    // Added between the two sections, so the calls appear under the outgoing tiles and above the
    // incoming title.
    callsLayout_ = new QVBoxLayout;
    callsLayout_->setSpacing(2);
    callsLayout_->setContentsMargins(0, 4, 0, 0);
    column->addLayout(callsLayout_);
    column->addSpacing(14);
    makeSection(usedBy_, "usedByTitle", "noIncomingLabel");
    column->addSpacing(14);
    hint_ = wrappedLabel("dependenciesHint", theme::kFaintText, content);
    column->addWidget(hint_);
    column->addStretch(1);
}

// otherIds and kinds run in parallel: kinds[i] belongs to otherIds[i], so both must have the same
// length. With three tiles shown and two ids, tiles 0 and 1 are re-pointed and the third is
// removed; with four ids, a fourth tile is created when i reaches 3.
void DependenciesTab::fill(Section& section, const QStringList& otherIds, const QList<int>& kinds) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    section.empty->setVisible(otherIds.isEmpty());
    for (int i = 0; i < otherIds.size(); ++i) {
        if (i == section.shown.size()) {
            // The tile layout is nested in the column of the content widget, so parentWidget()
            // yields that widget and the tile is parented there from the start.
            auto* tile = new DependencyTile(section.tiles->parentWidget());
            section.tiles->addWidget(tile);
            section.shown.append(tile);
        }
        section.shown[i]->show(controller_, otherIds[i], static_cast<ConnectionKind>(kinds[i]), l10n);
    }
    // A tile's own click may have led here: it goes later.
    while (section.shown.size() > otherIds.size()) {
        // Taking the tile off the list first keeps a later fill from reusing it, and hiding it
        // frees its place in the layout at once, while the object itself lives on until control
        // returns to the event loop.
        DependencyTile* gone = section.shown.takeLast();
        gone->hide();
        gone->deleteLater();
    }
}

void DependenciesTab::refresh(const BlueprintNode& node) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    QStringList targets, sources;
    QList<int> targetKinds, sourceKinds;
    for (const BlueprintConnection* c : controller_->connectionsOf(node.id)) {
        // A connection from the node to itself is in both lists.
        if (c->source == node.id) {
            targets.append(c->target);
            targetKinds.append(int(c->kind));
        }
        if (c->target == node.id) {
            sources.append(c->source);
            sourceKinds.append(int(c->kind));
        }
    }
    // The number counts connections, not distinct nodes, so two connections to the same target
    // count as two and get two tiles. The calls listed below aren't included.
    setSectionTitle(dependsOn_.title,
                    l10n.text(kDependsOn) + QString::number(targets.size()) + QLatin1Char(')'));
    setTextIfChanged(dependsOn_.empty, l10n.text(kNoOutgoing));
    fill(dependsOn_, targets, targetKinds);

    // Calls are read from the spec's pseudocode; a node without a spec has none, and the loop
    // below then hides the rows left from the node shown before.
    const QStringList calls =
        node.spec ? _collectCalls(node.spec->content.pseudocode.statements) : QStringList();
    QWidget* content = widget();
    // Rows are matched to calls by position and are created only when the list outgrows them.
    // Going from three calls to one hides rows 1 and 2; going back to two shows row 1 again with
    // new text.
    for (int i = 0; i < calls.size(); ++i) {
        if (i == calls_.size()) {
            auto* row = new QWidget(content);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(4, 0, 0, 0);
            line->setSpacing(6);
            QLabel* arrow = iconLabel(row);
            arrow->setPixmap(iconPixmap(QStringLiteral("subdirectory_arrow_right"), theme::kFaintText, 14,
                                        devicePixelRatioF()));
            QLabel* text = textLabel("callLine", row);
            text->setFont(uiFont(12));
            text->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
            line->addWidget(arrow);
            line->addWidget(text, 1);
            callsLayout_->addWidget(row);
            // Only the text label is kept; its row, with the arrow, is reached through
            // parentWidget(), so the label must stay a direct child of the row.
            calls_.append(text);
        }
        setTextIfChanged(calls_[i], l10n.text(kCall) + calls[i]);
        calls_[i]->parentWidget()->show();
    }
    for (int i = int(calls.size()); i < calls_.size(); ++i)
        calls_[i]->parentWidget()->hide();

    setSectionTitle(usedBy_.title, l10n.text(kUsedBy) + QString::number(sources.size()) + QLatin1Char(')'));
    setTextIfChanged(usedBy_.empty, l10n.text(kNoIncoming));
    fill(usedBy_, sources, sourceKinds);
    setTextIfChanged(hint_, l10n.text(kDependenciesTabHint));
}

}  // namespace vx::app
