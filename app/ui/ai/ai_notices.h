// Messages of the AI controller that do not belong to one screen: shown at
// the foot of the window whatever it shows.
#pragma once

class QWidget;

namespace vx::app {

class AiController;

// While `anchor` lives, a key the credential store refused is reported in
// the snack bar of its window.
void showAiNotices(AiController* ai, QWidget* anchor);

}  // namespace vx::app
