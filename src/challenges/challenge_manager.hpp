#pragma once
// The challenge catalogue, the challenge being played and the completed list.
// Lives with the app root across scene loads; the level system reaches it
// through LevelChallenge.
#include <string>
#include <vector>

#include "challenges/challenge.hpp"
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "progression/level_challenge.hpp"

namespace cascade {

class ChallengeProgressPanel;

class ChallengeManager : public eng::Component, public LevelChallenge {
 public:
  std::vector<Challenge> challenges;
  Challenge* currentChallenge = nullptr;
  bool challengeActive = true;
  std::vector<std::string> completedChallenges;
  // The progress bar of the game scene in view, when there is one.
  eng::Ref<ChallengeProgressPanel> progressPanel;

  void Awake() override;

  // The catalogue asset "ChallengeSettings"; an absent or broken file leaves it empty.
  void LoadCatalogue(const std::string& asset = "ChallengeSettings.json");

  void SetCurrentChallenge(Challenge* newChallenge) { currentChallenge = newChallenge; }
  Challenge* GetCurrentChallenge() const { return currentChallenge; }
  bool ChallengeActive() const { return challengeActive; }
  std::vector<Challenge>& GetAllChallenges() { return challenges; }
  void CurrentChallengeCompleted() { currentChallenge = nullptr; }
  Challenge* GetChallenge(const std::string& UID);
  void CheckChallengesCompleted();
  bool CheckChallengeComplete(const Challenge& challenge) const;
  float GetProgress(int _score) const override;
  int GetCompletedChallengesCount() const { return static_cast<int>(completedChallenges.size()); }

  // LevelChallenge
  std::optional<ChallengePowerUps> CurrentPowerUps() const override;
  void ShowProgressBar(bool show) override;
  void SetProgress(float progress) override;
  void UpdateColors(eng::Color levelColor) override;
};

}  // namespace cascade
