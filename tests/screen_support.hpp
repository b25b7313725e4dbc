#pragma once
// The screen held against the model: after a driver step, at rest, the HUD
// shows what the game holds, in the player's number format.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "devtools/driver.hpp"
#include "devtools/screen_check.hpp"

namespace cascade::testsupport {

// For a test that sets the model behind the HUD's back (a field or a stored
// value written directly): the check at rest is off while it lives.
struct ScreenUnchecked {
  std::function<void(Driver&)> kept = std::exchange(Driver::onRest, nullptr);
  ~ScreenUnchecked() { Driver::onRest = std::move(kept); }
  ScreenUnchecked() = default;
  ScreenUnchecked(const ScreenUnchecked&) = delete;
  ScreenUnchecked& operator=(const ScreenUnchecked&) = delete;
};

inline void ExpectScreenMatchesModel(Driver& d) {
  std::vector<std::string> found = CheckState(d.Snapshot());
  EXPECT_TRUE(found.empty()) << CheckLine(found);
}

// Lets the rolling score come to its target (a resumed game rolls up from 0),
// then checks; a score that never arrives is a fault of its own.
inline void ExpectSettledScreen(Driver& d) {
  ASSERT_TRUE(d.Settle());
  for (int i = 0; i < 240 && d.Snapshot()["hud"].value("scoreRolling", false); ++i) d.Frames(1);
  nlohmann::json s = d.Snapshot();
  EXPECT_FALSE(s["hud"].value("scoreRolling", false)) << "the score never reached " << s["score"];
  std::vector<std::string> found = CheckState(s);
  EXPECT_TRUE(found.empty()) << CheckLine(found);
}

}  // namespace cascade::testsupport
