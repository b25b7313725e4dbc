// What the player sees against what the game holds: the HUD after a resumed
// game, a new game, a game over and a challenge, and the check on every
// scenario's rest.
#include <gtest/gtest.h>

#include "screen_support.hpp"
#include "test_support.hpp"

namespace cascade {
namespace {

// Every scenario test in this binary gets the check wherever its driver comes to rest.
const bool kCheckedAtRest = [] {
  Driver::onRest = [](Driver& d) { testsupport::ExpectScreenMatchesModel(d); };
  return true;
}();

}  // namespace
}  // namespace cascade
