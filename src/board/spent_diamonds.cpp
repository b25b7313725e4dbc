/*
 * Finds a card in two successive boards and turns a Diamond to Normal inside a saved record.
 * GameManager::DiamondCardsPaid checks the card in the newer snapshot with FaceAt, traces it into
 * the older one with PlaceBefore, and calls SpendDiamond on each.
 */
#include "board/spent_diamonds.hpp"

#include <string>
#include <vector>

namespace cascade {

namespace {

// Piece index (from 1) of a comma string replaced; false when it is not there.
bool ReplacePiece(std::optional<std::string>& text, int index, const std::string& piece) {
  if (!text) return false;
  std::vector<std::string> pieces = SplitPieces(*text);
  if (index < 1 || index >= static_cast<int>(pieces.size())) return false;
  pieces[index] = piece;
  std::string out = pieces[0];
  for (std::size_t i = 1; i < pieces.size(); ++i) out += "," + pieces[i];
  *text = out;
  return true;
}

}  // namespace

std::optional<CardFace> FaceAt(const BoardState& board, CardPlace place) {
  const std::vector<CardFace>* cards = nullptr;
  if (place.column >= 0 && place.column < kBoardColumns)
    cards = &board.columns[place.column];
  else if (place.column == -1 && !board.decks.empty())
    cards = &board.decks[0];
  if (!cards || place.index < 0 || place.index >= static_cast<int>(cards->size())) return std::nullopt;
  return (*cards)[place.index];
}

std::optional<CardPlace> PlaceBefore(const BoardState& older, const BoardState& newer, CardPlace place) {
  auto face = FaceAt(newer, place);
  if (!face) return std::nullopt;
  std::optional<CardPlace> before;
  if (place.column >= 0) {
    // With three cards held before, indexes 0 to 2 keep their place, index 3 is the card just
    // played, and index 4 has no earlier place.
    int held = static_cast<int>(older.columns[place.column].size());
    if (place.index < held)
      before = place;
    else if (place.index == held)
      before = CardPlace{-1, 0};  // the card that move played onto the column
  } else {
    // Playing the front card moved the rest forward by one, so today's front was at index 1.
    before = CardPlace{-1, place.index + 1};
  }
  // A merge or discard can break the position rule, so the place counts only if value and type
  // agree.
  if (before && FaceAt(older, *before) == face) return before;
  return std::nullopt;
}

bool SpendDiamond(MainSave& save, CardPlace place) {
  auto face = FaceAt(ReadBoard(save), place);
  if (!face || face->type != CardType::Diamond) return false;
  const std::string normal = std::to_string(static_cast<int>(CardType::Normal));
  // Piece 0 is the text before the leading comma, so card 0 is piece 1.
  if (place.column >= 0) return ReplacePiece(save.SlotsCardTypes[place.column], place.index + 1, normal);
  return ReplacePiece(save.SpawnCardTypes, place.index + 1, normal);
}

}  // namespace cascade
