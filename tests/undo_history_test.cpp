// The undo history on its own: two positions kept, the newer taken first,
// each with its challenge dealing, and what a load may hand it.
#include <gtest/gtest.h>

#include "board/undo_history.hpp"

using namespace cascade;

namespace {

MainSave Board(int score) {
  MainSave s = MainSave::GetEmptySave();
  s.score = score;
  return s;
}

std::optional<int> PoppedScore(UndoHistory& h) {
  auto e = h.Pop();
  return e ? std::optional(e->board.score) : std::nullopt;
}

}  // namespace

TEST(UndoHistory, KeepsTheLastTwoMovesAndUndoesTheNewerFirst) {
  UndoHistory h;
  EXPECT_FALSE(h.Pop().has_value()) << "no move made yet";
  for (int score : {10, 20, 30}) h.Push(Board(score), ChallengeDeal{score / 10, 0});
  EXPECT_EQ(h.Count(), 2);
  EXPECT_EQ(h.firstUndoMove()->score, 30);
  EXPECT_EQ(h.secondUndoMove()->score, 20);
  auto newer = h.Pop();
  ASSERT_TRUE(newer.has_value());
  EXPECT_EQ(newer->board.score, 30);
  EXPECT_EQ(newer->deal, (ChallengeDeal{3, 0})) << "the dealing goes back with its board";
  EXPECT_EQ(h.Count(), 1);
  EXPECT_EQ(PoppedScore(h), 20);
  EXPECT_EQ(PoppedScore(h), std::nullopt) << "the first move's board was dropped by the third";
  // A move after an undo starts the history again from the position it left.
  h.Push(Board(40));
  EXPECT_FALSE(h.Pop()->deal.has_value()) << "a regular game keeps no dealing";
}

TEST(UndoHistory, AReadBackHistoryNeedsItsNewerSnapshot) {
  struct Case {
    std::optional<MainSave> newer, older;
    int count;
  } cases[] = {
      {Board(5), Board(4), 2},
      {Board(5), std::nullopt, 1},
      {std::nullopt, Board(4), 0},  // the older alone would undo past a missing move
      {std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    UndoHistory h;
    h.Push(Board(99));
    h.Restore(c.newer, c.older);
    EXPECT_EQ(h.Count(), c.count);
    EXPECT_EQ(PoppedScore(h), c.count ? std::optional(5) : std::nullopt);
    h.Clear();
    EXPECT_EQ(h.Count(), 0);
  }
}
