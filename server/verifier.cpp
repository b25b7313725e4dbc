/*
 * Plays a submitted replay in a separate process, so that a crash or runaway game cannot take the
 * server down with it. Verify writes the replay to a scratch folder, starts its own program on it
 * under memory and time limits, and waits. VerifyOne is the other half, writing its verdict as
 * JSON. The two share only files and an exit code, so the JSON keys must match on both sides.
 */
#include "verifier.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"

namespace cascade::server {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test sits in its own #if because a preprocessor without __has_feature could not parse it,
// even behind a defined() on the same line.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

nlohmann::json FiguresJson(const std::optional<ReplayFigures>& f) {
  // Missing figures travel as JSON null, which FiguresFrom turns back into nothing because it is
  // not an object.
  if (!f) return nullptr;
  return {{"score", f->score}, {"moves", f->moves}, {"highest", f->highest}, {"board", f->board}};
}

std::optional<ReplayFigures> FiguresFrom(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  ReplayFigures f;
  f.score = j.value("score", 0);
  f.moves = j.value("moves", 0);
  f.highest = j.value("highest", 0);
  f.board = j.value("board", "");
  return f;
}

}  // namespace

int VerifyOne(const std::string& replayFile, const std::string& outFile) {
  eng::Log::SetConsole(false);
  ReplayVerdict v = VerifyReplay(replayFile);
  nlohmann::json j = {{"error", v.error}, {"seed", v.seed},  {"day", v.day},
                      {"start", v.start}, {"end", v.end},    {"expect", FiguresJson(v.expect)},
                      {"got", FiguresJson(v.got)}, {"over", v.over}};
  // An unreadable replay still exits with 0 and carries its error in the JSON; 3 means that no
  // verdict could be written.
  return eng::files::AtomicWrite(outFile, j.dump()) ? 0 : 3;
}

Verified Verifier::Verify(const std::string& replay) const {
  Verified out;
  auto began = std::chrono::steady_clock::now();
  ScratchFolder scratch("cascade-verify");
  if (scratch.path().empty()) return out;
  const std::string in = eng::files::Join(scratch.path(), "replay.txt");
  const std::string result = eng::files::Join(scratch.path(), "verdict.json");
  if (!eng::files::AtomicWrite(in, replay)) return out;

  // Everything the child needs is made before the fork: after it, only calls
  // that are safe in a copy of a threaded process.
  std::vector<std::string> args = {self_, "--verify-one", in, result};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  rlimit memory{static_cast<rlim_t>(limits_.memoryMb) << 20, static_cast<rlim_t>(limits_.memoryMb) << 20};
  // For a limit of 10 seconds the child gets SIGXCPU after 11 seconds of processor time and
  // SIGKILL after 12. This holds even if the server is no longer there to watch the deadline.
  rlim_t cpu = static_cast<rlim_t>(limits_.seconds) + 1;
  rlimit cpuLimit{cpu, cpu + 1};
  rlimit noCore{0, 0};
  const bool capMemory = !kSanitized;  // the sanitizers reserve terabytes of address space

  pid_t pid = fork();
  if (pid < 0) return out;
  if (pid == 0) {
    if (capMemory) setrlimit(RLIMIT_AS, &memory);
    setrlimit(RLIMIT_CPU, &cpuLimit);
    setrlimit(RLIMIT_CORE, &noCore);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and the buffered output copied
    // from the server, which a normal exit would run and flush a second time.
    _exit(127);
  }
  auto deadline = began + std::chrono::duration<double>(limits_.seconds);
  int status = 0;
  bool timedOut = false;
  for (;;) {
    // Asked before the clock is checked, so a child that has finished counts as finished even if
    // the deadline has just passed.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return out;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child, which would otherwise stay behind as a zombie.
      waitpid(pid, &status, 0);
      timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  // The hard processor limit kills with SIGKILL, so a death by that signal counts as running out
  // of time, whoever sent it.
  bool cpuOut = WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL);
  if (timedOut || cpuOut) {
    out.outcome = Verified::Outcome::timedOut;
    return out;
  }
  auto text = eng::files::ReadAll(result);
  // Parsing with exceptions off turns broken text into a discarded value. Like the null used for a
  // missing file, it fails the is_object test below.
  auto j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !j.is_object()) return out;
  ReplayVerdict& v = out.verdict;
  v.error = j.value("error", "");
  v.seed = j.value("seed", std::uint64_t{0});
  v.day = j.value("day", "");
  v.start = j.value("start", "");
  v.end = j.value("end", "");
  v.expect = FiguresFrom(j["expect"]);
  v.got = FiguresFrom(j["got"]);
  v.over = j.value("over", false);
  out.outcome = v.error.empty() ? Verified::Outcome::played : Verified::Outcome::unreadable;
  return out;
}

}  // namespace cascade::server
