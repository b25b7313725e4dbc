// The board's rules as plain functions, and the board value with its saved
// text: no engine, no scene.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "board/board_rules.hpp"
#include "board/main_save.hpp"

using namespace cascade;

namespace {

// The text tests below read better with the saved numbers in mind: Normal is written as -1, Undo
// as 0, Wild as 1 and Bomby as 3.
constexpr CardType N = CardType::Normal, U = CardType::Undo, W = CardType::Wild, R = CardType::Rocky,
                   B = CardType::Bomby, D = CardType::Diamond;

// The values keep the order given, and the user of the list decides what it means: a board column
// runs from its base to its last card, while MergePoints takes the last card first.
std::vector<CardFace> Faces(std::initializer_list<int> values) {
  std::vector<CardFace> out;
  for (int v : values) out.push_back({v, N});
  return out;
}

}  // namespace

namespace cascade {
// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads must sit in the
// namespace of the types they print. In the anonymous namespace of a test using cascade types they
// would be passed over, and a failure would show raw bytes.
void PrintTo(const CardFace& f, std::ostream* os) { *os << f.value << ":" << ToInt(f.type); }
// Goes through WriteBoard so that a failed comparison shows columns and the first deck in saved
// form. It prints values and the number of decks, not the card types.
void PrintTo(const BoardState& b, std::ostream* os) {
  MainSave s = MainSave::GetEmptySave();
  WriteBoard(b, s);
  for (auto& c : s.slots) *os << "[" << c.value_or("") << "]";
  *os << " decks " << b.decks.size() << " [" << s.spawn[0].value_or("") << "]";
}
}  // namespace cascade

// Four callers ask whether a card may merge, and the rows pin where the answers part: at a column
// base, and at a Wild already lying in the column. Types other than Wild never matter here, so
// even a Bomby needs an equal value.
TEST(BoardRules, TheFourMergeTestsDifferWhereTheyMeanTo) {
  struct Case {
    const char* name;
    // The first card is the one moving, the second the one it lands on. A value of 0 stands for
    // the column base.
    CardFace card, onto;
    bool drop, chain, deadEnd, autoplay;
  } cases[] = {
      {"equal values", {3, N}, {3, N}, true, true, true, true},
      {"equal values of other types", {3, R}, {3, U}, true, true, true, true},
      {"unequal values", {2, N}, {3, N}, false, false, false, false},
      {"unequal Bomby", {2, B}, {3, N}, false, false, false, false},
      {"Wild onto a card", {5, W}, {3, N}, true, true, true, true},
      // A dropped Wild is taken by a column base, but never merges into one.
      {"Wild onto a column base", {5, W}, {0, N}, true, false, true, true},
      // Only the chain and the autoplay let a Wild card already in the column take anything.
      {"card onto a Wild", {2, N}, {5, W}, false, true, false, true},
      {"Wild onto a Wild", {4, W}, {2, W}, true, true, true, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EqualOrHeldWild(c.card, c.onto), c.drop);
    EXPECT_EQ(EqualOrWildOnCard(c.card, c.onto), c.chain);
    EXPECT_EQ(EqualOrFrontWild(c.card, c.onto), c.deadEnd);
    EXPECT_EQ(EqualOrEitherWild(c.card, c.onto), c.autoplay);
  }
}

TEST(BoardRules, MergedTypeFollowsTheResultTable) {
  // Rows: the receiving card; columns: the card merging into it.
  const CardType order[] = {N, W, U, R, D};
  // The table is not symmetric: a Rocky merging into an Undo gives Normal, and so does the
  // reverse, but a Rocky keeps its type when a Normal lands on it and loses it when it lands on a
  // Normal. Bomby has no row because a bomb merge leaves no card to type.
  const CardType table[5][5] = {
      /* Normal  */ {N, N, N, N, N},
      /* Wild    */ {N, W, N, R, N},
      /* Undo    */ {N, N, N, N, N},
      /* Rocky   */ {R, R, N, R, N},
      /* Diamond */ {N, N, N, N, N},
  };
  // Both indices go through the order array, not through the enum's own numbers, so a new type
  // needs an entry there as well as a row and a column.
  for (int t = 0; t < 5; ++t)
    for (int p = 0; p < 5; ++p)
      EXPECT_EQ(MergedType(order[t], order[p]), table[t][p]) << "receiving " << t << ", merging " << p;
}

// MergeOf describes a merge but does not decide whether it is allowed: the row with a 6 landing on
// a 2 still gets an outcome. One of the merge tests has to be asked for that.
TEST(BoardRules, AMergeStepGrowsTheReceivingCardAndNamesItsEffects) {
  struct Case {
    const char* name;
    CardFace moving, receiving;
    bool sameValue, undo, wild, pays, bomb, burst;
    // Empty when a Bomby is on either side, since no card is left. Otherwise the value is one
    // higher: a 2 Wild on a 5 gives 6, from the receiving card, while a 4 on a 7 Wild gives 5,
    // from the moving one.
    std::optional<CardFace> grown;
  } cases[] = {
      {"two 8s", {3, N}, {3, N}, true, false, false, false, false, true, CardFace{4, N}},
      {"a Rocky keeps its rock", {3, N}, {3, R}, true, false, false, false, false, true, CardFace{4, R}},
      {"an Undo is spent", {3, U}, {3, N}, true, true, false, false, false, true, CardFace{4, N}},
      {"onto an Undo", {3, N}, {3, U}, true, true, false, false, false, true, CardFace{4, N}},
      {"a Diamond pays and is spent", {2, N}, {2, D}, true, false, false, true, false, true, CardFace{3, N}},
      // A Wild moving card grows the card it lands on, with no plain burst.
      {"a Wild onto a 32", {2, W}, {5, N}, false, false, true, false, false, false, CardFace{6, N}},
      // A Wild receiving card takes the moving card's value and type.
      {"a Rocky onto a Wild", {4, R}, {7, W}, false, false, true, false, false, true, CardFace{5, R}},
      {"a Bomby empties the column", {2, B}, {2, N}, true, false, false, false, true, false, std::nullopt},
      {"onto a Bomby, with an Undo", {6, U}, {2, B}, false, true, false, false, true, false, std::nullopt},
      {"past the top the type stays", {11, U}, {11, R}, true, true, false, false, false, true, CardFace{12, R}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last row shows a limit on MergedType: Rocky receiving Undo would turn Normal, but
    // growing from 11 to 12 goes past kTopValue and the Rocky type is kept.
    MergeOutcome o = MergeOf(c.moving, c.receiving);
    EXPECT_EQ(o.sameValue, c.sameValue);
    EXPECT_EQ(o.addsUndo, c.undo);
    EXPECT_EQ(o.wild, c.wild);
    EXPECT_EQ(o.paysDiamonds, c.pays);
    EXPECT_EQ(o.bomb, c.bomb);
    EXPECT_EQ(o.mergeBurst, c.burst);
    EXPECT_EQ(o.grown, c.grown);
  }
}

// Each merge pays the face value of the card it makes times its place in the chain. A 5 on 5, 6, 7
// makes 6, 7 and 8, so 64 + 256 + 768 = 1088 points in 3 merges. The column base, value 0, ends
// the chain even for a Wild.
TEST(BoardRules, MergePointsPredictTheChainFromTheLastCardDown) {
  struct Case {
    const char* name;
    CardFace placed;
    std::vector<CardFace> lastFirst;
    int points, merges;
  } cases[] = {
      {"a 32 on 128, 64, 32", {5, N}, Faces({5, 6, 7}), 64 * 1 + 128 * 2 + 256 * 3, 3},
      {"two 2s", {1, N}, Faces({1}), 4, 1},
      {"attach", {1, N}, Faces({5}), 0, 0},
      {"empty column", {3, N}, {}, 0, 0},
      {"the chain stops at the first mismatch", {1, N}, Faces({1, 5, 3}), 4, 1},
      {"a Wild predicts every real card", {1, W}, Faces({2, 3}), 8 + 2 * 16, 2},
      {"a Wild in the column takes the running value", {3, N}, {{3, N}, {9, W}, {2, N}}, 16 + 2 * 1024, 2},
      {"a Wild stops at the column base", {1, W}, {{2, N}, {0, N}}, 8, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChainForecast f = MergePoints(c.placed, c.lastFirst);
    EXPECT_EQ(f.points, c.points);
    EXPECT_EQ(f.merges, c.merges);
  }
}

TEST(BoardRules, DeadEndWhenEveryColumnIsFullAndTheFrontCardFitsNowhere) {
  // A column at the limit of 10 cards, described only by its count and last card. Passing nullopt
  // gives a full column whose last card is gone, which can take nothing.
  auto full = [](std::optional<CardFace> last) { return ColumnEnd{10, last}; };
  struct Case {
    const char* name;
    std::vector<ColumnEnd> columns;
    std::optional<CardFace> front;
    bool dead;
  } cases[] = {
      {"nothing fits", {full({{1}}), full({{2}}), full({{3}}), full({{4}})}, CardFace{6, N}, true},
      {"a column has room", {full({{1}}), ColumnEnd{9, {{2}}}, full({{3}}), full({{4}})}, CardFace{6, N}, false},
      {"the front card matches a last card", {full({{1}}), full({{2}}), full({{6}}), full({{4}})}, CardFace{6, B},
       false},
      {"the front card is Wild", {full({{1}}), full({{2}}), full({{3}}), full({{4}})}, CardFace{6, W}, false},
      {"a Wild last card is no place", {full({{1}}), full({{5, W}}), full({{3}}), full({{4}})}, CardFace{6, N}, true},
      {"no front card", {full({{1}}), full({{2}}), full({{3}}), full({{6}})}, std::nullopt, true},
      {"a last card already gone", {full({{1}}), full(std::nullopt), full({{3}}), full({{4}})}, CardFace{6, N},
       true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second argument is the column limit. A single column with 9 cards is enough to keep the
    // game alive, whatever the front card is.
    EXPECT_EQ(DeadEnd(c.columns, 10, c.front), c.dead);
  }
}

TEST(BoardRules, DeadEndOverABoardValueCountsItsColumnsAndDeckZero) {
  BoardState board;
  for (int c = 0; c < kBoardColumns; ++c) {
    // Nine cards here and a tenth on the next line fill the column exactly. Only the count and
    // that tenth card, 1 in the first column, 2 in the second and so on, decide the result.
    board.columns[c] = Faces({9, 10, 9, 10, 9, 10, 9, 10, 9});
    board.columns[c].push_back({c + 1, N});
  }
  board.decks = {Faces({6, 5})};
  EXPECT_TRUE(board.DeadEnd(10));
  // With a limit of 11 the same ten cards leave a place free, so the unmatched front card no
  // longer matters.
  EXPECT_FALSE(board.DeadEnd(11));
  // The front card is the deck's first entry: 3 matches the third column's last card, while the 5
  // behind it would fit nowhere.
  board.decks = {Faces({3, 5})};
  EXPECT_FALSE(board.DeadEnd(10));
  board.decks = {Faces({3})};  // a deck of one has no card to play
  EXPECT_FALSE(board.Front().has_value());
  // The lone 3 would match a column, yet the board is dead because Front() gives no card for it.
  EXPECT_TRUE(board.DeadEnd(10));
}

// A roll must be strictly above a threshold to pass it, and the value is that entry's index plus
// one: 40 gives 1, 41 gives 2. The leading -1 lets a roll of 0 pass. In the all-zero table a roll
// of 0 passes nothing and falls back to 1, while 1 passes every entry and gives 11.
TEST(BoardRules, TableValueIsTheLastThresholdTheRollPasses) {
  const std::array<int, 11> ascending{-1, 40, 70, 99, 150, 250, 400, 600, 800, 1000, 1050};
  const std::array<int, 11> zeros{};
  struct Case {
    const std::array<int, 11>& table;
    int roll, value;
  } cases[] = {
      {ascending, 0, 1},   {ascending, 40, 1},  {ascending, 41, 2},   {ascending, 99, 3},
      {ascending, 100, 4}, {ascending, 1050, 10}, {ascending, 1051, 11}, {zeros, 0, 1},
      {zeros, 1, 11},      {zeros, 9999, 11},
  };
  for (auto& c : cases) EXPECT_EQ(TableValue(c.table, c.roll), c.value) << "roll " << c.roll;
  // A fresh game rolls below 100; every merge that raises the highest value adds 100.
  EXPECT_EQ(TableRollLimit(1), 100);
  // The limit is 100 times the highest value. Rolls up to 699 would pass 600 in the ascending
  // table above, so an 8 could be drawn.
  EXPECT_EQ(TableRollLimit(7), 700);
}

TEST(BoardRules, HighCardBoundsFollowTheHighestValue) {
  using Bounds = std::optional<std::pair<int, int>>;
  // The lower bound stays at 7 and the upper is the smaller of 10 and the highest value. Below 7
  // there is no draw at all, which is an empty optional and not an empty range.
  const std::array<int, 2> range{7, 10};
  std::map<int, Bounds> expected = {
      {1, std::nullopt}, {6, std::nullopt}, {7, std::pair{7, 7}},   {8, std::pair{7, 8}},
      {9, std::pair{7, 9}}, {10, std::pair{7, 10}}, {11, std::pair{7, 10}},
  };
  for (auto& [h, bounds] : expected) EXPECT_EQ(HighCardDraw(range, h), bounds) << "highest value " << h;
}

TEST(BoardRules, FaceValueIsTwoToTheExponent) {
  EXPECT_EQ(FaceValue(1), 2);
  EXPECT_EQ(FaceValue(10), 1024);
  // This pins kTopValue at 11, the largest value the column reader below accepts.
  EXPECT_EQ(FaceValue(kTopValue), 2048);
}

// ---------------------------------------------------------------- saved text

TEST(BoardText, ColumnsAndDecksWriteAsTheSavedGameHasAlwaysHeldThem) {
  BoardState board;
  board.columns[0] = Faces({10, 9, 8, 7, 6, 5, 4});
  board.columns[1] = {{3, W}, {2, B}};
  board.decks = {{{3, N}, {2, U}}, {}};
  MainSave save = MainSave::GetEmptySave();
  WriteBoard(board, save);
  // Each card writes a comma and then its number, so text with cards starts with a comma and an
  // empty column is an empty string.
  EXPECT_EQ(save.slots[0], ",10,9,8,7,6,5,4");
  EXPECT_EQ(save.SlotsCardTypes[0], ",-1,-1,-1,-1,-1,-1,-1");
  EXPECT_EQ(save.slots[1], ",3,2");
  EXPECT_EQ(save.SlotsCardTypes[1], ",1,3");
  EXPECT_EQ(save.slots[2], "");
  EXPECT_EQ(save.SlotsCardTypes[2], "");
  EXPECT_EQ(save.spawn[0], ",3,2");
  // An empty deck is saved as a bare 1. Without a comma in front it is not read back as a card.
  EXPECT_EQ(save.spawn[1], "1");
  // One type string for all decks: the last one written wins.
  EXPECT_EQ(save.SpawnCardTypes, ",-1,-1");

  // With the empty deck gone, the first deck is the last one written, so its Undo now reaches the
  // shared type string as 0.
  board.decks.pop_back();
  WriteDecks(board, save);
  EXPECT_EQ(save.SpawnCardTypes, ",-1,0");
  // The record always has room for two decks; the second reads back empty.
  EXPECT_EQ(ReadBoard(save).decks, (std::vector<std::vector<CardFace>>{{{3, N}, {2, U}}, {}}));
}

TEST(BoardText, BoardsRoundTripThroughTheRecord) {
  BoardState boards[3];
  boards[1].columns = {Faces({6, 5, 3}), {{2, W}}, {}, {{9, B}}};
  boards[1].decks = {{{3, N}, {2, U}}, {{4, N}, {1, U}}};  // both decks share the one type string
  boards[2].columns = {Faces({1, 2, 1, 2, 1, 2, 1, 2, 1, 2}), {{4, R}, {3, D}}, Faces({11}), {}};
  boards[2].decks = {{{5, W}, {6, R}}, {{5, W}, {6, R}}};
  // ReadBoard returns two decks even when both are empty, so a board with no decks would not
  // compare equal after the trip.
  boards[0].decks = {{}, {}};
  for (auto& b : boards) {
    MainSave save = MainSave::GetEmptySave();
    WriteBoard(b, save);
    EXPECT_EQ(ReadBoard(save), b);
    MainSave again = MainSave::GetEmptySave();
    WriteBoard(ReadBoard(save), again);
    // Comparing the text as well catches a difference the reader forgives, such as a missing type
    // that reads as Normal.
    EXPECT_EQ(std::tie(again.slots, again.SlotsCardTypes, again.spawn, again.SpawnCardTypes),
              std::tie(save.slots, save.SlotsCardTypes, save.spawn, save.SpawnCardTypes));
  }
}

// ReadColumn keeps the cards before the first bad piece and returns false. A bad type drops its
// card too, so 3,4 with types 1,q leaves only the 3. Empty text is whole, but a lone comma
// announces a card that is not there.
TEST(BoardText, ReadingStopsAtThePieceThatDoesNotRead) {
  struct Case {
    const char* name;
    std::string values, types;
    std::vector<CardFace> cards;
    bool whole;
  } cases[] = {
      {"empty", "", "", {}, true},
      {"the reset record's lone comma", ",", ",", {}, false},
      {"a bad value", ",3,x,4", ",-1,-1,-1", {{3, N}}, false},
      {"a bad type", ",3,4", ",1,q", {{3, W}}, false},
      {"a value past 2048", ",11,12", ",-1,-1", {{11, N}}, false},
      {"a value no card has", ",0", ",-1", {}, false},
      {"missing and empty types read as Normal", ",3,4,5", ",,1", {{3, N}, {4, W}, {5, N}}, true},
      {"blanks around a number", ", 7 ,+2", ",-1, 3", {{7, N}, {2, B}}, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CardFace> cards;
    EXPECT_EQ(ReadColumn(c.values, c.types, cards), c.whole);
    EXPECT_EQ(cards, c.cards);
  }
  // A deck reads up to its first bad value; a type that does not read is Normal.
  EXPECT_EQ(ReadDeck(",3,x,4", ",1,0,0"), (std::vector<CardFace>{{3, W}}));
  EXPECT_EQ(ReadDeck(",3,40", ",-1,-1"), (std::vector<CardFace>{{3, N}}));
  // Unlike a column, a deck goes on past an unreadable type, so the 4 after it is kept.
  EXPECT_EQ(ReadDeck(",3,4", ",q"), (std::vector<CardFace>{{3, N}, {4, N}}));
  EXPECT_TRUE(ReadDeck("1", ",-1,-1").empty()) << "an empty deck's text holds no card";
  EXPECT_TRUE(TypesHoldUndo(",-1,0"));
  EXPECT_FALSE(TypesHoldUndo("0,-1")) << "the piece before the first comma is no card";
}

TEST(BoardText, TheResetAndEmptyRecordsReadAsAnEmptyBoard) {
  MainSave empty = MainSave::GetEmptySave();
  BoardState b = ReadBoard(empty);
  for (auto& col : b.columns) EXPECT_TRUE(col.empty());
  // The empty record still yields both decks, so code reading a board can index either one.
  ASSERT_EQ(b.decks.size(), 2u);
  for (auto& d : b.decks) EXPECT_TRUE(d.empty());
}
