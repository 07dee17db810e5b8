// Secrets the user enters (API keys, passwords) live in the operating
// system's credential store, behind this interface. Every operation is
// asynchronous and reports back on the event loop, never inside the call;
// a callback whose context object is gone is dropped.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace vx::app {

struct SecretRead {
    enum class Status { found, notFound, failed };
    Status status = Status::failed;
    QString value;  // when found
};

class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual void read(const QString& entry, QObject* context, std::function<void(SecretRead)> done) = 0;
    // `done` hears true once the store holds the value.
    virtual void write(const QString& entry, const QString& value, QObject* context,
                       std::function<void(bool stored)> done) = 0;
    // An entry that does not exist counts as removed.
    virtual void remove(const QString& entry, QObject* context, std::function<void(bool removed)> done) = 0;
};

// The store of the process: an in-memory store until the app's entry point
// installs the credential store, so tests never touch the user's secrets.
SecretStore& secretStore();
void installSecretStore(std::unique_ptr<SecretStore> store);

}  // namespace vx::app
