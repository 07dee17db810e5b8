/*
 * Turns each store operation into one QtKeychain job and the job's error code into the result the
 * caller hears. The three methods create their own job and pass it to run(), which configures it,
 * connects the completion handler and starts it. The store itself keeps just the service name, so
 * several jobs can be pending at once.
 */
#include "services/secret_store_keychain.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QPointer>

namespace vx::app {
namespace {

// Starts the job; `report` runs when it finishes while `context` lives. The
// job deletes itself afterwards.
template <class JobType>
void run(JobType* job, const QString& entry, QObject* context, std::function<void(JobType&)> report) {
    job->setAutoDelete(true);
    // A store we cannot reach must fail, not leave the secret in a plain file.
    job->setInsecureFallback(false);
    job->setKey(entry);
    QPointer<QObject> guard(context);
    // The application object is the receiver, so the connection does not depend on the caller's
    // object; the guard decides whether to report. A null context drops the report as well.
    QObject::connect(job, &QKeychain::Job::finished, QCoreApplication::instance(),
                     [guard, report = std::move(report)](QKeychain::Job* finished) {
                         if (guard) report(*static_cast<JobType*>(finished));
                     });
    // Started last, so the key, the options and the handler are in place before the job can
    // finish.
    job->start();
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : service_(std::move(service)) {}

void KeychainSecretStore::read(const QString& entry, QObject* context, std::function<void(SecretRead)> done) {
    run<QKeychain::ReadPasswordJob>(new QKeychain::ReadPasswordJob(service_), entry, context,
                                    [done = std::move(done)](QKeychain::ReadPasswordJob& job) {
                                        // Status starts as failed, so an error other than the one
                                        // tested below reaches the caller as failed, with an empty
                                        // value.
                                        SecretRead result;
                                        if (job.error() == QKeychain::NoError) {
                                            result.status = SecretRead::Status::found;
                                            result.value = job.textData();
                                        } else if (job.error() == QKeychain::EntryNotFound) {
                                            result.status = SecretRead::Status::notFound;
                                        }
                                        done(result);
                                    });
}

void KeychainSecretStore::write(const QString& entry, const QString& value, QObject* context,
                                std::function<void(bool)> done) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    // Set before run(), which starts the job.
    job->setTextData(value);
    run<QKeychain::WritePasswordJob>(job, entry, context,
                                     [done = std::move(done)](QKeychain::WritePasswordJob& job) {
                                         done(job.error() == QKeychain::NoError);
                                     });
}

void KeychainSecretStore::remove(const QString& entry, QObject* context, std::function<void(bool)> done) {
    run<QKeychain::DeletePasswordJob>(
        new QKeychain::DeletePasswordJob(service_), entry, context,
        [done = std::move(done)](QKeychain::DeletePasswordJob& job) {
            // Removing the same entry twice can thus report true both times.
            done(job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound);
        });
}

}  // namespace vx::app
