/*
 * Lays out one row of labels and chips in the constructor, then fills them from the application
 * and editor state. refresh() reads the core information, blueprint counts, validation report,
 * errors and dirty flag afresh on each call and stores none of them outside the widgets. The busy
 * text takes a separate path: it arrives through setBusy(), and refresh() leaves it alone. A click
 * on either chip goes out as issuesRequested, so the bar opens nothing itself.
 */
#include "ui/editor/editor_status_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "l10n/app_localizations.h"
#include "model/blueprint.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"

namespace vx::app {
namespace {

// Each pair is English, then Spanish. The spaces belong to the texts because refresh() joins the
// pieces directly: 4 nodes, 3 connections and revision 7 read "4 nodes · 3 connections · rev 7".
constexpr Text kCore{"core ", "núcleo "};
constexpr Text kNodes{" nodes · ", " nodos · "};
constexpr Text kConnections{" connections · rev ", " conexiones · rev "};
constexpr Text kNoErrors{"no errors", "sin errores"};
constexpr Text kErrors{" errors", " errores"};
constexpr Text kWarnings{" warnings", " avisos"};
constexpr Text kUnsaved{"● unsaved", "● sin guardar"};

const QString kMissing = QStringLiteral("—");

constexpr int kStatusBarHeight = 30;

}  // namespace

EditorStatusBar::EditorStatusBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("statusBar"));
    setFixedHeight(kStatusBarHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 14, 0);
    row->setSpacing(6);
    const QFont small = uiFont(11);
    auto* chip = iconLabel(this);
    chip->setPixmap(iconPixmap(QStringLiteral("memory"), theme::kFaintText, 14, devicePixelRatioF()));
    row->addWidget(chip);
    coreInfo_ = textLabel("coreInfoLabel", this);
    coreInfo_->setFont(small);
    coreInfo_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    row->addWidget(coreInfo_);
    row->addSpacing(14);
    counts_ = textLabel("countsLabel", this);
    counts_->setFont(small);
    counts_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    row->addWidget(counts_);
    row->addSpacing(10);
    errorsChip_ = textButton("errorsChip", "chip", this);
    errorsChip_->setFont(small);
    connect(errorsChip_, &QPushButton::clicked, this, [this] { emit issuesRequested(); });
    row->addWidget(errorsChip_);
    warningsChip_ = textButton("warningsChip", "chip", this);
    warningsChip_->setFont(small);
    connect(warningsChip_, &QPushButton::clicked, this, [this] { emit issuesRequested(); });
    row->addWidget(warningsChip_);
    row->addSpacing(10);
    busySign_ = iconLabel(this);
    busySign_->setPixmap(
        iconPixmap(QStringLiteral("hourglass_empty"), theme::kAccent, 14, devicePixelRatioF()));
    // The sign and its text start hidden and stay so until setBusy() gets a text. A hidden widget
    // takes no room in the row.
    busySign_->hide();
    row->addWidget(busySign_);
    busy_ = new ElidedLabel(QStringLiteral("busyLabel"), this);
    busy_->setToolTipFollowsText(true);
    busy_->setFont(small);
    busy_->setColour(theme::kAccent);
    busy_->hide();
    row->addWidget(busy_, 1);
    // Holds the free width while the busy and error texts are hidden, which keeps the saved mark
    // at the right edge. A visible text shares that width with it, as both have stretch 1.
    row->addStretch(1);
    saveError_ = new ElidedLabel(QStringLiteral("saveErrorLabel"), this);
    saveError_->setToolTipFollowsText(true);
    saveError_->setFont(small);
    saveError_->setColour(theme::kError);
    row->addWidget(saveError_, 1);
    row->addSpacing(12);
    unsaved_ = textLabel("unsavedLabel", this);
    unsaved_->setFont(small);
    row->addWidget(unsaved_);
}

// Both widgets take their visibility from the text alone, so there is no separate busy flag to
// keep in step.
void EditorStatusBar::setBusy(const QString& text) {
    busySign_->setVisible(!text.isEmpty());
    busy_->setVisible(!text.isEmpty());
    busy_->setText(text);
}

void EditorStatusBar::refresh(const AppState& state, const EditorController& editor) {
    const AppLocalizations& l10n = AppLocalizations::of(this);

    const auto& info = state.coreInfo();
    // The dash stands in both when there is no core information and when its version is empty. The
    // ABI is a number, so it needs the first case alone.
    const QString coreVersion = info && !info->coreVersion.isEmpty() ? info->coreVersion : kMissing;
    const QString abiVersion = info ? QString::number(info->abiVersion) : kMissing;
    setTextIfChanged(coreInfo_, l10n.text(kCore) + coreVersion + QStringLiteral(" · ABI ") + abiVersion);

    const Blueprint& blueprint = editor.blueprint;
    setTextIfChanged(counts_, QString::number(blueprint.nodes.size()) + l10n.text(kNodes) +
                                  QString::number(blueprint.connections.size()) + l10n.text(kConnections) +
                                  QString::number(blueprint.revision));

    // A missing report counts as zero, so the chip reads "no errors" both without a report and
    // with one that has none.
    const qint64 errors = editor.report ? editor.report->errorTotal() : 0;
    const qint64 warnings = editor.report ? editor.report->warningTotal() : 0;
    const QString errorsText =
        errors > 0 ? QString::number(errors) + l10n.text(kErrors) : l10n.text(kNoErrors);
    if (errorsChip_->text() != errorsText) errorsChip_->setText(errorsText);
    setSheet(
        errorsChip_,
        QStringLiteral("QPushButton { color: %1; }").arg(theme::css(errors > 0 ? theme::kError : kSuccess)));
    // The error chip stays in view at zero, but the warning chip disappears.
    warningsChip_->setVisible(warnings > 0);
    const QString warningsText = QString::number(warnings) + l10n.text(kWarnings);
    if (warningsChip_->text() != warningsText) warningsChip_->setText(warningsText);
    setSheet(warningsChip_, QStringLiteral("QPushButton { color: %1; }").arg(theme::css(theme::kAmber)));

    // A refused save comes first; otherwise the last refused panel action.
    const std::optional<QString>& error = editor.saveError ? editor.saveError : editor.actionError;
    saveError_->setVisible(error.has_value());
    // With neither error set, the text is emptied as well as hidden, so no old message is left in
    // the label.
    saveError_->setText(error.value_or(QString()));
    setTextIfChanged(unsaved_, editor.dirty ? l10n.text(kUnsaved) : l10n.text(kSaved));
    setSheet(unsaved_,
             QStringLiteral("color: %1;").arg(theme::css(editor.dirty ? theme::kAmber : theme::kFaintText)));
}

}  // namespace vx::app
