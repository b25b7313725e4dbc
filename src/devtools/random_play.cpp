#include "devtools/random_play.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>

#include "board/game_manager.hpp"
#include "board/save_game_system.hpp"
#include "devtools/driver.hpp"
#include "devtools/replay.hpp"
#include "devtools/screen_check.hpp"
#include "platform/core/engine.hpp"
#include "platform/files/files.hpp"
#include "platform/services/publisher.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/event_system.hpp"

namespace cascade {

namespace {

using nlohmann::json;

struct Found {
  std::string check, detail;
};

bool InGame(const json& s) { return s.value("scene", "") == "2_Game_Phone" && s.contains("columns"); }

// A column the front card may go to as the drop test sees it; -1 for none.
int LegalColumn(const GameManager& gm, std::mt19937_64& rng) {
  BoardState b = gm.Board();
  auto front = b.Front();
  if (!front) return -1;
  std::vector<int> ok;
  for (int c = 0; c < GameManager::kColumns; ++c) {
    const auto& col = b.columns[c];
    if (static_cast<int>(col.size()) < gm.MaxColumnSize || (!col.empty() && EqualOrHeldWild(*front, col.back())))
      ok.push_back(c);
  }
  if (ok.empty()) return -1;
  return ok[std::uniform_int_distribution<std::size_t>(0, ok.size() - 1)(rng)];
}

// The controls a touch could reach now, by name.
std::vector<std::string> ReachableControls(eng::Engine& e) {
  std::vector<std::string> names;
  auto* events = eng::EventSystem::current();
  if (!events) return names;
  for (eng::Selectable* sel : e.FindObjectsOfType<eng::Selectable>())
    if (events->Reachable(sel) && !dynamic_cast<eng::InputField*>(sel)) names.push_back(sel->gameObject()->name);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// A script's line for the soft-lock probe (random play's own, not the driver's).
constexpr const char* kProbe = "probe";

// One session: a driver on a scratch folder, the lines it ran, the checks.
class Session {
 public:
  Session(std::uint64_t seed, eng::Backend* window) : folder_("cascade-random"), seed_(seed), rng_(seed * 7919 + 13) {
    // A new player on a network with adverts, whatever the session before left.
    if (eng::LocalPublisher* local = eng::LocalPublisher::Current()) local->SetMode(eng::AdsMode::available);
    driver_ = std::make_unique<Driver>(folder_.path(), seed);
    recorder_ = std::make_unique<ReplayRecorder>();
    window_ = window;
    if (window_) driver_->SetWindow(window_);
  }
  ~Session() { End(); }

  Driver& driver() { return *driver_; }
  std::vector<std::string>& lines() { return lines_; }
  std::map<std::string, long>& inputs() { return inputs_; }
  bool gameOverSeen = false, newGameSeen = false;

  // Runs one line as the script would and the checks after it.
  std::optional<Found> Run(const std::string& line) {
    lines_.push_back(line);
    std::ostringstream ignored;
    driver_->Exec(line, ignored);
    // The back key with nothing open quits, as on a phone: the player opens the app again.
    if (driver_->engine().quitRequested()) {
      lines_.push_back("relaunch");
      driver_->Relaunch();
    }
    return Check();
  }

  // What every step must hold.
  std::optional<Found> Check() {
    if (!driver_->AtRest()) return std::nullopt;
    json s = driver_->Snapshot();
    if (!InGame(s)) return std::nullopt;
    bool over = s.value("endGame", false);
    if (over) gameOverSeen = true;
    else if (gameOverSeen) newGameSeen = true;
    // The screen against the model and the board's own invariants: the check command's list.
    if (std::vector<std::string> off = CheckState(s); !off.empty())
      return Found{off.front().substr(0, off.front().find(':')), CheckLine(off)};
    return std::nullopt;
  }

  // At rest with nothing open and a legal move, some input is taken within a
  // few tries.
  std::optional<Found> Probe() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!driver_->AtRest()) Run("settle");
      json s = driver_->Snapshot();
      GameManager* gm = driver_->game();
      if (!InGame(s) || !gm || s.value("endGame", false) || s.value("IsDeadEnd", false) || !OpenOverBoard(s).empty())
        return std::nullopt;
      int column = LegalColumn(*gm, rng_);
      if (column < 0) return std::nullopt;
      BoardState before = gm->Board();
      if (auto f = Run("drag " + std::to_string(column))) return f;
      ++inputs_["probe drag"];
      Run("settle");
      if (!driver_->game() || !(driver_->game()->Board() == before)) return std::nullopt;
    }
    return Found{"soft-lock", "at rest with nothing open, a legal drag was refused three times"};
  }

  // The session's end: the driver goes (the game is written down), then every
  // recorded game must play back to its figures and every save must load.
  std::optional<Found> Finish(int& replays) {
    End();
    std::string folder = folder_.path();
    std::optional<Found> found;
    std::error_code ec;
    std::string replayDir = eng::files::Join(folder, "replays");
    std::vector<std::string> files;
    for (auto& entry : std::filesystem::directory_iterator(replayDir, ec)) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
      ReplayOptions ro;
      ro.file = file;
      ro.check = true;
      std::ostringstream verdict;
      ++replays;
      if (PlayReplay(ro, verdict) != 0 && !found) {
        // The scratch folder goes with the session: the recording is kept beside it.
        auto kept = std::filesystem::temp_directory_path() / ("cascade-random-play-" + std::to_string(seed_) + ".txt");
        std::filesystem::copy_file(file, kept, std::filesystem::copy_options::overwrite_existing, ec);
        found = Found{"replay", verdict.str() + "  (the recording is kept in " + kept.string() + ")"};
      }
    }
    eng::files::SetDataFolder(folder);
    for (const char* name : {"MainSave", "FirstUndo", "SecondUndo"})
      if (SaveGameSystem::DoesSaveGameExist(name) && !SaveGameSystem::LoadGame(name) && !found)
        found = Found{"save", std::string(name) + ".sav does not load"};
    return found;
  }

  void End() {
    if (window_ && driver_) driver_->SetWindow(nullptr);
    recorder_.reset();
    driver_.reset();
  }

 private:
  ScratchFolder folder_;
  std::uint64_t seed_;
  std::mt19937_64 rng_;
  eng::Backend* window_ = nullptr;
  std::unique_ptr<Driver> driver_;
  std::unique_ptr<ReplayRecorder> recorder_;
  std::vector<std::string> lines_;
  std::map<std::string, long> inputs_;
};

// How a new player gets to the board: the keys, the pad, touches, or the driver's start.
std::vector<std::string> Opening(std::mt19937_64& rng) {
  switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0: return {"menu", "key enter", "settle", "key enter", "settle", "key enter", "settle"};
    case 1: return {"menu", "pad a", "settle", "pad a", "settle", "pad a", "settle"};
    case 2: return {"menu", "tap PlayButton", "settle", "tap ThemesPlayButton", "settle", "close", "settle"};
    default: return {"start"};
  }
}

// One random input, by kind; the kind goes to the tally.
std::string NextInput(Driver& d, std::mt19937_64& rng, std::string& kind) {
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto frac = [&] { return std::to_string(std::uniform_real_distribution<float>(0.02f, 0.98f)(rng)); };
  static const char* kKeys[] = {"1", "2", "3", "4", "d", "u", "enter", "enter", "space", "up", "down", "left",
                                "right", "tab", "escape", "p", "ctrl+z"};
  static const char* kPad[] = {"a", "a", "b", "x", "y", "start", "up", "down", "left", "right", "back"};
  static const char* kAds[] = {"available", "unavailable", "offline", "failing"};
  // A third of the inputs drop a card, so that a good share of sessions fill
  // the board and meet the game-over offer between everything else.
  int roll = pick(100);
  if (roll < 32) {
    kind = "drag";
    return "drag " + std::to_string(pick(4));
  }
  if (roll < 35) return kind = "drag discard", "drag discard";
  if (roll < 47) {
    kind = "key";
    return std::string("key ") + kKeys[pick(static_cast<int>(std::size(kKeys)))];
  }
  if (roll < 57) {
    kind = "pad";
    return std::string("pad ") + kPad[pick(static_cast<int>(std::size(kPad)))];
  }
  if (roll < 67) {
    kind = "tap control";
    auto names = ReachableControls(d.engine());
    if (!names.empty()) return "tap " + names[pick(static_cast<int>(names.size()))];
    return "tap";
  }
  if (roll < 73) return kind = "touch", "touch " + frac() + " " + frac();
  if (roll < 77) return kind = "touch drag", "touch " + frac() + " " + frac() + " " + frac() + " " + frac();
  if (roll < 79) return kind = "tap card", pick(2) ? "tap" : "tap next";
  if (roll < 82) return kind = "ads", std::string("ads ") + kAds[pick(4)];
  if (roll < 84) return kind = "pause", pick(2) ? "pause" : "resume";
  if (roll < 85) return kind = "relaunch", "relaunch";
  if (roll < 87) return kind = "close", "close";
  if (roll < 90) return kind = "wait", "seconds " + std::to_string(1 + pick(6));
  if (roll < 92) return kind = "frames", "frames " + std::to_string(1 + pick(20));
  if (roll < 93) return kind = "theme list", "tap ThemesButton";
  if (roll < 94) return kind = "challenges", "tap ChallengesButton";
  return kind = "settle", "settle";
}

// A keen player's input: a drop on a column with nothing open, else the
// back key or the popup's close.
std::string KeenInput(Driver& d, std::mt19937_64& rng, std::string& kind) {
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  if (OpenOverBoard(d.Snapshot()).empty()) {
    kind = "drag";
    return "drag " + std::to_string(pick(4));
  }
  static const char* kPutAway[] = {"key escape", "pad b", "close", "key enter", "pad a"};
  kind = "put away";
  return kPutAway[pick(static_cast<int>(std::size(kPutAway)))];
}

// Plays the lines in a fresh session; the first finding, if any.
std::optional<Found> Replay(std::uint64_t seed, const std::vector<std::string>& lines, const std::string& check,
                            eng::Backend* window, int* played = nullptr) {
  int replays = 0;
  if (!played) played = &replays;
  Session s(seed, window);
  for (const std::string& line : lines)
    if (line == kProbe) {
      if (auto f = s.Probe()) return f;
    } else if (auto f = s.Run(line)) {
      return f;
    }
  if (check == "soft-lock")
    if (auto f = s.Probe()) return f;
  return s.Finish(*played);
}

// Removes pieces of the script while the same check still fails, halving the
// piece down to one line; bounded in runs and time.
std::vector<std::string> Shrink(std::uint64_t seed, std::vector<std::string> lines, const std::string& check,
                                eng::Backend* window, int seconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  int runs = 0;
  for (std::size_t piece = std::max<std::size_t>(1, lines.size() / 2); piece >= 1; piece /= 2) {
    for (std::size_t at = 0; at < lines.size() && runs < 400 && Clock::now() < deadline;) {
      std::vector<std::string> trial(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(at));
      trial.insert(trial.end(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), at + piece)),
                   lines.end());
      // Nor does a shrunk script touch a backgrounded app.
      bool touchesPaused = false;
      for (std::size_t i = 0; i + 1 < trial.size(); ++i)
        touchesPaused |= trial[i] == "pause" && trial[i + 1] != "resume" && trial[i + 1] != "relaunch";
      if (touchesPaused) {
        at += piece;
        continue;
      }
      ++runs;
      auto f = Replay(seed, trial, check, window);
      if (f && f->check == check)
        lines = std::move(trial);
      else
        at += piece;
    }
    if (piece == 1) break;
  }
  return lines;
}

}  // namespace

RandomPlayReport RandomPlay(const RandomPlayOptions& options, std::ostream& out) {
  RandomPlayReport report;
  std::string home = eng::files::DataFolder();
  for (int g = 0; g < options.games; ++g) {
    const std::uint64_t seed = options.seed + static_cast<std::uint64_t>(g);
    std::optional<Found> found;
    std::vector<std::string> lines;
    if (!options.script.empty()) {
      found = Replay(seed, options.script, "", options.window, &report.replays);
      lines = options.script;
      report.steps += static_cast<long>(lines.size());
    } else {
      Session s(seed, options.window);
      std::mt19937_64 rng(seed);
      for (const std::string& line : Opening(rng))
        if (!found) found = s.Run(line);
      int sinceProbe = 0;
      bool paused = false;
      // A third of the players came to play: most of their inputs drop a card,
      // or put away what opened, so their games fill the board and end.
      const bool keen = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
      for (int step = 0; step < options.steps && !found; ++step) {
        std::string kind;
        std::string line = keen && std::uniform_int_distribution<int>(0, 9)(rng) < 8
                               ? KeenInput(s.driver(), rng, kind)
                               : NextInput(s.driver(), rng, kind);
        // A backgrounded app hears no touches or keys: it comes back first, or
        // the player's phone ends it.
        if (paused) {
          line = std::uniform_int_distribution<int>(0, 3)(rng) ? "resume" : "relaunch";
          kind = line == "resume" ? "pause" : "relaunch";
        }
        paused = line == "pause";
        ++s.inputs()[kind];
        ++report.steps;
        found = s.Run(line);
        if (!found && !paused && (++sinceProbe >= 8 || std::uniform_int_distribution<int>(0, 3)(rng) == 0)) {
          sinceProbe = 0;
          found = s.Probe();
        }
        // After a game over and a new game, the session has shown what it came for.
        if (s.newGameSeen && step > options.steps / 2) break;
      }
      report.gamesOver += s.gameOverSeen ? 1 : 0;
      report.newGames += s.newGameSeen ? 1 : 0;
      for (auto& [k, n] : s.inputs()) report.inputs[k] += n;
      if (!found) found = s.Finish(report.replays);
      lines = s.lines();
    }
    ++report.games;
    if (!found) continue;
    RandomPlayFinding f{seed, found->check, found->detail, lines};
    // The trailing probes are the check's own; the shrunk script ends where they begin.
    if (f.check == "soft-lock")
      while (!f.script.empty() && (f.script.back().rfind("drag", 0) == 0 || f.script.back() == "settle"))
        f.script.pop_back();
    // A script given to run again is shrunk further, with more time for it.
    if (options.shrink) f.script = Shrink(seed, f.script, f.check, options.window, options.script.empty() ? 90 : 600);
    if (f.check == "soft-lock") f.script.push_back(kProbe);
    out << "finding: " << f.check << " (seed " << seed << "): " << f.detail << "\n  script (" << f.script.size()
        << " lines, `cascade --random-play 1 --seed " << seed << " --script F`):\n";
    for (const std::string& l : f.script) out << "    " << l << "\n";
    out.flush();
    report.findings.push_back(std::move(f));
  }
  eng::files::SetDataFolder(home);
  return report;
}

void PrintRandomPlayReport(const RandomPlayReport& report, std::ostream& out) {
  out << "sessions reaching a game over " << report.gamesOver << ", starting a new game after it " << report.newGames
      << ", recorded games played back " << report.replays << "\n";
  out << "inputs by kind:";
  for (auto& [kind, n] : report.inputs) out << " " << kind << " " << n << ";";
  out << "\n";
  out << "random play: " << report.games << " games, " << report.steps << " steps, " << report.findings.size()
      << " findings\n";
  out.flush();
}

}  // namespace cascade
