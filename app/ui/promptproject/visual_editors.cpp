// The visual-design editor with its palette rows, and the mockups editor with
// the thumbnail of each linked screen and the link dialog.
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "model/mockup.h"
#include "services/prompt_project_editor.h"
#include "state/app_state.h"
#include "state/prompt_project_view_state.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/mockups/mockup_preview.h"
#include "ui/promptproject/editor_context.h"
#include "ui/promptproject/module_editors.h"
#include "ui/promptproject/pp_widgets.h"

namespace vx::app::pp {
namespace {

constexpr Text kIdentity{"Identity", "Identidad"};
constexpr Text kStyle{"Style", "Estilo"};
constexpr Text kNavigation{"Navigation", "Navegación"};
constexpr Text kResponsive{"Responsive", "Responsive"};
constexpr Text kTypography{"Typography", "Tipografía"};
constexpr Text kComponents{"Components", "Componentes"};
constexpr Text kAssets{"Asset sources", "Fuentes de recursos"};
constexpr Text kPalette{"Palette", "Paleta"};
constexpr Text kAddColor{"Add color", "Añadir color"};
constexpr Text kVisualEditorsName{"Name", "Nombre"};
constexpr Text kHex{"Hex", "Hex"};
constexpr Text kUsage{"Usage", "Uso"};
constexpr Text kVisualEditorsRemove{"Remove", "Quitar"};

constexpr Text kEditScreens{"Edit screens", "Editar pantallas"};
constexpr Text kLinkMockup{"Link mockup", "Vincular mockup"};
constexpr Text kNoMockups{"No mockups linked yet.", "Sin mockups vinculados todavía."};
constexpr Text kScreen{"Screen or process", "Pantalla o proceso"};
constexpr Text kNotes{"Notes", "Notas"};
constexpr Text kUnavailable{
    "The linked screen is no longer available. You can unlink it and choose another.",
    "La pantalla vinculada ya no está disponible. Puede desvincularla y elegir otra."};
constexpr Text kOpenScreen{"Open this screen", "Abrir esta pantalla"};
constexpr Text kNothingToLink{"No mockups to link: create one in the Mockups view.",
                              "No hay mockups que vincular: crea uno en la vista de Mockups."};

// Gives the entry at a position, or null when the path leads to no array or the index is outside
// it; a list of 3 accepts 0 to 2. The range check matters because row callbacks keep their index
// and may ask again after a removal has shortened the list. The pointer is good only until the
// document changes, so use it at once and do not store it.
const Json* entryAt(EditorContext& c, const char* path, int index) {
    const Json* list = c.at(QString::fromLatin1(path));
    if (!list || !list->is_array() || index < 0 || index >= int(list->size())) return nullptr;
    return &(*list)[size_t(index)];
}

}  // namespace

// The swatch of a palette entry: six hexadecimal digits once every "#" is
// removed, else the neutral grey.
QColor swatchColour(const QString& hex) {
    QString digits = hex;
    digits.remove(QLatin1Char('#'));
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    // Both tests are needed. "FFF" parses well, but as 0x000FFF it would come out as (0, 15, 255),
    // so the length rules it out; "12345G" has the right length but does not parse. "#1E90FF"
    // passes and gives (30, 144, 255).
    if (digits.size() != 6 || !ok) return kSwatchGrey;
    return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

namespace {

class Swatch : public QWidget {
public:
    Swatch() { setFixedSize(18, 18); }
    void setColour(const QColor& colour) {
        // Syncing calls this whether or not the colour changed; leaving early saves a repaint.
        if (colour == colour_) return;
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kSwatchGrey, 1));
        painter.setBrush(colour_);
        // The half-pixel inset puts the centre of the 1-wide pen on pixel centres: the 18 by 18
        // box is drawn from 0.5 to 17.5, so the outline stays sharp and is not clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

private:
    QColor colour_ = kSwatchGrey;
};

// Loads the linked mockup and returns its preview with a button to open it. A std::exception on
// the way, such as from the lookup, yields a muted note instead, so the card around it is still
// built and the reference can still be removed.
QWidget* mockupThumbnail(EditorContext& c, const QString& mockupId) {
    try {
        const Mockup mockup = c.state().mockup(mockupId);
        auto* block = new QWidget;
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        auto* preview = new MockupPreview(mockup.document);
        preview->setFixedHeight(220);
        column->addWidget(preview);
        QPushButton* open = button(tx(kOpenScreen), "text", QStringLiteral("open_in_new"));
        open->setObjectName(QStringLiteral("architecture-edit-mockup-") + mockupId);
        // The click handler takes the application state and the id, not `c`, so it does not depend
        // on the editor context staying alive.
        AppState* app = c.state().app();
        QObject::connect(open, &QPushButton::clicked, open, [app, mockupId] {
            // Selected before the switch, so the choice is already in place when the mockups view
            // comes up.
            app->selectedMockupId = mockupId;
            app->setView(AppView::mockups);
        });
        column->addWidget(open, 0, Qt::AlignLeft);
        return block;
    } catch (const std::exception&) {
        return muted(tx(kUnavailable));
    }
}

// Offers the project's mockups that are not linked yet and adds a reference to the one clicked. No
// dialog opens when loading fails or when nothing is left to offer, which includes the case that
// every mockup is already linked.
void linkMockup(EditorContext& c, QWidget* anchor) {
    PromptProjectViewState& state = c.state();
    QSet<QString> linked;
    for (const Json* ref : c.records(QStringLiteral("mockups")))
        linked.insert(textOf(ref, "mockup_id"));
    QList<MockupSummary> offered;
    try {
        for (const MockupSummary& summary : state.projectMockups()) {
            if (!linked.contains(summary.id)) offered.append(summary);
        }
    } catch (const std::exception& error) {
        state._showFailure(error);
        return;
    }
    if (offered.isEmpty()) {
        showSnackBar(anchor, tx(kNothingToLink));
        return;
    }
    // Turns null if the state is destroyed while the dialog runs its event loop.
    QPointer<PromptProjectViewState> alive(&state);
    QDialog dialog(anchor->window());
    dialog.setObjectName(QStringLiteral("link-mockup-dialog"));
    dialog.setWindowTitle(tx(kLinkMockup));
    dialog.setStyleSheet(screenStyle() +
                         QStringLiteral("QDialog { background: %1; }").arg(theme::css(theme::kPanel)));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label(tx(kLinkMockup), 16, theme::kText, true));
    auto* rows = new QListWidget(&dialog);
    rows->setObjectName(QStringLiteral("link-mockup-list"));
    for (const MockupSummary& summary : offered) {
        // The row is drawn by its widget; clicks go through it to the list.
        auto* item = new QListWidgetItem(rows);
        item->setData(Qt::UserRole, summary.id);
        // The item has no text of its own, because its widget does the drawing; this role gives
        // screen readers the name.
        item->setData(Qt::AccessibleTextRole, summary.name);
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("link-mockup-row"));
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 12, 6);
        line->setSpacing(10);
        auto* phone = new QLabel;
        // Rendered at the list's device pixel ratio, so the icon stays sharp on high-density
        // screens.
        phone->setPixmap(
            iconPixmap(QStringLiteral("smartphone"), theme::kAccent, 18, rows->devicePixelRatioF()));
        line->addWidget(phone);
        QLabel* name = label(summary.name, 13, theme::kText);
        name->setObjectName(QStringLiteral("link-mockup-name"));
        name->setWordWrap(false);
        line->addWidget(name, 1);
        QLabel* revision =
            label(QStringLiteral("v") + QString::number(summary.revision), 11, theme::kSecondaryText);
        revision->setObjectName(QStringLiteral("link-mockup-revision"));
        revision->setWordWrap(false);
        revision->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(revision);
        // Taken after all labels are in the row, since the hint is computed from them. Without it
        // the item, having no text, would not be sized for its widget.
        item->setSizeHint(row->sizeHint());
        rows->setItemWidget(item, row);
    }
    layout->addWidget(rows);
    std::optional<MockupSummary> chosen;
    QObject::connect(rows, &QListWidget::itemClicked, &dialog, [&](QListWidgetItem* item) {
        // The row number serves as the index into `offered` because every entry was added in that
        // order, with no filter or sorting. Adding either would mean going by the id stored in the
        // item.
        chosen = offered.value(rows->row(item));
        dialog.accept();
    });
    dialog.resize(420, 320);
    const PromptProjectEditor* started = state.editor();
    // `alive` is tested before `state` is used again. If another editor is in place by now, the
    // choice is dropped, as the list was offered for the earlier document.
    if (dialog.exec() != QDialog::Accepted || !chosen || !alive || state.editor() != started) return;
    // Through the screen's state: the page that opened the dialog may have
    // been built anew while it was open.
    state._edit([&](PromptProjectEditor& e) {
        e.addMap(QString(), QStringLiteral("mockups"), mockupReference(chosen->id, chosen->name),
                 QStringLiteral("m"));
    });
}

// References have no id of their own once read back from the core: a row
// addresses its reference by position. The editor's operations address by
// id, so the row lends the reference a passing id for the one operation.
template <class Operation>
void atReference(PromptProjectEditor& e, int index, Operation operation) {
    // This changes the working document directly, so call it from within an edit, as the callers
    // below do. A missing list, an index outside it or an entry that is no object ends the call
    // without running the operation.
    Json& document = e.workingDocument();
    if (!document.contains("mockups") || !document["mockups"].is_array()) return;
    Json& list = document["mockups"];
    if (index < 0 || index >= int(list.size()) || !list[size_t(index)].is_object()) return;
    Json& ref = list[size_t(index)];
    const bool lent = !ref.contains("id");
    // An existing id is used as it stands. Otherwise position 2, for example, is lent "\x01row-2";
    // the leading control character keeps it apart from ordinary ids.
    const QString id = lent ? QStringLiteral("\x01row-") + QString::number(index) : textOf(ref, "id");
    if (lent) ref["id"] = id.toStdString();
    // After this call `ref` must not be used: removing entry 1 of 3 moves the last entry into its
    // slot, and removing the last leaves no slot at all. That is why the loop below searches the
    // list by id instead of going back to `index`.
    operation(id);
    // The reference may be gone (removed); a lent id leaves with it.
    for (Json& entry : list) {
        if (lent && entry.is_object() && textOf(entry, "id") == id) entry.erase("id");
    }
}

}  // namespace

// Lays out single texts, then string lists, then one row per palette colour. As in the other
// editors, the callbacks hold `c` by reference and read the document anew on each call, so `c` has
// to outlive the widgets.
void visualEditor(EditorContext& c, QVBoxLayout* layout) {
    const QString section = QStringLiteral("visual");
    // Field name, label, line count and anchor name; a null anchor means that the field gets none.
    const std::tuple<const char*, Text, int, const char*> texts[] = {
        {"identity", kIdentity, 2, "visual.identity"},
        {"style", kStyle, 1, nullptr},
        {"navigation", kNavigation, 2, nullptr},
        {"responsive_notes", kResponsive, 2, nullptr},
    };
    for (const auto& [key, text, lines, anchor] : texts) {
        const QString k = QString::fromLatin1(key);
        // `name = key` copies the pointer to a string literal, which stays valid after the table
        // and the loop variable are gone.
        c.text(
            layout, tx(text), [&c, name = key] { return textOf(c.at(QStringLiteral("visual")), name); },
            [section, k](PromptProjectEditor& e, const QString& v) { e.setString(section, k, v); }, lines);
        if (anchor) c.anchorLast(layout, QString::fromLatin1(anchor));
    }
    const std::pair<const char*, Text> lists[] = {
        {"typography", kTypography}, {"components", kComponents}, {"asset_sources", kAssets}};
    for (const auto& [key, text] : lists) {
        const QString k = QString::fromLatin1(key);
        c.list(
            layout, tx(text), [&c, section, k] { return c.editor().stringsAt(section, k); },
            [section, k](PromptProjectEditor& e, const QStringList& v) { e.setStrings(section, k, v); });
    }
    layout->addSpacing(12);
    layout->addWidget(sectionTitle(tx(kPalette)));
    // Anchored on the heading, which is there even when the palette is empty.
    c.anchorLast(layout, QStringLiteral("visual.palette"));
    QPushButton* add = button(tx(kAddColor), "outlined", QStringLiteral("add"));
    add->setObjectName(QStringLiteral("add-color"));
    QObject::connect(add, &QPushButton::clicked, add,
                     [&c] { c.edit([](PromptProjectEditor& e) { e.addPaletteColor(); }); });
    layout->addWidget(add, 0, Qt::AlignLeft);
    const Json* palette = c.at(QStringLiteral("visual.palette"));
    // A missing palette, or one that is no array, counts as empty and simply gives no rows.
    const int count = palette && palette->is_array() ? int(palette->size()) : 0;
    // Colours are addressed by position, not by id. Each callback therefore copies `index`, and a
    // row shows whatever entry stands at its position when it is read.
    for (int index = 0; index < count; ++index) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* swatch = new Swatch;
        swatch->setColour(swatchColour(textOf(entryAt(c, "visual.palette", index), "hex")));
        // The sync callback is handed to `c` and may be called after this row has been deleted;
        // the guard then makes it do nothing.
        QPointer<Swatch> guard(swatch);
        c.onSync([guard, &c, index] {
            if (guard) guard->setColour(swatchColour(textOf(entryAt(c, "visual.palette", index), "hex")));
        });
        row->addWidget(swatch, 0, Qt::AlignBottom);
        // The last number is the stretch share: name and hex take two parts each and usage three,
        // so 700 spare pixels split into about 200, 200 and 300.
        const std::tuple<const char*, Text, int> fields[] = {
            {"name", kVisualEditorsName, 2}, {"hex", kHex, 2}, {"usage", kUsage, 3}};
        for (const auto& [key, text, share] : fields) {
            auto* box = new QVBoxLayout;
            const QString k = QString::fromLatin1(key);
            c.text(
                box, tx(text),
                [&c, index, name = key] { return textOf(entryAt(c, "visual.palette", index), name); },
                [index, k](PromptProjectEditor& e, const QString& v) { e.updatePaletteColor(index, k, v); },
                1, true);
            row->addLayout(box, share);
        }
        QToolButton* remove =
            iconButton(QStringLiteral("close"), tx(kVisualEditorsRemove), theme::kSecondaryText);
        remove->setObjectName(QStringLiteral("palette-remove"));
        // Removing a colour moves the later ones down by one position, so the index is right only
        // for the list this row was built from.
        QObject::connect(remove, &QToolButton::clicked, remove, [&c, index] {
            c.edit([index](PromptProjectEditor& e) { e.removePaletteColor(index); });
        });
        row->addWidget(remove, 0, Qt::AlignBottom);
        layout->addLayout(row);
    }
}

// Builds one card per linked mockup with its title, preview and two text fields. References may
// lack an id, so the rows go by position and make their changes through atReference().
void mockupsEditor(EditorContext& c, QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QPushButton* edit = button(tx(kEditScreens), "filled", QStringLiteral("edit"));
    edit->setObjectName(QStringLiteral("architecture-open-mockups"));
    AppState* app = c.state().app();
    QObject::connect(edit, &QPushButton::clicked, edit, [app] { app->setView(AppView::mockups); });
    QPushButton* link = button(tx(kLinkMockup), "outlined", QStringLiteral("add_link"));
    link->setObjectName(QStringLiteral("link-mockup"));
    QObject::connect(link, &QPushButton::clicked, link, [&c, link] { linkMockup(c, link); });
    row->addWidget(edit);
    row->addWidget(link);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addSpacing(12);
    const QList<const Json*> refs = c.records(QStringLiteral("mockups"));
    if (refs.isEmpty()) layout->addWidget(muted(tx(kNoMockups)));
    const Json* list = c.at(QStringLiteral("mockups"));
    // Walks the raw array because `index` has to be the true position that entryAt() and
    // atReference() use. Entries that are no objects are skipped but still counted: an object, a
    // null and an object give cards for 0 and 2.
    for (int index = 0; list && list->is_array() && index < int(list->size()); ++index) {
        const Json& ref = (*list)[size_t(index)];
        if (!ref.is_object()) continue;
        // Removal needs an id, which atReference() supplies for the length of the operation when
        // the reference has none.
        auto* card = new PlainCard(textOf(ref, "name"), [&c, index] {
            c.edit([index](PromptProjectEditor& e) {
                atReference(e, index, [&](const QString& id) {
                    e.removeMap(QString(), QStringLiteral("mockups"), id);
                });
            });
        });
        QPointer<PlainCard> guard(card);
        // Keeps the title in step with the document; the guard covers a card deleted before the
        // callback runs.
        c.onSync([guard, &c, index] {
            if (guard) guard->syncTitle(textOf(entryAt(c, "mockups", index), "name"));
        });
        // Loaded as the page is built, for every card, since a PlainCard has no closed state that
        // could put it off.
        card->contentLayout()->addWidget(mockupThumbnail(c, textOf(ref, "mockup_id")));
        const std::tuple<const char*, Text, int> fields[] = {{"screen", kScreen, 1}, {"notes", kNotes, 2}};
        for (const auto& [key, text, lines] : fields) {
            const QString k = QString::fromLatin1(key);
            c.text(
                card->contentLayout(), tx(text),
                [&c, index, name = key] { return textOf(entryAt(c, "mockups", index), name); },
                [index, k](PromptProjectEditor& e, const QString& v) {
                    atReference(e, index, [&](const QString& id) {
                        e.updateMap(QString(), QStringLiteral("mockups"), id, k, Json(v.toStdString()));
                    });
                },
                lines);
        }
        layout->addWidget(card);
        // A PlainCard is no anchor by itself. A reference with an id gets the same "record-" name
        // as a record card, so findings can lead to it; one without an id gets no anchor. The call
        // comes right after the card is added, as anchorLast() needs.
        if (ref.contains("id") && !textOf(ref, "id").isEmpty())
            c.anchorLast(layout, QStringLiteral("record-") + textOf(ref, "id"));
    }
}

}  // namespace vx::app::pp
