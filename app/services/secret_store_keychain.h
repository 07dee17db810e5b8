// The operating system's credential store through QtKeychain (Secret Service
// on Linux, Credential Manager on Windows). Never falls back to a file.
#pragma once

#include "services/secret_store.h"

namespace vx::app {

class KeychainSecretStore : public SecretStore {
public:
    // Entries are grouped under the application's service name.
    explicit KeychainSecretStore(QString service = QStringLiteral("Vermilux Studio"));

    void read(const QString& entry, QObject* context, std::function<void(SecretRead)> done) override;
    void write(const QString& entry, const QString& value, QObject* context,
               std::function<void(bool stored)> done) override;
    void remove(const QString& entry, QObject* context, std::function<void(bool removed)> done) override;

private:
    QString service_;
};

}  // namespace vx::app
