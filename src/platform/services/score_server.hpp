#pragma once
// The online leaderboard, when one is configured: finished games go to it as
// their replays, signed with the install's key ("leaderboard_key.json" in the
// data folder, made at first use, readable by the user alone). What cannot be
// sent waits in "leaderboard_queue.json" in the data folder, in order, and is
// tried again with growing pauses; a server that is down, slow or answering
// garbage never holds up play. The queue lives on the main thread, sent one
// game at a time from Pump(); requests travel on their own (score_transport.hpp).
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

class ScoreServer {
 public:
  // How a queued game fared: sent (ranked), refused for good (the server will
  // never take it, so it leaves the queue) or kept to try again.
  enum class Outcome { ranked, refused, retry };
  using Answered = std::function<void(Outcome, const nlohmann::json& answer)>;
  using BoardRead = std::function<void(bool ok, const nlohmann::json& board)>;

  static ScoreServer& Get();
  ~ScoreServer();

  // "http://host:port"; empty: no server, nothing is sent.
  void Configure(const std::string& url);
  const std::string& url() const { return url_; }
  bool configured() const { return !url_.empty(); }
  // The install's public key in hexadecimal, made at first use; empty when none can be.
  std::string PlayerKey();

  // Adds a game to the queue (kept in the data folder) and wakes the sender.
  // An empty name is sent as DefaultName: in the browser the key may still be
  // in the making when the game is queued.
  void Submit(const std::string& name, const std::string& replay);
  // "Player" and the start of the key.
  static std::string DefaultName(const std::string& key);
  std::size_t queued() const;
  // Games the server has ranked since the app started: a board on screen can
  // tell it is behind.
  std::size_t ranked() const { return ranked_; }
  // Reads a board ("daily" or "alltime", or "daily/around?key=..." and such).
  void Read(const std::string& path, BoardRead done);
  // Sends what is due and delivers what was heard; call once a frame on the main thread.
  void Pump();
  void OnAnswer(Answered answered) { answered_ = std::move(answered); }
  // Waits up to `seconds` for the queue to empty (tools and tests); true when it did.
  bool Drain(double seconds);

  static std::string QueuePath();
  static std::string KeyPath();
  // The shortest and longest pause between tries.
  static constexpr double kFirstRetry = 2, kLastRetry = 300;

 private:
  ScoreServer();
  void Heard(const nlohmann::json& item, int status, const std::string& body);
  void SaveQueue() const;
  std::string url_, host_;
  int port_ = 0;
  Answered answered_;
  nlohmann::json queue_ = nlohmann::json::array();
  bool inFlight_ = false;
  std::size_t ranked_ = 0;
  double pause_ = kFirstRetry;
  std::chrono::steady_clock::time_point nextTry_{};
  std::unique_ptr<class ScoreTransport> transport_;
};

}  // namespace eng
