#include "board/main_save.hpp"

#include <charconv>

namespace cascade {

MainSave MainSave::GetEmptySave() {
  MainSave s;
  s.CurrentLevel = 1;
  s.XPCount = 0;
  s.Version = 0;
  s.score = 0;
  s.multiplier = 1;
  s.hCCounter = 0;
  s.discard = 0;
  s.UndoCount = 0;
  s.spawn = {std::string("1"), std::string("1")};
  s.SpawnCardTypes = ",-1,-1";
  for (int i = 0; i < 4; ++i) {
    s.slots[i] = ",";
    s.SlotsCardTypes[i] = ",";
  }
  return s;
}

MainSave MainSave::GetDailyStart() {
  // The reset record of a new player (level 1, multiplier 1, no charges), of
  // the save version the game writes, so it loads as a game's start.
  MainSave s = GetEmptySave();
  s.Version = 1;
  return s;
}

std::vector<std::string> SplitPieces(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The text after the last comma counts even when empty, so "" gives one piece and ",4,8" gives
  // "", "4" and "8".
  out.push_back(cur);
  return out;
}

std::optional<int> ParseInt(const std::string& piece) {
  // Leading and trailing blanks are tolerated, as a lenient integer parse does.
  std::size_t b = piece.find_first_not_of(" \t");
  std::size_t e = piece.find_last_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  const char* first = piece.data() + b;
  const char* last = piece.data() + e + 1;
  if (*first == '+') ++first;
  int v = 0;
  auto [p, ec] = std::from_chars(first, last, v);
  // Parsing stops at the first character that is not part of the number, so "12x" is refused by
  // the end check and an overflowing value by ec.
  if (ec != std::errc() || p != last) return std::nullopt;
  return v;
}

}  // namespace cascade
