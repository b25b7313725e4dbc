#pragma once
// Random play under invariants: seeded sessions of a new player that mix
// every input there is (touches anywhere, the keys, the pad, popups and their
// controls, adverts in every mode, pauses, relaunches), each step followed by
// checks of what a player or the next launch would see. A failing session is
// shrunk to a short driver script that still fails.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace eng {
class Backend;
}

namespace cascade {

struct RandomPlayOptions {
  int games = 1;
  std::uint64_t seed = 1;  // session g plays from seed + g
  int steps = 160;         // inputs a session tries at most
  // Plays through this window too (its presenters and input paths); null: headless.
  eng::Backend* window = nullptr;
  bool shrink = true;
  // Plays these lines as session `seed` instead of random ones, under the
  // same checks: a shrunk script, run again. A line "probe" tries a legal
  // drag three times there (a soft-lock's script ends on one).
  std::vector<std::string> script;
};

struct RandomPlayFinding {
  std::uint64_t seed = 0;
  std::string check;   // the invariant's name
  std::string detail;
  std::vector<std::string> script;  // driver lines that still fail, shrunk
};

struct RandomPlayReport {
  int games = 0;
  long steps = 0;
  int gamesOver = 0;   // sessions that reached a game over
  int newGames = 0;    // and started a new one after it
  int replays = 0;     // recorded games checked by playing them back
  std::map<std::string, long> inputs;  // by kind
  std::vector<RandomPlayFinding> findings;
};

RandomPlayReport RandomPlay(const RandomPlayOptions& options, std::ostream& out);

// The report's closing lines; the last is "random play: G games, S steps, F findings".
void PrintRandomPlayReport(const RandomPlayReport& report, std::ostream& out);

}  // namespace cascade
