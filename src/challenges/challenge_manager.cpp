/*
 * Holds the challenge catalogue, a pointer to the entry being played and the UIDs already won, and
 * answers the board and the level system through the two interfaces Awake registers. With no
 * current challenge the queries give neutral answers, such as 0 cards left or random dealing. A
 * score change runs in a fixed order: the bar moves, a spent clock stops the rest, a first win is
 * recorded, saved and paid, and the result popup opens.
 */
#include "challenges/challenge_manager.hpp"

#include <algorithm>

#include "app/global.hpp"
#include "app/singleton.hpp"
#include "challenges/challenge_panels.hpp"
#include "platform/core/log.hpp"
#include "platform/files/resources.hpp"
#include "platform/store/player_prefs.hpp"
#include "services/player_prefs_manager.hpp"
#include "popups/popup_manager.hpp"

namespace cascade {

void ChallengeManager::Awake() {
  BoardChallenge::registered = this;
  LevelChallenge::current = this;
  // The timer holds while the pause menu is open.
  BoardHud::OnPause.Subscribe(
      [this](bool open) {
        // Sets the flag and no more; TickTimer goes on calling, so the HUD still shows the held
        // time.
        if (currentChallenge && IsTimeChallenge()) currentChallenge->pauseTimer = open;
      },
      this);
  if (!eng::PlayerPrefs::HasKey(PlayerPrefsManager::challengeKey)) {
    completedChallenges.clear();
    eng::Log::Info("No completed challenges found");
    return;
  }
  completedChallenges = PlayerPrefsManager::GetCompletedChallenges();
}

void ChallengeManager::OnDestroy() {
  // Clears the slot only while it still points here, so a manager that registered later keeps its
  // place.
  if (LevelChallenge::current == this) LevelChallenge::current = nullptr;
}

void ChallengeManager::LoadCatalogue(const std::string& asset) {
  auto j = eng::resources::LoadJson(asset);
  if (!j || !j->is_object() || !j->contains("challenges") || !(*j)["challenges"].is_array()) {
    eng::Log::Error("Challenge catalogue " + asset + " missing or unreadable: no challenges");
    return;
  }
  std::vector<Challenge> loaded;
  for (auto& entry : (*j)["challenges"]) {
    // Caught entry by entry, so one bad record costs itself and not the whole catalogue.
    try {
      loaded.push_back(entry.get<Challenge>());
    } catch (const nlohmann::json::exception& e) {
      eng::Log::Error(std::string("Challenge catalogue: an entry skipped: ") + e.what());
    }
  }
  // Replacing the vector destroys the old records. The current pointer is dropped first, and
  // anything else that points into the list, such as a ChallengeUIItem, must be rebuilt after a
  // reload.
  currentChallenge = nullptr;
  challenges = std::move(loaded);
  if (j->contains("challengeActive") && (*j)["challengeActive"].is_boolean())
    challengeActive = (*j)["challengeActive"].get<bool>();
}

Challenge* ChallengeManager::GetChallenge(const std::string& UID) {
  for (auto& c : challenges)
    if (c.UID == UID) return &c;
  return nullptr;
}

bool ChallengeManager::CheckChallengeComplete(const Challenge& challenge) const {
  return std::find(completedChallenges.begin(), completedChallenges.end(), challenge.UID) !=
         completedChallenges.end();
}

// Looks at the goal and not at the clock, so OnScoreChanged tests TimeIsUp before calling it.
void ChallengeManager::CheckChallengesCompleted() {
  if (!currentChallenge) return;
  std::vector<std::string> done;
  for (auto& c : challenges)
    if (currentChallenge->IsComplete()) {
      eng::Log::Info(c.challengeName + "Challenge Completed");
      done.push_back(currentChallenge->UID);
    }
  std::vector<const Challenge*> won;
  for (auto& uid : done) {
    // Skips a UID won in an earlier game, and also one that done holds more than once, since the
    // first pass has recorded it by then. The reward therefore comes once.
    if (std::find(completedChallenges.begin(), completedChallenges.end(), uid) != completedChallenges.end()) continue;
    completedChallenges.push_back(uid);
    won.push_back(GetChallenge(uid));
    eng::Log::Info("Showing Challenge Completed Popup");
    if (auto* popups = Singleton<PopupManager>::instance()) popups->ShowChallengePanel(GetChallenge(uid));
  }
  if (won.empty()) return;
  PlayerPrefsManager::SetCompletedChallenge(completedChallenges);
  // The reward comes with the first completion only, after its record: what
  // lands the balance lands the record with it, so a kill pays it once or not at all.
  auto* currency = CurrencyRoutes::registered.get();
  for (const Challenge* c : won)
    if (c && c->diamondsOnComplete > 0 && currency && currency->Economy()) currency->Reward(c->diamondsOnComplete);
}

float ChallengeManager::GetProgress(int _score) const {
  // 2500 points towards 5000 give 0.5, and 6000 give 1.2; the panel's SetProgress clamps that to
  // 1.
  if (!currentChallenge || _score <= 0) return 0;
  switch (currentChallenge->challengeType) {
    case Challenge::ChallengeType::score:
    case Challenge::ChallengeType::time:
      // A target of 0 is reached by any score: the bar shows full.
      return currentChallenge->challengeRequirement > 0
                 ? static_cast<float>(_score) / static_cast<float>(currentChallenge->challengeRequirement)
                 : 1.0f;
  }
  return 0;
}

std::optional<ChallengePowerUps> ChallengeManager::CurrentPowerUps() const {
  if (!currentChallenge) return std::nullopt;
  const Challenge& c = *currentChallenge;
  ChallengePowerUps p;
  p.enablePowerups = c.enablePowerups;
  p.cards = c.powerUps;
  return p;
}

void ChallengeManager::ShowProgressBar(bool show) {
  if (auto* panel = progressPanel.get()) panel->gameObject()->SetActive(show);
}

void ChallengeManager::SetProgress(float progress) {
  if (auto* panel = progressPanel.get()) panel->SetProgress(progress);
}

void ChallengeManager::UpdateColors(eng::Color levelColor) {
  if (auto* panel = progressPanel.get()) panel->UpdateColors(levelColor);
}

std::optional<int> ChallengeManager::DiscardAllowance() const {
  // Empty and 0 differ: empty means no challenge or its discards switched off, 0 means they are
  // switched on with none to use.
  if (!currentChallenge || !currentChallenge->enableRewardDiscard) return std::nullopt;
  return currentChallenge->discardAvailable;
}

bool ChallengeManager::IsTimeChallenge() const {
  return currentChallenge && currentChallenge->challengeType == Challenge::ChallengeType::time;
}

// ---------------------------------------------------------------- as the board plays it

void ChallengeManager::ResetCurrent() {
  if (currentChallenge) currentChallenge->Reset();
}

int ChallengeManager::UndoAvailable() const { return currentChallenge ? currentChallenge->undoAvailable : 0; }

bool ChallengeManager::CurrentGameOver() const { return currentChallenge && currentChallenge->GameOver(); }

int ChallengeManager::TurnsRemaining() const { return currentChallenge ? currentChallenge->TurnsRemaining() : 0; }

int ChallengeManager::CardsRemaining() const { return currentChallenge ? currentChallenge->CardsRemaining() : 0; }

// GetNextSpawnCard counts its own card, so a card from the sequence must not go through here as
// well or it is charged twice.
void ChallengeManager::CountDeal() {
  if (currentChallenge) ++currentChallenge->cardsSpawned;
}

bool ChallengeManager::RandomSpawn() const { return !currentChallenge || currentChallenge->randomSpawn; }

int ChallengeManager::NextSpawnCard() { return currentChallenge ? currentChallenge->GetNextSpawnCard() : 1; }

// Pairs with RestoreDeal around an undo. The clock is not part of it, so restoring gives no time
// back.
ChallengeDeal ChallengeManager::DealPosition() const {
  return currentChallenge ? ChallengeDeal{currentChallenge->cardsSpawned, currentChallenge->spawnListCount}
                          : ChallengeDeal{};
}

void ChallengeManager::RestoreDeal(const ChallengeDeal& deal) {
  if (!currentChallenge) return;
  // Budget and place go back together: with the place alone restored, the card dealt again would
  // be charged twice.
  currentChallenge->cardsSpawned = deal.cardsSpawned;
  currentChallenge->spawnListCount = deal.spawnListCount;
}

bool ChallengeManager::MultiplierCounts() const { return currentChallenge && currentChallenge->enableMultiplier; }

void ChallengeManager::TickTimer() {
  // An app pause skips the call altogether, while pauseTimer, set by the pause menu, holds the
  // time inside it; neither flag clears the other.
  if (currentChallenge && !appPaused_) currentChallenge->ChallengeTimer();
}

void ChallengeManager::OnScoreChanged(int score) {
  if (!currentChallenge) return;
  SetProgress(GetProgress(score));
  // Once the time is up the result stands: points still landing from the
  // last chain show on the score but do not win.
  if (currentChallenge->TimeIsUp()) return;
  CheckChallengesCompleted();
  // Also true for a challenge won in an earlier game, which CheckChallengesCompleted passes over,
  // so a repeat win still gets its popup.
  if (currentChallenge->IsComplete()) ShowResult();
}

void ChallengeManager::ShowResult() {
  if (auto* popups = Singleton<PopupManager>::instance()) popups->ShowChallengePanel(currentChallenge);
}

}  // namespace cascade
