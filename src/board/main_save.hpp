#pragma once
// The saved-game record; also the undo snapshots and the reset record.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "board/card_types.hpp"

namespace cascade {

class SaveGame {
 public:
  virtual ~SaveGame() = default;
  // No state of its own; lets MainSave default its comparison.
  bool operator==(const SaveGame&) const = default;
};

class MainSave : public SaveGame {
 public:
  int score = 0;
  int multiplier = 0;
  int hCCounter = 0;
  int discard = 0;
  int UndoCount = 0;
  int CurrentLevel = 0;
  int XPCount = 0;
  std::array<std::optional<std::string>, 4> slots;
  std::array<std::optional<std::string>, 4> SlotsCardTypes;
  std::optional<std::string> SpawnCardTypes;
  std::array<std::optional<std::string>, 2> spawn;
  PowerUpPoints PowerupPoints{};
  int Version = 0;

  static MainSave GetEmptySave();
  // Where every daily deal starts.
  static MainSave GetDailyStart();
  bool operator==(const MainSave&) const = default;
};

// Splits a column or deck string at ","; piece 0 (before the leading ",") is
// kept, so piece j (from 1) is card j.
std::vector<std::string> SplitPieces(const std::string& s);
// The integer a piece holds, or nothing when it is not one.
std::optional<int> ParseInt(const std::string& piece);

}  // namespace cascade
