#pragma once
// The rules of the board as plain functions over card faces, and the board
// as a value. Nothing here touches the engine: the components animate what
// these functions decide.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "board/card_type.hpp"

namespace cascade {

class MainSave;

constexpr int kBoardColumns = 4;
// 2048: a card that reaches it clears its column, and no merge goes past it.
constexpr int kTopValue = 11;

struct CardFace {
  int value = 0;  // exponent; 0 or less is a column base
  CardType type = CardType::Normal;
  bool operator==(const CardFace&) const = default;
};

// 2 raised to the exponent, as the face shows it.
int FaceValue(int value);
// A value a saved card may hold: a real card up to the top.
bool CardValueInRange(int value);

// Score arithmetic stops at the ends of int instead of wrapping: truncated
// towards zero, NaN as 0.
int ClampToInt(double v);
int SaturatingAdd(int a, int b);
int SaturatingMul(int a, int b);

// The four ways the game asks "does this card merge onto that one". They
// differ on purpose, so each is named for how it decides.
//
// The drop test: a held Wild is taken by anything, a column base included.
bool EqualOrHeldWild(CardFace held, CardFace target);
// Placing and the merge chain: a Wild target takes anything, a moving Wild
// merges onto any real card but never into a column base.
bool EqualOrWildOnCard(CardFace moving, CardFace target);
// The dead-end test: only the front card's wildness counts, never the last card's.
bool EqualOrFrontWild(CardFace front, CardFace last);
// The autoplay's move test, on a real last card: either side Wild.
bool EqualOrEitherWild(CardFace front, CardFace last);

// The type a receiving card ends with once a card of type merging has merged into it.
CardType MergedType(CardType receiving, CardType merging);

// What one merge step comes to when a moving card merges into the card it
// rests on: the face the receiving card grows to and the effects the card
// runs, in the order it runs them. A Bomby on either side empties the column
// instead: no face grows and no chain goes on.
struct MergeOutcome {
  bool sameValue = false;  // equal faces before a Wild takes the other's value: the plain merge sound
  bool addsUndo = false;   // an Undo on either side: undo charges, and the level may deal another Undo
  bool wild = false;       // a Wild on either side: its sound and, where bursts are on, its burst
  bool paysDiamonds = false;
  bool bomb = false;
  bool mergeBurst = false;  // the plain merge burst: a chain step whose moving card is not Wild
  std::optional<CardFace> grown;  // the receiving card once the step ends; none for a bomb
};
MergeOutcome MergeOf(CardFace moving, CardFace receiving);

// What a drop predicts for its merge chain: walking down from the column's
// last card, each card the running value meets scores its grown face times
// its place in the chain. points are before the score multiplier.
struct ChainForecast {
  int points = 0;
  int merges = 0;
};
ChainForecast MergePoints(CardFace placed, std::span<const CardFace> lastFirst);

// One column as the dead-end test sees it: the count the controller keeps
// and its last card, if that is still there.
struct ColumnEnd {
  int count = 0;
  std::optional<CardFace> last;
};
// Every column full and the front card (none: the deck is short) fits nowhere.
bool DeadEnd(std::span<const ColumnEnd> columns, int maxColumnSize, std::optional<CardFace> front);

// The weighted value draw: the largest value whose threshold the roll passes.
int TableValue(const std::array<int, 11>& spawnChances, int roll);
// The roll is drawn from 0 up to (not including) this.
int TableRollLimit(int highestValue);
// The bounds a due high card is drawn between (the upper one excluded), or
// nothing while the highest value is still below the range.
std::optional<std::pair<int, int>> HighCardDraw(const std::array<int, 2>& highCardsRange, int highestValue);

// The board as a value: four columns, each from the card on its base to its
// last card, and the spawn decks, front card first.
struct BoardState {
  std::array<std::vector<CardFace>, kBoardColumns> columns;
  std::vector<std::vector<CardFace>> decks;
  bool operator==(const BoardState&) const = default;

  // The card the player plays next: deck 0's front, while the deck holds two or more.
  std::optional<CardFace> Front() const;
  // The dead-end test with each column counted as it stands.
  bool DeadEnd(int maxColumnSize) const;
};

// A loaded record's numbers, taken into ranges the game can play with: a
// damaged but well-formed file must not carry the arithmetic built on them
// (level + 1, the multiplier's rise, the high-card count) past the ends of int.
// The board strings are checked as they are read.
struct RecordLimits {
  int maxUndo = 2;
  int highCardsTrigger = 4;
};
// Far beyond any real play, and small enough that what is built on them
// (next-level experience, points times multiplier) stays well inside an int.
constexpr int kMaxLevel = 9999;
constexpr int kMaxMultiplier = 9999;
void TakeIntoRange(MainSave& save, const RecordLimits& limits);

// Saved-game text. A column gives ",v1,v2..." from its base ("" when empty);
// a deck gives ",v1,v2" front first ("1" when empty, ",-1,-1" for its types).
std::string ColumnText(std::span<const CardFace> column);
std::string ColumnTypeText(std::span<const CardFace> column);
std::string DeckText(std::span<const CardFace> deck);
std::string DeckTypeText(std::span<const CardFace> deck);
// Appends the cards of a column's text to out; false at the first piece that
// does not read (a value that is not an integer or not a card's, or a type
// that is neither empty nor an integer), having appended the cards before it.
// A missing type piece reads as Normal.
bool ReadColumn(const std::string& values, const std::string& types, std::vector<CardFace>& out);
// The cards of a deck's text up to the first value that does not read (as
// for a column); a type that does not read is Normal.
std::vector<CardFace> ReadDeck(const std::string& values, const std::string& types);
// Some piece of a type text reads as an Undo card.
bool TypesHoldUndo(const std::string& types);

// The whole board into a record's column and deck strings, and back as far
// as the strings read. The record keeps one type string for all decks: the
// last deck's.
void WriteBoard(const BoardState& board, MainSave& save);
void WriteDecks(const BoardState& board, MainSave& save);
BoardState ReadBoard(const MainSave& save);

}  // namespace cascade
