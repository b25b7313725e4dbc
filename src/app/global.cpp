#include "app/global.hpp"

#include "platform/core/engine.hpp"

namespace cascade {

eng::Ref<Global> Global::instance;
eGameMode Global::gameMode = eGameMode::regular;

void Global::Awake() {
  // A second app root arriving with a later scene gives way to the first.
  if (instance && instance.get() != this) {
    // Switched off at once so none of its managers starts and registers.
    gameObject()->SetActive(false);
    eng::engine().Destroy(gameObject());
    return;
  }
  instance = this;
  eng::engine().DontDestroyOnLoad(gameObject());
}

void Global::Start() { eng::engine().targetFrameRate = 120; }

}  // namespace cascade
