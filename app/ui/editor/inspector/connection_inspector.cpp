/*
 * Builds the page that edits one connection and keeps its fields in step with the blueprint. The
 * constructor lays out every widget once, without text, and wires each edit to a controller call
 * that carries connectionId_. refresh then names the connection and fills in captions, ends, kind,
 * label and description. Because the handlers read connectionId_ when they run, one set of widgets
 * serves whichever connection was refreshed last, and refresh has to run before an edit can reach
 * a connection.
 */
#include "ui/editor/inspector/connection_inspector.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "state/editor_controller.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"
#include "ui/editor/inspector/inspector_widgets.h"

namespace vx::app {
namespace {

constexpr Text kConnectionInspectorTitle{"Connection", "Conexión"};
constexpr Text kConnectionInspectorDelete{"Delete connection", "Eliminar conexión"};
constexpr Text kKind{"Relation type", "Tipo de relación"};
constexpr Text kLabel{"Label (e.g., Yes / No)", "Etiqueta (p. ej. Sí / No)"};
constexpr Text kConnectionInspectorDescription{"Description", "Descripción"};

// Row i of the kind box is labelled from kKinds[i] and writes kKinds[i], but refresh selects the
// row by int(connection.kind). The order here must therefore follow the enum's values, or the box
// would show one kind and store another.
constexpr ConnectionKind kKinds[] = {ConnectionKind::flow, ConnectionKind::dataFlow,
                                     ConnectionKind::dependency};

}  // namespace

ConnectionInspector::ConnectionInspector(EditorController* controller, QWidget* parent)
    : QScrollArea(parent), controller_(controller) {
    setObjectName(QStringLiteral("connectionInspector"));
    auto* content = new QWidget;
    QVBoxLayout* column = scrollColumn(this, content);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* link = iconLabel(content);
    link->setPixmap(iconPixmap(QStringLiteral("link"), theme::kAccent, 20, devicePixelRatioF()));
    header->addWidget(link);
    title_ = textLabel("connectionInspectorTitle", content);
    title_->setFont(uiFont(16, QFont::DemiBold));
    header->addWidget(title_, 1);
    delete_ =
        panelIconButton("deleteConnectionButton", QStringLiteral("delete_outline"), theme::kError, content);
    connect(delete_, &QToolButton::clicked, this, [this] { controller_->removeConnection(connectionId_); });
    header->addWidget(delete_);
    column->addLayout(header);
    column->addSpacing(4);

    ends_ = new ElidedLabel(QStringLiteral("connectionEnds"), content);
    ends_->setToolTipFollowsText(true);
    ends_->setColour(theme::kSecondaryText);
    column->addWidget(ends_);
    column->addSpacing(10);

    kindCaption_ = captionLabel("connectionKindCaption", content);
    kind_ = new QComboBox(content);
    kind_->setObjectName(QStringLiteral("connectionKindField"));
    // The rows are added blank to fix their number and positions; refresh puts the translated
    // names in, so a language change only rewrites the text and leaves the selection alone.
    for (int i = 0; i < 3; ++i)
        kind_->addItem(QString());
    // QComboBox emits activated only for a choice made by the user, so the setCurrentIndex call in
    // refresh doesn't write the kind back to the controller.
    connect(kind_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < 3) controller_->setConnectionKind(connectionId_, kKinds[index]);
    });
    column->addWidget(kindCaption_);
    column->addWidget(kind_);
    column->addSpacing(6);

    labelCaption_ = captionLabel("connectionLabelCaption", content);
    label_ = lineField("connectionLabelField", content);
    connect(label_, &LineField::edited, this,
            [this](const QString& text) { controller_->setConnectionLabel(connectionId_, text); });
    column->addWidget(labelCaption_);
    column->addWidget(label_);
    column->addSpacing(6);

    descriptionCaption_ = captionLabel("connectionDescriptionCaption", content);
    description_ = new TextArea("connectionDescriptionField", 3, content);
    connect(description_, &TextArea::edited, this,
            [this](const QString& text) { controller_->setConnectionDescription(connectionId_, text); });
    column->addWidget(descriptionCaption_);
    column->addWidget(description_);
    column->addStretch(1);
}

// The id is stored before any field is touched, so an edit handler that runs from here on
// addresses the connection being shown.
void ConnectionInspector::refresh(const BlueprintConnection& connection, bool force) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    connectionId_ = connection.id;
    setTextIfChanged(title_, l10n.text(kConnectionInspectorTitle));
    delete_->setToolTip(l10n.text(kConnectionInspectorDelete));
    const Blueprint& blueprint = controller_->blueprint;
    const BlueprintNode* source = blueprint.nodeById(connection.source);
    const BlueprintNode* target = blueprint.nodeById(connection.target);
    // An end whose node isn't in the blueprint is shown by its raw id. With a source named Login
    // and a missing target n7, the line reads "Login  →  n7".
    ends_->setText(boundedText(source ? source->name : connection.source) + QStringLiteral("  →  ") +
                   boundedText(target ? target->name : connection.target));

    setTextIfChanged(kindCaption_, l10n.text(kKind));
    for (int i = 0; i < 3; ++i) {
        const QString text = connectionKindLabel(l10n, kKinds[i]);
        if (kind_->itemText(i) != text) kind_->setItemText(i, text);
    }
    if (kind_->currentIndex() != int(connection.kind)) kind_->setCurrentIndex(int(connection.kind));

    setTextIfChanged(labelCaption_, l10n.text(kLabel));
    // The label is optional; a connection without one shows an empty field, the same as one whose
    // label is empty text.
    syncLine(label_, connection.label.value_or(QString()), force);
    setTextIfChanged(descriptionCaption_, l10n.text(kConnectionInspectorDescription));
    syncText(description_, connection.description, force);
}

}  // namespace vx::app
