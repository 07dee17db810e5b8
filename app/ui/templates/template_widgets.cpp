/*
 * Small builders shared by the template screens, plus the clipboard write. The labels come back
 * without a parent, so the caller's layout must take them, and both kinds are forced to plain text
 * so that markup in a template's texts is shown literally.
 */
#include "ui/templates/template_widgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

#include "l10n/app_localizations.h"
#include "ui/common/dialogs.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {
namespace {

constexpr Text kCopied{"Copied to clipboard", "Copiado al portapapeles"};

}  // namespace

QLabel* templateChip(const QString& text, const QColor& colour) {
    auto* chip = new QLabel(text);
    chip->setObjectName(QStringLiteral("templateChip"));
    chip->setTextFormat(Qt::PlainText);
    chip->setFont(uiFont(11, QFont::Medium));
    // The tint is the text colour at 14 percent, spelled out in channels because rgba() needs
    // numbers: kDatabase (0xF5, 0xB8, 0x4C) gives rgba(245, 184, 76, 0.14).
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, 0.14);"
                                       " border-radius: 9px; padding: 2px 8px; }")
                            .arg(theme::css(colour))
                            .arg(colour.red())
                            .arg(colour.green())
                            .arg(colour.blue()));
    // Keeps layouts from stretching the pill beyond its text.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

QLabel* templateLabel(const QString& text, qreal pixelSize, const QColor& colour, QFont::Weight weight) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont(pixelSize, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(colour)));
    return label;
}

void copyTemplateText(QWidget* anchor, const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    // The clipboard reports no failure; reading it back is how a write that
    // did not take is told apart.
    if (clipboard->text() != text) return;
    // The notice is looked up at the moment of copying, so it follows the language set then.
    showSnackBar(anchor, AppLocalizations::of(anchor).text(kCopied));
}

}  // namespace vx::app
