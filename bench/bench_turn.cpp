// One turn of the real game scene in simulated frames, one frame tick of a
// full board at rest, and the longest frames of a game's end and the next
// game's start.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "board/game_manager.hpp"
#include "devtools/driver.hpp"
#include "progression/level_system.hpp"
#include "platform/core/log.hpp"
#include "platform/files/files.hpp"

namespace {

namespace fs = std::filesystem;

struct TempDir {
  std::string path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "cascade_bench_XXXXXX").string();
    path = ::mkdtemp(pattern.data()) ? pattern : "";
  }
  ~TempDir() {
    std::error_code ec;
    eng::files::Flush();
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// Drag a 4 onto 16, 8, 4: three merges up the column, then the deal, until at rest.
void BM_TurnThreeMergeChain(benchmark::State& state) {
  eng::Log::SetConsole(false);
  TempDir dir;
  {
    cascade::Driver d(dir.path, 1);
    if (!d.Start()) {
      state.SkipWithError("the game did not start");
      return;
    }
    d.game()->lvlSys->Levels[0].XP = 1e9;  // no level-up panel in the way of the turns
    const std::vector<std::string> cols{",4,3,2", "", "", ""}, types{",-1,-1,-1", "", "", ""};
    double frames = 0;
    for (auto _ : state) {
      state.PauseTiming();
      // Each turn starts from nothing, so no score-driven theme unlock pops up.
      d.game()->targetScore = {};
      d.game()->totalScore = 0;
      bool set = d.SetBoard(cols, types, ",2,1", ",-1,-1");
      float t0 = d.engine().time().time;
      state.ResumeTiming();
      if (!set || !d.Drag(0) || !d.Settle()) {
        state.SkipWithError("the turn did not complete");
        break;
      }
      frames += (d.engine().time().time - t0) / cascade::Driver::kFrame;
    }
    state.counters["frames/turn"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  }
  eng::Log::SetConsole(true);
}
BENCHMARK(BM_TurnThreeMergeChain)->Unit(benchmark::kMillisecond);

// Four full columns of ten cards, nothing moving: the cost of an idle frame.
void BM_FrameFullBoardAtRest(benchmark::State& state) {
  eng::Log::SetConsole(false);
  TempDir dir;
  {
    cascade::Driver d(dir.path, 1);
    // Alternating values never merge; the front card still fits, so the game goes on.
    const std::string column = ",1,2,1,2,1,2,1,2,1,2", types = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
    if (!d.Start() || !d.SetBoard({column, column, column, column}, {types, types, types, types}, ",2,1", ",-1,-1")) {
      state.SkipWithError("the board could not be set");
      return;
    }
    if (d.game()->endGame) {
      state.SkipWithError("the full board ended the game");
      return;
    }
    int cards = 0;
    for (int c : d.game()->GetColumnSize()) cards += c;
    for (auto _ : state) d.engine().Frame(cascade::Driver::kFrame);
    state.SetItemsProcessed(state.iterations());
    state.counters["cards"] = cards;
  }
  eng::Log::SetConsole(true);
}
BENCHMARK(BM_FrameFullBoardAtRest)->Unit(benchmark::kMicrosecond);

// The game thread's own CPU time, ms: on a shared machine a frame's wall time
// also counts the time others' processes held its core.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Times each frame from one draw to the next, so a frame's whole cycle
// counts, the scene load at its end included: by the wall clock and by the
// game thread's CPU time.
class FrameClock : public eng::HeadlessBackend {
 public:
  void Draw(eng::Engine& e) override {
    eng::HeadlessBackend::Draw(e);
    const auto now = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuMs();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
    longestCpu = std::max(longestCpu, cpu - lastCpu);
    last = now;
    lastCpu = cpu;
  }
  // Starts a phase: the next frame is timed from now.
  void Begin() {
    longest = longestCpu = 0;
    last = std::chrono::steady_clock::now();
    lastCpu = ThreadCpuMs();
  }
  double longest = 0, longestCpu = 0;  // ms, since Begin
  std::chrono::steady_clock::time_point last;
  double lastCpu = 0;
};

// A dead board, the second chance declined, the cards flipping away to the
// lose screen; then its play-again button and the new game up to rest. The
// longest frame of each, over the rounds.
void BM_LongestFrameGameEndAndNewGame(benchmark::State& state) {
  eng::Log::SetConsole(false);
  TempDir dir;
  {
    cascade::Driver d(dir.path, 1);
    if (!d.Start()) return state.SkipWithError("the game did not start");
    FrameClock clock;
    d.engine().SetBackend(&clock);
    const std::string col = ",9,10,9,10,9,10,9,10,9,10", t = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
    double end = 0, next = 0, endCpu = 0, nextCpu = 0;
    for (auto _ : state) {
      for (int i = 0; i < 5 && d.PopupOnScreen(); ++i) d.ClosePopup();
      if (!d.SetBoard({col, col, col, col}, {t, t, t, t}, ",6,5", ",-1,-1"))
        return state.SkipWithError("the board could not be set");
      clock.Begin();
      if (!d.TapObject("NoThanksButton")) return state.SkipWithError("no second chance offered");
      d.Seconds(10);
      end = std::max(end, clock.longest);
      endCpu = std::max(endCpu, clock.longestCpu);
      clock.Begin();
      // The lose screen has one way on: its play-again button.
      if (!d.TapObject("ResumeButton")) return state.SkipWithError("no lose screen");
      d.Frames(2);
      d.Settle();
      next = std::max(next, clock.longest);
      nextCpu = std::max(nextCpu, clock.longestCpu);
    }
    state.counters["end_max_ms"] = end;
    state.counters["new_game_max_ms"] = next;
    state.counters["end_max_cpu_ms"] = endCpu;
    state.counters["new_game_max_cpu_ms"] = nextCpu;
  }
  eng::Log::SetConsole(true);
}
BENCHMARK(BM_LongestFrameGameEndAndNewGame)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
