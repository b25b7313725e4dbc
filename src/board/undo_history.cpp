/*
 * Keeps the last two boards for undo, newest in first_; a third Push drops the oldest. second_ is
 * filled only while first_ is.
 */
#include "board/undo_history.hpp"

#include <utility>

namespace cascade {

void UndoHistory::Push(MainSave board, std::optional<ChallengeDeal> deal) {
  second_ = std::move(first_);
  first_ = {std::move(board), deal};
}

std::optional<UndoHistory::Entry> UndoHistory::Pop() {
  if (!first_.board) return std::nullopt;
  Entry out{std::move(*first_.board), first_.deal};
  first_ = std::move(second_);
  // A moved-from optional still holds a value, so without this reset a spent board could be popped
  // again.
  second_ = {};
  return out;
}

void UndoHistory::Clear() { first_ = second_ = {}; }

void UndoHistory::Restore(std::optional<MainSave> newer, std::optional<MainSave> older) {
  Clear();
  if (!newer) return;
  first_.board = std::move(newer);
  second_.board = std::move(older);
}

}  // namespace cascade
