#pragma once
// The positions an undo goes back to: the board before the last move (the
// newer snapshot) and before the move before it (the older), each with where
// a challenge's dealing stood then. Two at most, so two moves in a row undo.
#include <optional>

#include "board/main_save.hpp"

namespace cascade {

// Where a challenge's dealing stands: cards dealt against the budget and the
// place in its fixed sequence. An undo puts it back with the board.
struct ChallengeDeal {
  int cardsSpawned = 0;
  int spawnListCount = 0;
  bool operator==(const ChallengeDeal&) const = default;
};

class UndoHistory {
 public:
  struct Entry {
    MainSave board;
    std::optional<ChallengeDeal> deal;  // in a challenge only
  };

  // A move is about to change the board: the older snapshot goes and the
  // newer takes its place.
  void Push(MainSave board, std::optional<ChallengeDeal> deal = std::nullopt);
  // The newer snapshot, taken; the older becomes the newer. Nothing when no
  // move is left to undo.
  std::optional<Entry> Pop();
  void Clear();
  // As read back from the save files, which keep no dealing; no older
  // without a newer.
  void Restore(std::optional<MainSave> newer, std::optional<MainSave> older);

  const std::optional<MainSave>& firstUndoMove() const { return first_.board; }
  const std::optional<MainSave>& secondUndoMove() const { return second_.board; }
  // The snapshots' boards, for a change that must reach them too (a Diamond
  // card's payout); null when absent.
  MainSave* Newer() { return first_.board ? &*first_.board : nullptr; }
  MainSave* Older() { return second_.board ? &*second_.board : nullptr; }
  int Count() const { return (first_.board ? 1 : 0) + (second_.board ? 1 : 0); }

 private:
  struct Slot {
    std::optional<MainSave> board;
    std::optional<ChallengeDeal> deal;
  };
  Slot first_, second_;
};

}  // namespace cascade
