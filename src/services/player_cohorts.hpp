#pragma once
// The cohort names the game tests with Global::UseAB. The app root keeps its
// A/B switch off, so each test answers false and every player gets the
// default variant; the names stay so the tests read as the cohorts they are.
#include <string>

namespace cascade {

struct PlayerCohorts {
  static inline const std::string Visualize2048 = "Visualize2048";
  static inline const std::string Themes = "Themes";
  static inline const std::string GoldenRandom = "GoldenRandom";
  static inline const std::string PiRandom = "PiRandom";
  static inline const std::string InGameCurrency = "InGameCurrency";
  static inline const std::string Challenges = "Challenges";
  static inline const std::string ChallengesAndRewards = "ChallengesAndRewards";
};

}  // namespace cascade
