// The app's single holder of AI state: the settings, the usage ledger, the
// models fetched in this run and the one AI client. Listeners hear `changed`
// after every change; settings and ledger are saved after every change.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "services/ai/ai_client.h"
#include "services/ai/ai_models.h"
#include "services/ai/ai_settings.h"
#include "services/ai/ai_usage_ledger.h"

namespace vx::app {

class SecretStore;

class AiController : public QObject {
    Q_OBJECT
public:
    // The credential-store entry of the API key.
    static constexpr const char* kKeyEntry = "ai/api_key";

    // Never fails: what cannot be read keeps its default. A stored key
    // arrives later (`apiKeyArrived`); a clear key found in the file is moved
    // to the store. `store` defaults to the process's store.
    static std::unique_ptr<AiController> load(const QString& settingsPath, SecretStore* store = nullptr);

    AiController(QString settingsPath, SecretStore* store, QObject* parent = nullptr);

    const QString& settingsPath() const { return settingsPath_; }
    const AiSettings& settings() const { return settings_; }
    const AiUsageLedger& ledger() const { return ledger_; }
    const QList<AiModelInfo>& models() const { return models_; }
    bool isConfigured() const { return settings_.isConfigured(); }
    // The settings file still holds the key in clear: the credential store
    // has not taken it yet.
    bool hasClearKey() const { return clearKey_.has_value(); }
    // Made on first use, then kept.
    AiClient& client();

    void selectProvider(const QString& id);
    void selectModel(const QString& id);
    struct Update {
        std::optional<QString> apiKey = std::nullopt;
        std::optional<QString> baseUrl = std::nullopt;
        std::optional<QString> model = std::nullopt;
        std::optional<ReasoningLevel> reasoning = std::nullopt;
    };
    // Replaces the given settings as they are; saves and notifies even when
    // nothing was given.
    void update(const Update& changes);
    // Notifies, asks the provider, notifies again and hands on the outcome.
    void fetchModels(AiModelsDone done);
    std::optional<AiModelInfo> modelInfo(const QString& id) const;
    void resetUsage();

    // The client's usage callback: prices the call from the fetched list,
    // records it, saves and notifies.
    void _recordUsage(const AiUsage& usage);
    void _persist();

signals:
    void changed();
    // The key read from the credential store at load has arrived.
    void apiKeyArrived();
    // The credential store refused the key; it stays in memory for the run.
    void apiKeyNotStored();

private:
    void readStoredKey();
    // Brings the credential store in line with the key in memory.
    void storeKey();
    QString keyEntry() const;
    AiKeyReference keyReference() const;

    QString settingsPath_;
    SecretStore* store_;
    AiSettings settings_;
    AiUsageLedger ledger_;
    QList<AiModelInfo> models_;
    AiClient* client_ = nullptr;
    int providerChanges_ = 0;

    // The entry the file names; empty when it names none.
    QString storedEntry_;
    // A clear key of an older file, kept there until the store holds a key.
    std::optional<QString> clearKey_;
    // What the store holds; none while unknown (being read, or unreadable).
    std::optional<QString> storedKey_;
    int keyChanges_ = 0;  // bumps with every change of the key in memory
    bool keyDirty_ = false;
    bool keyWriting_ = false;
};

}  // namespace vx::app
