#pragma once
// What the board asks of the floors above it. Each is an abstract component
// that the upper component derives from, so the board reaches it the way it
// always did: by type, through the reference the scene sets, or where the
// component registers with the app root, and never names the class itself.
#include <array>
#include <functional>
#include <string>

#include "app/global.hpp"
#include "board/board_look.hpp"
#include "board/card_type.hpp"
#include "board/card_types.hpp"
#include "board/undo_history.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace eng {
class Transform;
}

namespace cascade {

class Card;

// The experience level and the power-up dealing. Found by type.
class BoardLevels : public eng::Component {
 public:
  virtual int GetCurrentLevel() const = 0;
  virtual void SetCurrentLevel(int level) = 0;
  virtual int GetXPCount() const = 0;
  virtual void SetXPCount(int xp) = 0;
  virtual void AddScore(double score) = 0;
  virtual PowerUpPoints GetPowerupPoints() const = 0;
  virtual void SetPowerupPoints(const PowerUpPoints& points) = 0;
  // An Undo card is out (on the board or in a deck) and has not merged yet.
  virtual void SetUndoSpawned(bool spawned) = 0;
  virtual CardType GetCardTypeToSpawn() = 0;
  virtual eng::Event<>& LevelUpEvent() = 0;
};

// The discard pile. Found by type at the controller's start step.
class BoardDiscardPile : public eng::Component {
 public:
  virtual bool IsClickable() const = 0;
  // Takes the card's object; false when the pile refuses it.
  virtual bool Discard(eng::Transform& trans) = 0;
  virtual bool IsDeplete() const = 0;
  // A card dropped now would be taken: a slot is free and the cooldown is over.
  virtual bool Takes() const = 0;
  virtual int GetCount() const = 0;
  virtual void LoadIn(int c) = 0;
  virtual void Replenish() = 0;
  virtual void FullReplenish() = 0;
  virtual bool CanWatchAdVideo() const = 0;
  virtual void WatchRewardVideo() = 0;
};

// The card refresh button on the board. Found on the object a tap hits.
class BoardCardRefresh : public eng::Component {
 public:
  virtual void OnRefreshClick() = 0;
};

// The game HUD. Registered where it registers with the app root.
class BoardHud : public eng::Component {
 public:
  static inline eng::Ref<BoardHud> registered;
  // Raised with true when the pause menu opens and false when it closes.
  static inline eng::Event<bool> OnPause;

  virtual void UpdateScore(int newScore, int newHighScore) = 0;
  void UpdateScore(int newScore) { UpdateScore(newScore, newScore); }
  virtual void DisplaySecondChance(bool display) = 0;
  virtual void AdFreeDisplaySecondChance(bool display) = 0;
  virtual void BuyDisplaySecondChance(bool display) = 0;
  virtual void DisplayLoseMenu() = 0;
  // The score's pulse while a 2048's burst flies into it.
  virtual void ScoreAnimation2048() = 0;
};

// The popup queue. Found by type.
class BoardPopups : public eng::Component {
 public:
  // Queues the card's 2048 celebration; the queue starts it when its turn comes.
  virtual void ShowVisual2048(Card* card) = 0;
  // The card's celebration is over.
  virtual void OnComplete(Card* card) = 0;
  virtual void ShowPowerupPanel(CardType type) = 0;
  virtual bool CelebrationsPending() const = 0;
  // A panel is due and waits only for the board to come to rest.
  virtual bool PanelWaiting() const = 0;
};

// The one-time tutorials. Found by type at the controller's start step; the
// card refresh holds the reference the scene sets.
class BoardTutorials : public eng::Component {
 public:
  virtual bool FirstGameSeen() const = 0;
  virtual void ShowFirstGameTutorial() = 0;
  virtual bool CardRefreshTutorialSeen() const = 0;
  virtual void ShowCardRefreshTutorial() = 0;
};

// The theme selector, as far as the board draws with it. Registered where it
// registers with the app root.
class BoardThemes : public eng::Component {
 public:
  static inline eng::Ref<BoardThemes> registered;

  // The look of the merged current theme, built on first use.
  virtual const BoardLook& CurrentLook() = 0;
  // Calls fn with the new look at every theme-set event, for as long as owner lives.
  virtual void OnLookSet(std::function<void(const BoardLook&)> fn, const eng::Object* owner) = 0;
  virtual void CheckNewThemeUnlocked() = 0;
};

// The diamond balance and its counters. Registered where it registers with the app root.
class BoardCurrency : public CurrencyRoutes {
 public:
  static inline eng::Ref<BoardCurrency> registered;

  // A Diamond card took part in a merge at spawnPos: the balance grows at once
  // and the payout flies from there to the score. In a regular game the store
  // takes the payout only with the board that no longer holds the card
  // (LandPayouts): a kill in between must not leave a card to pay again.
  virtual void PayDiamondCard(eng::Vec3 spawnPos) = 0;
  // The saved game no longer holds the cards that paid: their payouts go to
  // the store, durably, now.
  virtual void LandPayouts() = 0;
};

// The score multiplier badge next to the logo; the scene sets the reference.
class BoardMultiplierBadge : public eng::Component {
 public:
  virtual void SetMultiplier(int m) = 0;
  virtual void IncrementMultiplier() = 0;
  virtual void UpdateValue() = 0;
  // The 2048 animation; edgeOn runs while the badge stands edge-on, before it
  // turns back showing its new number; done when the badge is back at rest.
  virtual void AnimateMultiplier(std::function<void()> edgeOn, std::function<void()> done) = 0;
  virtual void WiggleMultiplier(std::function<void()> done) = 0;
};

// The floating chain label made from the controller's template.
class BoardChainLabel : public eng::Component {
 public:
  virtual void Activate(int value) = 0;
};

// The back of a card that flips away, made from the card's template.
class BoardCardBack : public eng::Component {
 public:
  virtual void StartExplode(int order, eng::Color eCol) = 0;
  virtual void SetExplodeColor(eng::Color color) = 0;
  virtual void SetOrder(int order) = 0;
  virtual void RemoveCard2048() = 0;
};

// A burst made from a theme's effect template.
class BoardExplosion : public eng::Component {
 public:
  virtual void Explode(eng::Color c, bool attract) = 0;
};

// The challenge being played, as the board deals and scores it. The challenge
// manager registers while it lives; the board asks only in challenge mode.
class BoardChallenge : public eng::Component {
 public:
  static inline eng::Ref<BoardChallenge> registered;

  virtual bool HasCurrent() const = 0;
  // Budget, sequence and timer start again.
  virtual void ResetCurrent() = 0;
  virtual int UndoAvailable() const = 0;
  // The undo control may offer its advert refill.
  virtual bool RewardUndo() const = 0;
  virtual bool IsTimeChallenge() const = 0;
  virtual bool CurrentGameOver() const = 0;
  // A time challenge's clock has run out.
  virtual bool CurrentTimeIsUp() const = 0;
  virtual int TurnsRemaining() const = 0;
  virtual int CardsRemaining() const = 0;
  // A deal that counts against the budget (a refused one too).
  virtual void CountDeal() = 0;
  virtual bool RandomSpawn() const = 0;
  virtual int NextSpawnCard() = 0;
  virtual ChallengeDeal DealPosition() const = 0;
  virtual void RestoreDeal(const ChallengeDeal& deal) = 0;
  virtual bool MultiplierCounts() const = 0;
  // One frame of a time challenge's timer.
  virtual void TickTimer() = 0;
  // After a score change: records a completion, moves the progress bar.
  virtual void OnScoreChanged(int score) = 0;
  // Asks the popup queue for the result popup.
  virtual void ShowResult() = 0;
};

// Regular games as the player plays them, for replays: told when a game has
// its board (dealt or loaded), at each action the board accepts, in the
// driver's words ("drag 2", "drag discard", "tap NAME"), and when the game is
// over or left. Set by the command line; while none is set nothing is told.
class BoardRecorder {
 public:
  static inline BoardRecorder* registered = nullptr;
  virtual ~BoardRecorder() = default;
  // Before the saved game is loaded or a fresh one dealt; may reseed the
  // game's generator, so the deal from here on follows that seed.
  virtual void GameBegun() = 0;
  virtual void Played(const std::string& action) = 0;
  virtual void GameEnded() = 0;
};

}  // namespace cascade
