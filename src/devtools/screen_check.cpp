#include "devtools/screen_check.hpp"

#include <algorithm>

#include "services/number_display.hpp"

namespace cascade {

namespace {

using nlohmann::json;

// The texts the frame drew for that node (and parent, when given), topmost last.
std::vector<std::string> Drawn(const json& state, const std::string& object, const std::string& parent = "") {
  std::vector<std::string> out;
  for (const json& t : state["drawn"]["texts"])
    if (t.value("object", "") == object && (parent.empty() || t.value("parent", "") == parent))
      out.push_back(t.value("text", ""));
  return out;
}

std::string Shown(const std::vector<std::string>& drawn) {
  return drawn.empty() ? "nothing" : "\"" + drawn.back() + "\"";
}

// One label that must show want, or be absent when want is empty.
void Expect(std::vector<std::string>& found, const std::string& what, const std::vector<std::string>& drawn,
            const std::string& want) {
  if (want.empty() ? drawn.empty() : !drawn.empty() && drawn.back() == want) return;
  found.push_back(what + " shows " + Shown(drawn) + ", the model holds " + (want.empty() ? "none" : "\"" + want + "\""));
}

// The HUD is on screen in the game scene, except under the theme list, which hides it.
bool InGame(const json& s) {
  const bool underThemes = s.contains("themeList") && s["themeList"].value("open", false);
  return s.contains("score") && s.contains("hud") && s.contains("drawn") && !underThemes;
}
bool Rolling(const json& s) { return s["hud"].value("scoreRolling", false); }
bool Regular(const json& s) { return s.value("gameMode", "") == "regular"; }

void CheckScore(const json& s, std::vector<std::string>& found) {
  if (!InGame(s) || Rolling(s)) return;
  Expect(found, "SCORE", Drawn(s, "Score"), ToDisplay(s["score"].get<int>()));
}

// No best in a challenge; in a regular game never less than the score.
void CheckBest(const json& s, std::vector<std::string>& found) {
  if (!InGame(s) || Rolling(s)) return;
  int best = std::max(s["score"].get<int>(), s["highScore"].get<int>());
  Expect(found, "BEST", Drawn(s, "Best"), Regular(s) ? ToDisplay(best) : "");
}

// Level numbers and the undo count are plain decimals; a challenge has no level bar.
void CheckLevel(const json& s, std::vector<std::string>& found) {
  if (!InGame(s) || !s.contains("level")) return;
  int level = s["level"].get<int>();
  const bool shown = Regular(s);
  Expect(found, "level", Drawn(s, "Number", "LevelCurrentBadge"), shown ? std::to_string(level) : "");
  Expect(found, "next level", Drawn(s, "Number", "LevelNextBadge"), shown ? std::to_string(level + 1) : "");
}

void CheckUndo(const json& s, std::vector<std::string>& found) {
  if (!InGame(s)) return;
  // The advert that refills it shows no count.
  const bool refill = s.value("undoRefill", false);
  Expect(found, "undo count", Drawn(s, "Count", "UndoButton"), refill ? "" : std::to_string(s["undoAvailable"].get<int>()));
}

// A used slot shows its chip; a slot that an advert refills shows the refill icon.
void CheckDiscard(const json& s, std::vector<std::string>& found) {
  if (!InGame(s) || !s.contains("discardPile")) return;
  const json& slots = s["discardPile"]["slots"];
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::string name = "Slot " + std::to_string(i);
    bool chip = false;
    std::string icon;
    for (const json& d : s["drawn"]["sprites"]) {
      if (d.value("object", "") == name && d.value("parent", "") == "Discard Pile") chip = true;
      if (d.value("object", "") == "Icon" && d.value("parent", "") == name) icon = d.value("sprite", "");
    }
    const std::string state = slots[i].value("state", "");
    const std::string shown = !chip ? "free" : icon == "DiscardRefill" ? "refill" : "used";
    if (shown != state)
      found.push_back("discard slot " + std::to_string(i) + " shows " + shown + ", the model holds " + state);
  }
}

// The badge reads "xN" from a multiplier of 2; below that it is not shown.
// A challenge's badge counts its own 2048s, which the stored multiplier never
// takes, so only a regular game's is held against it.
void CheckMultiplier(const json& s, std::vector<std::string>& found) {
  if (!InGame(s) || !Regular(s)) return;
  int m = s["multiplier"].get<int>();
  Expect(found, "multiplier badge", Drawn(s, "Text", "Badge"), m >= 2 ? "x" + std::to_string(m) : "");
}

// The lose screen of a regular game: the game's score and the best, grouped
// as the culture writes them (12,345).
void CheckLoseScreen(const json& s, std::vector<std::string>& found) {
  if (!InGame(s) || !Regular(s) || s["hud"].value("menu", "") != "lose") return;
  const NumberCulture culture = NumberCulture::Current();
  const int score = s["score"].get<int>(), best = std::max(score, s["highScore"].get<int>());
  Expect(found, "lose screen score", Drawn(s, "LoseScore"), FormatIntegerN(score, 0, culture));
  Expect(found, "lose screen best", Drawn(s, "LoseBest"), FormatIntegerN(best, 0, culture));
}

// A challenge's counter of cards left, and a time challenge's clock in the
// short form for floats.
void CheckChallenge(const json& s, std::vector<std::string>& found) {
  if (!InGame(s) || Regular(s) || !s.contains("challenges") || s["challenges"]["current"].is_null()) return;
  const json& c = s["challenges"]["current"];
  Expect(found, "cards left", Drawn(s, "CardsCount"), std::to_string(c["CardsRemaining"].get<int>()));
  Expect(found, "timer", Drawn(s, "TimerText"), c["challengeType"] == "time" ? ToDisplay(c["timer"].get<float>()) : "");
}

// What lies open over the board, by the state; empty when nothing does.
std::string OpenOver(const json& s) {
  auto truthy = [](const json& j) { return !j.is_null() && !(j.is_boolean() && !j.get<bool>()); };
  if (s.contains("advert") && s["advert"].value("showing", false)) return "advert";
  if (s.contains("popups") && truthy(s["popups"]["onScreen"])) return "popup " + s["popups"]["onScreen"].value("name", "");
  if (s.contains("hud")) {
    const json& h = s["hud"];
    if (h.value("menu", "") == "pause") return "pause menu";
    if (h.value("secondChance", false)) return "second chance";
    if (h.value("help", false)) return "help";
  }
  if (s.contains("themeList") && (s["themeList"].value("open", false) || truthy(s["themeList"]["lockedPanel"])))
    return "theme list";
  if (s.contains("devPanel") && s["devPanel"].value("open", false)) return "developer panel";
  return "";
}

// The board at rest: each column holds as many cards as it counts, and no
// card object lies outside the columns and decks. Mid-move cards are in flight.
bool AtRest(const json& s) { return s.contains("columns") && s.value("atRest", false); }

void CheckColumns(const json& s, std::vector<std::string>& found) {
  if (!AtRest(s) || s.value("endGame", false)) return;
  const json& cols = s["columns"];
  for (std::size_t c = 0; c < cols.size(); ++c) {
    const int counted = cols[c].value("ColumnSize", -1), held = static_cast<int>(cols[c]["cards"].size());
    if (counted != held)
      found.push_back("column " + std::to_string(c) + " counts " + std::to_string(counted) + " and holds " +
                      std::to_string(held));
  }
}

void CheckCards(const json& s, std::vector<std::string>& found) {
  if (!AtRest(s) || s.value("endGame", false) || !s.contains("cardObjects")) return;
  std::size_t cards = 0;
  for (const json& c : s["columns"]) cards += c["cards"].size();
  for (const json& d : s["decks"]) cards += d["cards"].size();
  const std::size_t objects = s["cardObjects"].get<std::size_t>();
  if (objects > cards + 1)  // the discard pile may hold the card it just took
    found.push_back(std::to_string(objects) + " cards on the board, " + std::to_string(cards) +
                    " in its columns and decks");
}

// A popup open with no focus ring leaves a keyboard or pad player nowhere.
void CheckFocus(const json& s, std::vector<std::string>& found) {
  if (!AtRest(s)) return;
  const std::string open = OpenOver(s);
  if (open.starts_with("popup") && !s["focus"].value("shown", false)) found.push_back(open + " is open with no focus shown");
}

// A full board with no move, nothing over it, has the game-over offer.
void CheckDeadEnd(const json& s, std::vector<std::string>& found) {
  if (!AtRest(s) || s.value("endGame", false) || !OpenOver(s).empty()) return;
  if (s.value("noMove", false) && !s.value("IsDeadEnd", false))
    found.push_back("a full board with no move and no game-over offer");
}

}  // namespace

std::string OpenOverBoard(const nlohmann::json& state) { return OpenOver(state); }

const std::vector<StateCheck>& StateChecks() {
  static const std::vector<StateCheck> checks = {
      {"score", CheckScore},   {"best", CheckBest},         {"level", CheckLevel},
      {"undo", CheckUndo},     {"discard", CheckDiscard},   {"multiplier", CheckMultiplier},
      {"lose", CheckLoseScreen}, {"challenge", CheckChallenge}, {"columns", CheckColumns},
      {"cards", CheckCards},   {"focus", CheckFocus},       {"dead end", CheckDeadEnd},
  };
  return checks;
}

std::vector<std::string> CheckState(const nlohmann::json& state) {
  std::vector<std::string> out;
  for (const StateCheck& c : StateChecks()) {
    std::vector<std::string> found;
    c.run(state, found);
    for (auto& f : found) out.push_back(c.name + ": " + f);
  }
  return out;
}

std::string CheckLine(const std::vector<std::string>& found) {
  if (found.empty()) return "check: ok";
  std::string line = "check: ";
  for (std::size_t i = 0; i < found.size(); ++i) line += (i ? "; " : "") + found[i];
  return line;
}

}  // namespace cascade
