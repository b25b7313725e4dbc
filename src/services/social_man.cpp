/*
 * Reports scores along two separate routes: the leaderboard service takes a bare number, and the
 * score server takes a game's replay. Start schedules the sign-in and installs the server's answer
 * handler, and each Update pumps the server. Replays of daily deals are gated by two days kept in
 * the preferences, so the state of a ranked attempt outlives a relaunch.
 */
#include "services/social_man.hpp"

#include <exception>

#include "platform/core/log.hpp"
#include "platform/core/object.hpp"
#include "platform/services/leaderboard.hpp"
#include "platform/services/score_server.hpp"
#include "platform/store/player_prefs.hpp"

namespace cascade {

void SocialMan::Start() {
  Invoke("SignIn", [this] { SignIn(); }, kSignInDelay);
  auto& online = eng::ScoreServer::Get();
  // A server that is already configured keeps its address; the stored setting is a fallback.
  if (!online.configured()) online.Configure(eng::PlayerPrefs::GetString(kServerKey, ""));
  // The handler captures nothing of this component, so it does not depend on the component still
  // existing when an answer comes.
  online.OnAnswer([](eng::ScoreServer::Outcome outcome, const nlohmann::json& answer) {
    if (outcome == eng::ScoreServer::Outcome::ranked)
      eng::Log::Info(eng::Str("Score submission successful (rank ", answer.value("rank", 0), ")"));
    else if (outcome == eng::ScoreServer::Outcome::refused)
      eng::Log::Warning("Score submission failed: " + answer.value("error", std::string("refused")));
    else
      eng::Log::Warning("Score submission failed; kept to send again");
  });
}

void SocialMan::Update() { eng::ScoreServer::Get().Pump(); }

std::string SocialMan::DisplayName() {
  std::string name = eng::PlayerPrefs::GetString(kNameKey, "");
  return name.empty() ? eng::ScoreServer::DefaultName(eng::ScoreServer::Get().PlayerKey()) : name;
}

// Take a daily deal for day D. A part from the fixed start stores D as begun and is sent; a
// resumed part finds D begun and is sent too. The part with over set also stores D as ranked, and
// later replays for D stop at the first check. Regular games skip these checks.
void SocialMan::ReportReplay(const Replay& replay) {
  auto& online = eng::ScoreServer::Get();
  if (!enableLeaderBoard || !online.configured()) return;
  if (const std::string& day = replay.dailyDay; !day.empty()) {
    if (eng::PlayerPrefs::GetString(kDailyRankedKey, "") == day) return;
    const bool begun = eng::PlayerPrefs::GetString(kDailyBegunKey, "") == day;
    if (replay.fromDailyStart && begun) {
      // Dealt again from the start: the ranked game was given up where it was left.
      eng::PlayerPrefs::SetString(kDailyRankedKey, day);
      return;
    }
    // A part of a game whose start never went out would not rank.
    if (!replay.fromDailyStart && !begun) return;
    // Both marks are stored before Submit, so they stand whatever the server answers.
    eng::PlayerPrefs::SetString(kDailyBegunKey, day);
    if (replay.over) eng::PlayerPrefs::SetString(kDailyRankedKey, day);
  }
  // The default name is the key's, filled in as it is sent.
  online.Submit(eng::PlayerPrefs::GetString(kNameKey, ""), replay.text);
}

void SocialMan::SignIn() {
  // The answer may come after we are gone.
  eng::Ref<SocialMan> self(this);
  // An exception from the service ends here as a log line instead of travelling up into the
  // caller.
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
  if (!enableLeaderBoard) return;
  // Only logged: play goes on whatever the service answers, even after we are gone.
  auto answer = [](bool success) {
    if (success)
      eng::Log::Info("Score submission successful");
    else
      eng::Log::Warning("Score submission failed");
  };
  // A throw is also turned into a failed answer, so it ends in the same warning as a refusal.
  try {
    eng::LeaderboardService::Get().ReportScore(highScore, AndroidLeaderBoardID, answer);
  } catch (const std::exception& e) {
    eng::Log::Error(eng::Str("SocialMan: reporting the score raised: ", e.what()));
    answer(false);
  } catch (...) {
    eng::Log::Error("SocialMan: reporting the score raised an unknown error");
    answer(false);
  }
}

}  // namespace cascade
