#pragma once
// The undo control: the charges left, or a refill when none is.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace eng {
class Image;
class Text;
class Button;
}  // namespace eng

namespace cascade {

struct BoardLook;

class UndoButton : public eng::Component {
 public:
  eng::Ref<eng::Image> videoIcon;
  eng::Ref<eng::Image> undoIcon;
  eng::Ref<eng::Text> Count;
  eng::Ref<eng::Button> undoButton;
  float networkCheckTimer = 1;
  float _networkCheckTimer = 0;
  int undoAvailable = 0;
  // Off in a challenge that grants no advert refill.
  bool refillOffered = true;
  eng::Color activeBG{0.3f, 0.76f, 0.54f, 1};
  eng::Color inactiveBG{0.23f, 0.27f, 0.38f, 1};
  eng::Color AdIconBG{0.95f, 0.65f, 0.25f, 1};

  void Start() override;
  void OnEnable() override { _networkCheckTimer = networkCheckTimer; }
  void Update() override;
  void UpdateTheme(const BoardLook& look);
  void UpdateUI(int count);
  // No charge left and an advert would bring one: the control shows the
  // advert (as of its last update).
  bool Refilling() const { return refilling_; }
  void UseUndo();

 private:
  void SetBackground(eng::Color c);
  bool refilling_ = false;
};

}  // namespace cascade
