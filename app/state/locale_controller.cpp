/*
 * Keeps the interface language as one of two codes, read from the settings file at load and
 * written back on a change. Both the constructor and setLanguage pass through _normalize, so
 * languageCode_ is never anything but "en" or "es".
 */
#include "state/locale_controller.h"

#include "services/settings_file.h"

namespace vx::app {

std::unique_ptr<LocaleController> LocaleController::load(const QString& settingsPath) {
    QString code = QStringLiteral("en");
    const SettingsRead read = readSettings(settingsPath);
    if (const Json* locale = read.member("locale"); locale && locale->is_string())
        code = _normalize(QString::fromStdString(locale->get<std::string>()));
    return std::make_unique<LocaleController>(settingsPath, code);
}

LocaleController::LocaleController(QString settingsPath, const QString& languageCode, QObject* parent)
    : QObject(parent), settingsPath_(std::move(settingsPath)), languageCode_(_normalize(languageCode)) {}

void LocaleController::setLanguage(const QString& languageCode) {
    // Normalised before the comparison: asking for "fr" while "en" is in force changes nothing,
    // writes nothing and notifies nobody.
    const QString code = _normalize(languageCode);
    if (code == languageCode_) return;
    // Set before the signal, so that listeners read the new code.
    languageCode_ = code;
    _persist();
    emit changed();
}

QString LocaleController::_normalize(const QString& languageCode) {
    return languageCode == QLatin1String("es") ? QStringLiteral("es") : QStringLiteral("en");
}

void LocaleController::_persist() {
    // A failed write keeps the language for this run only.
    writeSettingsMembers(settingsPath_, Json{{"locale", languageCode_.toStdString()}});
}

}  // namespace vx::app
