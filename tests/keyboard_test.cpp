// Keyboard and controller play, driven headless as a desktop player would:
// keys and buttons go through the same drop test and turn as touches.
#include <gtest/gtest.h>

#include "test_support.hpp"

#include <memory>
#include <sstream>

#include "board/game_manager.hpp"
#include "board/save_game_system.hpp"
#include "devtools/class_state.hpp"
#include "devtools/driver.hpp"
#include "platform/render/draw_list.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetClassState(); }
  void TearDown() override { driver_.reset(); }

  // A launch on a fresh data folder, or with again on the last one.
  Driver& Launch(bool again = false) {
    driver_.reset();
    if (!again) {
      ResetClassState();
      temp_ = std::make_unique<testsupport::TempDir>("cascade-keys");
    }
    driver_ = std::make_unique<Driver>(temp_->path(), 5);
    EXPECT_TRUE(driver_->Start());
    return *driver_;
  }
  // Runs script lines and returns the state after them.
  json Run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    EXPECT_EQ(driver_->RunScript(in, out), 0) << script;
    return driver_->State();
  }
  GameManager& gm() { return *driver_->game(); }

  testsupport::QuietLog quiet_;
  std::unique_ptr<testsupport::TempDir> temp_;
  std::unique_ptr<Driver> driver_;
};

// What a move leaves behind that a player or the next launch sees. The drag's
// hover glow is left out: a key drop never hovers.
json Outcome(const json& s) {
  json out;
  for (const char* k : {"columns", "decks", "score", "highScore", "totalScore", "multiplier", "undoAvailable",
                        "undoSnapshots", "discard", "experience", "level", "saveFiles", "popups", "endGame"})
    out[k] = s[k];
  json sounds = json::array();
  for (auto& p : s["sound"]["played"])
    if (p["event"] != "OuterGlow") sounds.push_back(p["event"]);
  out["sounds"] = sounds;
  out["pulsed"] = s["vibration"]["pulsed"];
  return out;
}

const char* kChainBoard = "board ,4,3,2 ,5 - - ,2,5\n";

}  // namespace

TEST_F(KeyboardTest, AChainPlayedByKeysOrButtonsEndsAsTheSameChainByDrags) {
  Launch();
  json byDrag = Outcome(Run(std::string(kChainBoard) + "drag 0\nsettle\ndrag discard\nsettle\ndrag 1\nsettle"));
  ASSERT_EQ(byDrag["columns"][0]["cards"].size(), 1u);
  EXPECT_EQ(byDrag["columns"][0]["cards"][0]["face"], 32);
  EXPECT_EQ(byDrag["discard"], 1);

  struct Way {
    const char* name;
    const char* moves;
  } ways[] = {
      {"number keys", "key 1\nsettle\nkey d\nsettle\nkey 2\nsettle"},
      {"arrows and enter", "key enter\nkey enter\nsettle\nkey d\nsettle\nkey right\nkey enter\nsettle"},
      {"controller", "pad right\npad a\nsettle\npad x\nsettle\npad right\npad a\nsettle"},
  };
  for (const Way& w : ways) {
    Launch();
    EXPECT_EQ(Outcome(Run(std::string(kChainBoard) + w.moves)), byDrag) << w.name;
  }
}
