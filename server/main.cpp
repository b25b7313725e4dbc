// cascade-server: the leaderboard service.
//   cascade-server --listen HOST:PORT --db FILE|postgresql://... [limits]
// Port 0 takes a free port; the line "listening on HOST:PORT" says which.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "service.hpp"

namespace {

using namespace cascade::server;

// Points at main's server only while that object can be stopped; null before and after, which Stop
// takes as nothing to do.
httplib::Server* running = nullptr;

// Stopping the server makes listen_after_bind return in main, so a signal ends the program by the
// normal path, destructors included.
void Stop(int) {
  if (running) running->stop();
}

const char* const kUsage =
    "usage: cascade-server --listen HOST:PORT --db FILE|postgresql://...\n"
    "         [--workers N] [--verify-seconds S] [--verify-mb MB] [--max-body BYTES]\n"
    "         [--player-limit N] [--address-limit N] [--port-file FILE]\n"
    "  --db FILE            a SQLite file (made when absent); postgresql://... a PostgreSQL database\n"
    "  --workers N          replays played at once (default: the cores)\n"
    "  --verify-seconds S   wall clock for one replay (default 20)\n"
    "  --verify-mb MB       memory for one replay's process (default 1024)\n"
    "  --max-body BYTES     largest submission (default 262144)\n"
    "  --player-limit N     submissions per player a minute (default 20)\n"
    "  --address-limit N    submissions per address a minute (default 120)\n"
    "  --port-file FILE     write the port listened on to FILE\n";

// Succeeds only when the whole text is one number that fits T: "20" passes, while "20x", " 20",
// "+20" and an empty text fail. Range checks are left to the caller.
template <typename T>
bool Parse(const std::string& text, T& into) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), into);
  return ec == std::errc() && end == text.data() + text.size();
}

// The link names the running executable even when argv[0] is a bare name found through PATH. Where
// the link can't be read, argv[0] has to do. The result goes to the Verifier.
std::string Self(const char* argv0) {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(argv0) : p.string();
}

}  // namespace

int main(int argc, char** argv) {
  // Taken before the option loop, so this mode opens neither store nor port. It needs exactly two
  // arguments after it; with any other count the loop below reports an unknown option.
  if (argc == 4 && std::string(argv[1]) == "--verify-one") return VerifyOne(argv[2], argv[3]);

  std::string listen, db, portFile;
  Limits limits;
  VerifyLimits verify;
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
  int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i on to the value, so the loop's own ++i then steps past it. Whatever follows counts
    // as the value, even another option's name.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << a << " needs a value\n" << kUsage;
        std::exit(2);
      }
      return argv[++i];
    };
    bool ok = true;
    if (a == "--listen") listen = next();
    else if (a == "--db") db = next();
    else if (a == "--port-file") portFile = next();
    else if (a == "--workers") ok = Parse(next(), workers) && workers > 0;
    else if (a == "--verify-seconds") ok = Parse(next(), verify.seconds) && verify.seconds > 0;
    else if (a == "--verify-mb") ok = Parse(next(), verify.memoryMb) && verify.memoryMb >= 64;
    else if (a == "--max-body") ok = Parse(next(), limits.maxBody) && limits.maxBody > 0;
    else if (a == "--player-limit") ok = Parse(next(), limits.perPlayerPerMinute) && limits.perPlayerPerMinute > 0;
    else if (a == "--address-limit") ok = Parse(next(), limits.perAddressPerMinute) && limits.perAddressPerMinute > 0;
    else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else {
      std::cerr << "unknown option " << a << "\n" << kUsage;
      return 2;
    }
    // One check serves all the numeric options: "--workers 0" parses, fails its range test and
    // ends here with exit code 2.
    if (!ok) {
      std::cerr << "bad value for " << a << "\n" << kUsage;
      return 2;
    }
  }
  // The last colon splits host from port, so a host that contains colons itself stays whole.
  auto colon = listen.rfind(':');
  int port = -1;
  // The npos test must come before the substr, since npos + 1 wraps to 0 and would parse the whole
  // text as a port.
  if (db.empty() || colon == std::string::npos || !Parse(listen.substr(colon + 1), port) || port < 0 || port > 65535) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string host = listen.substr(0, colon);
  eng::Log::SetConsole(true);

  // A store that can't be opened exits with 1; mistakes on the command line exit with 2.
  std::unique_ptr<Store> store;
  try {
    store = OpenStore(db);
  } catch (const std::exception& e) {
    std::cerr << "cascade-server: " << e.what() << "\n";
    return 1;
  }
  // Read now, because the next line moves the store into the service and leaves this pointer null.
  const std::string kind = store->kind();
  Service service(std::move(store), Verifier(Self(argv[0]), verify), limits, workers);
  httplib::Server server;
  // Readers and submitters waiting on a verifier each hold a thread.
  const int threads = service.Threads();
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server.set_read_timeout(10);
  server.set_write_timeout(10);
  // An idle connection kept open holds its thread: under load those starved
  // the connections queued behind them past any client's patience.
  server.set_keep_alive_timeout(1);
  service.Mount(server);

  // Both ways of binding come down to one figure: the port actually bound, or -1 on failure.
  int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
  if (bound <= 0) {
    std::cerr << "cascade-server: cannot listen on " << listen << "\n";
    return 1;
  }
  // Written only once the port is bound, so whoever waits for the file finds the real number, also
  // when port 0 was asked for.
  if (!portFile.empty()) eng::files::AtomicWrite(portFile, std::to_string(bound) + "\n");
  std::cout << "cascade-server listening on " << host << ":" << bound << " (" << kind << ", " << workers
            << " verifiers)" << std::endl;
  // Set before the handlers are installed, so that the first signal already finds the server.
  running = &server;
  signal(SIGTERM, Stop);
  signal(SIGINT, Stop);
  // Without this, writing to a connection the client has closed could kill the whole process.
  signal(SIGPIPE, SIG_IGN);
  server.listen_after_bind();
  // Cleared before the server is destroyed on return, so a late signal doesn't reach a dead
  // object.
  running = nullptr;
  return 0;
}
