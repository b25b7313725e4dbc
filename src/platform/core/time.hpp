#pragma once
#include <cstdint>

namespace eng {

// Frame timing; the engine advances it at the start of every frame.
struct Time {
  float deltaTime = 0;          // scaled duration of this frame, seconds
  float time = 0;               // scaled time since start
  float unscaledDeltaTime = 0;
  float unscaledTime = 0;
  float timeScale = 1;
  std::uint64_t frameCount = 0;
};

}  // namespace eng
