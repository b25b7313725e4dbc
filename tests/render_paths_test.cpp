// The prescaled drawing path against the direct one it replaces, on the
// real game's full board: what a player sees must not change.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "devtools/driver.hpp"
#include "platform/backends/sdl/offscreen.hpp"
#include "test_support.hpp"

using namespace cascade;

namespace {

constexpr int W = 1080, H = 1920;

// Mean absolute channel difference, in 1/255 steps.
double MeanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 255;
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += static_cast<std::uint64_t>(std::abs(a[i] - b[i]));
  return static_cast<double>(sum) / static_cast<double>(a.size());
}

std::vector<std::uint8_t> Draw(eng::Engine& e, eng::sdl::DrawPath path, std::size_t cacheBytes = 0) {
  eng::sdl::OffscreenTarget target(W, H, path);
  if (cacheBytes) target.renderer()->SetCacheBytes(cacheBytes);
  target.Render(e);
  return target.Pixels();
}

class RenderPaths : public ::testing::Test {
 protected:
  testsupport::QuietLog quiet;
  testsupport::TempDir dir{"cascade-paths"};
  std::unique_ptr<Driver> d;

  void SetUp() override {
    d = std::make_unique<Driver>(dir.path(), 3);
    d->SetScreenSize(W, H);
    ASSERT_TRUE(d->Start());
    // Every column full, mixed values and types: cards cover cards.
    const std::vector<std::string> cols{",10,9,8,7,6,5,4,3,2,1", ",1,2,3,4,5,6,7,8,9,10", ",5,6,4,7,3,8,2,9,1,10",
                                        ",9,1,10,2,9,3,8,4,7,5"};
    const std::string plain = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
    const std::vector<std::string> types{",-1,-1,2,-1,-1,2,-1,-1,-1,-1", plain, plain, plain};
    ASSERT_TRUE(d->SetBoard(cols, types, ",3,2", ",-1,-1"));
  }
};

}  // namespace

TEST_F(RenderPaths, AFullBoardLooksTheSameInThreeThemes) {
  for (const std::string uid : {"1d9f3c0a2b4e6f80", "8dc3aa17ecc5807", "8dca431df957507"}) {
    ASSERT_TRUE(d->SelectTheme(uid));
    d->Seconds(1);
    std::vector<std::uint8_t> direct = Draw(d->engine(), eng::sdl::DrawPath::Direct);
    std::vector<std::uint8_t> prescaled = Draw(d->engine(), eng::sdl::DrawPath::Prescaled);
    EXPECT_LT(MeanDifference(direct, prescaled), 1.0) << "theme " << uid;
  }
}

TEST_F(RenderPaths, ACacheAtItsByteCapEvictsAndStillDrawsTheSame) {
  std::vector<std::uint8_t> roomy = Draw(d->engine(), eng::sdl::DrawPath::Prescaled);
  const std::size_t cap = 2u << 20;  // well under one frame's textures
  eng::sdl::OffscreenTarget target(W, H);
  target.renderer()->SetCacheBytes(cap);
  for (int i = 0; i < 3; ++i) {
    target.Redraw(d->engine());
    EXPECT_LE(target.renderer()->cachedBytes(), cap);
    EXPECT_LT(MeanDifference(roomy, target.Pixels()), 0.01) << "frame " << i;
  }
  EXPECT_GT(target.renderer()->evictions(), 0u);
}

TEST_F(RenderPaths, AnUnchangedFrameIsNotDrawnAgainButAMoveIs) {
  eng::sdl::OffscreenTarget target(W, H);
  target.Render(d->engine());
  std::vector<std::uint8_t> before = target.Pixels();
  EXPECT_FALSE(target.renderer()->DrawFrame(d->engine()));
  ASSERT_TRUE(d->SetBoard({",1", "", "", ""}, {",-1", "", "", ""}, ",3,2", ",-1,-1"));
  EXPECT_TRUE(target.renderer()->DrawFrame(d->engine()));
  EXPECT_GT(MeanDifference(before, target.Pixels()), 0.0);
}
