#pragma once
// Signs the player in to the leaderboard service shortly after start and
// reports the score of every finished game. Lives on the app root.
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

 private:
  void SignIn();
};

}  // namespace cascade
