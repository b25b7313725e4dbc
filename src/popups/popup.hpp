#pragma once
// The popup kit: the base every queued panel derives from and what the queue
// hands each kind of panel. It stands below the panels, which report back
// through its event rather than by naming the queue.
#include "board/card_type.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"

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
// controller's BlockInput; Hide() must clear it and call ReportHidden last.
class Popup : public eng::Component {
 public:
  // Raised by a panel that has closed; the queue moves on.
  static inline eng::Event<Popup*> OnHidden;

  PopupType Type = PopupType::LevelUp;
  virtual void Show() = 0;
  virtual void Hide() = 0;

 protected:
  void ReportHidden() { OnHidden.Invoke(this); }
};

// The level-up panel and the power-up introduction: the card type they
// present, and whether an advert may follow the level-up.
class CardPopup : public Popup {
 public:
  virtual void SetCard(CardType type, bool showAdAfter) = 0;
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
