#pragma once
// The leaderboard's HTTP API (JSON both ways):
//   GET  /v1/health                       {"status":"ok","store":...}
//   POST /v1/scores                       {"key","name","replay","signature"}: ranked only once played again
//   GET  /v1/boards/daily?day=D&limit=N   today's (or day D's) board
//   GET  /v1/boards/alltime?limit=N
//   GET  /v1/boards/{daily|alltime}/around?key=K&n=N[&day=D]   the player's rank and those beside it
// Every refusal is a status with {"error": why}.
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>

#include "store.hpp"
#include "verifier.hpp"

namespace httplib {
class Server;
}

namespace cascade::server {

struct Limits {
  std::size_t maxBody = 256 * 1024;  // a long game's replay is a few tens of kilobytes
  int perPlayerPerMinute = 20;
  int perAddressPerMinute = 120;
  int maxBoard = 100;  // rows a board read may ask for
};

// Counts events per key over the last minute.
class RateLimit {
 public:
  explicit RateLimit(int perMinute) : perMinute_(perMinute) {}
  // Counts one; false when the key is over its share.
  bool Allow(const std::string& key);

 private:
  int perMinute_;
  std::mutex mutex_;
  std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> seen_;
};

struct Answer {
  int status = 200;
  std::string body;  // JSON
};

class Service {
 public:
  Service(std::unique_ptr<Store> store, Verifier verifier, Limits limits, int workers);
  ~Service();

  // The routes on this server.
  void Mount(httplib::Server& server);
  // Threads the HTTP server needs: every submission let in, and some for readers.
  int Threads() const { return 2 * maxWaiting_ + 16; }

  // The handlers, apart from HTTP for the tests' sake.
  Answer Submit(const std::string& body, const std::string& address);
  Answer Board(const std::string& which, const std::string& day, const std::string& limit);
  Answer Around(const std::string& which, const std::string& day, const std::string& key, const std::string& n);
  Answer Health();

 private:
  std::unique_ptr<Store> store_;
  Verifier verifier_;
  Limits limits_;
  RateLimit perPlayer_, perAddress_;
  // Replays played at once; beyond them a submission waits its turn, and
  // beyond as many again waiting it is turned away, so the server's threads
  // are never all held by submissions and boards keep being read.
  std::counting_semaphore<1024> workers_;
  int maxWaiting_;
  std::atomic<int> waiting_{0};
};

// A display name players may see: 1 to 20 characters of letters, digits,
// spaces (not at either end), '-', '_' and '.', in ASCII.
bool ValidName(const std::string& name);

}  // namespace cascade::server
