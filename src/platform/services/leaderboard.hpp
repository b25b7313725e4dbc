#pragma once
// The platform's leaderboard: sign-in of the local player, scores reported to
// a leaderboard id, the leaderboard screen. Answers come later, as callbacks
// on the main thread (a later engine step; at once when no engine runs).
//
// The local service keeps scores in "leaderboard.json" in the data folder:
// per leaderboard, one entry per player with the best score, the last score
// and the number of reports. The player is the system user (USER, then
// LOGNAME, else "Player"). Scores are kept only once signed in.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/service_slot.hpp"

namespace eng {

class LocalLeaderboard;

class LeaderboardService : public ServiceSlot<LeaderboardService, LocalLeaderboard> {
 public:
  using Done = std::function<void(bool success)>;
  virtual ~LeaderboardService() = default;

  virtual void Authenticate(Done done) = 0;
  virtual bool authenticated() const = 0;
  // The signed-in player's name; empty before sign-in.
  virtual std::string UserName() const = 0;
  virtual void ReportScore(std::int64_t score, const std::string& leaderboardId, Done done) = 0;
  virtual void ShowLeaderboard() = 0;
};

class LocalLeaderboard : public LeaderboardService {
 public:
  struct Entry {
    std::string player;
    std::int64_t best = 0;
    std::int64_t last = 0;
    int reports = 0;
  };

  void Authenticate(Done done) override;
  bool authenticated() const override { return authenticated_; }
  std::string UserName() const override { return authenticated_ ? user_ : ""; }
  void ReportScore(std::int64_t score, const std::string& leaderboardId, Done done) override;
  // There is no screen on the desktop: the board goes to the log.
  void ShowLeaderboard() override;

  // A board's entries as stored, best first.
  std::vector<Entry> Entries(const std::string& leaderboardId) const;

  static std::string SystemUserName();
  static std::string FilePath();

 private:
  bool authenticated_ = false;
  std::string user_;
};

}  // namespace eng
