// What running a helper program asks of the operating system: a child that
// can be ended together with everything it started, and no console window.
// Each system has its own implementation under platform/<system>/.
#pragma once

class QProcess;

namespace vx::app {

// Call before QProcess::start: the child gets its own group (Linux) or job
// (Windows), so that ending it also ends what it started.
void prepareChildProcess(QProcess& process);

// Ends the child started after prepareChildProcess and everything it started.
// Safe to call when the child has already ended.
void killChildProcess(QProcess& process);

}  // namespace vx::app
