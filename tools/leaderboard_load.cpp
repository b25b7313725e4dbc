// The leaderboard under load, on loopback only: starts cascade-server on
// 127.0.0.1 at a free port over a scratch store, then N players (each its own
// key) submit today's daily deal and read the boards, bounded in count and
// time. Prints verified submissions a second per core and the p50/p99 latency
// of a submission (asked again after a pause while the server is busy, as the
// game does) and of a board read.
//   cascade_load SERVER_BINARY [--players N] [--seconds S] [--workers W] [--db postgresql://...]
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "board/game_manager.hpp"
#include "devtools/driver.hpp"
#include "devtools/replay.hpp"
#include "platform/files/files.hpp"
#include "platform/services/score_signing.hpp"

using namespace cascade;
using Clock = std::chrono::steady_clock;

namespace {

// Plays up to 40 moves of the daily deal and returns the recording's bytes, or an empty string if
// the deal doesn't start or its file can't be read; main stops on either.
std::string DailyReplay(const std::string& folder) {
  Driver d(folder, 3);
  ReplayRecorder recorder;
  if (!d.Daily()) return "";
  for (int t = 0; t < 40 && d.game() && !d.game()->IsDeadEnd; ++t) {
    if (d.PopupOnScreen()) d.ClosePopup();
    // The target cycles 0, 3, 2, 1 as t grows: t = 2 gives 6 % 4 = 2.
    d.Drag((t * 3) % 4);
    d.Settle();
  }
  d.Menu();
  return eng::files::ReadAll(recorder.lastFile()).value_or("");
}

// Takes its own copy, since it sorts. The index is q times the size, rounded down and held to the
// last element: of 10 values, 0.5 picks index 5 and 0.99 picks index 9, the largest.
double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * v.size()))];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: cascade_load SERVER_BINARY [--players N] [--seconds S] [--workers W] [--db URL]\n");
    return 2;
  }
  int players = 10, workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  double seconds = 60;
  std::string db;
  // Options are read as name and value pairs. atoi and atof give 0 for text that isn't a number,
  // which the clamps raise to the lower bound.
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--players") players = std::clamp(std::atoi(v.c_str()), 1, 100000);
    else if (a == "--seconds") seconds = std::clamp(std::atof(v.c_str()), 1.0, 3600.0);
    else if (a == "--workers") workers = std::clamp(std::atoi(v.c_str()), 1, 256);
    else if (a == "--db") db = v;
  }
  eng::Log::SetConsole(false);
  ScratchFolder scratch("cascade-load");
  std::string replay = DailyReplay(eng::files::Join(scratch.path(), "game"));
  if (replay.empty()) {
    std::fprintf(stderr, "cascade_load: could not play a daily deal\n");
    return 1;
  }
  if (db.empty()) db = eng::files::Join(scratch.path(), "board.db");
  std::string portFile = eng::files::Join(scratch.path(), "port");
  std::string players_s = std::to_string(players * 1000), workers_s = std::to_string(workers);
  // Forked before the pool's threads exist, so the child starts from a single-threaded process.
  pid_t server = fork();
  if (server == 0) {
    freopen("/dev/null", "w", stdout);
    execl(argv[1], argv[1], "--listen", "127.0.0.1:0", "--db", db.c_str(), "--port-file", portFile.c_str(),
          "--workers", workers_s.c_str(), "--address-limit", players_s.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit skips the parent's exit handlers and its copied stdio
    // buffers.
    _exit(127);
  }
  int port = 0;
  // Up to 500 looks 20 ms apart, about 10 seconds. A missing or still empty file leaves port at 0
  // and the wait goes on.
  for (int i = 0; i < 500 && !port; ++i) {
    if (auto t = eng::files::ReadAll(portFile)) port = std::atoi(t->c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!port) {
    std::fprintf(stderr, "cascade_load: the server did not start\n");
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    return 1;
  }

  // Players take turns on a bounded set of connections: one submission each, then reads.
  const int threads = std::min(players, 64);
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::atomic<int> nextPlayer{0}, verified{0}, refused{0}, failed{0}, busy{0};
  std::mutex mutex;
  std::vector<double> submitMs, readMs;
  auto began = Clock::now();
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      httplib::Client c("127.0.0.1", port);
      c.set_read_timeout(120);
      // The atomic increment hands each number to one thread. The deadline is checked between
      // players and before each retry, so a request under way still finishes.
      for (int p; (p = nextPlayer++) < players && Clock::now() < until;) {
        // All players send the same replay; the fresh key and the name set them apart, and the
        // signature covers name and replay.
        auto key = *eng::signing::MakeKeyPair();
        std::string name = "Load " + std::to_string(p);
        std::string body = nlohmann::json{{"key", key.publicKey},
                                          {"name", name},
                                          {"replay", replay},
                                          {"signature", eng::signing::Sign(eng::signing::ScoreMessage(name, replay), key.secretKey)}}
                               .dump();
        // As the game does: a busy server is asked again after a growing pause.
        auto t0 = Clock::now();
        auto r = c.Post("/v1/scores", body, "application/json");
        // Pauses run 500, 1000, 2000, 4000, then 8000 ms. busy counts 503 answers, not players,
        // and a lost connection ends the loop.
        for (int pause = 500; r && r->status == 503 && Clock::now() < until; pause = std::min(pause * 2, 8000)) {
          ++busy;
          std::this_thread::sleep_for(std::chrono::milliseconds(pause));
          r = c.Post("/v1/scores", body, "application/json");
        }
        // The time includes the pauses. A 503 still standing at the deadline counts as refused; no
        // answer at all counts as failed.
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        (r && r->status == 200 ? verified : r ? refused : failed)++;
        auto t1 = Clock::now();
        // Odd players read the top of the board, even ones the places around their own key.
        auto b = c.Get(p % 2 ? "/v1/boards/daily?limit=20" : ("/v1/boards/daily/around?key=" + key.publicKey).c_str());
        double readOne = std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
        if (!b) failed++;
        // Locked only after both requests, so waiting for the mutex isn't measured.
        std::lock_guard lock(mutex);
        submitMs.push_back(ms);
        readMs.push_back(readOne);
      }
    });
  // After the joins the vectors are read without the lock.
  for (auto& t : pool) t.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
  kill(server, SIGTERM);
  // Waits for the server to exit before the scratch folder goes out of scope.
  waitpid(server, nullptr, 0);
  // Workers beyond the machine's cores don't count: 16 workers on 8 cores divide by 8, 4 workers
  // by 4.
  int cores = std::min(workers, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  std::printf("players %d, %.1f s, %d verifiers: %d verified, %d refused, %d failed, %d answers of busy\n", players,
              elapsed, workers, verified.load(), refused.load(), failed.load(), busy.load());
  std::printf("verified per second per core %.2f\n", verified / elapsed / cores);
  std::printf("submit ms p50 %.1f p99 %.1f; board read ms p50 %.1f p99 %.1f\n", Quantile(submitMs, 0.5),
              Quantile(submitMs, 0.99), Quantile(readMs, 0.5), Quantile(readMs, 0.99));
  // Only requests left without an answer fail the run; refusals are just printed.
  return failed ? 1 : 0;
}
