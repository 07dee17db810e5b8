// The interface language, "en" or "es", kept under "locale" in the settings
// file. Listeners hear `changed` after a change of language.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace vx::app {

class LocaleController : public QObject {
    Q_OBJECT
public:
    // Never fails: anything but a "locale" text that normalises to "es" gives "en".
    static std::unique_ptr<LocaleController> load(const QString& settingsPath);

    LocaleController(QString settingsPath, const QString& languageCode, QObject* parent = nullptr);

    const QString& settingsPath() const { return settingsPath_; }
    const QString& languageCode() const { return languageCode_; }
    // Stores, persists and notifies only when the normalised code differs.
    void setLanguage(const QString& languageCode);

    // "es" for exactly "es", else "en".
    static QString _normalize(const QString& languageCode);

signals:
    void changed();

private:
    void _persist();

    QString settingsPath_;
    QString languageCode_;
};

}  // namespace vx::app
