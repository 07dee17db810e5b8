// The one way the app runs a helper program and waits for it: found on the
// search path (or given by its path), started directly with no shell, its
// two outputs kept apart, ended with all it started once its limit passes.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace vx::app {

// How long each kind of run may take; tests shorten them.
struct ChildLimits {
    int detectMillis = 6'000;    // a toolchain's detection command
    int exeTestMillis = 8'000;   // an executable connection's "--version"
    int sshTestMillis = 15'000;  // the SSH connection test
    int dbTestMillis = 5'000;    // a database's connect, then its greeting, each
};

const ChildLimits& childLimits();
// Tests only; `setChildLimits({})` restores the shipped ones.
void setChildLimits(const ChildLimits& limits);

struct ChildResult {
    bool ran = false;  // the program started and ended within its limit
    int exitCode = -1;
    // The first 64 KiB of each output.
    QString out;
    QString err;
    // When it did not run: "no se pudo ejecutar: " + program, or
    // "tiempo de espera agotado" (its limit passed, or it wrote more than
    // 64 KiB to an output).
    QString error;
};

// `program` is a name looked up on the search path, or a path to a file.
// `done` runs once, later on the event loop, and not at all once `context`
// is gone (the child is then ended).
void runChild(const QString& program, const QStringList& arguments, int limitMillis, QObject* context,
              std::function<void(ChildResult)> done);

// The program's full path when it can be run: a name is looked up on the
// search path, a path must name an executable file. Empty otherwise.
QString findProgram(const QString& program);

}  // namespace vx::app
