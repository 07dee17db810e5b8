// The package schemas shipped in assets/vpp/, read from the source tree, and
// a loader of them that holds a package check until the test lets it go.
// Free of GoogleTest, so that Qt Test files may include it.
#pragma once

#include <QFile>
#include <QSemaphore>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>
#include <stdexcept>

#include "services/vpp_package/vpp.h"

namespace vx::app::testing {

inline QString shippedSchema(const QString& path) {
    QFile file(QStringLiteral(VX_APP_FIXTURES_DIR "/../../../assets/vpp/") + path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(("no asset " + path).toStdString());
    return QString::fromUtf8(file.readAll());
}

inline VppAssetLoader shippedSchemas() {
    return [](const QString& path) { return shippedSchema(path); };
}

// Holds the package check at its first schema until the test opens it.
struct SchemaGate {
    QSemaphore open;
    std::atomic<bool> reached{false};
    std::atomic<bool> onUiThread{false};
};

// The shipped schemas behind `gate`; the calling thread counts as the UI thread.
inline VppAssetLoader gatedSchemas(const std::shared_ptr<SchemaGate>& gate) {
    QThread* ui = QThread::currentThread();
    return [gate, ui, schemas = shippedSchemas()](const QString& path) {
        gate->reached = true;
        if (QThread::currentThread() == ui) gate->onUiThread = true;
        // Bounded, so that a check held on the UI thread fails the test
        // instead of hanging it.
        if (gate->open.tryAcquire(1, 3000)) gate->open.release();
        return schemas(path);
    };
}

}  // namespace vx::app::testing
