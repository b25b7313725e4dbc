#pragma once
// The publisher SDK's settings, an asset the SDK and the game share. As a
// loaded resource, there is one instance per asset for the run: a change made
// through one holder is what every other holder (the SDK too) reads.
#include <string>

namespace eng {

struct PublisherSettings {
  // Percent of each cohort's players whose analytics are reported.
  float UserPercentPerCohort = 100;

  // The settings in the asset name + ".json", loaded on the first call; null,
  // without a log line, while the asset is missing or unreadable.
  static PublisherSettings* Load(const std::string& name);
  // Forgets every loaded instance, as a new launch does; earlier pointers dangle.
  static void UnloadAll();
};

}  // namespace eng
