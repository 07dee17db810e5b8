/*
 * Binds editor widgets to the working document in both directions. A builder reads the value once
 * to make its widget, adds it to the layout and registers a closure that refreshes it; user input
 * travels back through the view state's edit step, which runs the given writer. sync() then runs
 * the registered closures in the order they were added. Readers look records up by path and id at
 * every call instead of keeping pointers into the JSON, since an edit may move what those point
 * at. With lazy rows set, a record card asked for outside a row is queued and made later.
 */
#include "ui/promptproject/editor_context.h"

#include <QVBoxLayout>
#include <QWidget>

#include "common/json_reader.h"
#include "services/prompt_project_editor.h"
#include "state/prompt_project_view_state.h"

namespace vx::app::pp {
namespace {

// Values that show or hide a piece, or name a record.
bool shapeKey(const std::string& key) {
    // A change to one of these values changes the shape text, and with it calls for a new page; a
    // change to another plain value, such as a title, leaves the shape as it was.
    return key == "id" || key == "status" || key == "key" || key == "skill_id" || key == "mockup_id";
}

// Appends the structure of `value` to `out`, depth first.
// {"notes":[{"id":"n1","status":"open","text":"x"}]} gives notes{[id=n1;status=open;,]}: the text
// is left out, the id and status are kept.
void shapeOf(const Json& value, QString& out) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            // A program is shown as text; its statements are no shape.
            if (it.key() == "pseudocode") continue;
            if (it->is_array() || it->is_object()) {
                QString inner;
                shapeOf(*it, inner);
                // A member with nothing structural inside leaves no trace, not even its key. A
                // list of texts can therefore grow from empty to ten entries without changing the
                // shape, while its first record would.
                if (!inner.isEmpty())
                    out += QString::fromStdString(it.key()) + QLatin1Char('{') + inner + QLatin1Char('}');
            } else if (shapeKey(it.key())) {
                // Texts go in bare, other values as JSON text, so the number 7 and the text "7"
                // both read id=7; and a null reads id=null;.
                out += QString::fromStdString(it.key()) + QLatin1Char('=') +
                       (it->is_string() ? QString::fromStdString(it->get<std::string>())
                                        : QString::fromStdString(it->dump())) +
                       QLatin1Char(';');
            }
        }
        return;
    }
    if (value.is_array()) {
        // Lists of texts are shown by their list piece.
        bool records = false;
        // One record among the entries is enough to count the whole list. Each entry then adds a
        // comma, so two records without any shape key still show as [,,] and adding a third is
        // noticed.
        for (const Json& item : value)
            records = records || item.is_object() || item.is_array();
        if (!records) return;
        out += QLatin1Char('[');
        for (const Json& item : value) {
            shapeOf(item, out);
            out += QLatin1Char(',');
        }
        out += QLatin1Char(']');
    }
}

// Follows object members only; a list on the way ends the walk with null, as there is no step by
// index. An empty path has no parts and returns the root. The result points into `document` and
// must not be kept across a change to it.
const Json* walk(const Json& document, const QString& path) {
    const Json* at = &document;
    for (const QString& part : path.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        if (!at->is_object()) return nullptr;
        auto it = at->find(part.toStdString());
        if (it == at->end()) return nullptr;
        at = &*it;
    }
    return at;
}

}  // namespace

// Entries that are not texts are dropped, so an index into the result need not match the JSON
// list: ["a", 3, "b"] gives a, b, with "b" at 1 instead of 2.
QStringList stringsOf(const Json* map, const char* key) {
    QStringList result;
    if (!map || !map->is_object()) return result;
    auto it = map->find(key);
    if (it == map->end() || !it->is_array()) return result;
    for (const Json& item : *it) {
        if (item.is_string()) result.append(QString::fromStdString(item.get<std::string>()));
    }
    return result;
}

QString documentShape(const Json& document) {
    QString out;
    shapeOf(document, out);
    return out;
}

EditorContext::EditorContext(PromptProjectViewState& state, AnchorRegistry& anchors)
    : state_(state), anchors_(anchors) {}

// The state must hold an editor by now; this and document() dereference it unchecked.
PromptProjectEditor& EditorContext::editor() const {
    return *state_.editor();
}

const Json& EditorContext::document() const {
    return state_.editor()->workingDocument();
}

QString EditorContext::promptProjectId() const {
    return state_.promptProjectId();
}

ExpansionFlags EditorContext::flags() const {
    return stateFlags(state_);
}

// Both functions keep the address of `target`, so the state has to outlive every card or section
// that was given these flags.
ExpansionFlags stateFlags(PromptProjectViewState& target) {
    PromptProjectViewState* state = &target;
    return ExpansionFlags{[state](const QString& key) -> std::optional<bool> {
                              // The state answers with a default; ask twice to tell "unset".
                              const bool open = state->isExpanded(key, true);
                              // An unset key echoes the default, true and then false, so the
                              // answers differ. A stored false answers false both times and is
                              // returned as a real choice.
                              if (open != state->isExpanded(key, false)) return std::nullopt;
                              return open;
                          },
                          [state](const QString& key, bool open) { state->setExpanded(key, open); }};
}

void EditorContext::edit(const std::function<void(PromptProjectEditor&)>& change) const {
    state_._edit(change);
}

void EditorContext::sync() {
    // A copy: a sync may build a card that adds its own pieces.
    const QList<std::function<void()>> syncs = syncs_;
    // Pieces registered during this pass are not run until the next one; they have just read their
    // values while being built.
    for (const auto& sync : syncs)
        sync();
}

// Ids are compared in text form, so a numeric id 7 is found by "7". The pointer is good only until
// the document changes, which is why the bound readers call this again each time.
const Json* EditorContext::record(const QString& listPath, const QString& id) const {
    const Json* list = walk(document(), listPath);
    if (!list || !list->is_array()) return nullptr;
    for (const Json& item : *list) {
        if (item.is_object() && textOf(item, "id") == id) return &item;
    }
    return nullptr;
}

const Json* EditorContext::at(const QString& path) const {
    return walk(document(), path);
}

QList<const Json*> EditorContext::records(const QString& listPath) const {
    return read::mapsOf(walk(document(), listPath));
}

// `layout` must already belong to a widget, which becomes the parent of the new piece. The change
// callback keeps the state and the writer but not this context, whereas `read` may well depend on
// the context.
EditText* EditorContext::text(QVBoxLayout* layout, const QString& label, const Read& read, Write write,
                              int lines, bool compact) {
    PromptProjectViewState* state = &state_;
    auto* piece = new EditText(
        label, read(),
        [state, write](const QString& value) {
            state->_edit([&](PromptProjectEditor& e) { write(e, value); });
        },
        lines, compact, layout->parentWidget());
    layout->addWidget(piece);
    // The closure stays registered until clear(), possibly longer than the widget lives. The guard
    // turns null when the widget is deleted, and then neither the widget nor the reader is
    // touched.
    QPointer<EditText> guard(piece);
    onSync([guard, read] {
        if (guard) guard->sync(read());
    });
    return piece;
}

// The record is found anew by id at each read and write, so reordering the list does no harm. The
// reader keeps `key` as a bare pointer, so it must be a string that lasts, such as a literal; the
// writer holds its own copy.
EditText* EditorContext::recordText(QVBoxLayout* layout, const QString& list, const QString& id,
                                    const QString& label, const char* key, int lines) {
    const QString k = QString::fromLatin1(key);
    return text(
        layout, label, [this, list, id, key] { return textOf(record(list, id), key); },
        [list, id, k](PromptProjectEditor& e, const QString& v) {
            e.updateMap(QString(), list, id, k, Json(v.toStdString()));
        },
        lines);
}

// The writer receives the complete new list, not the one entry that was added or removed.
EditList* EditorContext::list(QVBoxLayout* layout, const QString& label, const ReadList& read,
                              WriteList write, Family family) {
    PromptProjectViewState* state = &state_;
    auto* piece = new EditList(
        label, read(),
        [state, write](const QStringList& values) {
            state->_edit([&](PromptProjectEditor& e) { write(e, values); });
        },
        family, layout->parentWidget());
    layout->addWidget(piece);
    QPointer<EditList> guard(piece);
    onSync([guard, read] {
        if (guard) guard->sync(read());
    });
    return piece;
}

// The set of values and their labels are fixed when the chips are made; a sync only moves the mark
// to another chip.
EnumChips* EditorContext::chips(QVBoxLayout* layout, const QString& label, const Read& read,
                                const QStringList& values, Write write, const EnumChips::LabelOf& labelOf) {
    PromptProjectViewState* state = &state_;
    auto* piece = new EnumChips(
        label, read(), values,
        [state, write](const QString& value) {
            state->_edit([&](PromptProjectEditor& e) { write(e, value); });
        },
        labelOf, layout->parentWidget());
    layout->addWidget(piece);
    QPointer<EnumChips> guard(piece);
    onSync([guard, read] {
        if (guard) guard->sync(read());
    });
    return piece;
}

// A sync selects another item but leaves the items themselves alone. A caller whose values change
// has to call syncItems on the returned piece.
EnumDropdown* EditorContext::dropdown(QVBoxLayout* layout, const QString& label, const Read& read,
                                      const QStringList& values, Write write,
                                      const QMap<QString, QString>& labels) {
    PromptProjectViewState* state = &state_;
    auto* piece = new EnumDropdown(
        label, read(), values,
        [state, write](const QString& value) {
            state->_edit([&](PromptProjectEditor& e) { write(e, value); });
        },
        labels, layout->parentWidget());
    layout->addWidget(piece);
    QPointer<EnumDropdown> guard(piece);
    onSync([guard, read] {
        if (guard) guard->sync(read());
    });
    return piece;
}

AnchorFrame* EditorContext::anchor(const QString& name, QWidget* content) {
    return anchors_.wrap(name, content);
}

// Returns null and leaves the layout untouched when it is empty or ends in a spacer or a nested
// layout, as those have no widget to wrap.
AnchorFrame* EditorContext::anchorLast(QVBoxLayout* layout, const QString& name) {
    QLayoutItem* last = layout->count() > 0 ? layout->itemAt(layout->count() - 1) : nullptr;
    QWidget* content = last ? last->widget() : nullptr;
    if (!content) return nullptr;
    // The widget gives up its place before it is wrapped; the frame then takes that same last
    // place.
    layout->removeWidget(content);
    AnchorFrame* frame = anchors_.wrap(name, content, layout->parentWidget());
    layout->addWidget(frame);
    return frame;
}

// While a row is being built, building() is true and nested rows are made on the spot. Without
// that test a card inside a row would queue itself again instead of appearing.
void EditorContext::row(QVBoxLayout* layout, const QString& recordId, bool now, LazyRows::Build build,
                        const QStringList& anchors) {
    if (lazy_ && !lazy_->building()) {
        lazy_->add(layout, recordId, now, std::move(build), anchors);
    } else if (build) {
        build(layout);
    }
}

// value_or steps in only for an unset flag, so a card the user closed stays closed even when
// `initiallyExpanded` is true.
bool EditorContext::opensAtFirst(const QString& recordId, bool initiallyExpanded) const {
    return flags().get(state_.expansionKey(recordId)).value_or(initiallyExpanded);
}

RecordCard* EditorContext::card(QVBoxLayout* layout, const QString& recordId, const Read& title,
                                bool initiallyExpanded, ExpandableSection::Builder builder,
                                std::function<void()> onRemove) {
    // First pass: the card queues a call to itself as a row. When the row is built, the second
    // call finds building() true and falls through to the code below. A card that starts open is
    // asked for at once.
    if (lazy_ && !lazy_->building()) {
        row(layout, recordId, opensAtFirst(recordId, initiallyExpanded),
            [this, recordId, title, initiallyExpanded, builder = std::move(builder),
             onRemove = std::move(onRemove)](QVBoxLayout* inner) {
                // The captures are const in this lambda, so the builder and the remove callback
                // are copied here, not moved, and the row keeps its own.
                card(inner, recordId, title, initiallyExpanded, builder, onRemove);
            });
        return nullptr;
    }
    // Made inside the page: a widget moved under the screen's style sheet is
    // polished again.
    auto* piece = new RecordCard(promptProjectId(), recordId, title(), initiallyExpanded, flags(),
                                 std::move(builder), std::move(onRemove), layout->parentWidget());
    layout->addWidget(piece);
    // Wraps whatever is last in the layout, so nothing may be added between the card and this
    // call. A record c1 gets the anchor record-c1.
    anchorLast(layout, QStringLiteral("record-") + recordId);
    QPointer<RecordCard> guard(piece);
    onSync([guard, title] {
        if (!guard) return;
        guard->syncRecordTitle(title());
        guard->syncFromFlag();
    });
    return piece;
}

// Starts closed unless its flag says otherwise. Unlike a card it is built at once, and its title
// stays as given: a sync follows the flag alone.
ExpandableSection* EditorContext::details(QVBoxLayout* layout, const QString& key, const QString& title,
                                          ExpandableSection::Builder builder) {
    auto* piece = new ExpandableSection(ExpandableSection::Style::details, state_.expansionKey(key), title,
                                        false, flags(), std::move(builder), layout->parentWidget());
    layout->addWidget(piece);
    QPointer<ExpandableSection> guard(piece);
    onSync([guard] {
        if (guard) guard->syncFromFlag();
    });
    return piece;
}

}  // namespace vx::app::pp
