/*
 * Edits what identifies a node and shows where it sits. The constructor builds the widgets once
 * and connects name, kind and description to controller calls that carry nodeId_; refresh sets
 * that id and brings every field up to date, handing the properties to a nested PropertiesEditor.
 * A box for the reference design appears only for a screen with a mockup id, and its button
 * switches the application to the mockups view with that mockup selected. Position and container
 * are read-only text.
 */
#include "ui/editor/inspector/identity_tab.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/json_reader.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"
#include "ui/editor/inspector/inspector_widgets.h"
#include "ui/editor/inspector/properties_editor.h"
#include "ui/editor/inspector/typed_values.h"

namespace vx::app {
namespace {

constexpr Text kIdentityTabName{"Name", "Nombre"};
constexpr Text kType{"Type", "Tipo"};
constexpr Text kIdentityTabDescription{"Description", "Descripción"};
constexpr Text kReference{"Reference design", "Diseño de referencia"};
constexpr Text kOpen{"Open", "Abrir"};
constexpr Text kProperties{"Properties", "Propiedades"};
constexpr Text kPosition{"Position", "Posición"};
constexpr Text kContainedIn{"Contained in: ", "Contenido en: "};

// Rows of the kind box are cast straight to NodeKind and back, so this must equal the number of
// kinds, and their values must run from 0 to 11 without gaps. A kind added to the enum needs this
// raised, or it can't be chosen or shown.
constexpr int kKindCount = 12;

// A non-empty text under `key`, else none.
std::optional<QString> textProperty(const Json& properties, const char* key) {
    // Properties that aren't an object, a missing key and a value that isn't a string all give
    // none. An empty string is returned as it is, so the caller tests for emptiness itself.
    if (!properties.is_object()) return std::nullopt;
    const auto it = properties.find(key);
    if (it == properties.end() || !it->is_string()) return std::nullopt;
    return toQString(it->get<std::string>());
}

}  // namespace

IdentityTab::IdentityTab(EditorController* controller, AppState* state, QWidget* parent)
    : QScrollArea(parent), controller_(controller), state_(state) {
    setObjectName(QStringLiteral("identityTab"));
    auto* content = new QWidget;
    QVBoxLayout* column = scrollColumn(this, content);

    nameCaption_ = captionLabel("nodeNameCaption", content);
    name_ = lineField("nodeNameField", content);
    connect(name_, &LineField::edited, this,
            [this](const QString& text) { controller_->renameNode(nodeId_, text); });
    column->addWidget(nameCaption_);
    column->addWidget(name_);
    column->addSpacing(6);

    kindCaption_ = captionLabel("nodeKindCaption", content);
    kind_ = new QComboBox(content);
    kind_->setObjectName(QStringLiteral("nodeKindField"));
    kind_->setMaxVisibleItems(kKindCount);
    for (int i = 0; i < kKindCount; ++i)
        kind_->addItem(QString());
    // activated reports only the user's own choices, so selecting the row from refresh doesn't set
    // the node's kind again.
    connect(kind_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < kKindCount) controller_->setNodeKind(nodeId_, static_cast<NodeKind>(index));
    });
    column->addWidget(kindCaption_);
    column->addWidget(kind_);
    column->addSpacing(6);

    descriptionCaption_ = captionLabel("nodeDescriptionCaption", content);
    description_ = new TextArea("nodeDescriptionField", 3, content);
    connect(description_, &TextArea::edited, this,
            [this](const QString& text) { controller_->setNodeDescription(nodeId_, text); });
    column->addWidget(descriptionCaption_);
    column->addWidget(description_);

    reference_ = new QFrame(content);
    reference_->setObjectName(QStringLiteral("referenceDesignBox"));
    reference_->setStyleSheet(
        QStringLiteral(
            "QFrame#referenceDesignBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(rgba(theme::kSecondary, 0.10), rgba(theme::kSecondary, 0.35)));
    auto* referenceRow = new QHBoxLayout(reference_);
    referenceRow->setContentsMargins(10, 8, 8, 8);
    referenceRow->setSpacing(8);
    auto* brush = iconLabel(reference_);
    brush->setPixmap(iconPixmap(QStringLiteral("brush"), theme::kSecondary, 18, devicePixelRatioF()));
    referenceRow->addWidget(brush, 0, Qt::AlignTop);
    referenceText_ = wrappedLabel("referenceDesignText", theme::kText, reference_);
    // Room for two lines of text plus 2 pixels: a line spacing of 17 gives 36. It goes with the
    // limit of 2 passed to cappedLabelText in refresh, and the two should change together.
    referenceText_->setMaximumHeight(2 * referenceText_->fontMetrics().lineSpacing() + 2);
    referenceRow->addWidget(referenceText_, 1);
    openReference_ = textButton("openReferenceButton", "text", reference_);
    connect(openReference_, &QPushButton::clicked, this, [this] {
        // The mockup is selected before the view changes, so the selection is already in place
        // when setView runs.
        state_->selectedMockupId = mockupId_;
        state_->setView(AppView::mockups);
    });
    referenceRow->addWidget(openReference_);
    column->addSpacing(8);
    column->addWidget(reference_);

    column->addSpacing(12);
    propertiesTitle_ = sectionLabel("propertiesTitle", content);
    column->addWidget(propertiesTitle_);
    properties_ = new PropertiesEditor(controller_, content);
    column->addWidget(properties_);

    column->addSpacing(12);
    positionTitle_ = sectionLabel("positionTitle", content);
    column->addWidget(positionTitle_);
    position_ = textLabel("positionLabel", content);
    position_->setFont(uiFont(12.5));
    position_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    column->addWidget(position_);
    column->addSpacing(8);
    parent_ = wrappedLabel("containedInLabel", theme::kSecondaryText, content);
    column->addWidget(parent_);
    column->addStretch(1);
}

// nodeId_ is set before the fields are filled, as the edit handlers read it when they run and must
// address the node now on show.
void IdentityTab::refresh(const BlueprintNode& node, bool force) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    nodeId_ = node.id;
    setTextIfChanged(nameCaption_, l10n.text(kIdentityTabName));
    syncLine(name_, node.name, force);
    setTextIfChanged(kindCaption_, l10n.text(kType));
    for (int i = 0; i < kKindCount; ++i) {
        const QString label = kindLabel(l10n, static_cast<NodeKind>(i));
        // Item texts are replaced in place, and only where they differ, so a change of language
        // keeps the rows and the current selection.
        if (kind_->itemText(i) != label) kind_->setItemText(i, label);
    }
    if (kind_->currentIndex() != int(node.kind)) kind_->setCurrentIndex(int(node.kind));
    setTextIfChanged(descriptionCaption_, l10n.text(kIdentityTabDescription));
    syncText(description_, node.description, force);

    const std::optional<QString> mockupId = textProperty(node.properties, "mockup_id");
    // The box needs all three: the node is a screen, mockup_id holds text, and that text isn't
    // empty. A node changed from screen to another kind hides the box even if its properties still
    // hold the id.
    const bool hasReference = node.kind == NodeKind::screen && mockupId && !mockupId->isEmpty();
    reference_->setVisible(hasReference);
    if (hasReference) {
        // Updated only while the box is visible. When it's hidden, the old id stays here, but the
        // button that uses it is hidden along with the box.
        mockupId_ = *mockupId;
        // at() can be used because textProperty has already established that properties is an
        // object, and contains() that the key exists. Without a mockup_title the id stands in for
        // the title; a title that isn't a string is turned into text by _propToString.
        const bool titled = node.properties.contains("mockup_title");
        const QString title = titled ? _propToString(node.properties.at("mockup_title")) : *mockupId;
        setTextIfChanged(
            referenceText_,
            cappedLabelText(*referenceText_, l10n.text(kReference) + QStringLiteral(": ") + title, 2));
        openReference_->setText(l10n.text(kOpen));
    }

    setSectionTitle(propertiesTitle_, l10n.text(kProperties));
    properties_->refresh(node, force);
    setSectionTitle(positionTitle_, l10n.text(kPosition));
    // Coordinates are rounded for display only: a node at 120.4, 79.6 reads "x: 120   y: 80", and
    // its stored position stays as it was.
    setTextIfChanged(
        position_,
        QStringLiteral("x: %1   y: %2").arg(qRound64(node.position.x)).arg(qRound64(node.position.y)));
    // A node without a parent hides the line altogether. If parentId is set but no such node is in
    // the blueprint, the raw id is shown in place of the name.
    parent_->setVisible(node.parentId.has_value());
    if (node.parentId) {
        const BlueprintNode* container = controller_->blueprint.nodeById(*node.parentId);
        setTextIfChanged(parent_, l10n.text(kContainedIn) + (container ? container->name : *node.parentId));
    }
}

}  // namespace vx::app
