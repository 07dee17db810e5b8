// Work on a core connection of its own, on the shared pool that the quit
// waits for within its budget, with only its result handed back to the
// window. A long run of ops there neither waits on nor holds up the window's
// connection, and the window stays live while it runs.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "common/core_exception.h"
#include "core/vermilux_core.h"

namespace vx::app {

// A connection opened on first use and closed with it (VermiluxCore closes
// its handle as it goes) when the work ends, also when it throws; none is
// opened for work that never asks for one.
class OwnConnection {
public:
    explicit OwnConnection(VermiluxCore::Place place) : place_(std::move(place)) {}
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    // Loads and opens as VermiluxCore::connectTo does, and throws as it does.
    VermiluxCore& core() {
        if (!core_) core_ = VermiluxCore::connectTo(place_);
        return *core_;
    }

private:
    VermiluxCore::Place place_;
    std::unique_ptr<VermiluxCore> core_;
};

// What a worker gave: its value, or why it has none.
template <typename T>
struct WorkerResult {
    std::optional<T> value;
    // errorMessage of what the work threw; empty with a value.
    QString error;
};

// Runs `work` on the shared pool and calls `done` with what it gave on
// `context`'s thread, unless `context` is gone by then. `work` touches only
// its connection and what it was given, never a widget or the app's state;
// whatever it throws becomes the result's error.
template <typename T>
void runOnOwnConnection(QObject* context, VermiluxCore::Place place, std::function<T(OwnConnection&)> work,
                        std::function<void(WorkerResult<T>)> done) {
    auto* watcher = new QFutureWatcher<WorkerResult<T>>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->future().takeResult());
    });
    watcher->setFuture(QtConcurrent::run([place = std::move(place), work = std::move(work)] {
        WorkerResult<T> result;
        try {
            OwnConnection connection(place);
            result.value = work(connection);
        } catch (const std::exception& error) {
            result.value.reset();
            result.error = errorMessage(error);
        }
        return result;
    }));
}

}  // namespace vx::app
