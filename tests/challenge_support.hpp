#pragma once
// What the challenge suites share: a run from the main menu on a fresh data
// folder, and the first catalogue entry reshaped to a test's needs.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "app/global.hpp"
#include "challenges/challenge_manager.hpp"
#include "devtools/class_state.hpp"
#include "devtools/driver.hpp"
#include "test_support.hpp"

namespace cascade::testsupport {

class ChallengeFixture : public ::testing::Test {
 protected:
  void SetUp() override { ResetClassState(); }
  void TearDown() override {
    driver_.reset();
    ResetClassState();
  }
  Driver& Launch(std::uint64_t seed = 11) {
    driver_ = std::make_unique<Driver>(temp_.path(), seed);
    EXPECT_TRUE(driver_->Menu());
    return *driver_;
  }
  // The first catalogue entry, reshaped for the test; the catalogue lives
  // with the app root, so the change holds for the run.
  Challenge& Shape(Challenge shape) {
    Challenge& c = Global::Challenges()->challenges.at(0);
    shape.UID = c.UID;
    c = shape;
    return c;
  }
  // The entry reshaped and started from the challenge list, as a player does.
  bool Start(const Challenge& shape) { return driver_ && driver_->StartChallenge(Shape(shape).UID); }
  static const Challenge& Shaped() { return Global::Challenges()->challenges.at(0); }
  static constexpr int kOutOfReach = 1 << 30;
  static Challenge Score(int target, int budget) {
    Challenge c;
    c.challengeRequirement = target;
    c.maxSpawnCount = budget;
    return c;
  }
  static Challenge Timed(int seconds, int budget, int target = kOutOfReach) {
    Challenge c = Score(target, budget);
    c.challengeType = Challenge::ChallengeType::time;
    c.challengeTime = seconds;
    return c;
  }
  // Deals CARDS in turn, round again after the last.
  static Challenge Sequence(std::vector<int> cards, int budget) {
    Challenge c = Score(kOutOfReach, budget);
    c.randomSpawn = false;
    c.spawnCardList = std::move(cards);
    return c;
  }
  QuietLog quiet_;
  TempDir temp_{"cascade-challenge"};
  std::unique_ptr<Driver> driver_;
};

}  // namespace cascade::testsupport
