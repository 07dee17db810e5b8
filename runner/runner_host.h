// The runner's side of the app's host: the in-process messenger that carries
// the window channel, the system's file dialogs and its URL opener.
#pragma once

#include "services/host.h"

namespace vx::runner {

class RunnerHost : public app::Host {
public:
    app::Messenger& messenger() override { return messenger_; }
    std::optional<QString> saveFileLocation(QWidget* parent, const app::FileTypeGroup& group,
                                            const QString& confirmText,
                                            const QString& suggestedName) override;
    std::optional<QString> openFile(QWidget* parent, const QList<app::FileTypeGroup>& groups) override;
    std::optional<QString> chooseFolder(QWidget* parent) override;
    bool openUrl(const QUrl& url) override;

private:
    app::LocalMessenger messenger_;
};

}  // namespace vx::runner
