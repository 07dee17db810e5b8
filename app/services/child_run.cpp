#include "services/child_run.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

#include "platform/child_process.h"

namespace vx::app {
namespace {

// The most of each output kept: enough for any version line or error
// message, and a program that prints without end is stopped there.
constexpr qint64 kMaxStreamBytes = 64LL * 1024;

ChildLimits& limitsInForce() {
    static ChildLimits limits;
    return limits;
}

// One run: owns its process, reports once, and ends the child's whole group
// when it is destroyed early (its context went away) or its limit passes.
class ChildRun : public QObject {
public:
    ChildRun(QObject* context, std::function<void(ChildResult)> done)
        : QObject(context), done_(std::move(done)), process_(new QProcess(this)) {}

    ~ChildRun() override {
        // Gone with its context: nobody is left to hear the result.
        reported_ = true;
        if (process_->state() != QProcess::NotRunning) {
            killChildProcess(*process_);
            process_->waitForFinished(1000);
        }
    }

    void start(const QString& path, const QString& program, const QStringList& arguments, int limitMillis) {
        program_ = program;
        prepareChildProcess(*process_);
        connect(process_, &QProcess::readyReadStandardOutput, this, [this] {
            if (readOutputs()) endOverLimit();
        });
        connect(process_, &QProcess::readyReadStandardError, this, [this] {
            if (readOutputs()) endOverLimit();
        });
        connect(process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
            if (readOutputs()) {
                endOverLimit();
                return;
            }
            // The group may hold children the program left running.
            killChildProcess(*process_);
            ChildResult result;
            if (status == QProcess::NormalExit) {
                result.ran = true;
                result.exitCode = code;
            } else {
                result.error = QStringLiteral("no se pudo ejecutar: ") + program_;
            }
            result.out = out_;
            result.err = err_;
            report(std::move(result));
        });
        connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart) return;
            ChildResult result;
            result.error = QStringLiteral("no se pudo ejecutar: ") + program_;
            report(std::move(result));
        });
        auto* limit = new QTimer(this);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, this, [this] { endOverLimit(); });
        process_->start(path, arguments, QIODevice::ReadOnly);
        limit->start(limitMillis);
    }

    void fail(const QString& program) {
        program_ = program;
        QTimer::singleShot(0, this, [this] {
            ChildResult result;
            result.error = QStringLiteral("no se pudo ejecutar: ") + program_;
            report(std::move(result));
        });
    }

private:
    // Takes what the child wrote into the two outputs, each up to its cap;
    // true once either has passed it.
    bool readOutputs() {
        const bool outPast = keep(process_->readAllStandardOutput(), outBytes_, outDecoder_, out_);
        const bool errPast = keep(process_->readAllStandardError(), errBytes_, errDecoder_, err_);
        return outPast || errPast;
    }

    static bool keep(const QByteArray& chunk, qint64& kept, QStringDecoder& decoder, QString& text) {
        if (kept > kMaxStreamBytes) return true;
        const qint64 room = kMaxStreamBytes - kept;
        kept += chunk.size();
        text += decoder(chunk.size() > room ? QByteArrayView(chunk).first(room) : QByteArrayView(chunk));
        return kept > kMaxStreamBytes;
    }

    // Past the time limit or an output's cap: the child and all it started
    // end, with what it wrote so far.
    void endOverLimit() {
        ChildResult result;
        result.error = QStringLiteral("tiempo de espera agotado");
        result.out = out_;
        result.err = err_;
        killChildProcess(*process_);
        report(std::move(result));
    }

    void report(ChildResult result) {
        if (reported_) return;
        reported_ = true;
        auto done = std::move(done_);
        // Deleted before calling back, so a callback that ends the event loop
        // leaves no child behind.
        QPointer<QObject> context = parent();
        setParent(nullptr);
        if (process_->state() != QProcess::NotRunning) {
            killChildProcess(*process_);
            process_->waitForFinished(1000);
        }
        deleteLater();
        if (context && done) done(std::move(result));
    }

    std::function<void(ChildResult)> done_;
    QProcess* process_;
    QString program_;
    QString out_;
    QString err_;
    qint64 outBytes_ = 0;
    qint64 errBytes_ = 0;
    QStringDecoder outDecoder_{QStringConverter::System};
    QStringDecoder errDecoder_{QStringConverter::System};
    bool reported_ = false;
};

}  // namespace

const ChildLimits& childLimits() {
    return limitsInForce();
}
void setChildLimits(const ChildLimits& limits) {
    limitsInForce() = limits;
}

QString findProgram(const QString& program) {
    if (program.isEmpty()) return {};
    if (program.contains(QLatin1Char('/')) || program.contains(QLatin1Char('\\'))) {
        const QFileInfo file(program);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

void runChild(const QString& program, const QStringList& arguments, int limitMillis, QObject* context,
              std::function<void(ChildResult)> done) {
    auto* run = new ChildRun(context, std::move(done));
    const QString path = findProgram(program);
    if (path.isEmpty()) {
        run->fail(program);
        return;
    }
    run->start(path, program, arguments, limitMillis);
}

}  // namespace vx::app
