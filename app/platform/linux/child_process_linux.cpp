// The child leads a process group of its own; killing the group ends the
// grandchildren a script leaves behind as well.
#include <signal.h>
#include <unistd.h>

#include <QProcess>
#include <QVariant>

#include "platform/child_process.h"

namespace vx::app {

namespace {
// The group outlives its leader when the leader leaves children behind, so
// its id is kept past the end of the child.
constexpr char kGroup[] = "vxProcessGroup";
}  // namespace

void prepareChildProcess(QProcess& process) {
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    QProcess* child = &process;
    QObject::connect(child, &QProcess::started, child,
                     [child] { child->setProperty(kGroup, QVariant::fromValue(child->processId())); });
}

void killChildProcess(QProcess& process) {
    const qint64 group = process.property(kGroup).toLongLong();
    if (group > 0) ::kill(-static_cast<pid_t>(group), SIGKILL);
    if (process.state() != QProcess::NotRunning) process.kill();
}

}  // namespace vx::app
