#include "platform/core/random.hpp"

namespace eng {

namespace {

// The high and low halves of a 64 x 64-bit product, in plain 64-bit steps.
std::uint64_t MulHigh(std::uint64_t a, std::uint64_t b, std::uint64_t& low) {
  const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t mid = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
  low = (mid << 32) | (p00 & 0xffffffffu);
  return p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
}

}  // namespace

// Uniform in [0, range) by multiplying and rejecting the few products that
// would tip the balance. The standard library's distributions differ between
// its implementations (the browser build's draws were not the desktop's for
// one seed); this is the very mapping the desktop's has always used, so every
// seed deals as it did.
std::uint64_t Random::Below(std::uint64_t range) {
  std::uint64_t low = 0, high = MulHigh(gen_(), range, low);
  if (low < range) {
    const std::uint64_t threshold = (0 - range) % range;
    while (low < threshold) high = MulHigh(gen_(), range, low);
  }
  return high;
}

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
  return static_cast<int>(lo + static_cast<std::int64_t>(Below(span)));
}

float Random::Value() {
  // 24 bits of mantissa over an inclusive grid: both 0 and 1 can come up.
  constexpr std::uint32_t kSteps = (1u << 24) - 1;
  return static_cast<float>(Below(std::uint64_t{kSteps} + 1)) / static_cast<float>(kSteps);
}

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

}  // namespace eng
