#pragma once
// The one-time tutorials and the popup that shows them. The first game's
// tutorial also shows a hand dragging the real front card onto a column.
#include <deque>
#include <string_view>

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "popups/popup.hpp"

namespace eng {
class GameObject;
class Image;
class Text;
class LocalizedText;
class RectTransform;
}  // namespace eng

namespace cascade {

// A tutorial's text, the store key that remembers it was asked for, and
// whether the hand shows.
struct TutorialInfo {
  TutorialType type;
  const char* name;  // as the type is declared
  const char* term;
  const char* key;
  bool hand;
};
// Null for a type outside the table.
const TutorialInfo* TutorialFor(TutorialType type);
// By its name ("FirstGame"); null for no such tutorial.
const TutorialInfo* TutorialNamed(std::string_view name);

class InteractiveTutorialPanel : public TutorialPopup {
 public:
  eng::Ref<eng::Text> TutorialText;
  eng::Ref<eng::LocalizedText> LocalizeText;
  eng::Ref<eng::Image> HandImage;
  // The tutorial last asked for.
  ::cascade::TutorialType TutorialType = ::cascade::TutorialType::FirstGame;

  // Layout, from the scene data: the part shown and hidden, the window and
  // the dim, each placed or coloured one way with the hand and one without.
  eng::Ref<eng::GameObject> Container;
  eng::Ref<eng::RectTransform> Window;
  eng::Vec2 windowPosition;
  eng::Vec2 handWindowPosition;
  eng::Ref<eng::Image> Dim;
  eng::Color dimColor{0, 0, 0, 0.6f};
  eng::Color handDimColor{0, 0, 0, 0.3f};
  // One drag of the hand, in seconds, and where its fingertip is, as
  // fractions of its size from its centre.
  float handPeriod = 1.8f;
  eng::Vec2 handTip{-0.04f, 0.4f};

  void Awake() override;
  void Update() override;
  // Remembers the tutorial as seen at once, so one that waits when the app
  // ends does not come back.
  void Set(::cascade::TutorialType type) override;
  void Show() override;
  void Hide() override;
  bool shown() const { return shown_; }
  // The tutorial on screen (the last one shown).
  ::cascade::TutorialType current() const { return current_; }
  // The hand's drag in screen pixels: from the front card of the first deck
  // to the column it would best go to. False while there is no front card.
  bool HandPath(eng::Vec2& from, eng::Vec2& to) const;

 private:
  void PlaceHand();
  bool shown_ = false;
  float handTime_ = 0;
  ::cascade::TutorialType current_ = ::cascade::TutorialType::FirstGame;
  // One entry per request not yet shown: two requests that wait together
  // each show their own text.
  std::deque<::cascade::TutorialType> waiting_;
};

}  // namespace cascade
