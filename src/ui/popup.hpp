#pragma once
#include "platform/core/component.hpp"

namespace cascade {

class Theme;
class Challenge;

// The challenge result has a type of its own so that, queued behind another
// popup, it is still reached (last of all).
enum class PopupType : int {
  LevelUp = 0,
  Visual2048 = 1,
  PowerUP = 2,
  ThemeUnlock = 3,
  InteractiveTutorial = 4,
  ChallengeResult = 5
};

enum class TutorialType : int { FirstGame = 0, ClassicSolitaire = 1, Halloween = 2, CardRefresh = 3 };

// Base of every panel the popup queue shows. Show() must set the game
// controller's BlockInput; Hide() must clear it and report to OnHide last.
class Popup : public eng::Component {
 public:
  PopupType Type = PopupType::LevelUp;
  virtual void Show() = 0;
  virtual void Hide() = 0;
};

// What the queue hands to the panels that carry data of their own; the theme
// unlock, tutorial and challenge result panels derive from these.
class ThemePopup : public Popup {
 public:
  // theme is a catalogue record: it outlives the popup.
  virtual void Set(const Theme& theme) = 0;
};

class TutorialPopup : public Popup {
 public:
  virtual void Set(TutorialType type) = 0;
};

class ChallengePopup : public Popup {
 public:
  virtual void SetChallenge(Challenge* completedChallenge) = 0;
};

}  // namespace cascade
