// The command line's numbers: a value that is not wholly a number in range is
// refused with a word and exit 2, before anything runs.
#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"

namespace cascade {
namespace {

int Cascade(const std::string& args, std::string& out) {
  return testsupport::RunCommand("'" + std::string(CASCADE_BINARY) + "' " + args + " 2>&1", out);
}

TEST(CommandLine, RefusesWhatIsNotWhollyANumberInRange) {
  struct Case {
    const char* args;
    const char* said;
  };
  for (const Case& c : {
           Case{"--seed abc", "--seed wants a whole number"},
           Case{"--seed -1", "--seed wants a whole number"},
           Case{"--seed 18446744073709551616", "--seed wants a whole number"},
           Case{"--seed 12x", "--seed wants a whole number"},
           Case{"--seed ''", "--seed wants a whole number"},
           Case{"--autoplay 3x", "--autoplay wants a number of games"},
           Case{"--autoplay -2", "--autoplay wants a number of games"},
           Case{"--size 300x", "bad --size '300x'"},
           Case{"--size 0x400", "bad --size"},
           Case{"--seed", "missing value after --seed"},
       }) {
    std::string out;
    // --version would answer at once: a refused number must stop it first.
    EXPECT_EQ(Cascade(std::string("--version ") + c.args, out), 2) << c.args << ": " << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << c.args << ": " << out;
  }
}

TEST(CommandLine, TakesTheWholeRangeOfSeeds) {
  for (const char* seed : {"0", "18446744073709551615"}) {
    std::string out;
    EXPECT_EQ(Cascade(std::string("--seed ") + seed + " --version", out), 0) << seed << ": " << out;
  }
}

}  // namespace
}  // namespace cascade
