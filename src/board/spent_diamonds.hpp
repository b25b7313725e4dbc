#pragma once
// A Diamond card pays once. The undo snapshots keep a card as it was before
// its move, so a Diamond that has since paid would come back ready to pay
// again; these find it in the snapshots so that it comes back Normal. The
// snapshots stay in their own format: only the card's type piece changes.
#include <optional>

#include "board/board_rules.hpp"
#include "board/main_save.hpp"

namespace cascade {

// Where a card sits: a column and its place from the base (0 is the first
// card), or deck 0 (column -1) and its place from the front.
struct CardPlace {
  int column = -1;
  int index = 0;
  bool operator==(const CardPlace&) const = default;
};

std::optional<CardFace> FaceAt(const BoardState& board, CardPlace place);
// Where the card at place in newer was in older, one move before: the same
// place in a column it already held, deck 0's front for the card that move
// played, one further back in the deck. Nothing when the faces disagree.
std::optional<CardPlace> PlaceBefore(const BoardState& older, const BoardState& newer, CardPlace place);
// The Diamond card at place in the record becomes Normal; false when there is none.
bool SpendDiamond(MainSave& save, CardPlace place);

}  // namespace cascade
