#include "progression/diamond.hpp"

#include "app/global.hpp"
#include "platform/core/engine.hpp"
#include "platform/physics/physics2d.hpp"

namespace cascade {

void Diamond::Awake() { m_rb = GetComponent<eng::Rigidbody>(); }

// Each frame's routine pulls once after the wait, so the pull runs every frame
// from m_delay + 0.05 s on.
void Diamond::Update() { StartRoutine(Pull()); }

eng::Routine Diamond::Pull() {
  co_await eng::Seconds{m_delay + 0.05f};
  eng::Vec3 away = transform().position() - m_target;
  float distance = away.Length();
  if (m_rb && distance > 0) m_rb->AddForce(away * (-m_diamondSpeed / distance));
  if (distance < m_distCheck) {
    if (!m_addedDiamonds) {
      if (auto* global = Global::instance.get()) global->UpdateCurrencyUIChunk(static_cast<int>(m_diamondChunkAmount));
      m_addedDiamonds = true;
    }
    eng::engine().Destroy(gameObject());
  }
}

}  // namespace cascade
