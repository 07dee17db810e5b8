/*
 * Builds the property form of the selected mockup node and keeps it in step with the view state.
 * Edits go from a SyncField or check box through editSelected into the node. Changes come back as
 * signals of the state, which either refresh the present widgets or, when another node or mockup
 * is selected, replace the whole panel. Rebuilding on selection change alone lets the user go on
 * typing in a field while the node changes under it. The closures kept by the widgets hold no node
 * pointer: they are handed the node that is selected when they run.
 */
#include "ui/mockups/mockup_inspector.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/json_reader.h"
#include "l10n/app_localizations.h"
#include "state/mockups_view_state.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {

namespace {

constexpr Text kHint{"Select an element on the canvas", "Seleccione un elemento del lienzo"};
constexpr Text kProperties{"Properties", "Propiedades"};
constexpr Text kName{"Name", "Nombre"};
constexpr Text kTextKind{"Text", "Texto"};
constexpr Text kFontSize{"Font size", "Tamaño de letra"};
constexpr Text kColor{"Color", "Color"};
constexpr Text kFill{"Fill", "Relleno"};
constexpr Text kBorder{"Border", "Borde"};
constexpr Text kRadius{"Radius", "Radio"};
constexpr Text kBorderWidth{"Border width", "Grosor del borde"};
constexpr Text kOpacity{"Opacity (0–1)", "Opacidad (0–1)"};
constexpr Text kVisible{"Visible", "Visible"};
constexpr Text kChecked{"Checked", "Marcado"};
constexpr Text kBinding{"Functional binding: ", "Vínculo funcional: "};
constexpr Text kNoDesign{"No design linked. Use Link design.", "Sin vínculo de diseño. Usa Vincular diseño."};
constexpr Text kDelete{"Delete element", "Eliminar elemento"};
constexpr Text kOutOfRange{"Number out of range", "Número fuera de rango"};

// As default bounds these refuse nothing by themselves, as readInspectorNumber already turns away
// infinite values.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The text is resolved once for the widget's present language, so labels made from it change
// language only through a rebuild.
QString inspectorText(const QWidget* widget, const Text& text) {
    return AppLocalizations::of(widget).text(text);
}

// The kinds that get the text, font size and colour rows; for the others rebuild leaves these rows
// out, and field() finds nothing under their keys.
bool textKind(VisualKind kind) {
    return kind == VisualKind::text || kind == VisualKind::button || kind == VisualKind::link ||
           kind == VisualKind::input;
}

// The node's text record, made with the record's defaults when it has none.
MockupText& textRecord(VisualNode& node) {
    // Only a missing record is made, so editing the size of a node that has text keeps its value
    // and colour.
    if (!node.text) node.text.emplace();
    return *node.text;
}

// An emptied colour field stores no value at all instead of an empty string; the getters show a
// missing value as empty, so the two directions agree.
std::optional<QString> noneWhenEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A map as "{key: value, ...}", texts without quotes.
QString bindingText(const Json& map) {
    // {"a": "x", "n": 1} gives "{a: x, n: 1}", and a value that isn't an object gives "{}". Values
    // other than strings appear as their JSON text.
    QStringList entries;
    if (map.is_object()) {
        for (auto it = map.begin(); it != map.end(); ++it) {
            const QString value = it->is_string() ? toQString(it->get<std::string>()) : toQString(it->dump());
            entries.append(toQString(it.key()) + QStringLiteral(": ") + value);
        }
    }
    return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// A wrapped label in the panel's secondary colour; the layout it joins owns it.
QLabel* plainLabel(const QString& text, qreal size, const QString& objectName = QString()) {
    // The label is created without a parent and gets one when its layout is installed on a widget.
    QLabel* label = wrappedLabel(objectName, size, QFont::Normal, theme::kSecondaryText);
    label->setText(text);
    return label;
}

}  // namespace

// 12.0 gives "12", 12.5 gives "12.5" and 1e15 takes the second path. The bound keeps the cast to
// qint64 defined and stays in the range where a double holds each whole number exactly.
QString inspectorNumberText(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // at most 24 characters, so the buffer can't run out. It adds no terminating zero, hence the
    // explicit length.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

std::optional<double> readInspectorNumber(const QString& text, double min, double max) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    QString t = text;
    // "1,5" reads as 1.5. A comma is never a thousands separator: "1,234.5" becomes "1.234.5" and
    // is refused by the pattern.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t = t.trimmed();
    if (!decimal.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    // Both bounds are included. A well-formed text can still fail here: "1e999" overflows a
    // double.
    if (!ok || !std::isfinite(value) || value < min || value > max) return std::nullopt;
    return value;
}

// ---- SyncField ----

SyncField::SyncField(const QString& value, const std::optional<QString>& hint, Validator validator,
                     std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent),
      value_(value),
      input_(new QLineEdit(value, this)),
      error_(new QLabel(this)),
      validator_(std::move(validator)),
      onChanged_(std::move(onChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    input_->setFont(uiFont(12));
    input_->setTextMargins(4, 2, 4, 2);
    if (hint) input_->setPlaceholderText(*hint);
    // A validator marks the field as numeric: it brings the number keyboard hint here and the
    // return to the stored value on focus loss in eventFilter.
    if (validator_) input_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(input_);
    error_->setTextFormat(Qt::PlainText);
    error_->setFont(uiFont(11));
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kError)));
    error_->setObjectName(QStringLiteral("fieldError"));
    error_->hide();
    column->addWidget(error_);
    // Focus events go to the line edit, not to this widget around it, so they have to be watched
    // from outside.
    input_->installEventFilter(this);
    // textEdited fires for the user's edits but not for setText, so values shown by setValue or
    // eventFilter aren't reported back as edits.
    connect(input_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::optional<QString> error = validator_ ? validator_(text) : std::nullopt;
        error_->setText(error.value_or(QString()));
        error_->setVisible(error.has_value());
        // Called for refused texts too; a callback that needs a valid value must check it again,
        // as numField's does.
        if (onChanged_) onChanged_(text);
    });
}

QString SyncField::errorText() const {
    // isVisible() is also false while a parent is hidden, so a text still held by the label counts
    // as an error as well.
    return error_->isVisible() || !error_->text().isEmpty() ? error_->text() : QString();
}

void SyncField::setValue(const QString& value) {
    const QString previous = value_;
    // Remembered even while the input has the focus and isn't touched, because eventFilter puts
    // this value back when a numeric field loses the focus.
    value_ = value;
    if (input_->hasFocus()) return;  // the user's typing wins
    // Text that already matches is left alone, which keeps the cursor where it is.
    if (value != previous && value != input_->text()) {
        input_->setText(value);
        input_->setCursorPosition(0);  // a long fraction shows from its start
    }
}

bool SyncField::eventFilter(QObject* watched, QEvent* event) {
    // Drops an unfinished or refused number when the user leaves: with "abc" typed over a stored
    // "12", the field shows "12" again and the error goes. Fields without a validator keep what
    // was typed.
    if (watched == input_ && event->type() == QEvent::FocusOut && validator_) {
        input_->setText(value_);
        input_->setCursorPosition(0);
        error_->clear();
        error_->hide();
    }
    // The event is passed on, as the line edit needs it for its own focus handling.
    return QWidget::eventFilter(watched, event);
}

// ---- MockupInspector ----

MockupInspector::MockupInspector(MockupsViewState* state, QWidget* parent)
    : QWidget(parent), state_(state), outer_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("mockup-inspector"));
    setFixedWidth(kWidth);
    outer_->setContentsMargins(0, 0, 0, 0);
    // Compares the selection with the one the panel was built for. The same identity means a
    // refresh in place, since a rebuild would destroy the input being typed in and its focus. With
    // nothing selected both identities are empty, refresh_ is unset and the hint simply stays.
    auto follow = [this] {
        const QString identity = state_->current() && state_->selected()
                                     ? state_->current()->id + QLatin1Char('-') + *state_->selectedId()
                                     : QString();
        if (identity != identity_ || !panel_) {
            rebuild();
        } else {
            refreshValues();
        }
    };
    connect(state_, &MockupsViewState::changed, this, follow);
    connect(state_, &MockupsViewState::nodeMoved, this, follow);
    connect(state_, &MockupsViewState::nodeEdited, this, follow);
    rebuild();
}

// Finds the field by the object name given in rebuild. The result is null when the present panel
// has no such row, and it must not be kept, because the next rebuild deletes the field.
SyncField* MockupInspector::field(const QString& key) const {
    return panel_ ? panel_->findChild<SyncField*>(QStringLiteral("field-") + key) : nullptr;
}

void MockupInspector::changeEvent(QEvent* event) {
    // Labels and the range error are fixed texts once built, so a new language needs new widgets.
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

void MockupInspector::refreshValues() {
    if (refresh_) refresh_();
}

// Replaces the panel by one for the present selection, or by the hint when there is none. The kind
// of the node decides which rows exist; their values are then kept current by refresh_.
void MockupInspector::rebuild() {
    if (panel_) {
        // Hidden at once but deleted later: the rebuild can be started by a signal from inside
        // this panel, such as the click on its delete button, and the sender must outlive its own
        // handler.
        panel_->hide();
        panel_->deleteLater();
        panel_ = nullptr;
    }
    // The old refreshers point at widgets of the panel just given up, so they must go before
    // anything can call them.
    refresh_ = nullptr;
    VisualNode* node = state_->selected();
    if (!state_->current() || !node) {
        identity_.clear();
        panel_ = new QWidget(this);
        auto* column = new QVBoxLayout(panel_);
        QLabel* hint = plainLabel(inspectorText(this, kHint), 13, QStringLiteral("inspectorHint"));
        hint->setAlignment(Qt::AlignCenter);
        column->addWidget(hint);
        outer_->addWidget(panel_);
        return;
    }
    const QString mockupId = state_->current()->id;
    const QString nodeId = node->id;
    // Must be composed exactly as in the constructor's follow; a difference would rebuild the
    // panel on each signal.
    identity_ = mockupId + QLatin1Char('-') + nodeId;
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("inspector-") + identity_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    panel_ = scroll;
    auto* body = new QWidget(scroll);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(14, 14, 14, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    int row = 0;

    auto* heading = plainLabel(inspectorText(this, kProperties).toUpper(), 11);
    heading->setFont(uiFont(11, QFont::Bold, 0.8));
    grid->addWidget(heading, row++, 0, 1, 2);

    // Each refresher shows the selected node's present value; refreshValues
    // only runs while the panel's node is the selection.
    std::vector<std::function<void(const VisualNode&)>> refreshers;
    // A labelled field in the row, over both columns or in one.
    auto place = [&](const QString& key, const QString& label, SyncField* field, int column, int span,
                     const std::function<QString(const VisualNode&)>& current) {
        // The prefix and key form the name that field() looks up.
        field->setObjectName(QStringLiteral("field-") + key);
        auto* cell = new QWidget(body);
        auto* column_ = new QVBoxLayout(cell);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(3);
        column_->addWidget(plainLabel(label, 11));
        field->setParent(cell);
        column_->addWidget(field);
        // The row isn't advanced here, so two fields can share one (X in column 0, Y in column 1);
        // the caller steps on when the row is full.
        grid->addWidget(cell, row, column, 1, span);
        // Field and getter are captured by value because the refresher outlives this call.
        refreshers.push_back([field, current](const VisualNode& n) { field->setValue(current(n)); });
    };
    auto textField = [&](const QString& key, const QString& label,
                         const std::function<QString(const VisualNode&)>& get,
                         std::function<void(VisualNode&, MockupDoc&, bool, const QString&)> set, int column,
                         int span, const std::optional<QString>& hint = std::nullopt) {
        // No validator is passed, so any text is written to the node as typed, including a colour
        // that is only half entered.
        auto* field = new SyncField(get(*node), hint, nullptr, [this, set](const QString& text) {
            // The inner lambda holds the text and setter by reference, which relies on
            // editSelected calling it before it returns.
            state_->editSelected([&](VisualNode& n, MockupDoc& d, bool root) { set(n, d, root, text); });
        });
        place(key, label, field, column, span, get);
    };
    auto numField = [&](const QString& key, const QString& label,
                        const std::function<double(const VisualNode&)>& get,
                        std::function<void(VisualNode&, MockupDoc&, bool, double)> set, int column, int span,
                        double min = -kInf, double max = kInf) {
        // Resolved here and copied into the validator, which runs long after rebuild has returned.
        const QString error = inspectorText(this, kOutOfRange);
        auto* field = new SyncField(
            inspectorNumberText(get(*node)), std::nullopt,
            [min, max, error](const QString& text) -> std::optional<QString> {
                if (readInspectorNumber(text, min, max)) return std::nullopt;
                return error;
            },
            [this, set, min, max](const QString& text) {
                const std::optional<double> value = readInspectorNumber(text, min, max);
                // A refused number leaves the node at its last valid value while the field shows
                // the error. Typing "1.5" as opacity (0 to 1) writes 1 at the first key, and again
                // at "1.", but nothing at "1.5".
                if (!value) return;
                state_->editSelected(
                    [&](VisualNode& n, MockupDoc& d, bool root) { set(n, d, root, *value); });
            });
        place(key, label, field, column, span,
              [get](const VisualNode& n) { return inspectorNumberText(get(n)); });
    };
    // The root node stands for the whole mockup, so its name is written to the document too; the
    // two would drift apart otherwise.
    textField(
        QStringLiteral("name"), inspectorText(this, kName), [](const VisualNode& n) { return n.name; },
        [](VisualNode& n, MockupDoc& d, bool root, const QString& t) {
            n.name = t;
            if (root) d.name = t;
        },
        0, 2);
    ++row;
    numField(
        QStringLiteral("x"), QStringLiteral("X"), [](const VisualNode& n) { return n.layout.x; },
        [](VisualNode& n, MockupDoc&, bool, double v) { n.layout.x = v; }, 0, 1);
    numField(
        QStringLiteral("y"), QStringLiteral("Y"), [](const VisualNode& n) { return n.layout.y; },
        [](VisualNode& n, MockupDoc&, bool, double v) { n.layout.y = v; }, 1, 1);
    ++row;
    // Width and height start at 1, so 0 and negative sizes are refused. For the root they are also
    // the document's size, and both copies are written together.
    numField(
        QStringLiteral("w"), QStringLiteral("W"), [](const VisualNode& n) { return n.layout.w; },
        [](VisualNode& n, MockupDoc& d, bool root, double v) {
            n.layout.w = v;
            if (root) d.width = v;
        },
        0, 1, 1);
    numField(
        QStringLiteral("h"), QStringLiteral("H"), [](const VisualNode& n) { return n.layout.h; },
        [](VisualNode& n, MockupDoc& d, bool root, double v) {
            n.layout.h = v;
            if (root) d.height = v;
        },
        1, 1, 1);
    ++row;
    if (textKind(node->kind)) {
        textField(
            QStringLiteral("text"), inspectorText(this, kTextKind),
            [](const VisualNode& n) { return n.text ? n.text->value : QString(); },
            [](VisualNode& n, MockupDoc&, bool, const QString& t) { textRecord(n).value = t; }, 0, 2);
        ++row;
        // A node without a text record shows 14 here, and looking at it creates nothing; the
        // record is made by the first edit.
        numField(
            QStringLiteral("fontSize"), inspectorText(this, kFontSize),
            [](const VisualNode& n) { return n.text ? n.text->size : 14.0; },
            [](VisualNode& n, MockupDoc&, bool, double v) { textRecord(n).size = v; }, 0, 1, 1);
        textField(
            QStringLiteral("color"), inspectorText(this, kColor),
            [](const VisualNode& n) { return n.text ? n.text->color.value_or(QString()) : QString(); },
            [](VisualNode& n, MockupDoc&, bool, const QString& t) { textRecord(n).color = noneWhenEmpty(t); },
            1, 1, QStringLiteral("#E6E8EC"));
        ++row;
    }
    textField(
        QStringLiteral("fill"), inspectorText(this, kFill),
        [](const VisualNode& n) { return n.style.fill.value_or(QString()); },
        [](VisualNode& n, MockupDoc&, bool, const QString& t) { n.style.fill = noneWhenEmpty(t); }, 0, 2,
        QStringLiteral("#1E2128"));
    ++row;
    textField(
        QStringLiteral("border"), inspectorText(this, kBorder),
        [](const VisualNode& n) { return n.style.border.value_or(QString()); },
        [](VisualNode& n, MockupDoc&, bool, const QString& t) { n.style.border = noneWhenEmpty(t); }, 0, 1,
        QStringLiteral("#313641"));
    // Radius and border width accept 0 but nothing below it.
    numField(
        QStringLiteral("radius"), inspectorText(this, kRadius),
        [](const VisualNode& n) { return n.style.radius; },
        [](VisualNode& n, MockupDoc&, bool, double v) { n.style.radius = v; }, 1, 1, 0);
    ++row;
    numField(
        QStringLiteral("borderWidth"), inspectorText(this, kBorderWidth),
        [](const VisualNode& n) { return n.style.borderWidth; },
        [](VisualNode& n, MockupDoc&, bool, double v) { n.style.borderWidth = v; }, 0, 2, 0);
    ++row;
    numField(
        QStringLiteral("opacity"), inspectorText(this, kOpacity),
        [](const VisualNode& n) { return n.style.opacity; },
        [](VisualNode& n, MockupDoc&, bool, double v) { n.style.opacity = v; }, 0, 2, 0, 1);
    ++row;

    auto addSwitch = [&](const QString& key, const QString& label, bool on,
                         std::function<void(VisualNode&, bool)> set,
                         const std::function<bool(const VisualNode&)>& get) {
        // The state is set before the signal is connected, so building the panel doesn't write to
        // the node.
        auto* box = new QCheckBox(label, body);
        box->setObjectName(QStringLiteral("switch-") + key);
        box->setChecked(on);
        connect(box, &QCheckBox::toggled, this, [this, set](bool checked) {
            state_->editSelected([&](VisualNode& n, MockupDoc&, bool) { set(n, checked); });
        });
        // Unlike the fields, a switch takes a whole row and steps on by itself.
        grid->addWidget(box, row++, 0, 1, 2);
        refreshers.push_back([box, get](const VisualNode& n) {
            if (box->isChecked() != get(n)) {
                // toggled also fires for setChecked, so without the blocker a value changed
                // elsewhere would be written back as a new edit.
                const QSignalBlocker block(box);
                box->setChecked(get(n));
            }
        });
    };
    addSwitch(
        QStringLiteral("visible"), inspectorText(this, kVisible), node->visible,
        [](VisualNode& n, bool on) { n.visible = on; }, [](const VisualNode& n) { return n.visible; });
    if (node->kind == VisualKind::checkbox) {
        // Only a JSON true counts as checked; a missing key, a number or the text "true" shows as
        // unchecked.
        auto checkedOf = [](const VisualNode& n) {
            const auto found = n.props.find("checked");
            return found != n.props.end() && found->is_boolean() && found->get<bool>();
        };
        addSwitch(
            QStringLiteral("checked"), inspectorText(this, kChecked), checkedOf(*node),
            [](VisualNode& n, bool on) {
                // A key can be set only in an object, so props of another type are replaced first
                // and their old content is dropped.
                if (!n.props.is_object()) n.props = Json::object();
                n.props["checked"] = on;
            },
            checkedOf);
    }
    if (node->functional) {
        auto* line = plainLabel(inspectorText(this, kBinding) + bindingText(*node->functional), 12,
                                QStringLiteral("functionalBinding"));
        grid->addWidget(line, row++, 0, 1, 2);
    }
    // Compared by address: the root is the node stored in the document itself. It gets the design
    // link line in place of the delete button.
    const bool isRoot = node == &state_->current()->document.root;
    if (isRoot) {
        const std::optional<QString> design = state_->current()->document.promptProjectId();
        auto* line =
            plainLabel(design ? QStringLiteral("PromptProject: ") + *design : inspectorText(this, kNoDesign),
                       12, QStringLiteral("designLink"));
        grid->addWidget(line, row++, 0, 1, 2);
        // The link can change while the root stays selected, which causes no rebuild, so the line
        // is read again from the document.
        refreshers.push_back([this, line](const VisualNode&) {
            const std::optional<QString> id = state_->current()->document.promptProjectId();
            line->setText(id ? QStringLiteral("PromptProject: ") + *id : inspectorText(this, kNoDesign));
        });
    } else {
        auto* remove = new QPushButton(icon(QStringLiteral("delete_outline"), theme::kError, 16),
                                       inspectorText(this, kDelete), body);
        remove->setObjectName(QStringLiteral("deleteElement"));
        remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(theme::css(theme::kError)));
        connect(remove, &QPushButton::clicked, this, [this] { state_->_deleteNode(); });
        grid->addWidget(remove, row++, 0, 1, 2);
    }
    // The empty row after the last one takes the spare height and keeps the fields together at the
    // top.
    grid->setRowStretch(row, 1);
    scroll->setWidget(body);
    outer_->addWidget(scroll);
    // Takes its own copy of the refreshers, as the local list ends with rebuild, and asks the
    // state for the node each time instead of keeping a pointer.
    refresh_ = [this, refreshers] {
        const VisualNode* n = state_->selected();
        if (!n) return;
        for (const auto& refresh : refreshers)
            refresh(*n);
    };
}

}  // namespace vx::app
