#include "devtools/autoplay.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "app/global.hpp"
#include "board/game_manager.hpp"
#include "challenges/challenge_manager.hpp"
#include "devtools/driver.hpp"
#include "devtools/replay.hpp"
#include "platform/files/files.hpp"
#include "progression/discard_button.hpp"
#include "progression/level_system.hpp"
#include "themes/theme_selector.hpp"
#include "popups/popup_manager.hpp"

namespace cascade {

// ---------------------------------------------------------------- policies

namespace {

// Merge where it can; else start an empty column; else build a descending
// column; else discard; else anywhere that takes the card.
class SimplePolicy : public AutoplayPolicy {
 public:
  int Choose(const PolicyView& v) override {
    std::optional<CardFace> front = v.board.Front();
    if (!front) return kNoMove;
    int best = kNoMove, bestRank = 99;
    for (int c = 0; c < kBoardColumns; ++c) {
      if (v.locked[c]) continue;
      const std::vector<CardFace>& column = v.board.columns[c];
      int size = static_cast<int>(column.size());
      bool empty = column.empty();
      bool merges = !empty && EqualOrEitherWild(*front, column.back());
      int rank = 99;
      if (merges)
        rank = 0;
      else if (size >= v.maxColumnSize)
        continue;
      else if (empty)
        rank = 1;
      else if (column.back().value > front->value)
        rank = 2 + (column.back().value - front->value);
      else
        rank = 20 + (front->value - column.back().value) + size;
      if (rank < bestRank) {
        bestRank = rank;
        best = c;
      }
    }
    if (bestRank >= 20 && v.canDiscard) return kDiscardMove;
    return best;
  }
};

// What one card does to the board in the plain model: the merge chain of the
// rules' forecast, a 2048 clearing its column.
struct Outcome {
  BoardState board;
  int points = 0;
  bool cleared = false;
};

std::optional<Outcome> Place(const PolicyView& v, const BoardState& from, int move, CardFace card) {
  Outcome o{from};
  if (move == kDiscardMove) return o;
  if (v.locked[move]) return std::nullopt;
  std::vector<CardFace>& col = o.board.columns[move];
  bool merges = !col.empty() && EqualOrHeldWild(card, col.back());
  if (!merges && static_cast<int>(col.size()) >= v.maxColumnSize) return std::nullopt;
  // A Wild takes the value of the card it lands on; the forecast's own Wild
  // rule would predict a match all the way down.
  if (card.type == CardType::Wild && !col.empty()) card.value = col.back().value;
  card.type = CardType::Normal;
  std::vector<CardFace> lastFirst(col.rbegin(), col.rend());
  ChainForecast f = MergePoints(card, lastFirst);
  col.resize(col.size() - static_cast<std::size_t>(f.merges));
  card.value += f.merges;
  o.points = f.points;
  if (card.value >= kTopValue) {
    col.clear();
    o.cleared = true;
  } else {
    col.push_back(card);
  }
  return o;
}

// Expectation over the deal, depth cards deep (the cards in the deck are
// known, the ones after them drawn from the deal's odds), scored by the
// points made and a shape value of the board at the end.
class LookaheadPolicy : public AutoplayPolicy {
 public:
  explicit LookaheadPolicy(int depth) : depth_(std::max(1, depth)) {}

  int Choose(const PolicyView& v) override {
    std::optional<CardFace> front = v.board.Front();
    if (!front) return kNoMove;
    odds_ = DealOdds(v);
    BoardState rest = v.board;
    rest.decks[0].erase(rest.decks[0].begin());
    int best = kNoMove;
    BestOf(v, rest, *front, depth_, &best);
    return best;
  }

 private:
  static constexpr double kDead = -1e7;
  // A discard spends a pile slot: worth it only against a real loss.
  static constexpr double kDiscardCost = 150;
  static constexpr double kClearBonus = 2000;

  double BestOf(const PolicyView& v, const BoardState& b, CardFace card, int depth, int* bestMove) const {
    double best = kDead;
    for (int move = kDiscardMove; move < kBoardColumns; ++move) {
      if (move == kDiscardMove && !v.canDiscard) continue;
      std::optional<Outcome> o = Place(v, b, move, card);
      if (!o) continue;
      double value = o->points * v.multiplier + (o->cleared ? kClearBonus : 0) -
                     (move == kDiscardMove ? kDiscardCost : 0) + Future(v, o->board, depth - 1);
      if (value > best || (bestMove && *bestMove == kNoMove)) {
        best = value;
        if (bestMove) *bestMove = move;
      }
    }
    return best;
  }

  double Future(const PolicyView& v, BoardState& b, int depth) const {
    if (depth <= 0) return Shape(v, b);
    std::vector<CardFace>& deck = b.decks[0];
    if (!deck.empty()) {
      CardFace next = deck.front();
      deck.erase(deck.begin());
      return BestOf(v, b, next, depth, nullptr);
    }
    double sum = 0;
    for (int value = 1; value <= kTopValue; ++value)
      if (odds_[value] > 0) sum += odds_[value] * BestOf(v, b, CardFace{value, CardType::Normal}, depth, nullptr);
    return sum;
  }

  // Room left, and columns that fall from base to top so merges can chain
  // down them; a small card buried under a larger one is the costly shape.
  static double Shape(const PolicyView& v, const BoardState& b) {
    double e = 0;
    for (const auto& col : b.columns) {
      e += 40.0 * (v.maxColumnSize - static_cast<int>(col.size()));
      for (std::size_t i = 1; i < col.size(); ++i) {
        int below = col[i - 1].value, above = col[i].value;
        e += below > above ? 6.0 : -30.0 * (above - below + 1);
      }
    }
    return e;
  }

  int depth_;
  std::array<double, 12> odds_{};
};

}  // namespace

std::unique_ptr<AutoplayPolicy> AutoplayPolicyNamed(const std::string& name, int depth) {
  if (name == "simple") return std::make_unique<SimplePolicy>();
  if (name == "lookahead") return std::make_unique<LookaheadPolicy>(depth);
  return nullptr;
}

std::array<double, 12> DealOdds(const PolicyView& v) {
  std::array<double, 12> odds{};
  if (v.spawnEqual >= 0) {
    for (int value = 1; value <= 6; ++value) odds[value] = 1.0 / 6;
    return odds;
  }
  int limit = TableRollLimit(v.highestValue);
  if (limit <= 0) {
    odds[1] = 1;
    return odds;
  }
  for (int roll = 0; roll < limit; ++roll) odds[TableValue(v.spawnChances, roll)] += 1.0 / limit;
  return odds;
}

// ---------------------------------------------------------------- playing

PolicyView ViewOf(const GameManager& gm) {
  PolicyView v;
  v.board = gm.Board();
  v.locked = gm.GetLockCards();
  v.maxColumnSize = gm.MaxColumnSize;
  auto* pile = dynamic_cast<const DiscardButton*>(gm.GetDiscardPile());
  v.canDiscard = pile && !pile->IsDeplete() && pile->discardable;
  v.multiplier = std::max(1, gm.GetMultiplier());
  v.spawnChances = gm.dealing.spawnChances;
  v.highestValue = GameManager::highestValue;
  v.spawnEqual = gm.dealing.spawnEqual;
  return v;
}

namespace {

int ThemesUnlocked() {
  ThemeSelector* themes = Global::Themes();
  if (!themes) return 0;
  int n = 0;
  for (auto& t : themes->GetThemeSettings().Themes) n += themes->ThemeUnlocked(t) ? 1 : 0;
  return n;
}

}  // namespace

std::vector<AutoplayGame> Autoplay(const AutoplayOptions& options, std::ostream* report) {
  std::vector<AutoplayGame> games;
  std::unique_ptr<AutoplayPolicy> policy = AutoplayPolicyNamed(options.policy);
  if (!policy) policy = AutoplayPolicyNamed("simple");
  bool newPlayers = options.newPlayerEachGame && options.challenge.empty();
  std::string ownFolder = eng::files::DataFolder();
  std::unique_ptr<ScratchFolder> player;
  std::unique_ptr<Driver> driver;
  for (int g = 0; g < options.games; ++g) {
    std::uint64_t seed = options.seed + static_cast<std::uint64_t>(g);
    if (newPlayers) {
      // The last player's driver saves into its folder before the folder goes.
      driver.reset();
      player = std::make_unique<ScratchFolder>("cascade-autoplay");
      driver = std::make_unique<Driver>(player->path(), seed);
    } else if (!driver) {
      driver = std::make_unique<Driver>(options.dataFolder, seed);
    }
    driver->Seed(seed);
    const double clockAtStart = driver->engine().clock();
    bool started = options.challenge.empty() ? driver->Start() : driver->StartChallenge(options.challenge);
    if (!started) break;
    GameManager* gm = driver->game();
    Challenge* challenge = options.challenge.empty() || !Global::Challenges()
                               ? nullptr
                               : Global::Challenges()->GetCurrentChallenge();
    AutoplayGame result;
    result.seed = seed;
    result.startLevel = gm && gm->lvlSys ? gm->lvlSys->GetCurrentLevel() : 1;
    int level = result.startLevel;
    const Popup* lastPopup = nullptr;
    // Closing popups and waiting are not moves; the step cap only guards
    // against a board that never yields one.
    for (int step = 0; result.moves < options.maxMoves && gm && step < options.maxMoves * 4; ++step) {
      if (gm->IsDeadEnd) {
        result.finished = true;
        break;
      }
      // A challenge plays on to the end of its budget or time, so the score
      // tells how far past the goal the policy gets.
      if (challenge && challenge->GameOver()) {
        result.finished = true;
        break;
      }
      if (driver->PopupOnScreen()) {
        auto* popups = driver->engine().FindObjectOfType<PopupManager>(true);
        if (popups && popups->OnScreen() != lastPopup) {
          lastPopup = popups->OnScreen();
          ++result.popups;
          if (result.moves < AutoplayGame::kEarlyMoves) ++result.earlyPopups;
        }
        // A won challenge's result would leave for the menu; put it away to play on.
        if (challenge && popups && popups->OnScreen() && popups->OnScreen()->Type == PopupType::ChallengeResult) {
          popups->OnScreen()->Hide();
          continue;
        }
        driver->ClosePopup();
        driver->Settle();
        continue;
      }
      lastPopup = nullptr;
      int target = policy->Choose(ViewOf(*gm));
      if (target == kNoMove) {
        driver->Frames(1);
        continue;
      }
      if (options.thinkSeconds > 0) driver->Seconds(options.thinkSeconds);
      driver->Drag(target);
      driver->Settle();
      ++result.moves;
      if (gm->reached2048 > result.clears && result.first2048Move < 0) result.first2048Move = result.moves;
      result.clears = gm->reached2048;
      // GameManager::highestValue is the highest ever merged, kept from game
      // to game: this game's own comes from its board.
      for (const auto& column : gm->Board().columns)
        for (const CardFace& card : column) result.highestValue = std::max(result.highestValue, card.value);
      const int now = gm->lvlSys ? gm->lvlSys->GetCurrentLevel() : level;
      for (; level < now; ++level) result.levelUps.push_back(result.moves);
    }
    result.score = gm ? gm->GetScore() : 0;
    result.won = challenge && challenge->IsComplete();
    if (result.clears > 0) result.highestValue = 11;
    result.multiplier = gm ? gm->GetMultiplier() : 1;
    result.level = gm && gm->lvlSys ? gm->lvlSys->GetCurrentLevel() : 1;
    result.themesUnlocked = ThemesUnlocked();
    if (gm && gm->IsDeadEnd) gm->EndGame();
    // A game stopped at the cap is not resumed by the next one: each deals from its own seed.
    else if (gm && !challenge) gm->ResetGame();
    driver->Seconds(1);
    result.seconds = driver->engine().clock() - clockAtStart;
    games.push_back(result);
    if (!report) continue;
    *report << "game " << g + 1 << ": score " << result.score << ", moves " << result.moves << ", highest "
            << (1 << result.highestValue);
    if (challenge) {
      *report << (result.won ? ", won" : ", lost") << "\n";
      continue;
    }
    *report << (result.finished ? ", game over" : ", move cap") << ", level " << result.level << ", themes "
            << result.themesUnlocked << ", popups " << result.popups << " (" << result.earlyPopups << " in the first "
            << AutoplayGame::kEarlyMoves << " moves), 2048s " << result.clears << ", multiplier " << result.multiplier
            << ", seed " << result.seed << "\n";
  }
  driver.reset();
  if (newPlayers) eng::files::SetDataFolder(ownFolder);
  return games;
}

// ---------------------------------------------------------------- the report

namespace {

struct Spread {
  double p10 = 0, p25 = 0, p50 = 0, p75 = 0, p90 = 0, mean = 0;
};

Spread SpreadOf(std::vector<double> xs) {
  Spread s;
  if (xs.empty()) return s;
  std::sort(xs.begin(), xs.end());
  // Linear between the two nearest ranks.
  auto at = [&](double q) {
    double pos = q * static_cast<double>(xs.size() - 1);
    std::size_t lo = static_cast<std::size_t>(pos);
    std::size_t hi = std::min(lo + 1, xs.size() - 1);
    return xs[lo] + (xs[hi] - xs[lo]) * (pos - static_cast<double>(lo));
  };
  s = {at(0.10), at(0.25), at(0.50), at(0.75), at(0.90), 0};
  for (double x : xs) s.mean += x;
  s.mean /= static_cast<double>(xs.size());
  return s;
}

// The figures the report spreads, by name, in the order the table shows them.
const std::vector<std::pair<const char*, double (*)(const AutoplayGame&)>>& ReportFields() {
  static const std::vector<std::pair<const char*, double (*)(const AutoplayGame&)>> fields = {
      {"moves", [](const AutoplayGame& g) { return double(g.moves); }},
      {"score", [](const AutoplayGame& g) { return double(g.score); }},
      {"highestCard", [](const AutoplayGame& g) { return double(FaceValue(g.highestValue)); }},
      {"level", [](const AutoplayGame& g) { return double(g.level); }},
      {"themesUnlocked", [](const AutoplayGame& g) { return double(g.themesUnlocked); }},
      {"popupsPer50Moves",
       [](const AutoplayGame& g) { return g.moves > 0 ? 50.0 * g.popups / g.moves : double(g.popups); }},
  };
  return fields;
}

}  // namespace

bool WriteAutoplayReport(const std::vector<AutoplayGame>& games, const std::string& policy, const std::string& path,
                         std::ostream& table) {
  nlohmann::json j;
  j["policy"] = policy;
  j["games"] = games.size();
  int over = 0;
  for (const AutoplayGame& g : games) over += g.finished ? 1 : 0;
  j["gameOvers"] = over;
  char line[160];
  std::snprintf(line, sizeof line, "%-17s %9s %9s %9s %9s %9s %9s\n", "", "p10", "p25", "median", "p75", "p90",
                "mean");
  table << policy << ", " << games.size() << " games (" << over << " to game over)\n" << line;
  for (auto& [name, figure] : ReportFields()) {
    std::vector<double> xs;
    for (const AutoplayGame& g : games) xs.push_back(figure(g));
    Spread s = SpreadOf(xs);
    j["fields"][name] = {{"p10", s.p10}, {"p25", s.p25}, {"p50", s.p50},
                         {"p75", s.p75}, {"p90", s.p90}, {"mean", s.mean}};
    std::snprintf(line, sizeof line, "%-17s %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f\n", name, s.p10, s.p25, s.p50, s.p75,
                  s.p90, s.mean);
    table << line;
  }
  int clears = 0, withClear = 0, multiplier = 1;
  for (const AutoplayGame& g : games) {
    clears += g.clears;
    withClear += g.clears > 0 ? 1 : 0;
    multiplier = std::max(multiplier, g.multiplier);
  }
  j["clears2048"] = clears;
  j["gamesWith2048"] = withClear;
  j["highestMultiplier"] = multiplier;
  table << clears << " 2048s in " << withClear << " games; multiplier up to " << multiplier << "\n";
  // Each game too, so reports from several processes can be pooled, with
  // every figure of its console line.
  j["perGame"] = nlohmann::json::array();
  for (const AutoplayGame& g : games)
    j["perGame"].push_back({{"seed", g.seed},
                            {"moves", g.moves},
                            {"score", g.score},
                            {"highestCard", FaceValue(g.highestValue)},
                            {"clears2048", g.clears},
                            {"first2048Move", g.first2048Move < 0 ? nlohmann::json() : nlohmann::json(g.first2048Move)},
                            {"multiplier", g.multiplier},
                            {"level", g.level},
                            {"startLevel", g.startLevel},
                            {"levelUps", g.levelUps},
                            {"themesUnlocked", g.themesUnlocked},
                            {"popups", g.popups},
                            {"earlyPopups", g.earlyPopups},
                            {"gameOver", g.finished},
                            {"won", g.won}});
  const std::string page = AutoplayReportPagePath(path);
  bool ok = true;
  for (const auto& [file, text] : {std::pair{path, j.dump(2) + "\n"}, std::pair{page, AutoplayReportPage(j)}}) {
    if (eng::files::AtomicWrite(file, text)) continue;
    table << "cannot write the report " << file << "\n";
    ok = false;
  }
  if (ok) table << "pictures: " << page << "\n";
  return ok;
}

}  // namespace cascade
