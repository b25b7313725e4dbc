#pragma once
// Plays a submitted replay again with the game's own headless engine, in a
// process of its own (a scratch data folder, a cap on its memory and CPU, a
// wall-clock deadline), so no replay can hang, fill or crash the server.
#include <chrono>
#include <optional>
#include <string>

#include "devtools/replay.hpp"

namespace cascade::server {

struct VerifyLimits {
  double seconds = 20;    // wall clock for one replay
  int memoryMb = 1024;    // address space of the process playing it
};

struct Verified {
  enum class Outcome { played, unreadable, timedOut, crashed } outcome = Outcome::crashed;
  ReplayVerdict verdict;
  double seconds = 0;
};

class Verifier {
 public:
  // `self` is this program, run again as `self --verify-one REPLAY OUT`.
  Verifier(std::string self, VerifyLimits limits) : self_(std::move(self)), limits_(limits) {}
  Verified Verify(const std::string& replay) const;
  const VerifyLimits& limits() const { return limits_; }

 private:
  std::string self_;
  VerifyLimits limits_;
};

// The child's side: plays REPLAY and writes the verdict as JSON to OUT.
int VerifyOne(const std::string& replayFile, const std::string& outFile);

}  // namespace cascade::server
