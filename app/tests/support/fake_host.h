// A host for app tests: the window channel records each call and answers
// success, the file dialogs are cancelled and the URL opener records what it
// was asked to open.
#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include "services/host.h"

namespace vx::app::testing {

class RecordingMessenger : public Messenger {
public:
    void invokeMethod(const QString& channel, const QString& method, const QVariant&,
                      MethodReply reply) override {
        calls.append(channel + QLatin1Char(' ') + method);
        if (reply) reply(MethodResult::success(true));
    }
    void setMethodCallHandler(const QString&, MethodCallHandler) override {}
    QStringList calls;
};

class FakeHost : public Host {
public:
    Messenger& messenger() override { return messenger_; }
    std::optional<QString> saveFileLocation(QWidget*, const FileTypeGroup&, const QString&,
                                            const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> openFile(QWidget*, const QList<FileTypeGroup>&) override { return std::nullopt; }
    std::optional<QString> chooseFolder(QWidget*) override { return std::nullopt; }
    bool openUrl(const QUrl& url) override {
        opened.append(url);
        return opens;
    }

    RecordingMessenger messenger_;
    QList<QUrl> opened;
    bool opens = false;
};

}  // namespace vx::app::testing
