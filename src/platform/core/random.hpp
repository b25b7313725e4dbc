#pragma once
// The engine's one random generator. Integer draws exclude the upper bound,
// float draws include both bounds.
#include <cstdint>
#include <random>

namespace eng {

class Random {
 public:
  explicit Random(std::uint64_t seed = 5489u) : gen_(seed) {}
  void Seed(std::uint64_t seed) { gen_.seed(seed); }
  // Uniform in [lo, hi); returns lo when hi <= lo.
  int Range(int lo, int hi);
  // Uniform in [lo, hi], both included.
  float Range(float lo, float hi);
  // Uniform in [0, 1], both included.
  float Value();

 private:
  std::uint64_t Below(std::uint64_t range);
  std::mt19937_64 gen_;
};

}  // namespace eng
