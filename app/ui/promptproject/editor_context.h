// What a module editor is given to build its content: the screen's state,
// the anchors of the page, and builders that bind each piece to a reader of
// the working document and a writer through the screen's edit step. Every
// bound piece re-reads its value at each refresh (sync), so an edit never
// rebuilds the page; the page is built anew only when the document's shape
// changes (see documentShape).
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "common/json_reader.h"
#include "common/wire_enum.h"
#include "ui/promptproject/form_controls.h"
#include "ui/promptproject/lazy_rows.h"
#include "ui/promptproject/record_card.h"

class QVBoxLayout;
class QWidget;

namespace vx::app {
class PromptProjectEditor;
class PromptProjectViewState;
}  // namespace vx::app

namespace vx::app::pp {

// The text form of a record's key: a text as it is, a missing key or null
// `fallback`, any other value its JSON text.
using read::textOf;
// The text entries of a list member.
QStringList stringsOf(const Json* map, const char* key);

// The structure of a document that decides which pieces a page holds: the
// lists of records with their ids, and the few values that show or hide a
// piece (a note's status, a field's key). Plain texts and lists of texts are
// left out, so typing never changes it.
QString documentShape(const Json& document);

// The screen's expanded flags as the cards read and write them.
ExpansionFlags stateFlags(PromptProjectViewState& state);

class EditorContext {
public:
    using Write = std::function<void(PromptProjectEditor&, const QString&)>;
    using WriteList = std::function<void(PromptProjectEditor&, const QStringList&)>;
    using Read = std::function<QString()>;
    using ReadList = std::function<QStringList()>;

    EditorContext(PromptProjectViewState& state, AnchorRegistry& anchors);

    PromptProjectViewState& state() const { return state_; }
    PromptProjectEditor& editor() const;
    const Json& document() const;
    QString promptProjectId() const;
    ExpansionFlags flags() const;

    // The change through the screen's edit step.
    void edit(const std::function<void(PromptProjectEditor&)>& change) const;

    // Runs every reader again.
    void sync();
    void onSync(std::function<void()> sync) { syncs_.append(std::move(sync)); }
    void clear() { syncs_.clear(); }

    // The first object of a document list (a dotted path from the root)
    // whose id reads as `id`; null when there is none.
    const Json* record(const QString& listPath, const QString& id) const;
    // The value at a dotted path from the root; null when missing.
    const Json* at(const QString& path) const;
    // The object entries of that list.
    QList<const Json*> records(const QString& listPath) const;

    // Bound pieces, added to `layout`.
    EditText* text(QVBoxLayout* layout, const QString& label, const Read& read, Write write, int lines = 1,
                   bool compact = false);
    EditList* list(QVBoxLayout* layout, const QString& label, const ReadList& read, WriteList write,
                   Family family = Family::editor);
    // A text field bound to `key` of the record `id` of a root list.
    EditText* recordText(QVBoxLayout* layout, const QString& list, const QString& id, const QString& label,
                         const char* key, int lines = 1);
    EnumChips* chips(QVBoxLayout* layout, const QString& label, const Read& read, const QStringList& values,
                     Write write, const EnumChips::LabelOf& labelOf = nullptr);
    EnumDropdown* dropdown(QVBoxLayout* layout, const QString& label, const Read& read,
                           const QStringList& values, Write write, const QMap<QString, QString>& labels = {});

    // Wraps the last widget added to `layout` as the anchor `name`.
    AnchorFrame* anchorLast(QVBoxLayout* layout, const QString& name);
    AnchorFrame* anchor(const QString& name, QWidget* content);

    // Where the page builds its record rows; null builds each at once.
    void setLazyRows(LazyRows* rows) { lazy_ = rows; }
    // A row of one record (its card and what goes with it), built when it
    // comes near the viewport, at once when `now` is set; `anchors` as for
    // LazyRows::add.
    void row(QVBoxLayout* layout, const QString& recordId, bool now, LazyRows::Build build,
             const QStringList& anchors = {});
    // Whether the record's card opens when made: its expanded flag, else
    // `initiallyExpanded`.
    bool opensAtFirst(const QString& recordId, bool initiallyExpanded) const;

    // The record card of one record of a list; its title re-read at each sync.
    // Outside a row it is a row of its own, and null until that is built.
    RecordCard* card(QVBoxLayout* layout, const QString& recordId, const Read& title, bool initiallyExpanded,
                     ExpandableSection::Builder builder, std::function<void()> onRemove);
    // The collapsible details section `key` (prompt-project id + "-" + key).
    ExpandableSection* details(QVBoxLayout* layout, const QString& key, const QString& title,
                               ExpandableSection::Builder builder);

private:
    PromptProjectViewState& state_;
    AnchorRegistry& anchors_;
    LazyRows* lazy_ = nullptr;
    QList<std::function<void()>> syncs_;
};

}  // namespace vx::app::pp
