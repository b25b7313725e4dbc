#pragma once
// One flying diamond of a payout: pulled to its target by its rigid body and
// adding its share to the counters when it gets there.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace eng {
class Rigidbody;
}

namespace cascade {

class Diamond : public eng::Component {
 public:
  eng::Ref<eng::Rigidbody> m_rb;
  eng::Vec3 m_target;
  float m_delay = 0;
  float m_diamondSpeed = 0;
  float m_distCheck = 0;
  float m_diamondChunkAmount = 0;
  bool m_addedDiamonds = false;

  void Awake() override;
  void Update() override;

 private:
  eng::Routine Pull();
};

}  // namespace cascade
