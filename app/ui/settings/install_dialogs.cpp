/*
 * Asks before installing a toolchain, then follows the install as it runs. The confirmation dialog
 * shows the command and only reports accept or reject; starting the install is left to the
 * progress dialog, which does so at the end of its constructor. From then on the installer's
 * callbacks add to the stored lines and set the exit code, and refresh() redraws the widgets from
 * those two. An empty exit code means still running, and it controls the busy bar, the outcome
 * text and the close button.
 */
#include "ui/settings/install_dialogs.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "platform/package_manager.h"
#include "ui/common/theme.h"

namespace vx::app {
namespace {

constexpr Text kBack{"Back", "Atrás"};
constexpr Text kInstall{"Install", "Instalar"};
constexpr Text kInstallDialogsClose{"Close", "Cerrar"};
constexpr Text kFinished{"Install finished. Re-detecting…",
                         "Instalación terminada. Reintentando la detección…"};

// Added to the output width to size both dialogs, leaving room around the fixed-width output pane.
constexpr int kCardMargins = 48;

QString titleOf(const AppLocalizations& l10n, const Toolchain& toolchain) {
    // The name goes in whole, whatever it holds.
    QString title = l10n.text(packageManager().confirmTitle());
    // A literal replacement: "Install %1?" with the name "Git" gives "Install Git?", and a title
    // without the marker comes back unchanged.
    return title.replace(QStringLiteral("%1"), toolchain.nombre);
}

}  // namespace

InstallConfirmDialog::InstallConfirmDialog(QWidget* parent, const Toolchain& toolchain)
    : SettingsDialog(parent, QStringLiteral("installConfirm"),
                     titleOf(AppLocalizations::of(parent), toolchain), kInstallOutputWidth + kCardMargins) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    QLabel* explain = styledLabel(l10n.text(packageManager().confirmExplain()), 13, theme::kSecondaryText);
    explain->setWordWrap(true);
    content()->addWidget(explain);
    QLabel* command = new QLabel(ToolchainInstaller::comando(toolchain));
    command->setObjectName(QStringLiteral("installCommand"));
    // Commands can contain characters such as < or &, which a label could otherwise take for rich
    // text and not show as written.
    command->setTextFormat(Qt::PlainText);
    command->setWordWrap(true);
    command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    command->setFont(monospaceFont(12));
    // The selector matches the object name set above, so the two have to change together or the
    // style is lost.
    command->setStyleSheet(
        QStringLiteral("QLabel#installCommand { color: %1; background: %2; border: 1px solid %3;"
                       " border-radius: 8px; padding: 10px; }")
            .arg(theme::css(theme::kText), theme::css(theme::kBackground), theme::css(theme::kDivider)));
    content()->addWidget(command);
    connect(addButton(l10n.text(kBack), "text", QStringLiteral("installBack")), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(addButton(l10n.text(kInstall), "filled", QStringLiteral("installGo")), &QPushButton::clicked,
            this, &QDialog::accept);
}

InstallProgressDialog::InstallProgressDialog(QWidget* parent, const Toolchain& toolchain,
                                             std::function<void()> onDone)
    : SettingsDialog(parent, QStringLiteral("installProgress"),
                     titleOf(AppLocalizations::of(parent), toolchain), kInstallOutputWidth + kCardMargins),
      onDone_(std::move(onDone)),
      output_(new QScrollArea),
      text_(new QLabel),
      bar_(new QProgressBar),
      outcome_(new QLabel),
      close_(nullptr) {
    output_->setObjectName(QStringLiteral("installOutput"));
    // A fixed size keeps the dialog from growing as output arrives; longer text scrolls inside the
    // pane.
    output_->setFixedSize(kInstallOutputWidth, kInstallOutputHeight);
    output_->setWidgetResizable(true);
    output_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    inner->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(8);
    text_->setObjectName(QStringLiteral("installLines"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setFont(monospaceFont(11));
    text_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    column->addWidget(text_);
    bar_->setObjectName(QStringLiteral("installBar"));
    // A range of 0 to 0 makes Qt draw a busy indicator, as the callbacks deliver lines and an exit
    // code but no percentage.
    bar_->setRange(0, 0);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(3);
    bar_->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; }"
                                       "QProgressBar::chunk { background: %2; }")
                            .arg(theme::css(theme::kDivider), theme::css(theme::kAccent)));
    column->addWidget(bar_);
    outcome_->setObjectName(QStringLiteral("installOutcome"));
    outcome_->setTextFormat(Qt::PlainText);
    outcome_->setWordWrap(true);
    outcome_->setFont(uiFont(13, QFont::Medium));
    column->addWidget(outcome_);
    column->addStretch(1);
    output_->setWidget(inner);
    content()->addWidget(output_);
    // Created without a label because refresh() sets it, which also covers a later language
    // change.
    close_ = addButton(QString(), "filled", QStringLiteral("installClose"));
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    // Needs every widget above, including the close button, to exist. It sets the running state:
    // bar visible, outcome and empty text hidden, close disabled.
    refresh(false);
    // Kept last so that the widgets are ready for whatever the callbacks report.
    _ejecutar(toolchain);
}

void InstallProgressDialog::_ejecutar(const Toolchain& toolchain) {
    ToolchainInstaller::shared().instalar(
        toolchain, this,
        [this](const QString& line) {
            lines_.append(line);
            refresh(true);
        },
        [this](int exitCode, const LocalizedText& error) {
            // The error text becomes the last output line, in the language in use at that moment.
            // It is stored as plain text, so a later language change does not translate it.
            if (!error.isEmpty()) lines_.append(error.in(AppLocalizations::of(this)));
            // An error counts as failure whatever the code says: code 0 with an error is stored as
            // -1, while code 3 without one stays 3.
            exitCode_ = error.isEmpty() ? exitCode : -1;
            refresh(true);
            // Runs only on success, and after the refresh, so the finished message is already set
            // when the caller's follow-up starts. The callback may be empty.
            if (*exitCode_ == 0 && onDone_) onDone_();
        });
}

// Redraws everything from the stored lines and exit code, so it can be called at any time and as
// often as needed. The flag is true when output was added and the view should follow it.
void InstallProgressDialog::refresh(bool scrollToEnd) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    text_->setText(lines_.join(QLatin1Char('\n')));
    text_->setVisible(!lines_.isEmpty());
    // The bar and the outcome swap places: exactly one of them is set visible, depending on
    // whether an exit code is present.
    bar_->setVisible(!exitCode_);
    outcome_->setVisible(exitCode_.has_value());
    if (exitCode_) {
        const bool ok = *exitCode_ == 0;
        outcome_->setText(ok ? l10n.text(kFinished)
                             : l10n.text(packageManager().exitedWith()).arg(*exitCode_));
        outcome_->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme::css(ok ? theme::kAccent : theme::kAmber)));
    }
    close_->setText(l10n.text(kInstallDialogsClose));
    // The button stays disabled until the install has ended, with success or failure.
    close_->setEnabled(exitCode_.has_value());
    if (scrollToEnd) {
        // The scroll range grows only once the new text has been laid out, so the jump waits for
        // the next turn of the event loop; read now, the maximum could still be the old one.
        // Passing the dialog as context drops the call if it is destroyed first.
        QTimer::singleShot(0, this, [this] {
            output_->verticalScrollBar()->setValue(output_->verticalScrollBar()->maximum());
        });
    }
}

void InstallProgressDialog::changeEvent(QEvent* event) {
    // No scrolling here, so a language change leaves the reader's place in the output alone.
    if (event->type() == QEvent::LanguageChange) refresh(false);
    SettingsDialog::changeEvent(event);
}

}  // namespace vx::app
