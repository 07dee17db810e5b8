/*
 * Offers a new version and follows its download. UpdateFlow owns the progress and the error; the
 * dialog starts it from "Update now" and redraws from it whenever it emits `changed`. While
 * progress is set, the bar shows and the buttons are disabled, and closing by reject is refused as
 * long as the flow is busy. The texts are filled by retranslate, which ends in refresh, so a
 * language change and the first display take the same path.
 */
#include "ui/update/update_dialog.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "services/host.h"
#include "state/app_state.h"
#include "state/update_flow.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/unsaved_guard.h"

namespace vx::app {
namespace {

constexpr Text kNewVersion{"New version ", "Nueva versión "};
constexpr Text kAvailable{" available", " disponible"};
constexpr Text kUpdatesFrom{"Updates from ", "Actualiza desde la "};
constexpr Text kDownloading{"Downloading installer…", "Descargando instalador…"};
constexpr Text kLater{"Later", "Más tarde"};
constexpr Text kOpenPage{"Open download page", "Abrir página de descarga"};
constexpr Text kUpdateNow{"Update now", "Actualizar ahora"};

constexpr int kCardWidth = 520;
// QProgressBar counts in whole numbers, so the flow's fraction is scaled to a thousand steps,
// finer than whole percents.
constexpr int kProgressSteps = 1000;

}  // namespace

// `state` may be null, in which case updateNow skips the check for unsaved edits. The dialog does
// not own it, so it must outlive the dialog.
UpdateDialog::UpdateDialog(QWidget* parent, AppState* state, const UpdateInfo& info)
    : ScrimDialog(parent, QStringLiteral("updateDialog"), QStringLiteral("dialogCard")),
      state_(state),
      flow_(new UpdateFlow(info, this)),
      title_(wrappedLabel(QStringLiteral("updateTitle"), 18, QFont::DemiBold, theme::kText)),
      subtitle_(wrappedLabel(QStringLiteral("updateSubtitle"), 13, QFont::Normal, theme::kSecondaryText)),
      notes_(wrappedLabel(QStringLiteral("updateNotes"), 14, QFont::Normal, theme::kText)),
      bar_(new QProgressBar),
      downloading_(
          wrappedLabel(QStringLiteral("updateDownloading"), 13, QFont::Normal, theme::kSecondaryText)),
      error_(wrappedLabel(QStringLiteral("updateError"), 13, QFont::Normal, theme::kError)),
      later_(dialogButton(QString(), "text", QStringLiteral("updateLater"))),
      openPage_(dialogButton(QString(), "text", QStringLiteral("updateOpenPage"))),
      now_(dialogButton(QString(), "filled", QStringLiteral("updateNow"))) {
    setStyleSheet(dialogStyleSheet(theme::kRaised) +
                  QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; }"
                                 "QProgressBar::chunk { background: %2; border-radius: 2px; }")
                      .arg(theme::css(theme::kDivider), theme::css(theme::kAccent)));
    // A parent 1200 wide gives the full 520, one 500 wide gives 452, and one 300 wide gives 252,
    // which the next line raises to 280. The width is fixed before layout because the height of
    // the wrapped labels depends on it.
    const int width = parentWidget() ? qMin(kCardWidth, parentWidget()->width() - 48) : kCardWidth;
    card()->setFixedWidth(qMax(280, width));
    notes_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto* glyph = new QLabel;
    glyph->setPixmap(iconPixmap(QStringLiteral("system_update"), theme::kAccent, 24, devicePixelRatioF()));
    heading->addWidget(glyph, 0, Qt::AlignTop);
    heading->addWidget(title_, 1);
    column->addLayout(heading);
    column->addWidget(subtitle_);
    column->addSpacing(4);
    column->addWidget(notes_);
    bar_->setObjectName(QStringLiteral("updateProgress"));
    bar_->setRange(0, kProgressSteps);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(4);
    column->addSpacing(4);
    column->addWidget(bar_);
    column->addWidget(downloading_);
    column->addWidget(error_);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(later_);
    actions->addWidget(openPage_);
    actions->addWidget(now_);
    column->addSpacing(6);
    column->addLayout(actions);

    // reject is virtual, so this connection ends in the override below, with its busy check.
    connect(later_, &QPushButton::clicked, this, &QDialog::reject);
    connect(openPage_, &QPushButton::clicked, this, &UpdateDialog::openDownloadPage);
    connect(now_, &QPushButton::clicked, this, &UpdateDialog::updateNow);
    connect(flow_, &UpdateFlow::changed, this, &UpdateDialog::refresh);
    // The labels and buttons were created with empty texts; this fills them and sets which rows
    // are visible at first.
    retranslate();
}

// Both "Later" and the Escape key, which QDialog turns into reject, pass through here.
void UpdateDialog::reject() {
    if (flow_->busy()) return;  // the download must end first
    ScrimDialog::reject();
}

QSize UpdateDialog::cardSize() const {
    // The wrapped labels need a height that fits the card's actual width, which a plain size hint
    // does not promise. heightForWidth returns -1 when the layout has no such dependence, and then
    // the hint is used.
    const int height = card()->heightForWidth(card()->width());
    return {card()->width(), height > 0 ? height : card()->sizeHint().height()};
}

void UpdateDialog::mousePressEvent(QMouseEvent* event) {
    // A click beside the card does not close this dialog: the scrim's own
    // handler, which would close it, is passed over on purpose.
    QDialog::mousePressEvent(event);  // NOLINT(bugprone-parent-virtual-call)
}

void UpdateDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    ScrimDialog::changeEvent(event);
}

void UpdateDialog::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const UpdateInfo& info = flow_->info();
    // The two constants carry the spaces around the version themselves, so none are added here.
    title_->setText(l10n.text(kNewVersion) + info.version + l10n.text(kAvailable));
    subtitle_->setText(l10n.text(kUpdatesFrom) + QString::fromLatin1(kCurrentVersion) +
                       QStringLiteral(" · ") + info.fecha);
    // Only the exact locale name "es" selects the Spanish notes; any other name gets the English
    // ones.
    notes_->setText(l10n.localeName() == QLatin1String("es") ? info.notasEs : info.notasEn);
    downloading_->setText(l10n.text(kDownloading));
    later_->setText(l10n.text(kLater));
    openPage_->setText(l10n.text(kOpenPage));
    now_->setText(l10n.text(kUpdateNow));
    refresh();
}

// Mirrors the flow's two optional values into the widgets. It can run at any time, since it sets
// each widget from the current state and not from what was shown before.
void UpdateDialog::refresh() {
    const auto& progress = flow_->progress();
    bar_->setVisible(progress.has_value());
    downloading_->setVisible(progress.has_value());
    // Guarded because an empty optional must not be dereferenced; 0.375 becomes step 375.
    if (progress) bar_->setValue(qRound(*progress * kProgressSteps));
    const auto& error = flow_->error();
    error_->setVisible(error.has_value());
    error_->setText(error ? error->in(AppLocalizations::of(this)) : QString());
    for (QPushButton* action : {later_, openPage_, now_})
        action->setEnabled(!progress);
    // Rows that appear or vanish change the card's height, so it is placed again. During
    // construction the dialog is not visible yet and this is skipped.
    if (isVisible()) placeCard();
}

void UpdateDialog::updateNow() {
    // Leaving the app must not drop the open blueprint's edits.
    if (state_ && !guardUnsavedEdits(this, *state_)) return;
    // Progress and errors come back through the flow's `changed` signal, so there is no result to
    // handle here.
    flow_->actualizar();
}

void UpdateDialog::openDownloadPage() {
    // Without an address nothing happens and the dialog stays open.
    const std::optional<QUrl> address = flow_->downloadPage();
    if (!address) return;
    launchUrlFallback(*address);
    // Comes last because, under WA_DeleteOnClose, accepting also sets off the dialog's deletion.
    if (isVisible()) accept();
}

// The dialog deletes itself when it closes, so the returned pointer is good only until then and
// the caller must not delete it.
UpdateDialog* showUpdateDialog(QWidget* parent, AppState* state, const UpdateInfo& info) {
    auto* dialog = new UpdateDialog(parent, state, info);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->present();
    return dialog;
}

// Turns a standard exception from the host into false. openDownloadPage calls this from a slot,
// and Qt does not support exceptions that leave a slot.
bool launchUrlFallback(const QUrl& address) {
    try {
        return host().openUrl(address);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vx::app
