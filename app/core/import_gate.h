// One blueprint import in the core at a time, process-wide. An import holds
// the database's write lock for seconds while the core stores it, so a write
// from the window behind it would hold the window, and one past the busy
// timeout would fail. An import holds this gate while it is in the core and
// waits its turn for it on its worker; the window's writes take it without
// waiting, or are held until it is free. Defined here, in the header alone.
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

namespace vx::app {

class ImportGate : public QObject {
    Q_OBJECT
public:
    static ImportGate& instance() {
        // Never destroyed: a worker may still leave it while the process ends.
        static ImportGate* const gate = new ImportGate;
        return *gate;
    }

    // Waits until the gate is free and holds it: off the window only.
    void enter() {
        const QMutexLocker locker(&lock_);
        while (held_)
            free_.wait(&lock_);
        held_ = true;
        holder_ = QThread::currentThreadId();
    }
    // Holds the gate when it is free; never waits.
    bool tryEnter() {
        const QMutexLocker locker(&lock_);
        if (held_) return false;
        held_ = true;
        holder_ = QThread::currentThreadId();
        return true;
    }
    void leave() {
        {
            const QMutexLocker locker(&lock_);
            held_ = false;
            holder_ = nullptr;
            free_.wakeOne();
        }
        emit released();
    }
    bool held() const {
        const QMutexLocker locker(&lock_);
        return held_;
    }
    // Held by the calling thread: a write made inside that hold must not
    // wait for it.
    bool heldHere() const {
        const QMutexLocker locker(&lock_);
        return held_ && holder_ == QThread::currentThreadId();
    }

signals:
    // The gate was left; heard on each listener's own thread.
    void released();

private:
    ImportGate() = default;

    mutable QMutex lock_;
    QWaitCondition free_;
    bool held_ = false;
    Qt::HANDLE holder_ = nullptr;
};

// Holds the gate for a scope: waiting for it, or only when it is free.
class ImportGateHold {
public:
    enum class Mode { wait, ifFree };
    explicit ImportGateHold(Mode mode) {
        ImportGate& gate = ImportGate::instance();
        if (mode == Mode::wait) {
            gate.enter();
            holds_ = true;
        } else {
            holds_ = gate.tryEnter();
        }
    }
    ImportGateHold(const ImportGateHold&) = delete;
    ImportGateHold& operator=(const ImportGateHold&) = delete;
    ~ImportGateHold() {
        if (holds_) ImportGate::instance().leave();
    }

    bool holds() const { return holds_; }

private:
    bool holds_ = false;
};

}  // namespace vx::app
