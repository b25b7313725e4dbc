/*
 * Decides what the board does, in functions that keep no state of their own: whether one card
 * merges onto another, what that gives, what a chain scores, when no move is left and which bounds
 * a draw uses. BoardState holds the columns and decks, and its DeadEnd passes their ends to the
 * free function. The text functions turn them into MainSave's strings and back, and TakeIntoRange
 * bounds that record's numbers.
 */
#include "board/board_rules.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "board/main_save.hpp"

namespace cascade {

namespace {

bool IsWild(CardFace f) { return f.type == CardType::Wild; }

// Each piece carries its comma in front, so an empty span gives an empty string and the first card
// is piece 1 once split, which is where the readers start.
template <class Piece>
std::string Pieces(std::span<const CardFace> cards, Piece piece) {
  std::string s;
  for (const CardFace& f : cards) s += "," + std::to_string(piece(f));
  return s;
}

int ValueOf(const CardFace& f) { return f.value; }
int TypeOf(const CardFace& f) { return ToInt(f.type); }

}  // namespace

int FaceValue(int value) { return static_cast<int>(std::pow(2.0f, static_cast<float>(value))); }

bool CardValueInRange(int value) { return value >= 1 && value <= kTopValue; }

// The bounds are applied while the number is still a double, since converting one outside int's
// range is undefined. NaN has to go first because the clamp would let it through.
int ClampToInt(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(std::trunc(v), lo, hi));
}

// Doubles hold every sum of two ints exactly, and every product that fits one.
int SaturatingAdd(int a, int b) { return ClampToInt(static_cast<double>(a) + static_cast<double>(b)); }

int SaturatingMul(int a, int b) { return ClampToInt(static_cast<double>(a) * static_cast<double>(b)); }

void TakeIntoRange(MainSave& s, const RecordLimits& limits) {
  s.CurrentLevel = std::clamp(s.CurrentLevel, 1, kMaxLevel);
  s.XPCount = std::max(s.XPCount, 0);
  s.multiplier = std::clamp(s.multiplier, 1, kMaxMultiplier);
  // Any count at or past the trigger deals the high card next, as the trigger itself does.
  s.hCCounter = std::clamp(s.hCCounter, 0, std::max(limits.highCardsTrigger, 0));
  // The inner max keeps the upper bound from falling below 0, as std::clamp is undefined when its
  // bounds cross.
  s.UndoCount = std::clamp(s.UndoCount, 0, std::max(limits.maxUndo, 0));
}

bool EqualOrHeldWild(CardFace held, CardFace target) { return target.value == held.value || IsWild(held); }

bool EqualOrWildOnCard(CardFace moving, CardFace target) {
  return target.value == moving.value || IsWild(target) || (IsWild(moving) && target.value >= 1);
}

bool EqualOrFrontWild(CardFace front, CardFace last) { return IsWild(front) || last.value == front.value; }

bool EqualOrEitherWild(CardFace front, CardFace last) {
  return last.value == front.value || IsWild(front) || IsWild(last);
}

// Undo and Diamond are used up by the merge, so they are tested before the Wild: a Wild taking an
// Undo ends as Normal, while a Wild taking a Bomby would end as a Bomby.
CardType MergedType(CardType receiving, CardType merging) {
  auto spent = [](CardType t) { return t == CardType::Undo || t == CardType::Diamond; };
  if (spent(receiving) || spent(merging)) return CardType::Normal;
  if (receiving == CardType::Wild) return merging;
  return receiving;
}

// A Normal 3 merging into a Wild gives a Normal 4, and a Wild merging into a Normal 5 gives a
// Normal 6. A bomb returns before grown is set.
MergeOutcome MergeOf(CardFace moving, CardFace receiving) {
  auto either = [&](CardType t) { return moving.type == t || receiving.type == t; };
  MergeOutcome out;
  out.sameValue = moving.value == receiving.value;
  out.addsUndo = either(CardType::Undo);
  out.wild = either(CardType::Wild);
  out.paysDiamonds = either(CardType::Diamond);
  out.bomb = either(CardType::Bomby);
  if (out.bomb) return out;
  out.mergeBurst = moving.type != CardType::Wild;
  // A Wild receiving card takes the moving card's value before it grows.
  const int base = receiving.type == CardType::Wild ? moving.value : receiving.value;
  // Past the top the card explodes as it is: its type stays.
  out.grown = CardFace{base + 1, base + 1 > kTopValue ? receiving.type : MergedType(receiving.type, moving.type)};
  return out;
}

// With a 1 placed on last-first cards 1, 2 and 5, the first match scores 1 * 2 * 2 = 4 and the
// second 2 * 4 * 2 = 16. The running value is then 3, so the 5 stops the walk at 20 points and 2
// merges.
ChainForecast MergePoints(CardFace placed, std::span<const CardFace> lastFirst) {
  ChainForecast f;
  // The placed card keeps its type all the way up: a Wild predicts a match
  // for every real card, whatever the chain will really do.
  CardFace moving = placed;
  for (const CardFace& x : lastFirst) {
    if (!EqualOrWildOnCard(moving, x)) break;
    ++f.merges;
    f.points += f.merges * FaceValue(x.value) * 2;
    ++moving.value;
  }
  return f;
}

// Room in one column is enough for a move, whatever the front card is. Only a full board asks
// whether that card can merge, and a column without a last card offers no merge.
bool DeadEnd(std::span<const ColumnEnd> columns, int maxColumnSize, std::optional<CardFace> front) {
  for (const ColumnEnd& c : columns)
    if (c.count < maxColumnSize) return false;
  if (!front) return true;  // nothing to play counts as nowhere to play it
  if (IsWild(*front)) return false;
  for (const ColumnEnd& c : columns)
    if (c.last && EqualOrFrontWild(*front, *c.last)) return false;
  return true;
}

int TableValue(const std::array<int, 11>& spawnChances, int roll) {
  // The whole table is scanned, so an unsorted one still gives its last pass.
  int v = 1;
  // The comparison is strict: with thresholds 0, 100, 200 and rising, a roll of 150 passes two and
  // gives 2, while a roll of 100 gives 1.
  for (int i = 1; i <= 11; ++i)
    if (roll > spawnChances[i - 1]) v = i;
  return v;
}

int TableRollLimit(int highestValue) { return highestValue * 100; }

// For a range of 5 to 8, a highest value of 6 gives the bounds 5 and 6, 10 gives 5 and 8, and 4
// gives nothing.
std::optional<std::pair<int, int>> HighCardDraw(const std::array<int, 2>& highCardsRange, int highestValue) {
  int lo = highCardsRange[0], hi = highCardsRange[1], h = highestValue;
  if (h >= lo && h <= hi) return std::pair{lo, h};
  if (h > hi) return std::pair{lo, hi};
  return std::nullopt;
}

std::optional<CardFace> BoardState::Front() const {
  if (decks.empty() || decks[0].size() < 2) return std::nullopt;
  return decks[0].front();
}

bool BoardState::DeadEnd(int maxColumnSize) const {
  std::array<ColumnEnd, kBoardColumns> ends;
  for (int c = 0; c < kBoardColumns; ++c) {
    const auto& col = columns[c];
    ends[c] = {static_cast<int>(col.size()), col.empty() ? CardFace{} : col.back()};
  }
  return cascade::DeadEnd(ends, maxColumnSize, Front());
}

std::string ColumnText(std::span<const CardFace> column) { return Pieces(column, ValueOf); }

std::string ColumnTypeText(std::span<const CardFace> column) { return Pieces(column, TypeOf); }

std::string DeckText(std::span<const CardFace> deck) { return deck.empty() ? "1" : Pieces(deck, ValueOf); }

std::string DeckTypeText(std::span<const CardFace> deck) { return deck.empty() ? ",-1,-1" : Pieces(deck, TypeOf); }

bool ReadColumn(const std::string& values, const std::string& types, std::vector<CardFace>& out) {
  auto vals = SplitPieces(values);
  auto kinds = SplitPieces(types);
  for (std::size_t j = 1; j < vals.size(); ++j) {
    auto v = ParseInt(vals[j]);
    if (!v || !CardValueInRange(*v)) return false;
    CardFace f{*v, CardType::Normal};
    if (j < kinds.size() && !kinds[j].empty()) {
      auto t = ParseInt(kinds[j]);
      if (!t) return false;
      f.type = static_cast<CardType>(*t);
    }
    out.push_back(f);
  }
  return true;
}

std::vector<CardFace> ReadDeck(const std::string& values, const std::string& types) {
  auto vals = SplitPieces(values);
  auto kinds = SplitPieces(types);
  std::vector<CardFace> out;
  // An empty deck is saved as "1", which has no piece past 0, so it reads back as empty and not as
  // a card.
  for (std::size_t j = 1; j < vals.size(); ++j) {
    auto v = ParseInt(vals[j]);
    if (!v || !CardValueInRange(*v)) break;
    std::optional<int> t = j < kinds.size() ? ParseInt(kinds[j]) : std::nullopt;
    out.push_back({*v, static_cast<CardType>(t.value_or(ToInt(CardType::Normal)))});
  }
  return out;
}

bool TypesHoldUndo(const std::string& types) {
  auto kinds = SplitPieces(types);
  for (std::size_t k = 1; k < kinds.size(); ++k)
    if (ParseInt(kinds[k]) == ToInt(CardType::Undo)) return true;
  return false;
}

void WriteDecks(const BoardState& board, MainSave& save) {
  for (std::size_t i = 0; i < board.decks.size() && i < save.spawn.size(); ++i) {
    save.spawn[i] = DeckText(board.decks[i]);
    save.SpawnCardTypes = DeckTypeText(board.decks[i]);
  }
}

void WriteBoard(const BoardState& board, MainSave& save) {
  for (int i = 0; i < kBoardColumns; ++i) {
    save.slots[i] = ColumnText(board.columns[i]);
    save.SlotsCardTypes[i] = ColumnTypeText(board.columns[i]);
  }
  WriteDecks(board, save);
}

// A column that stops reading keeps the cards before the bad piece. An absent deck is skipped, so
// the decks after it move up one place.
BoardState ReadBoard(const MainSave& save) {
  BoardState b;
  for (int i = 0; i < kBoardColumns; ++i)
    ReadColumn(save.slots[i].value_or(""), save.SlotsCardTypes[i].value_or(""), b.columns[i]);
  for (auto& deck : save.spawn)
    if (deck) b.decks.push_back(ReadDeck(*deck, save.SpawnCardTypes.value_or("")));
  return b;
}

}  // namespace cascade
