// The pseudocode block editor: a spec's program as a tree of statement
// tiles under the text that the core renders from it. Statements are made
// from a menu and their fields typed one by one; the text is never parsed.
#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "l10n/app_localizations.h"
#include "model/spec.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vx::app {

class ElidedLabel;
class LineField;
class VermiluxCore;

using ChangeCallback = std::function<void()>;

// The statement fields a tile may offer, in the order tiles show them.
enum class StatementField {
    name,
    params,
    variable,
    source,
    dataType,
    value,
    expression,
    target,
    query,
    into,
    condition,
    collection,
    process,
    args,
    message,
    code,
};

bool _isContainer(StatementOp op);
// The fields that a kind's tile offers, in order.
QList<StatementField> fieldsOf(StatementOp op);
// The one-line summary in a tile's header.
QString statementSummary(const AppLocalizations& l10n, const Statement& statement);
// A field's text: absent texts are empty, params and args joined with ", ".
QString fieldText(const Statement& statement, StatementField field);
// Writes a typed text into the field, exactly as typed (params and args split at commas).
void setField(Statement& statement, StatementField field, const QString& text);

class StatementTile;

// One list of statements with its add button; the tile at position i is
// kept while its key "stmt-<depth>-<i>-<kind>" stays.
class BlockEditor : public QWidget {
    Q_OBJECT
public:
    BlockEditor(int depth, ChangeCallback onChange, QWidget* parent);

    void setList(std::vector<Statement>* list, bool force);
    const QList<StatementTile*>& tiles() const { return tiles_; }

private:
    void append(StatementOp op);
    void removeAt(int index);

    int depth_;
    ChangeCallback onChange_;
    std::vector<Statement>* list_ = nullptr;
    // After a removal the statements that followed start afresh in new tiles.
    int resetFrom_ = -1;
    QVBoxLayout* tilesLayout_ = nullptr;
    QList<StatementTile*> tiles_;
    QPushButton* add_ = nullptr;
};

class StatementTile : public QFrame {
    Q_OBJECT
public:
    StatementTile(const QString& key, StatementOp op, int depth, ChangeCallback onChange,
                  std::function<void()> onRemove, QWidget* parent);

    const QString& key() const { return key_; }
    bool expanded() const { return _expanded; }
    void setExpanded(bool expanded);
    void setStatement(Statement* statement, bool force);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _set(StatementField field, const QString& text);

    QString key_;
    StatementOp op_;
    int depth_;
    ChangeCallback onChange_;
    Statement* statement_ = nullptr;
    bool _expanded;
    QWidget* header_ = nullptr;
    QLabel* arrow_ = nullptr;
    QLabel* keyword_ = nullptr;
    ElidedLabel* summary_ = nullptr;
    QToolButton* remove_ = nullptr;
    QWidget* body_ = nullptr;
    QList<std::pair<StatementField, LineField*>> _ctrl;
    QLabel* finishText_ = nullptr;
    QList<std::pair<QLabel*, BlockEditor*>> lists_;
};

class PseudocodePanel : public QWidget {
    Q_OBJECT
public:
    PseudocodePanel(VermiluxCore* core, ChangeCallback onChange, QWidget* parent);

    // Renders the program and shows its blocks; `force`: another program.
    void setProgram(Program* program, bool force);
    // The rendered text, or the message of a failed render; the label shows
    // the start of a long one.
    QString shownText() const;

private:
    VermiluxCore* core_;
    Program* program_ = nullptr;
    QString rendered_;
    QLabel* text_ = nullptr;
    BlockEditor* root_ = nullptr;
};

}  // namespace vx::app
