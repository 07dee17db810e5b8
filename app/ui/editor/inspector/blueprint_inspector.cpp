/*
 * Fills the inspector panel with the properties of the blueprint as a whole: editable name and
 * description, a summary of its size and revision, and the totals of the last validation. The
 * constructor lays out the widgets without texts, and refresh() then copies the controller's
 * blueprint and report into them, so the panel shows nothing useful until refresh() has been
 * called. Edits take the other way, from the two fields straight to the controller's
 * editBlueprint(). The resolve button just emits a signal for the owner of the panel to act on.
 */
#include "ui/editor/inspector/blueprint_inspector.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "state/editor_controller.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"
#include "ui/editor/inspector/inspector_widgets.h"

namespace vx::app {
namespace {

constexpr Text kBlueprintInspectorTitle{"Blueprint", "Blueprint"};
constexpr Text kBlueprintInspectorName{"Name", "Nombre"};
constexpr Text kBlueprintInspectorDescription{"Description", "Descripción"};
constexpr Text kSummary{"Summary", "Resumen"};
constexpr Text kBlueprintInspectorRevision{"Revision", "Revisión"};
constexpr Text kNodes{"Nodes", "Nodos"};
constexpr Text kConnections{"Connections", "Conexiones"};
constexpr Text kSchema{"Schema", "Esquema"};
constexpr Text kValidation{"Validation", "Validación"};
constexpr Text kNotValidated{"Not validated.", "Sin validar."};
constexpr Text kErrors{"Errors", "Errores"};
constexpr Text kWarnings{"Warnings", "Avisos"};
constexpr Text kBlueprintInspectorHint{
    "Select a block on the canvas to edit its identity, specification, pseudocode and dependencies.",
    "Selecciona un bloque del lienzo para editar su identidad, especificación, pseudocódigo y dependencias."};

// Sets the text colour of a count. It runs on each refresh, because the colour depends on the
// number shown.
void colourValue(QLabel* label, const QColor& colour) {
    setSheet(label, QStringLiteral("color: %1;").arg(theme::css(colour)));
}

}  // namespace

// The controller is kept as a plain pointer and used without a null check by the edit handlers and
// refresh(), so it must be valid and must outlive the panel.
BlueprintInspector::BlueprintInspector(EditorController* controller, QWidget* parent)
    : QScrollArea(parent), controller_(controller) {
    setObjectName(QStringLiteral("blueprintInspector"));
    auto* content = new QWidget;
    QVBoxLayout* column = scrollColumn(this, content);

    title_ = textLabel("blueprintInspectorTitle", content);
    title_->setFont(uiFont(16, QFont::DemiBold));
    column->addWidget(title_);
    column->addSpacing(8);

    nameCaption_ = captionLabel("blueprintNameCaption", content);
    name_ = lineField("blueprintNameField", content);
    // The empty optional stands for the description, so an edit of the name carries no value for
    // the other field. The description handler below does the reverse.
    connect(name_, &LineField::edited, this,
            [this](const QString& text) { controller_->editBlueprint(text, std::nullopt); });
    column->addWidget(nameCaption_);
    column->addWidget(name_);
    column->addSpacing(6);
    descriptionCaption_ = captionLabel("blueprintDescriptionCaption", content);
    description_ = new TextArea("blueprintDescriptionField", 3, content);
    connect(description_, &TextArea::edited, this,
            [this](const QString& text) { controller_->editBlueprint(std::nullopt, text); });
    column->addWidget(descriptionCaption_);
    column->addWidget(description_);

    column->addSpacing(14);
    summaryTitle_ = sectionLabel("summaryTitle", content);
    column->addWidget(summaryTitle_);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(0, 1);
    // Four rows, matching the four entries of the keys and values arrays in refresh(). Adding a
    // row means changing both loops, both arrays and the size of the label members together.
    for (int row = 0; row < 4; ++row) {
        summaryKeys_[row] = textLabel("summaryKey", content);
        summaryKeys_[row]->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
        summaryValues_[row] = textLabel("summaryValue", content);
        // Replaces the shared object name with a numbered one, summaryValue0 to summaryValue3, so
        // that a single value can be found by name.
        summaryValues_[row]->setObjectName(QStringLiteral("summaryValue%1").arg(row));
        summaryValues_[row]->setFont(uiFont(13, QFont::DemiBold));
        grid->addWidget(summaryKeys_[row], row, 0);
        grid->addWidget(summaryValues_[row], row, 1, Qt::AlignRight);
    }
    column->addLayout(grid);

    column->addSpacing(14);
    validationTitle_ = sectionLabel("validationTitle", content);
    column->addWidget(validationTitle_);
    notValidated_ = textLabel("notValidatedLabel", content);
    notValidated_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    column->addWidget(notValidated_);
    // The four count labels share this container, so a single setVisible() in refresh() shows or
    // hides them together and leaves no empty grid behind.
    counts_ = new QWidget(content);
    auto* countsGrid = new QGridLayout(counts_);
    countsGrid->setContentsMargins(0, 4, 0, 0);
    countsGrid->setVerticalSpacing(6);
    countsGrid->setColumnStretch(0, 1);
    errorsKey_ = textLabel("errorsKey", counts_);
    errorsValue_ = textLabel("errorsValue", counts_);
    warningsKey_ = textLabel("warningsKey", counts_);
    warningsValue_ = textLabel("warningsValue", counts_);
    for (QLabel* key : {errorsKey_, warningsKey_})
        key->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    for (QLabel* value : {errorsValue_, warningsValue_})
        value->setFont(uiFont(13, QFont::Bold));
    countsGrid->addWidget(errorsKey_, 0, 0);
    countsGrid->addWidget(errorsValue_, 0, 1, Qt::AlignRight);
    countsGrid->addWidget(warningsKey_, 1, 0);
    countsGrid->addWidget(warningsValue_, 1, 1, Qt::AlignRight);
    column->addWidget(counts_);
    resolve_ = textButton("inspectorResolveButton", "filled", content);
    connect(resolve_, &QPushButton::clicked, this, &BlueprintInspector::resolveRequested);
    column->addSpacing(4);
    column->addWidget(resolve_);

    column->addSpacing(14);
    hint_ = wrappedLabel("blueprintInspectorHint", theme::kFaintText, content);
    column->addWidget(hint_);
    column->addStretch(1);
}

// Safe to call repeatedly: it reads the controller afresh and keeps nothing between calls. The
// force flag is passed on just to the two editable fields, since they are the ones that can hold
// text the user is working on.
void BlueprintInspector::refresh(bool force) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const Blueprint& blueprint = controller_->blueprint;
    setTextIfChanged(title_, l10n.text(kBlueprintInspectorTitle));
    setTextIfChanged(nameCaption_, l10n.text(kBlueprintInspectorName));
    syncLine(name_, blueprint.name, force);
    setTextIfChanged(descriptionCaption_, l10n.text(kBlueprintInspectorDescription));
    syncText(description_, blueprint.description, force);

    setSectionTitle(summaryTitle_, l10n.text(kSummary));
    // The order has to agree with the values array below, because the loop pairs the two by index.
    // A schema version of 2 is shown as "v2".
    const QString keys[4] = {l10n.text(kBlueprintInspectorRevision), l10n.text(kNodes),
                             l10n.text(kConnections), l10n.text(kSchema)};
    const QString values[4] = {QString::number(blueprint.revision), QString::number(blueprint.nodes.size()),
                               QString::number(blueprint.connections.size()),
                               QStringLiteral("v") + QString::number(blueprint.schemaVersion)};
    for (int row = 0; row < 4; ++row) {
        setTextIfChanged(summaryKeys_[row], keys[row]);
        setTextIfChanged(summaryValues_[row], values[row]);
    }

    setSectionTitle(validationTitle_, l10n.text(kValidation));
    // The report is optional, and a missing one means something other than a report with no
    // findings: the first shows the "Not validated." line, the second shows two green zeros.
    const auto& report = controller_->report;
    notValidated_->setVisible(!report);
    setTextIfChanged(notValidated_, l10n.text(kNotValidated));
    counts_->setVisible(report.has_value());
    // Without a report both totals fall back to 0. The labels are still filled, but their
    // container is hidden, so these zeros are not taken for a result.
    const qint64 errors = report ? report->errorTotal() : 0;
    const qint64 warnings = report ? report->warningTotal() : 0;
    setTextIfChanged(errorsKey_, l10n.text(kErrors));
    setTextIfChanged(warningsKey_, l10n.text(kWarnings));
    setTextIfChanged(errorsValue_, QString::number(errors));
    setTextIfChanged(warningsValue_, QString::number(warnings));
    // Zero is green in both rows; otherwise errors turn red and warnings amber. With 0 errors and
    // 2 warnings the first is green and the second amber.
    colourValue(errorsValue_, errors == 0 ? kSuccess : theme::kError);
    colourValue(warningsValue_, warnings > 0 ? theme::kAmber : kSuccess);
    // Warnings alone are enough to offer the button, so 0 errors and 2 warnings show it, while a
    // report with no findings hides it.
    resolve_->setVisible(report && errors + warnings > 0);
    resolve_->setText(l10n.text(kResolveModel));
    setTextIfChanged(hint_, l10n.text(kBlueprintInspectorHint));
}

}  // namespace vx::app
