// Challenge records: the fixed sequence, the budget, the timer and the
// catalogue.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "challenges/challenge.hpp"
#include "challenges/challenge_manager.hpp"
#include "platform/files/resources.hpp"

using cascade::Challenge;

namespace {

// Reset() comes last so that the run starts from the fields just filled in.
Challenge Fixed(std::vector<int> list, int budget) {
  Challenge c;
  c.randomSpawn = false;
  c.spawnCardList = std::move(list);
  c.maxSpawnCount = budget;
  c.Reset();
  return c;
}

TEST(Challenge, FixedSequenceRepeatsOverALargerBudget) {
  // Ten deals from four cards make two full passes, then 3 and 5. GetNextSpawnCard() has to count
  // each deal itself, or the loop below would never reach GameOver().
  Challenge c = Fixed({3, 5, 7, 9}, 10);
  std::vector<int> dealt;
  while (!c.GameOver()) dealt.push_back(c.GetNextSpawnCard());
  EXPECT_EQ(dealt, (std::vector<int>{3, 5, 7, 9, 3, 5, 7, 9, 3, 5}));
  EXPECT_EQ(c.CardsRemaining(), 0);
  // Refused deals still count: the turns go negative, the cards shown do not.
  c.cardsSpawned += 2;
  EXPECT_EQ(c.TurnsRemaining(), -2);
  EXPECT_EQ(c.CardsRemaining(), 0);
  c.Reset();
  EXPECT_EQ(c.GetNextSpawnCard(), 3);
}

// A spent budget (5 of 5) ends both types, even with 10 seconds left. A timer at 0 ends only the
// time type; a score challenge with 4 of 5 dealt plays on.
TEST(Challenge, GoalAndEndByType) {
  struct Case {
    Challenge::ChallengeType type;
    int spawned;
    float timer;
    bool over;
  } cases[] = {
      {Challenge::ChallengeType::score, 4, 0, false}, {Challenge::ChallengeType::score, 5, 10, true},
      {Challenge::ChallengeType::time, 4, 10, false}, {Challenge::ChallengeType::time, 4, 0, true},
      {Challenge::ChallengeType::time, 5, 10, true},
  };
  for (auto& k : cases) {
    Challenge c;
    c.challengeType = k.type;
    c.maxSpawnCount = 5;
    c.challengeRequirement = 1000;
    c.cardsSpawned = k.spawned;
    // Set directly, without Reset(), which would reload the timer from challengeTime.
    c.timer = k.timer;
    EXPECT_EQ(c.GameOver(), k.over) << static_cast<int>(k.type) << " " << k.spawned << " " << k.timer;
    // The target is inclusive, and the answer is the same whether or not the game is over.
    EXPECT_FALSE(c.IsCompleteAt(999));
    EXPECT_TRUE(c.IsCompleteAt(1000));
  }
}

TEST(Challenge, TimerHoldsWhilePausedAndStopsAtZero) {
  Challenge c;
  c.challengeType = Challenge::ChallengeType::time;
  c.challengeTime = 1;
  c.maxSpawnCount = 50;
  c.Reset();
  c.ChallengeTimer(0.25f);
  EXPECT_FLOAT_EQ(c.timer, 0.75f);
  c.pauseTimer = true;
  c.ChallengeTimer(0.25f);
  EXPECT_FLOAT_EQ(c.timer, 0.75f);
  c.pauseTimer = false;
  // 0.75 drops to 0.25, and the next half second would give -0.25, so the timer is held at exactly
  // 0.
  c.ChallengeTimer(0.5f);
  c.ChallengeTimer(0.5f);
  EXPECT_EQ(c.timer, 0);
  // No card of the 50 was dealt, so the timer alone ends this game.
  EXPECT_TRUE(c.GameOver());
}

TEST(Challenge, ShippedCatalogueLoadsWithUniqueIdentities) {
  cascade::ChallengeManager manager;
  manager.LoadCatalogue();
  // Fatal on failure, because challenges[3] is read below.
  ASSERT_GE(manager.challenges.size(), 12u);
  std::set<std::string> uids;
  for (auto& c : manager.challenges) {
    EXPECT_TRUE(uids.insert(c.UID).second) << c.UID;
    EXPECT_GT(c.maxSpawnCount, 0) << c.challengeName;
    EXPECT_GT(c.challengeRequirement, 0) << c.challengeName;
    // A fixed sequence needs at least one card to deal.
    EXPECT_TRUE(c.randomSpawn || !c.spawnCardList.empty()) << c.challengeName;
    EXPECT_EQ(c.timer, static_cast<float>(c.challengeTime)) << c.challengeName;
  }
  // The lookup returns the address of the catalogue's own entry, not a copy.
  EXPECT_EQ(manager.GetChallenge(manager.challenges[3].UID), &manager.challenges[3]);
  EXPECT_EQ(manager.GetChallenge("no such challenge"), nullptr);
}

}  // namespace
