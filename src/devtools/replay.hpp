#pragma once
// Replays: each regular game written down as a script in the driver's command
// language ("replays/<date>-<n>.txt" in the data folder, the newest 20 kept),
// and played back from one.
//
// Why a replay plays the same on any machine with the same build: every rule
// that draws chance (the deal, high cards, power-up types, the board's extra
// cards, the game-over pauses) draws from the engine's one game generator,
// which the recorder reseeds when the game has its board; bursts, shakes and
// particles draw from their own generator (Engine::effectsRandom()); no rule
// reads the wall clock or thread timing, only the order of the player's
// accepted actions. The headless driver also runs a fixed 1/120 s step.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "board/board_services.hpp"
#include "board/main_save.hpp"

namespace eng {
class Backend;
}

namespace cascade {

// What a replay's final "# expect" line holds and --check compares.
struct ReplayFigures {
  int score = 0;
  int moves = 0;    // accepted drags, the discard pile's included
  int highest = 2;  // the highest card's face
  std::string board;  // the columns and the deck, as a `board` line takes them
  bool operator==(const ReplayFigures&) const = default;
  std::string Text() const;
  static std::optional<ReplayFigures> Parse(const std::string& text);
};

// The figures of the regular game on screen (moves left at 0); nothing without one.
std::optional<ReplayFigures> CurrentFigures();

// Writes every regular game played while it is registered; the window and
// headless command lines register one.
class ReplayRecorder : public BoardRecorder {
 public:
  static constexpr int kKept = 20;
  explicit ReplayRecorder(int kept = kKept);
  // Unregisters; a game still being recorded is written as it stands.
  ~ReplayRecorder() override;
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  void GameBegun() override;
  void Played(const std::string& action) override;
  void GameEnded() override;
  // The file the last finished game went to; empty before one.
  const std::string& lastFile() const { return lastFile_; }

 private:
  void Write();
  int kept_;
  bool recording_ = false;
  bool fromDailyStart_ = false;
  bool over_ = false;
  std::vector<std::string> lines_;
  int moves_ = 0;
  double lastAction_ = 0;
  std::string lastFile_;
};

// A fresh folder under the system's temporary one, removed with everything
// in it; path() is empty when none could be made.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The folder replays go to: "replays" in the data folder.
std::string ReplayFolder();

struct ReplayOptions {
  std::string file;
  bool check = false;  // print a one-line verdict: does the end match the recording
  // Draw through this window at the pace the game was played; null plays
  // headless as fast as it goes.
  eng::Backend* window = nullptr;
};

// Plays a replay in a scratch data folder (the player's own saves are never
// touched). Returns 0 when it played (and, with check, matched), 1 when it
// does not match, 2 when the file cannot be read.
int PlayReplay(const ReplayOptions& options, std::ostream& out);

// What a replay claims and how it played back, for a leaderboard that ranks
// only what it has seen played. Unlike PlayReplay it reads only what a
// recording holds: a line of any other driver command is an error.
struct ReplayVerdict {
  std::string error;       // set when the file cannot be read
  std::uint64_t seed = 0;
  std::string day;         // the daily deal it was dealt for ("# daily"), empty for a regular game
  std::string start;       // the records it started from, as `StartRecords` writes them
  std::optional<ReplayFigures> expect, got;
  std::string end;         // the records the player's next game starts from
  bool over = false;       // the game ended in the replay (none left at its end goes on)
  bool Matches() const { return error.empty() && expect && got && *expect == *got; }
};
ReplayVerdict VerifyReplay(const std::string& file);

// The saved game and undo snapshots in the data folder, one "# start"/"# undo1"/
// "# undo2" line each ("# start new" with none): how a replay's head records them.
std::string StartRecords();
// The same for a game that starts from this record with no undo snapshots.
std::string StartRecordsOf(const MainSave& start);

}  // namespace cascade
