// What the runner gives the app: the method channels to the window, the
// system's file dialogs and its URL opener. The runner implements it; tests
// install fakes with setHost.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;

namespace vx::app {

// The reply to one method call, as the standard method codec knows them.
struct MethodResult {
    enum class Kind { success, error, notImplemented };
    Kind kind = Kind::notImplemented;
    QVariant value;        // success: the reply value
    QString errorCode;     // error only
    QString errorMessage;  // error only

    static MethodResult success(QVariant value) { return {Kind::success, std::move(value), {}, {}}; }
    static MethodResult notImplemented() { return {}; }
    static MethodResult error(QString code, QString message) {
        return {Kind::error, {}, std::move(code), std::move(message)};
    }
};

using MethodReply = std::function<void(const MethodResult&)>;
// Receives (method name, arguments, one-shot reply).
using MethodCallHandler = std::function<void(const QString&, const QVariant&, MethodReply)>;

// Named method channels between the app and the runner, in one process.
class Messenger {
public:
    virtual ~Messenger() = default;
    // A channel with no handler answers not-implemented. The reply may come
    // later, on the UI thread.
    virtual void invokeMethod(const QString& channel, const QString& method, const QVariant& arguments,
                              MethodReply reply) = 0;
    // Replaces the channel's handler; an empty handler removes it.
    virtual void setMethodCallHandler(const QString& channel, MethodCallHandler handler) = 0;
};

// Channels by name in one process; a call without a handler answers
// not-implemented. Header-only, so the runner and the app share it.
class LocalMessenger : public Messenger {
public:
    void invokeMethod(const QString& channel, const QString& method, const QVariant& arguments,
                      MethodReply reply) override {
        const auto it = handlers_.constFind(channel);
        if (it == handlers_.constEnd() || !*it) {
            if (reply) reply(MethodResult::notImplemented());
            return;
        }
        (*it)(method, arguments, reply ? std::move(reply) : MethodReply([](const MethodResult&) {}));
    }
    void setMethodCallHandler(const QString& channel, MethodCallHandler handler) override {
        if (handler) {
            handlers_[channel] = std::move(handler);
        } else {
            handlers_.remove(channel);
        }
    }

private:
    QHash<QString, MethodCallHandler> handlers_;
};

// One file-type group of a file dialog.
struct FileTypeGroup {
    QString label;
    QStringList extensions;  // without the dot
};

class Host {
public:
    virtual ~Host() = default;
    virtual Messenger& messenger() = 0;
    // A save location; none when the user cancels.
    virtual std::optional<QString> saveFileLocation(QWidget* parent, const FileTypeGroup& group,
                                                    const QString& confirmText,
                                                    const QString& suggestedName) = 0;
    // One existing file to open, offered by the type groups in their order;
    // none when the user cancels.
    virtual std::optional<QString> openFile(QWidget* parent, const QList<FileTypeGroup>& groups) = 0;
    // A folder; none when the user cancels.
    virtual std::optional<QString> chooseFolder(QWidget* parent) = 0;
    // Opens the address with the system's URL opener; false when it could not.
    virtual bool openUrl(const QUrl& url) = 0;
};

// The process's host. Before setHost it is a built-in host with the Qt file
// dialogs, the desktop URL opener and a messenger with no handlers.
Host& host();
// Installs a host (not owned); null goes back to the built-in one.
void setHost(Host* host);

}  // namespace vx::app
