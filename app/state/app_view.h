// The workspace views, in their fixed order.
#pragma once

namespace vx::app {

enum class AppView {
    projects,
    promptproject,
    editor,
    architectureExplorer,
    agentCenter,
    skills,
    studio,
    templates,
    codePieces,
    toolchains,
    room,
    ai,
    mockups,
    agentChat,
};

inline constexpr int kAppViewCount = 14;

}  // namespace vx::app
