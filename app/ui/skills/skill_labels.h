// The skills screen's label and colour tables (licence classes, statuses,
// validation states, activity kinds) and its date text, shared by the tabs
// and the detail dialog.
#pragma once

#include <QColor>
#include <QString>

namespace vx::app {

class AppLocalizations;

namespace skill_colors {
inline const QColor kGreen{0x4A, 0xDE, 0x80};
inline const QColor kTeal{0x2D, 0xD4, 0xBF};
inline const QColor kOrange{0xFB, 0x92, 0x3C};
inline const QColor kRed{0xEF, 0x53, 0x50};
inline const QColor kGrey{0x6B, 0x72, 0x80};
inline const QColor kViolet{0xA7, 0x8B, 0xFA};
inline const QColor kBlue{0x60, 0xA5, 0xFA};
inline const QColor kSoftGrey{0x9A, 0xA3, 0xAF};
inline const QColor kBlueGrey{0x3E, 0x7C, 0xA6};
}  // namespace skill_colors

QString skillLicenseLabel(const AppLocalizations& l10n, const QString& licenseCode);
QColor skillLicenseColor(const QString& licenseCode);
// The screen's status label, with its own "Removed" case.
QString skillStatusLabel(const AppLocalizations& l10n, const QString& status);
QColor skillStatusColor(const QString& status);
// The detail dialog's status label: "removed" reads "Available".
QString skillDetailStatusLabel(const AppLocalizations& l10n, const QString& status);
QString skillValidationLabel(const AppLocalizations& l10n, const QString& validation);
QColor skillValidationColor(const QString& validation);
QString skillActivityLabel(const AppLocalizations& l10n, const QString& kind);
// "—" below 1, else the local year-MM-DD hh:mm.
QString skillDate(qint64 millis);

}  // namespace vx::app
