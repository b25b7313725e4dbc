#include "platform/core/random.hpp"

namespace eng {

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  std::uniform_int_distribution<std::int64_t> d(lo, static_cast<std::int64_t>(hi) - 1);
  return static_cast<int>(d(gen_));
}

float Random::Value() {
  // 24 bits of mantissa over an inclusive grid: both 0 and 1 can come up.
  constexpr std::uint32_t kSteps = (1u << 24) - 1;
  std::uniform_int_distribution<std::uint32_t> d(0, kSteps);
  return static_cast<float>(d(gen_)) / static_cast<float>(kSteps);
}

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

}  // namespace eng
