#pragma once
// What board scenarios share: a game started with the power-up introductions
// and level-ups out of the way, and a column's values as the state prints them.
#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "board/game_manager.hpp"
#include "devtools/driver.hpp"
#include "platform/store/player_prefs.hpp"
#include "progression/level_system.hpp"

namespace cascade::testsupport {

inline std::vector<int> ColumnValues(const nlohmann::json& col) {
  std::vector<int> v;
  for (auto& c : col["cards"]) v.push_back(c["value"].get<int>());
  return v;
}

// Introductions and level-ups would stop the board; tests not about them skip them.
inline void StartPlainGame(Driver& d) {
  for (const char* key : {"UndoIntroduced", "WildIntroduced", "BombIntroduced"}) eng::PlayerPrefs::SetInt(key, 1);
  EXPECT_TRUE(d.Start());
  if (GameManager* gm = d.game(); gm && gm->lvlSys)
    for (auto& row : gm->lvlSys->Levels) row.XP = 1e9;
}

}  // namespace cascade::testsupport
