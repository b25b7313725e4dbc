#pragma once
// The challenge catalogue, the challenge being played and the completed list.
// Lives with the app root across scene loads; the level system reaches it
// through LevelChallenge.
#include <string>
#include <vector>

#include "board/board_services.hpp"
#include "challenges/challenge.hpp"
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "progression/level_challenge.hpp"

namespace cascade {

class ChallengeProgressPanel;

class ChallengeManager : public BoardChallenge, public LevelChallenge {
 public:
  std::vector<Challenge> challenges;
  Challenge* currentChallenge = nullptr;
  bool challengeActive = true;
  std::vector<std::string> completedChallenges;
  // The progress bar of the game scene in view, when there is one.
  eng::Ref<ChallengeProgressPanel> progressPanel;

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override { appPaused_ = paused; }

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
  std::optional<int> DiscardAllowance() const override;
  bool IsTimeChallenge() const override;

  // BoardChallenge
  bool HasCurrent() const override { return currentChallenge != nullptr; }
  void ResetCurrent() override;
  int UndoAvailable() const override;
  bool RewardUndo() const override { return currentChallenge && currentChallenge->enableRewardUndo; }
  bool CurrentGameOver() const override;
  bool CurrentTimeIsUp() const override { return currentChallenge && currentChallenge->TimeIsUp(); }
  int TurnsRemaining() const override;
  int CardsRemaining() const override;
  void CountDeal() override;
  bool RandomSpawn() const override;
  int NextSpawnCard() override;
  ChallengeDeal DealPosition() const override;
  void RestoreDeal(const ChallengeDeal& deal) override;
  bool MultiplierCounts() const override;
  void TickTimer() override;
  void OnScoreChanged(int score) override;
  void ShowResult() override;

 private:
  bool appPaused_ = false;
};

}  // namespace cascade
