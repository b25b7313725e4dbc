#pragma once
// A countdown ring: a fill image that empties over its time, then calls out once.
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"

namespace eng {
class Image;
}

namespace cascade {

class RadialTimer : public eng::Component {
 public:
  eng::Ref<eng::Image> image;
  float timer = 5;
  float _timer = 5;
  float m_savedTimer = 0;
  eng::Event<> onTimerComplete;

  void Awake() override { _timer = timer; }
  void OnEnable() override { Reinitialize(); }
  void Update() override;
  void DeactivateTimer() {
    m_savedTimer = timer;
    timer = 0;
  }
  void ReactivateTimer() { timer = m_savedTimer; }
  void Reinitialize();
};

}  // namespace cascade
