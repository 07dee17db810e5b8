/*
 * Fills the two catalogues in two stages that share one run number. _run shows the built-in copies
 * and detects their tools, then secondStage loads the served catalogues one after the other and
 * swaps them in once detection has finished. Callbacks compare their captured number with run_
 * before touching any state.
 */
#include "state/toolchains_view_state.h"

#include <QNetworkAccessManager>
#include <exception>

namespace vx::app {

ToolchainsViewState::ToolchainsViewState(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)) {}

ToolchainsViewState::~ToolchainsViewState() = default;

void ToolchainsViewState::setSegment(int segment) {
    if (segment < 0 || segment > 2 || segment == segment_) return;
    segment_ = segment;
    emit changed();
}

void ToolchainsViewState::_run() {
    // If run 1 is still pending when this makes run_ 2, its callbacks see 1 != 2 and return,
    // leaving loading_ to run 2.
    const int run = ++run_;
    loading_ = true;
    error_.reset();
    emit changed();
    // The built-in copies show at once, detected; the served ones follow.
    try {
        // Both copies are built before either member is assigned, so a throw here leaves the
        // catalogues on show as they were.
        ToolchainCatalog builtIn = ToolchainCatalog::builtIn();
        McpCatalog builtInMcp = McpCatalog::builtIn();
        toolchains_ = builtIn;
        mcp_ = std::move(builtInMcp);
        emit changed();
        builtIn.detectAll(this, [this, run](ToolchainCatalog detected) {
            if (run != run_) return;
            toolchains_ = std::move(detected);
            emit changed();
            secondStage(run);
        });
        return;
    } catch (const std::exception& failure) {
        error_ = QString::fromUtf8(failure.what());
        emit changed();
    }
    // Reached only after a failure above; on the normal path the detection callback starts the
    // second stage.
    secondStage(run);
}

void ToolchainsViewState::secondStage(int run) {
    auto stop = [this, run] {
        if (run != run_) return;
        loading_ = false;
        emit changed();
    };
    ToolchainCatalog::load(network_, this, [this, run, stop](CatalogLoad<ToolchainCatalog> toolchains) {
        if (run != run_) return;
        // When either served catalogue is absent, the run ends with the present ones still on
        // show.
        if (!toolchains.catalog) return stop();
        McpCatalog::load(
            network_, this, [this, run, stop, catalog = *toolchains.catalog](CatalogLoad<McpCatalog> mcp) {
                if (run != run_) return;
                if (!mcp.catalog) return stop();
                catalog.detectAll(this, [this, run, mcp = *mcp.catalog](ToolchainCatalog detected) {
                    if (run != run_) return;
                    toolchains_ = std::move(detected);
                    mcp_ = mcp;
                    loading_ = false;
                    emit changed();
                });
            });
    });
}

}  // namespace vx::app
