#pragma once
#include "platform/core/component.hpp"

namespace cascade {

enum class PopupType : int { LevelUp = 0, Visual2048 = 1, PowerUP = 2, ThemeUnlock = 3, InteractiveTutorial = 4 };

// Base of every panel the popup queue shows. Show() must set the game
// controller's BlockInput; Hide() must clear it and report to OnHide last.
class Popup : public eng::Component {
 public:
  PopupType Type = PopupType::LevelUp;
  virtual void Show() = 0;
  virtual void Hide() = 0;
};

}  // namespace cascade
