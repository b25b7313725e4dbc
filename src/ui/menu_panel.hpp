#pragma once
// A panel the main menu opens over itself: its container shown and hidden,
// with what each panel does on opening and closing its own.
#include "platform/core/component.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/object.hpp"

namespace eng {
class Text;
}  // namespace eng

namespace cascade {

class MenuPanel : public eng::Component {
 public:
  eng::Ref<eng::GameObject> Container;

 protected:
  void SetShown(bool shown) {
    if (Container) Container->SetActive(shown);
  }
};

}  // namespace cascade
