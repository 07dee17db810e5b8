/*
 * Keeps secrets in a hash that is read or changed during the call itself, while later() queues the
 * outcome for the event loop. A result is therefore fixed at the call, whatever other operations
 * follow before its callback runs.
 */
#include "services/secret_store_memory.h"

#include <QCoreApplication>
#include <QPointer>

namespace vx::app {
namespace {

// Runs `report` on the event loop while `context` lives.
void later(QObject* context, std::function<void()> report) {
    // A null context drops the report too.
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, report = std::move(report)] {
            if (guard) report();
        },
        Qt::QueuedConnection);
}

}  // namespace

void MemorySecretStore::read(const QString& entry, QObject* context, std::function<void(SecretRead)> done) {
    SecretRead result;
    const auto found = entries_.constFind(entry);
    if (found == entries_.cend()) {
        result.status = SecretRead::Status::notFound;
    } else {
        result.status = SecretRead::Status::found;
        result.value = *found;
    }
    later(context, [done = std::move(done), result] { done(result); });
}

void MemorySecretStore::write(const QString& entry, const QString& value, QObject* context,
                              std::function<void(bool)> done) {
    // Refused attempts count as well: one stored and one refused write give 2.
    ++writes_;
    const bool stored = !refusing_;
    if (stored) entries_.insert(entry, value);
    later(context, [done = std::move(done), stored] { done(stored); });
}

void MemorySecretStore::remove(const QString& entry, QObject* context, std::function<void(bool)> done) {
    // Refusal alone makes this false; a missing entry still reports true.
    const bool removed = !refusing_;
    if (removed) entries_.remove(entry);
    later(context, [done = std::move(done), removed] { done(removed); });
}

}  // namespace vx::app
