// The environments screen: the toolchains the generators need (detected,
// with downloads and package-manager installs), the MCP servers an agent
// can use and the saved connections with their tests.
#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vx::app {

class AppState;
class ConnectionsTab;
class SegmentBar;
class Spinner;
class ToolchainsViewState;
struct Toolchain;

class ToolchainsView : public QWidget {
    Q_OBJECT
public:
    ToolchainsView(AppState* app, QWidget* parent);
    ~ToolchainsView() override;

    ToolchainsViewState* state() const { return state_; }
    ConnectionsTab* connectionsTab() const { return connections_; }

    // The confirmation, then the progress dialog with the re-check as its
    // last step.
    void _autopreparar(const Toolchain& toolchain);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void fillToolchains();
    void fillMcp();
    void openLink(const QString& url);

    ToolchainsViewState* state_;
    QLabel* title_;
    QLabel* subtitle_;
    Spinner* busy_;
    QPushButton* check_;
    SegmentBar* segments_;
    QStackedWidget* pages_;
    QLabel* error_;
    QPushButton* errorCheck_;
    QVBoxLayout* toolchainRows_;
    QVBoxLayout* mcpRows_;
    ConnectionsTab* connections_;
};

}  // namespace vx::app
