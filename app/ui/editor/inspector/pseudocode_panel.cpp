/*
 * Edits a program as nested blocks, in place, beside its rendered text.
 * PseudocodePanel::setProgram has the core render the program and gives the statement list to the
 * root BlockEditor; that gives each statement to a StatementTile, whose own BlockEditors take the
 * nested bodies. An edit writes straight into the program through these pointers and then calls
 * the change callback shared by the whole tree. The text and tiles catch up when setProgram runs
 * again, which also hands out new pointers, since growing or shrinking a list can move its
 * statements in memory.
 */
#include "ui/editor/inspector/pseudocode_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <exception>

#include "common/core_exception.h"
#include "core/vermilux_core.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"
#include "ui/editor/inspector/inspector_widgets.h"
#include "ui/editor/inspector/typed_values.h"

namespace vx::app {
namespace {

constexpr Text kNoPseudocode{"— no pseudocode —", "— sin pseudocódigo —"};
constexpr Text kInstruction{"Instruction", "Instrucción"};
constexpr Text kAddInstruction{"Add instruction", "Añadir instrucción"};
constexpr Text kRemoveInstruction{"Remove instruction", "Eliminar instrucción"};
constexpr Text kBody{"Body", "Cuerpo"};
constexpr Text kThen{"THEN", "ENTONCES"};
constexpr Text kElse{"ELSE", "SINO"};
constexpr Text kFinish{"Ends the execution of the process.", "Termina la ejecución del proceso."};
constexpr Text kBy{" by ", " por "};
constexpr Text kIn{" in ", " en "};

// Indexed by the numeric value of StatementField, so the entries must stay in the order of that
// enum: name is 0, value is 5 and code is 15. A field added to the enum without a label here makes
// at() throw, and one inserted in the middle shifts the labels after it.
constexpr std::array<Text, 16> kFieldLabels{{
    {"Process name", "Nombre del proceso"},
    {"Parameters (comma-separated)", "Parámetros (separados por coma)"},
    {"Variable", "Variable"},
    {"Source (optional)", "Origen (opcional)"},
    {"Type (optional)", "Tipo (opcional)"},
    {"Value (optional)", "Valor (opcional)"},
    {"Expression", "Expresión"},
    {"Target / store", "Destino / almacén"},
    {"Query criterion", "Criterio de consulta"},
    {"Result variable (optional)", "Variable resultado (opcional)"},
    {"Condition", "Condición"},
    {"Collection", "Colección"},
    {"Process to call", "Proceso a llamar"},
    {"Arguments (comma-separated)", "Argumentos (separados por coma)"},
    {"Message", "Mensaje"},
    {"Code (optional)", "Código (opcional)"},
}};
// DEFINIR's value is the variable's initial value.
constexpr Text kInitialValue{"Initial value (optional)", "Valor inicial (opcional)"};

constexpr int kIndent = 14;

// The label depends on the field alone, except for the value of definir, so the kind has to be
// passed along with the field.
QString fieldLabel(const AppLocalizations& l10n, StatementOp op, StatementField field) {
    if (op == StatementOp::definir && field == StatementField::value) return l10n.text(kInitialValue);
    return l10n.text(kFieldLabels.at(std::size_t(field)));
}

// Gives the address of the member so that fieldText() and setField() share one mapping for reading
// and writing. A new text field needs its case here, or both would dereference the null returned
// at the end.
std::optional<QString>* textMember(Statement& s, StatementField field) {
    switch (field) {
    case StatementField::name:
        return &s.name;
    case StatementField::variable:
        return &s.variable;
    case StatementField::source:
        return &s.source;
    case StatementField::dataType:
        return &s.dataType;
    case StatementField::value:
        return &s.value;
    case StatementField::expression:
        return &s.expression;
    case StatementField::target:
        return &s.target;
    case StatementField::query:
        return &s.query;
    case StatementField::into:
        return &s.into;
    case StatementField::condition:
        return &s.condition;
    case StatementField::collection:
        return &s.collection;
    case StatementField::process:
        return &s.process;
    case StatementField::message:
        return &s.message;
    case StatementField::code:
        return &s.code;
    // These two are string lists, not optional texts, so there is no member of the returned type.
    // Callers must deal with them before they call this function.
    case StatementField::params:
    case StatementField::args:
        return nullptr;
    }
    return nullptr;
}

}  // namespace

// Decides three things in a tile: whether it starts folded, how its keyword is coloured, and
// whether it gets nested lists.
bool _isContainer(StatementOp op) {
    return op == StatementOp::proceso || op == StatementOp::si || op == StatementOp::paraCada ||
           op == StatementOp::mientras;
}

// The tile constructor makes one line field for each entry, so a field left out here cannot be
// edited, even if the statement holds a value for it. An empty list, as for finalizar, gives a
// tile without line fields.
QList<StatementField> fieldsOf(StatementOp op) {
    using F = StatementField;
    switch (op) {
    case StatementOp::proceso:
        return {F::name, F::params};
    case StatementOp::recibir:
        return {F::variable, F::source};
    case StatementOp::definir:
        return {F::variable, F::dataType, F::value};
    case StatementOp::asignar:
        return {F::variable, F::expression};
    case StatementOp::consultar:
        return {F::target, F::query, F::into};
    case StatementOp::guardar:
        return {F::target, F::value};
    case StatementOp::si:
        return {F::condition};
    case StatementOp::paraCada:
        return {F::variable, F::collection};
    case StatementOp::mientras:
        return {F::condition};
    case StatementOp::llamar:
        return {F::process, F::args, F::into};
    case StatementOp::devolver:
        return {F::value};
    case StatementOp::generarError:
        return {F::message, F::code};
    case StatementOp::finalizar:
        return {};
    }
    return {};
}

QString fieldText(const Statement& statement, StatementField field) {
    if (field == StatementField::params) return statement.params.join(QStringLiteral(", "));
    if (field == StatementField::args) return statement.args.join(QStringLiteral(", "));
    // The cast only lets the const statement use the shared mapping; the member is read and not
    // changed.
    return textMember(const_cast<Statement&>(statement), field)->value_or(QString());
}

// Clearing a text field stores an empty string, not an absent value. fieldText() shows both alike,
// but the statement itself then differs from one whose field was never touched.
void setField(Statement& statement, StatementField field, const QString& text) {
    if (field == StatementField::params) {
        statement.params = splitTrimmed(text, QLatin1Char(','));
    } else if (field == StatementField::args) {
        statement.args = splitTrimmed(text, QLatin1Char(','));
    } else {
        *textMember(statement, field) = text;
    }
}

QString statementSummary(const AppLocalizations& l10n, const Statement& s) {
    // Absent parts read as empty while the joining text stays: an asignar with variable total and
    // no expression yet gives "total = ".
    auto t = [](const std::optional<QString>& text) { return text.value_or(QString()); };
    switch (s.op) {
    case StatementOp::proceso:
        return t(s.name);
    case StatementOp::recibir:
    case StatementOp::definir:
        return t(s.variable);
    case StatementOp::asignar:
        return t(s.variable) + QStringLiteral(" = ") + t(s.expression);
    case StatementOp::consultar:
        return t(s.query) + l10n.text(kBy) + t(s.target);
    case StatementOp::guardar:
        return t(s.target);
    case StatementOp::si:
    case StatementOp::mientras:
        return t(s.condition);
    case StatementOp::paraCada:
        return t(s.collection) + l10n.text(kIn) + t(s.variable);
    case StatementOp::llamar:
        return t(s.process);
    case StatementOp::devolver:
        return t(s.value);
    case StatementOp::generarError:
        return t(s.message);
    case StatementOp::finalizar:
        return {};
    }
    return {};
}

// ---- BlockEditor ----

BlockEditor::BlockEditor(int depth, ChangeCallback onChange, QWidget* parent)
    : QWidget(parent), depth_(depth), onChange_(std::move(onChange)) {
    setObjectName(QStringLiteral("blockEditor%1").arg(depth));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    tilesLayout_ = new QVBoxLayout;
    tilesLayout_->setSpacing(4);
    column->addLayout(tilesLayout_);
    add_ = textButton("addInstructionButton", "chip", this);
    add_->setIcon(icon(QStringLiteral("add"), theme::kAccent, 14));
    add_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px dashed %2; padding: 3px 8px; }")
                            .arg(theme::css(theme::kAccent), rgba(theme::kAccent, 0.45)));
    auto* menu = new QMenu(add_);
    menu->setObjectName(QStringLiteral("instructionMenu"));
    // Built anew at each opening, so the keywords follow the language in use at that time. clear()
    // also deletes the former actions, which belong to the menu, and their connections go with
    // them.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        const AppLocalizations& l10n = AppLocalizations::of(this);
        for (const auto& entry : WireEnumTraits<StatementOp>::entries) {
            const StatementOp op = entry.value;
            QAction* action = menu->addAction(statementKeyword(l10n, op));
            action->setData(int(op));
            connect(action, &QAction::triggered, this, [this, op] { append(op); });
        }
    });
    connect(add_, &QPushButton::clicked, this,
            [this, menu] { menu->popup(add_->mapToGlobal(QPoint(0, add_->height()))); });
    column->addWidget(add_, 0, Qt::AlignLeft);
}

// Adds to the end of this block's own list; a nested block thus extends the body it was given, not
// the outer program. Only the kind is set, the fields keep the defaults of Statement. Before the
// first setList() there is no list and the call does nothing.
void BlockEditor::append(StatementOp op) {
    if (!list_) return;
    Statement statement;
    statement.op = op;
    list_->push_back(std::move(statement));
    onChange_();
}

void BlockEditor::removeAt(int index) {
    if (!list_ || index < 0 || index >= int(list_->size())) return;
    list_->erase(list_->begin() + index);
    // Must be set before onChange_, which may lead straight to setList(). With three statements of
    // one kind, removing position 1 moves the last one there, and its key equals that of the
    // removed tile. Without the mark, that tile would be kept and show the wrong statement's fold
    // state.
    resetFrom_ = index;
    onChange_();
}

// Matches tiles to statements by position and kind. A tile whose key still fits is kept, and with
// it the cursor and fold state, so a refresh after each keystroke does not disturb typing. The
// list is not copied: it must stay alive until the next call replaces the pointer.
void BlockEditor::setList(std::vector<Statement>* list, bool force) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    list_ = list;
    const int count = int(list->size());
    for (int i = 0; i < count; ++i) {
        Statement& statement = (*list)[std::size_t(i)];
        const QString key = QStringLiteral("stmt-%1-%2-%3").arg(depth_).arg(i).arg(wireValue(statement.op));
        // Tiles before resetFrom_ are kept. After removing position 1 of four, tile 0 stays, tiles
        // 1 and 2 are replaced, and the former tile 3 is left over for the loop at the end.
        if (i < tiles_.size() && (tiles_[i]->key() != key || (resetFrom_ >= 0 && i >= resetFrom_))) {
            // Another statement at this place: its tile starts afresh. Later,
            // as the tile's own button may be what led here.
            StatementTile* gone = tiles_.takeAt(i);
            gone->hide();
            gone->deleteLater();
        }
        // True after a tile was taken out above, even if others follow: the one that moved up
        // carries its old position in its key, so it cannot match here.
        if (i >= tiles_.size() || tiles_[i]->key() != key) {
            // The remove callback can hold the plain index because the key contains it as well: a
            // tile is never kept at a position other than the one it was made for.
            auto* tile = new StatementTile(
                key, statement.op, depth_, onChange_, [this, i] { removeAt(i); }, this);
            tilesLayout_->insertWidget(i, tile);
            tile->show();
            tiles_.insert(i, tile);
        }
        // Needed for kept tiles too, as their statement may have moved in memory since the last
        // call.
        tiles_[i]->setStatement(&statement, force);
    }
    // Drops what lies beyond the list. Removing the last statement is handled here alone, since no
    // remaining position reaches resetFrom_.
    while (tiles_.size() > count) {
        StatementTile* gone = tiles_.takeLast();
        gone->hide();
        gone->deleteLater();
    }
    // The mark serves one pass only; if it stayed, later refreshes would rebuild these tiles and
    // lose the cursor.
    resetFrom_ = -1;
    add_->setText(l10n.text(kInstruction));
    add_->setToolTip(l10n.text(kAddInstruction));
}

// ---- StatementTile ----

StatementTile::StatementTile(const QString& key, StatementOp op, int depth, ChangeCallback onChange,
                             std::function<void()> onRemove, QWidget* parent)
    : QFrame(parent),
      key_(key),
      op_(op),
      depth_(depth),
      onChange_(std::move(onChange)),
      _expanded(!_isContainer(op)) {
    setObjectName(QStringLiteral("statementTile"));
    setProperty("key", key);
    auto* outer = new QVBoxLayout(this);
    // The margin counts from the enclosing block, which is already inset by its own tile: 0 at the
    // top level, 14 at depth 1 and 28 at depth 2, added to the insets outside it.
    outer->setContentsMargins(kIndent * depth, 0, 0, 0);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("statementCard"));
    card->setStyleSheet(QStringLiteral("QFrame#statementCard { background: %1; border: 1px solid %2;"
                                       " border-radius: 8px; }")
                            .arg(theme::css(theme::kBackground), theme::css(theme::kDivider)));
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(6, 4, 6, 6);
    column->setSpacing(4);

    header_ = new QWidget(card);
    header_->setObjectName(QStringLiteral("statementHeader"));
    header_->setCursor(Qt::PointingHandCursor);
    // A plain QWidget has no clicked signal, so the header's mouse events are watched in
    // eventFilter().
    header_->installEventFilter(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    arrow_ = iconLabel(header_);
    keyword_ = textLabel("statementKeyword", header_);
    keyword_->setFont(uiFont(10.5, QFont::Bold));
    const QColor chip = _isContainer(op) ? theme::kAccent : theme::kSecondaryText;
    keyword_->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 5px; padding: 1px 6px; }")
            .arg(theme::css(chip), rgba(chip, _isContainer(op) ? 0.16 : 0.10)));
    summary_ = new ElidedLabel(QStringLiteral("statementSummary"), header_);
    summary_->setToolTipFollowsText(true);
    summary_->setFont(uiFont(12));
    remove_ = panelIconButton("removeInstructionButton", QStringLiteral("close"), theme::kFaintText, header_);
    connect(remove_, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
    row->addWidget(arrow_);
    row->addWidget(keyword_);
    row->addWidget(summary_, 1);
    row->addWidget(remove_);
    column->addWidget(header_);

    body_ = new QWidget(card);
    auto* fields = new QVBoxLayout(body_);
    fields->setContentsMargins(0, 2, 0, 0);
    fields->setSpacing(4);
    // Fields and nested editors are built once from the kind and never rebuilt. That is why the
    // key includes the kind: a statement of another kind needs another tile.
    for (StatementField field : fieldsOf(op)) {
        LineField* edit = lineField("statementField", body_);
        edit->setProperty("field", int(field));
        connect(edit, &LineField::edited, this, [this, field](const QString& text) { _set(field, text); });
        fields->addWidget(edit);
        _ctrl.append({field, edit});
    }
    if (op == StatementOp::finalizar) {
        finishText_ = wrappedLabel("finishText", theme::kFaintText, body_);
        fields->addWidget(finishText_);
    }
    // A si has two lists, first THEN and then ELSE; the other containers have one body, the rest
    // none. setStatement() relies on this order.
    const int lists = op == StatementOp::si ? 2 : _isContainer(op) ? 1 : 0;
    for (int i = 0; i < lists; ++i) {
        QLabel* label = sectionLabel("nestedListLabel", body_);
        // This does not recurse without end: a new BlockEditor has no tiles until setList() gives
        // it statements, so the nesting goes as deep as the program does. The shared callback lets
        // a change at any depth reach the panel's owner.
        auto* editor = new BlockEditor(depth + 1, onChange_, body_);
        fields->addWidget(label);
        fields->addWidget(editor);
        lists_.append({label, editor});
    }
    column->addWidget(body_);
    // Applies the starting state to the body and draws the arrow for the first time; until here
    // _expanded is only a stored value.
    setExpanded(_expanded);
}

void StatementTile::setExpanded(bool expanded) {
    _expanded = expanded;
    body_->setVisible(expanded);
    arrow_->setPixmap(iconPixmap(expanded ? QStringLiteral("expand_more") : QStringLiteral("chevron_right"),
                                 theme::kSecondaryText, 16, devicePixelRatioF()));
}

bool StatementTile::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Acts on release and only inside the header, so pressing and dragging away cancels the
        // toggle, as with a button.
        if (mouse->button() == Qt::LeftButton && header_->rect().contains(mouse->position().toPoint())) {
            setExpanded(!_expanded);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// The program is changed before the callback runs, so whoever it notifies already sees the new
// text.
void StatementTile::_set(StatementField field, const QString& text) {
    if (!statement_) return;
    setField(*statement_, field, text);
    onChange_();
}

// Points the tile at its statement and brings the widgets in line with it. The statement must be
// of the kind the tile was built for, since the fields and nested lists are fixed by op_. The
// pointer is kept for later edits.
void StatementTile::setStatement(Statement* statement, bool force) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    statement_ = statement;
    setTextIfChanged(keyword_, statementKeyword(l10n, op_));
    summary_->setText(boundedText(statementSummary(l10n, *statement)));
    remove_->setToolTip(l10n.text(kRemoveInstruction));
    for (auto& [field, edit] : _ctrl) {
        edit->setPlaceholderText(fieldLabel(l10n, op_, field));
        // The placeholder disappears once the field has text; the tooltip keeps the label within
        // reach.
        edit->setToolTip(edit->placeholderText());
        // Lists are compared after splitting, not as text. If "a,b" was typed, the stored list is
        // joined as "a, b"; the texts differ, but splitting the field the way setField() did gives
        // the same list, so it counts as matching and the typed spacing can stay.
        const bool list = field == StatementField::params || field == StatementField::args;
        const QString stored = fieldText(*statement, field);
        const bool matches = list
                                 ? splitTrimmed(edit->wholeText(), QLatin1Char(',')) ==
                                       (field == StatementField::params ? statement->params : statement->args)
                                 : sameText(edit->wholeText(), stored);
        syncLine(edit, stored, force, matches);
    }
    if (finishText_) setTextIfChanged(finishText_, l10n.text(kFinish));
    for (int i = 0; i < lists_.size(); ++i) {
        auto& [label, editor] = lists_[i];
        // For a si, position 0 is the THEN list and position 1 the ELSE list, as the constructor
        // added them; in other containers neither flag is set and the list is the body.
        const bool ifThen = op_ == StatementOp::si && i == 0;
        const bool ifElse = op_ == StatementOp::si && i == 1;
        setTextIfChanged(label, l10n.text(ifThen ? kThen : ifElse ? kElse : kBody));
        editor->setList(ifThen   ? &statement->thenBody
                        : ifElse ? &statement->elseBody
                                 : &statement->body,
                        force);
    }
}

// ---- PseudocodePanel ----

PseudocodePanel::PseudocodePanel(VermiluxCore* core, ChangeCallback onChange, QWidget* parent)
    : QWidget(parent), core_(core) {
    setObjectName(QStringLiteral("pseudocodePanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("renderedPseudocode"));
    // Program text may contain characters such as < and >; with the default format a label could
    // take them for markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setWordWrap(true);
    text_->setFont(monospaceFont(12));
    text_->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px;"
                                        " padding: 8px; }")
                             .arg(theme::css(theme::kBackground), theme::css(theme::kDivider)));
    column->addWidget(text_);
    // The panel does not listen for changes itself. The callback goes to the owner, and the
    // rendered text stays as it is until setProgram() is called again.
    root_ = new BlockEditor(0, std::move(onChange), this);
    column->addWidget(root_);
}

// The tiles edit the given program directly, so it must outlive the panel's use of it or be
// replaced by another call first.
void PseudocodePanel::setProgram(Program* program, bool force) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    program_ = program;
    QString text;
    QColor colour = theme::kText;
    try {
        // Without a core the text is empty, which leads to the same placeholder as a program that
        // renders to nothing.
        text = core_ ? core_->renderPseudocode(*program, l10n.localeName()) : QString();
        if (text.isEmpty()) {
            text = l10n.text(kNoPseudocode);
            colour = theme::kFaintText;
        }
    } catch (const AppException& error) {
        // The core refused the program: its reason stands in for the text.
        text = error.message();
        colour = theme::kError;
    } catch (const std::exception& error) {
        text = QString::fromUtf8(error.what());
        colour = theme::kError;
    }
    // Compared with the full text and not with the label, which may hold a shortened one.
    // Unchanged text is not set again, so a selection made with the mouse can survive a refresh.
    if (!sameText(rendered_, text)) {
        rendered_ = text;
        // A label lays out all it holds: a long program shows its first lines.
        text_->setText(boundedText(text));
    }
    setSheet(text_,
             QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px;"
                            " padding: 8px; color: %3; }")
                 .arg(theme::css(theme::kBackground), theme::css(theme::kDivider), theme::css(colour)));
    // Runs after a failed render as well, so the blocks stay editable and the statement that the
    // core refused can be corrected.
    root_->setList(&program->statements, force);
}

QString PseudocodePanel::shownText() const {
    return rendered_;
}

}  // namespace vx::app
