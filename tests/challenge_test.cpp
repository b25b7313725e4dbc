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

// Reset runs last, once the list and budget are in place, so the challenge handed back is at the
// start of its sequence with nothing dealt.
Challenge Fixed(std::vector<int> list, int budget) {
  Challenge c;
  c.randomSpawn = false;
  c.spawnCardList = std::move(list);
  c.maxSpawnCount = budget;
  c.Reset();
  return c;
}

TEST(Challenge, FixedSequenceRepeatsOverALargerBudget) {
  Challenge c = Fixed({3, 5, 7, 9}, 10);
  std::vector<int> dealt;
  while (!c.GameOver()) dealt.push_back(c.GetNextSpawnCard());
  // Ten deals from four cards make two full passes and then the first two again, 3 and 5; GameOver
  // ends the loop at the budget, not at the end of the list.
  EXPECT_EQ(dealt, (std::vector<int>{3, 5, 7, 9, 3, 5, 7, 9, 3, 5}));
  EXPECT_EQ(c.CardsRemaining(), 0);
  // Refused deals still count: the turns go negative, the cards shown do not.
  c.cardsSpawned += 2;
  // Ten dealt plus two refused is 12 against a budget of 10, hence -2, while CardsRemaining stops
  // at 0.
  EXPECT_EQ(c.TurnsRemaining(), -2);
  EXPECT_EQ(c.CardsRemaining(), 0);
  c.Reset();
  EXPECT_EQ(c.GetNextSpawnCard(), 3);
}

TEST(Challenge, GoalAndEndByType) {
  // A score challenge ignores the clock, so 4 of 5 cards with the timer at 0 plays on; a timed one
  // ends on whichever runs out first, cards or time.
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
    // Set by hand with no Reset afterwards, which would put the timer back to challengeTime.
    c.cardsSpawned = k.spawned;
    c.timer = k.timer;
    EXPECT_EQ(c.GameOver(), k.over) << static_cast<int>(k.type) << " " << k.spawned << " " << k.timer;
    // The goal is inclusive and is judged apart from whether the game is over.
    EXPECT_FALSE(c.IsCompleteAt(999));
    EXPECT_TRUE(c.IsCompleteAt(1000));
  }
}

TEST(Challenge, TimerHoldsWhilePausedAndStopsAtZero) {
  Challenge c;
  c.challengeType = Challenge::ChallengeType::time;
  c.challengeTime = 1;
  // No card is dealt here, so only the clock can end this game.
  c.maxSpawnCount = 50;
  c.Reset();
  c.ChallengeTimer(0.25f);
  EXPECT_FLOAT_EQ(c.timer, 0.75f);
  c.pauseTimer = true;
  c.ChallengeTimer(0.25f);
  EXPECT_FLOAT_EQ(c.timer, 0.75f);
  c.pauseTimer = false;
  c.ChallengeTimer(0.5f);
  c.ChallengeTimer(0.5f);
  // The last step takes 0.5 from the 0.25 left; the timer is held at exactly 0 rather than -0.25.
  EXPECT_EQ(c.timer, 0);
  EXPECT_TRUE(c.GameOver());
}

TEST(Challenge, ShippedCatalogueLoadsWithUniqueIdentities) {
  cascade::ChallengeManager manager;
  manager.LoadCatalogue();
  // An assertion, because challenges[3] is indexed below.
  ASSERT_GE(manager.challenges.size(), 12u);
  std::set<std::string> uids;
  for (auto& c : manager.challenges) {
    // The set's insert reports false for a UID already seen.
    EXPECT_TRUE(uids.insert(c.UID).second) << c.UID;
    EXPECT_GT(c.maxSpawnCount, 0) << c.challengeName;
    EXPECT_GT(c.challengeRequirement, 0) << c.challengeName;
    EXPECT_TRUE(c.randomSpawn || !c.spawnCardList.empty()) << c.challengeName;
    EXPECT_EQ(c.timer, static_cast<float>(c.challengeTime)) << c.challengeName;
  }
  // The lookup returns the address of the manager's own element, not of a copy, so the pointer
  // lasts only as long as the vector keeps its elements in place.
  EXPECT_EQ(manager.GetChallenge(manager.challenges[3].UID), &manager.challenges[3]);
  EXPECT_EQ(manager.GetChallenge("no such challenge"), nullptr);
}

// The catalogue's per-type keys land in the challenge's record of each type;
// a type the entry leaves out stays off.
TEST(Challenge, PowerUpKeysFillEachTypesRecord) {
  using cascade::CardType;
  Challenge c = nlohmann::json::parse(R"({"enablePowerups": true,
      "enableBombCard": true, "bombSpawnProbability": 12.5, "bombSpawnScore": 300,
      "enableUndoCard": false, "undoSpawnProbability": 40, "undoSpawnScore": 50,
      "diamondSpawnScore": 7})")
                    .get<Challenge>();
  // The index is optional and dereferenced unchecked, so pass only power-up types.
  auto rules = [&](CardType t) { return c.powerUps[*cascade::PowerUpIndex(t)]; };
  EXPECT_TRUE(rules(CardType::Bomby).enabled);
  EXPECT_EQ(rules(CardType::Bomby).percentage, 12.5f);
  EXPECT_EQ(rules(CardType::Bomby).spawnInPoints, 300);
  EXPECT_FALSE(rules(CardType::Undo).enabled);
  // Switching a type off keeps its numbers: Undo is disabled yet still holds 50.
  EXPECT_EQ(rules(CardType::Undo).spawnInPoints, 50);
  EXPECT_FALSE(rules(CardType::Wild).enabled);
  EXPECT_EQ(rules(CardType::Diamond).spawnInPoints, 7);
  EXPECT_FALSE(rules(CardType::Rocky).enabled);
}

// One name per type, read back in any case, as the state writes it and the driver reads it.
TEST(CardTypes, NamesReadBackInAnyCase) {
  using namespace cascade;
  for (CardType t : {CardType::Normal, CardType::Undo, CardType::Wild, CardType::Rocky, CardType::Bomby,
                     CardType::Diamond})
    EXPECT_EQ(CardTypeNamed(CardTypeName(t)), t) << CardTypeName(t);
  EXPECT_EQ(CardTypeNamed("wILD"), CardType::Wild);
  // Case is forgiven, but a partial name is not: Bomby needs its whole name.
  EXPECT_EQ(CardTypeNamed("bomb"), std::nullopt);
  // A value outside the enum falls back to Normal's name.
  EXPECT_EQ(CardTypeName(static_cast<CardType>(9)), std::string("Normal"));
  // The table's first kPowerUpTypes rows must stay in PowerUpIndex order; moving a row breaks this
  // match.
  for (std::size_t i = 0; i < kPowerUpTypes; ++i) EXPECT_EQ(PowerUpIndex(kCardTypes[i].type), i);
}

}  // namespace
