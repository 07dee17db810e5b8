// Holds the ImportGate on a thread of its own, as an import's worker does
// while the core stores it, until let go.
#pragma once

#include <QSemaphore>
#include <thread>

#include "core/import_gate.h"

namespace vx::app::testing {

class ImportHolder {
public:
    ImportHolder()
        : thread_([this] {
              ImportGate::instance().enter();
              entered_.release();
              letGo_.acquire();
              ImportGate::instance().leave();
          }) {
        entered_.acquire();
    }
    ImportHolder(const ImportHolder&) = delete;
    ImportHolder& operator=(const ImportHolder&) = delete;
    ~ImportHolder() { letGo(); }

    // The import is stored: the gate is left on the holder's thread, which
    // this waits for.
    void letGo() {
        if (!thread_.joinable()) return;
        letGo_.release();
        thread_.join();
    }

private:
    QSemaphore entered_;
    QSemaphore letGo_;
    std::thread thread_;
};

}  // namespace vx::app::testing
