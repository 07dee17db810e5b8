// A secret store held in memory for the run: the store of the process until
// the real one is installed, and the fake of the tests, which can make it
// refuse writes.
#pragma once

#include <QHash>

#include "services/secret_store.h"

namespace vx::app {

class MemorySecretStore : public SecretStore {
public:
    void read(const QString& entry, QObject* context, std::function<void(SecretRead)> done) override;
    void write(const QString& entry, const QString& value, QObject* context,
               std::function<void(bool stored)> done) override;
    void remove(const QString& entry, QObject* context, std::function<void(bool removed)> done) override;

    // Every later write and removal fails, as with a locked store.
    void setRefusing(bool refusing) { refusing_ = refusing; }
    const QHash<QString, QString>& entries() const { return entries_; }
    int writes() const { return writes_; }

private:
    QHash<QString, QString> entries_;
    bool refusing_ = false;
    int writes_ = 0;
};

}  // namespace vx::app
