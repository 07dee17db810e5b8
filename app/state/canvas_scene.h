// The blueprint canvas's scene box: the controller's auto-layout keeps its
// cards inside it, the canvas pans around it.
#pragma once

namespace vx::app::canvas {

inline constexpr double kSceneWidth = 8000;
inline constexpr double kSceneHeight = 6000;

}  // namespace vx::app::canvas
