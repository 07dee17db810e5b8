// The environments screen's state: the catalogues on show, the loading
// flag, the selected segment and the error, with the two-stage loading and
// checking run (the built-in copies with their detection first, then the
// served ones).
#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "services/toolchains.h"

class QNetworkAccessManager;

namespace vx::app {

class ToolchainsViewState : public QObject {
    Q_OBJECT
public:
    explicit ToolchainsViewState(QObject* parent = nullptr);
    ~ToolchainsViewState() override;

    const std::optional<ToolchainCatalog>& toolchains() const { return toolchains_; }
    const std::optional<McpCatalog>& mcp() const { return mcp_; }
    bool loading() const { return loading_; }
    int segment() const { return segment_; }
    const std::optional<QString>& error() const { return error_; }

    void setSegment(int segment);
    // The loading and checking run; starts when the screen opens and from
    // "Check again".
    void _run();

signals:
    void changed();

private:
    void secondStage(int run);

    QNetworkAccessManager* network_;
    std::optional<ToolchainCatalog> toolchains_;
    std::optional<McpCatalog> mcp_;
    bool loading_ = false;
    int segment_ = 0;
    std::optional<QString> error_;
    int run_ = 0;  // a newer run's results win over an older one's
};

}  // namespace vx::app
