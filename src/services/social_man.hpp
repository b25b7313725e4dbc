#pragma once
// Signs the player in to the leaderboard service shortly after start and
// reports the score of every finished game. Lives on the app root. With an
// online leaderboard configured (the "LeaderboardServer" setting or
// --leaderboard URL) each game also goes to it as its replay, which the
// server plays again before it ranks the score.
#include <cstdint>
#include <string>

#include "platform/core/component.hpp"

namespace cascade {

class SocialMan : public eng::Component {
 public:
  bool enableLeaderBoard = true;
  std::string IOSLeaderBoardID;      // kept for the iOS build; nothing reads it here
  std::string AndroidLeaderBoardID;  // the leaderboard that receives the scores

  static constexpr float kSignInDelay = 1;

  void Start() override;
  void ProcessAuthentication(bool success);
  // Reports a finished game's score; keeping the best is the service's business.
  void UploadHighScore(std::int64_t highScore);
  // A game's replay for the online leaderboard, sent as the game ends or is
  // left: every regular game, in order (each starts where the one before
  // ended), and each part of a daily deal's first game of its day (the ranked
  // attempt; a part after a relaunch goes on where the last was left; the
  // games after it are practice).
  struct Replay {
    std::string text;
    std::string dailyDay;       // the daily deal it was dealt for; empty for a regular game
    bool fromDailyStart = false;  // begun at the day's fixed start, not resumed
    bool over = false;            // the game ended, rather than was left
  };
  void ReportReplay(const Replay& replay);
  // The name the boards show: the "LeaderboardName" setting, else "Player"
  // and the start of the install's key.
  static std::string DisplayName();
  void Update() override;

  static constexpr const char* kServerKey = "LeaderboardServer";
  static constexpr const char* kNameKey = "LeaderboardName";
  // The day whose ranked attempt is over, and the day it began.
  static constexpr const char* kDailyRankedKey = "DailyRanked";
  static constexpr const char* kDailyBegunKey = "DailyBegun";

 private:
  void SignIn();
};

}  // namespace cascade
