// The child starts without a console window and is placed in a job object
// that ends every process in it when the job is closed.
#include <windows.h>

#include <QHash>
#include <QObject>
#include <QProcess>

#include "platform/child_process.h"

namespace vx::app {
namespace {

// One job per running child, closed (and so its processes ended) on kill or
// when the child has finished.
QHash<QProcess*, HANDLE>& jobs() {
    static QHash<QProcess*, HANDLE> map;
    return map;
}

void closeJob(QProcess* process) {
    if (HANDLE job = jobs().take(process)) CloseHandle(job);
}

}  // namespace

void prepareChildProcess(QProcess& process) {
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NO_WINDOW; });
    QProcess* child = &process;
    QObject::connect(child, &QProcess::started, child, [child] {
        HANDLE job = CreateJobObjectW(nullptr, nullptr);
        if (!job) return;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        HANDLE handle =
            OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(child->processId()));
        if (handle && AssignProcessToJobObject(job, handle)) {
            jobs().insert(child, job);
        } else {
            CloseHandle(job);
        }
        if (handle) CloseHandle(handle);
    });
    QObject::connect(child, &QProcess::finished, child, [child] { closeJob(child); });
    QObject::connect(child, &QObject::destroyed, [child] { closeJob(child); });
}

void killChildProcess(QProcess& process) {
    if (HANDLE job = jobs().value(&process)) TerminateJobObject(job, 1);
    if (process.state() != QProcess::NotRunning) process.kill();
}

}  // namespace vx::app
