/*
 * Signs in through the leaderboard service kSignInDelay after Start and submits scores when asked.
 * The answers come back through callbacks and end in the log. No signed-in state is kept, so
 * UploadHighScore sends the score whatever the sign-in gave. Exceptions thrown by either service
 * call are caught on the spot, so they do not reach the caller.
 */
#include "services/social_man.hpp"

#include <exception>

#include "platform/core/log.hpp"
#include "platform/core/object.hpp"
#include "platform/services/leaderboard.hpp"

namespace cascade {

void SocialMan::Start() {
  Invoke("SignIn", [this] { SignIn(); }, kSignInDelay);
}

void SocialMan::SignIn() {
  // The answer may come after we are gone.
  eng::Ref<SocialMan> self(this);
  try {
    eng::LeaderboardService::Get().Authenticate([self](bool success) {
      if (self) self->ProcessAuthentication(success);
    });
  } catch (const std::exception& e) {
    eng::Log::Error(eng::Str("SocialMan crashed due to Auth issues. Error : ", e.what()));
  } catch (...) {
    eng::Log::Error("SocialMan crashed due to Auth issues. Error : unknown error");
  }
}

void SocialMan::ProcessAuthentication(bool success) {
  if (success)
    eng::Log::Info("SocialMan Authenticated for " + eng::LeaderboardService::Get().UserName());
  else
    eng::Log::Warning("SocialMan Failed to authenticate");
}

void SocialMan::UploadHighScore(std::int64_t highScore) {
  // When switched off, nothing is sent and nothing is logged.
  if (!enableLeaderBoard) return;
  // Only logged: play goes on whatever the service answers, even after we are gone.
  auto answer = [](bool success) {
    if (success)
      eng::Log::Info("Score submission successful");
    else
      eng::Log::Warning("Score submission failed");
  };
  try {
    eng::LeaderboardService::Get().ReportScore(highScore, AndroidLeaderBoardID, answer);
  } catch (const std::exception& e) {
    eng::Log::Error(eng::Str("SocialMan: reporting the score raised: ", e.what()));
    // An exception counts as a failed submission, so the usual warning follows the error line.
    answer(false);
  } catch (...) {
    eng::Log::Error("SocialMan: reporting the score raised an unknown error");
    answer(false);
  }
}

}  // namespace cascade
