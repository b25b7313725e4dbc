#pragma once
// The game controller: sets the board up, reads the touch, runs each turn,
// and holds the board's shared state.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "board/board_rules.hpp"
#include "board/board_services.hpp"
#include "app/game_session.hpp"
#include "board/card_type.hpp"
#include "board/game_tuning.hpp"
#include "board/main_save.hpp"
#include "board/undo_history.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/prefab.hpp"
#include "platform/core/routine.hpp"

namespace eng {
class GameObject;
class SpriteRenderer;
class Text;
class Camera;
}  // namespace eng

namespace cascade {

class Card;
class Deck;
class LevelSystem;
class LevelManager;

class GameManager : public GameSession {
 public:
  static constexpr int kColumns = kBoardColumns;
  // Placed cards and column bases lie on this physics layer.
  static constexpr int kBoardLayer = 8;
  // Overlaps a drop test collects at most.
  static constexpr int kMaxDropResults = 9;
  static eng::Ref<GameManager> instance;

  eng::Ref<LevelSystem> lvlSys;
  // The scene's loader; the app root's stands in where the scene sets none.
  eng::Ref<LevelManager> LvlMan;
  eng::PrefabRef cardTemplate;
  std::array<eng::Ref<Card>, kColumns> slots;
  int MaxColumnSize = 10;
  bool endGame = false;
  bool IsDeadEnd = false;
  bool BlockInput = false;
  // The card the touch holds, from the touch that picked it to its release.
  struct DragState {
    bool isDragging = false;
    eng::Ref<eng::GameObject> targetShape;
    eng::Ref<Card> targetScript;
    float lastTime = 0;  // how long it has been held
  };
  DragState drag;
  eng::Event<> onGameReset;
  eng::Ref<BoardTutorials> tutorialManager;
  eng::Ref<eng::SpriteRenderer> GameLogoOverlay;
  eng::Ref<eng::SpriteRenderer> GameLogo;
  eng::Ref<eng::Text> CardsCount;
  eng::Ref<eng::GameObject> m_cardRefresh;

  // The scene's "dealing" and "play" sections.
  DealTuning dealing;
  PlayTuning play;

  // Dealing.
  int hCCounter = 0;
  static int highestValue;
  // Cards that reached 2048 in this scene's game (highestValue is kept from
  // game to game, so it cannot tell); the balance report counts them.
  int reached2048 = 0;
  static bool customSpawnCard;
  static std::vector<int> customSpawnCards;
  static std::optional<std::vector<CardType>> customSpawnCardTypes;
  static int customSpawnCount;

  // Score and multiplier.
  eng::Vec3 targetScore;
  eng::Vec2 score;
  int highScore = 0;
  int totalScore = 0;
  eng::Ref<BoardMultiplierBadge> cardMultiplierSlotAlt;
  eng::PrefabRef multiplierTemplate;

  // Undo and saving.
  eng::Ref<class UndoButton> UndoButton;
  int undoAvailable = 0;
  // firstUndoMove and secondUndoMove, with a challenge's dealing at each.
  UndoHistory undoMoves;
  bool IsSaving() const override { return m_saving; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnDisable() override;

  void OnPause(bool pause) { BlockInput = pause; }
  void OnLevelUp();
  // Notes the level and experience the game is reported with when it goes.
  void RememberLevels(const BoardLevels& levels);
  void UpdateTheme(const BoardLook& look);
  void InitializeVariable(int XPCount, int level, int undoCount, int multiplier);
  void CheckInput();
  // Drops the front card on column C (0-3), or with -1 on the discard pile,
  // where a drag ending there would put it, and runs the touch's drop test and
  // turn. False when a touch could not have made the move (a card already held,
  // the deck covered by the interface).
  bool DropFrontOn(int column);
  // Something of the interface lies over the spawn deck, where a touch on
  // the front card would land: it has the keys.
  bool FrontCardCovered() const;
  void Advance();
  void CardSpawn();

  // Dealing.
  void InitSpawnCards();
  void SpawnCard(int index, int overrideVal);
  static int GetRandomCardValue();
  void DeckSpawnCheck(Deck* d);
  void PlayCardSpawnCheck(Card* card);
  void SpawnCardBoard();
  static void CheckHighestValue(int value);
  void OnCardSpawn(CardType type);
  static void SetCustomSpawnCards(std::vector<int> newCards, std::optional<std::vector<CardType>> newCardTypes);
  void RefreshCard();
  int DrawTableValue();

  // Merging. A merge step reaches the board twice: as it starts (MergeStep:
  // an Undo card's charge, the Diamonds paid, the bombed column or the chain
  // that now runs) and as the receiving card grows (MergeGrew: the chain's
  // label, the highest card, the points); the chain's end settles the column.
  void MergeStep(const Card& moving, const Card& target, const MergeOutcome& outcome);
  void MergeGrew(const Card& grown);
  void BombColumn(int columnID);

  // Score.
  void ChangeScore(int s);
  int GetMergePoints(Card* placedCard, Card* above);
  // Held at the ends of int: a float score past them has no int of its own.
  int GetScore() const { return ClampToInt(targetScore.x); }
  int GetMultiplier() const;
  void SpawnMultiplier(int value, eng::Vec3 position);
  void IncrementMultiplier();
  void IncrementMultiplierMidAnimation();
  void AnimateMultiplier();
  // From a 2048's explosion until the badge's animation has raised the
  // multiplier and come to rest; an undo or snapshot meanwhile would miss the raise.
  bool Multiplier2048Running() const { return multiplier2048Running_ > 0 && cardMultiplierSlotAlt; }
  void WiggleMultiplier();
  void InitMultiplierUI();
  // The card goes back with a shake, a refusal sound and a light pulse.
  void RefuseDrop(Card& held);
  // The multiplier counts in this game (a regular one, or a challenge that multiplies).
  bool MultiplierShown();
  void UpdateGameLogoColor();

  // Game over and undo.
  bool CheckGameOver();
  bool GameEnded() const { return endGame && IsDeadEnd; }
  void UseSecondChanceToken();
  void SecondChanceReset();
  void EndGame();
  void RestartGame();
  void ResetGame();
  void AddUndo();
  // Refused (false) while anything on the board is still moving.
  bool Undo();
  int GetAvailableUndo() const { return undoAvailable; }
  void DiscardUndoSnapshots();
  // The Diamond cards among a merge's two have paid: the snapshots keep them Normal.
  void DiamondCardsPaid(const Card& moving, const Card& target);

  // Saved-game records.
  void PopulateSaveGame(MainSave& save);
  void CollectCards(MainSave& save);
  // False when a piece cannot be read, with why (when asked) saying which;
  // the board may then be half built.
  bool LoadCards(const MainSave& save, std::string* why = nullptr);
  bool LoadSpawnCards(const MainSave& save, std::string* why = nullptr);
  // Both, decks first, as a saved game or an undo snapshot is rebuilt; false
  // with the error logged as "Error : <why>  at <which part>".
  bool RebuildBoard(const MainSave& save, const std::string& record);
  void LoadSaveGame();
  // Deals today's daily game its fixed start unless one from today is saved.
  void PrepareDailySave();
  static constexpr const char* kDailySaveDayKey = "DailySaveDay";
  // A saved record with its numbers taken into range; nothing when it does not load.
  std::optional<MainSave> LoadRecord(const std::string& name) const;
  void SaveGame();
  void WipeData();
  // The saved board holds no paid Diamond card: the payouts go to the store.
  void LandPayouts();
  // The same with no game on screen (the menu's settings): every preference
  // gone and a fresh saved game of that file version.
  static void WipeAllData(int saveFileVersion);
  MainSave ResetRecord(int multiplier, int level) const;
  static MainSave ResetRecordOf(int multiplier, int level, int saveFileVersion);
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void ClearBoard();
  MainSave Snapshot();

  // The board as a value, read from the live columns and decks.
  BoardState Board() const;
  // The board's shared state, written by the controller alone (the cards
  // report through the column operations below).
  const std::array<int, kColumns>& GetColumnSize() const { return ColumnSize; }
  const std::array<bool, kColumns>& GetLockCards() const { return lockCards; }
  Card* GetDefaultSlot(int column) const { return column >= 0 && column < kColumns ? defaultSlots[column].get() : nullptr; }
  // A merge chain runs.
  bool IsAnimationInProgress() const { return AnimationInProgress; }
  bool IsMultiplierAnimating() const { return multiplierAnimating; }
  // The spawn decks; entry 0 deals the card the player plays.
  const std::vector<eng::Ref<Deck>>& GetDecks() const { return deckCardSlot; }
  BoardDiscardPile* GetDiscardPile() const { return discardB.get(); }
  // The column the arrows (d-pad) have chosen; -1 while none shows.
  int GetKeyColumn() const { return keyColumn; }

  // The columns, as the cards report on them; an index outside 0..3 is ignored.
  void SetColumnBusy(int column, bool busy);
  // A placement or merge chain in the column has ended: the column is free,
  // no chain runs, and the game-over test runs.
  void SettleColumn(int column);
  void SetColumnLast(int column, Card* card);
  void SetColumnSize(int column, int size);

  bool IsRegularGame() const;
  // No chain, lock, card removal or waiting celebration.
  bool BoardAtRest() const;
  // Nothing on the board moves at all: also no tween, glide or card animation,
  // and every deck dealt full (unless the game is over).
  bool AtRest() const;
  // Held by every routine that takes cards off the board one by one.
  struct RemovalGuard {
    explicit RemovalGuard(GameManager* gm);
    ~RemovalGuard();
    RemovalGuard(const RemovalGuard&) = delete;
    RemovalGuard& operator=(const RemovalGuard&) = delete;
    eng::Ref<GameManager> gm;
  };
  // A card flipping away by itself counts as a removal until it is gone.
  void RemovalStarted() { ++removalsRunning_; }
  void RemovalEnded() { --removalsRunning_; }

 private:
  void StartChain() { AnimationInProgress = true; }
  std::array<eng::Ref<Card>, kColumns> defaultSlots;
  std::array<int, kColumns> ColumnSize{};
  std::array<bool, kColumns> lockCards{};
  bool AnimationInProgress = false;
  std::vector<eng::Ref<Deck>> deckCardSlot;
  eng::Ref<BoardDiscardPile> discardB;
  bool multiplierAnimating = false;
  std::vector<eng::Ref<eng::GameObject>> cardStore;
  bool m_saving = false;
  int keyColumn = -1;
  bool recorded_ = false;  // this game told the recorder it began

  eng::Routine DestroyCardsByBomb(std::vector<eng::Ref<Card>> cards, eng::Ref<Card> slot);
  // Flips the cards away one by one; then the slot's glow goes and endGame clears.
  eng::Routine DestroyCards(std::vector<eng::Ref<Card>> cards, eng::Ref<Card> slot = nullptr, bool quiet = false);
  eng::Routine RandomExplode();
  // A lost game's cards flipping away, and whether a tap, Enter or pad A asked to skip to the lose screen.
  bool flippingAway_ = false;
  bool skipFlips_ = false;
  static constexpr float kSkippedWait = 0.25f;
  static bool SkipAsked();
  // The upper floors, as the board reaches them; each may be absent.
  BoardLevels* Levels() const;
  BoardHud* Hud() const;
  BoardThemes* Themes() const;
  BoardPopups* Popups() const;
  // The challenge being played; null in a regular game or without one.
  BoardChallenge* Challenge() const;
  void ReleaseHeld();
  // Tells the replay recorder, if one listens, of an action the board took.
  void Recorded(const std::string& action);
  void Drop(Card* held);
  void CheckKeys(eng::Camera& cam);
  void ShowKeyColumn(eng::Camera& cam);
  int removalsRunning_ = 0;
  int multiplier2048Running_ = 0;
  bool payoutsUnsaved_ = false;
  // What the destroy step reports when the level system has already gone.
  struct LevelReport {
    int xp = 0;
    int level = 1;
  };
  LevelReport levelsAtExit_;
};

}  // namespace cascade
