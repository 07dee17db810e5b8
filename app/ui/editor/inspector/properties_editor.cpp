/*
 * Shows a node's JSON properties as rows of key and text field and sends edits to the controller.
 * refresh() walks the property map and matches rows to keys by position, making rows as needed and
 * dropping the surplus at the end. A row's signals go back through its index to the key it shows
 * at that moment, so one row can serve different keys over time. Typed text passes through
 * _parseProp before it reaches the controller, both from a row and from the dialog for a new key.
 */
#include "ui/editor/inspector/properties_editor.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/json_reader.h"
#include "l10n/app_localizations.h"
#include "state/editor_controller.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"
#include "ui/editor/inspector/inspector_widgets.h"
#include "ui/editor/inspector/typed_values.h"

namespace vx::app {
namespace {

constexpr Text kPropertiesEditorAdd{"Add", "Añadir"};
constexpr Text kNewProperty{"New property", "Nueva propiedad"};
constexpr Text kKey{"Key", "Clave"};
constexpr Text kValue{"Value", "Valor"};

constexpr int kKeyWidth = 100;

}  // namespace

PropertiesEditor::PropertiesEditor(EditorController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("propertiesEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(4);
    column->addLayout(rowsLayout_);
    add_ = textButton("addPropertyButton", "text", this);
    add_->setIcon(icon(QStringLiteral("add"), theme::kAccent, 16));
    connect(add_, &QPushButton::clicked, this, [this] { addProperty(); });
    column->addWidget(add_, 0, Qt::AlignLeft);
}

// The handlers capture the position, not the key, so that a reused row acts on the key it shows
// now. This holds because rows are appended and taken from the end, never inserted or moved. The
// bounds checks cover a row already taken from rows_ whose widget still waits for its deferred
// deletion.
PropertiesEditor::Row PropertiesEditor::makeRow(int index) {
    Row row;
    row.widget = new QWidget(this);
    row.widget->setObjectName(QStringLiteral("propertyRow%1").arg(index));
    auto* line = new QHBoxLayout(row.widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    row.key = new ElidedLabel(QStringLiteral("propertyKey"), row.widget);
    row.key->setToolTipFollowsText(true);
    row.key->setColour(theme::kSecondaryText);
    row.key->setFixedWidth(kKeyWidth);
    row.value = lineField("propertyValue", row.widget);
    row.remove =
        panelIconButton("removePropertyButton", QStringLiteral("close"), theme::kFaintText, row.widget);
    line->addWidget(row.key);
    line->addWidget(row.value, 1);
    line->addWidget(row.remove);
    connect(row.value, &LineField::edited, this, [this, index](const QString& text) {
        if (index >= rows_.size()) return;
        // Stored before the controller is called, so that a refresh following the change finds the
        // value equal and leaves the text alone while the user is typing.
        rows_[index].read = _parseProp(text);
        controller_->setNodeProperty(nodeId_, rows_[index].keyShown, *rows_[index].read);
    });
    connect(row.remove, &QToolButton::clicked, this, [this, index] {
        if (index < rows_.size()) controller_->removeNodeProperty(nodeId_, rows_[index].keyShown);
    });
    rowsLayout_->addWidget(row.widget);
    return row;
}

void PropertiesEditor::refresh(const BlueprintNode& node, bool force) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    nodeId_ = node.id;
    int index = 0;
    // Properties that are not an object, null included, count as an empty map: index stays 0 and
    // the loop below removes the rows.
    if (node.properties.is_object()) {
        for (const auto& [key, value] : node.properties.items()) {
            if (index == rows_.size()) rows_.append(makeRow(index));
            Row& row = rows_[index];
            const QString keyText = toQString(key);
            // Another key at this position: its value is shown afresh.
            const bool moved = row.keyShown != keyText;
            row.keyShown = keyText;
            row.key->setText(keyText);
            if (force || moved || !row.read || *row.read != value) {
                syncLine(row.value, _propToString(value), true, false);
                // Read back from the field instead of copied from value, so the next comparison is
                // against what the shown text means.
                row.read = _parseProp(row.value->wholeText());
            }
            row.widget->show();
            ++index;
        }
    }
    // Rows beyond the map go; later, as the one clicked may be among them.
    while (rows_.size() > index) {
        QWidget* gone = rows_.takeLast().widget;
        gone->hide();
        gone->deleteLater();
    }
    add_->setText(l10n.text(kPropertiesEditorAdd));
}

void PropertiesEditor::addProperty() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // The dialog may stay open while a refresh switches nodeId_ to another node; the copy keeps
    // the new property on the node it was opened for.
    const QString nodeId = nodeId_;
    const QPointer<PropertiesEditor> self(this);
    const auto answer = promptPair(this, l10n.text(kNewProperty), l10n.text(kKey), l10n.text(kValue));
    // self is tested before any member is used, as the editor may be destroyed while the dialog is
    // open.
    if (!answer || !self) return;
    const QString key = answer->first.trimmed();
    if (key.isEmpty()) return;
    controller_->setNodeProperty(nodeId, key, _parseProp(answer->second));
}

}  // namespace vx::app
