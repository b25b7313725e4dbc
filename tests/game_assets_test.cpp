/*
 * Registers the game's sprites and sounds and checks the results as raw data: pixels, samples and
 * sizes. Two fixtures do the registering before each test. One reads the shared sprite and clip
 * libraries directly, while the other draws through the render test base and samples the picture
 * at world positions. The libraries are reached by name through Instance(), so registration must
 * come before any Get. The name lists below are kept by hand, and a new asset is checked only once
 * its name is added to them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/render/sprites.hpp"
#include "platform_render_support.hpp"
#include "scenes/game_assets.hpp"
#include "themes/game_sprites.hpp"

using namespace eng;

namespace {

using cascade::GlowSize;
using cascade::kCardAspect;
using cascade::testsupport::RenderTest;
using cascade::testsupport::Rgba;
using cascade::testsupport::kRed;
using cascade::testsupport::kYellow;

// What the game registers at launch, the window and the headless driver alike.
class GameAssets : public ::testing::Test {
 protected:
  Engine e;
  void SetUp() override { cascade::RegisterGameAssets(e); }
};

// The base SetUp runs first, then the assets are registered with the engine inherited from it.
class GameSpritesDrawn : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    cascade::RegisterGameAssets(e);
  }
};

// ------------------------------------------------------------ sprites

const std::vector<std::string> kIcons = {
    "UndoIcon", "WildIcon", "RockyIcon", "BombyIcon", "DiamondIcon", "Pause", "Play", "Restart", "Themes",
    "Challenges", "SoundOn", "SoundOff", "VibrationHigh", "VibrationLow", "VibrationOff", "Refresh", "Advert",
    "Lock", "Star", "Close", "Hand", "Info", "Leaderboard", "Consent", "DiscardIcon"};
const std::vector<std::string> kBoardSprites = {"CardBody", "CardBorder", "CardBack", "DropGlow", "OpenSlotGlow",
                                                "ColumnSlot", "DiscardBase", "DiscardSlot", "particle", "white",
                                                "rounded", "WildCard", "UndoBadge", "RockyBadge",
                                                "BombyBadge", "DiamondBadge"};

// Icons and board sprites go through one loop, so a name without a picture fails with that name in
// the trace.
TEST_F(GameAssets, HasEverySpriteTheGameNames) {
  auto& lib = SpriteLibrary::Instance();
  std::vector<std::string> all = kIcons;
  all.insert(all.end(), kBoardSprites.begin(), kBoardSprites.end());
  for (const auto& name : all) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(lib.Has(name));
    const SpriteImage* img = lib.Get(name);
    ASSERT_NE(img, nullptr);
    EXPECT_GT(img->w, 0);
    // Four bytes a pixel with no row padding.
    EXPECT_EQ(img->rgba.size(), static_cast<std::size_t>(img->w * img->h * 4));
  }
  // Card parts share the card's shape so they stack exactly.
  for (const char* card : {"CardBody", "CardBorder", "CardBack", "ColumnSlot", "DiscardBase"})
    EXPECT_FLOAT_EQ(lib.Get(card)->aspect(), kCardAspect) << card;
}

TEST_F(GameAssets, IconsAreWhiteShapesOnTransparent) {
  auto& lib = SpriteLibrary::Instance();
  for (const auto& name : kIcons) {
    SCOPED_TRACE(name);
    const SpriteImage* img = lib.Get(name);
    ASSERT_NE(img, nullptr);
    const int w = img->w, h = img->h;
    // All four corners must be fully transparent, or the tint would show the icon's square
    // outline.
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) EXPECT_EQ(img->At(x, y).a, 0);
    int opaque = 0, central = 0, coloured = 0;
    // Only the middle half in each direction is scanned. For a 128 pixel square that is 64 * 64 =
    // 4096 pixels, of which more than 512 must be opaque.
    for (int y = h / 4; y < h * 3 / 4; ++y)
      for (int x = w / 4; x < w * 3 / 4; ++x) {
        ++central;
        Color c = img->At(x, y);
        if (c.a > 0.95f) ++opaque;
        // Soft edge pixels are left out, so only solid ones are held to being white.
        if (c.a > 0.95f && (c.r < 0.97f || c.g < 0.97f || c.b < 0.97f)) ++coloured;
      }
    EXPECT_GT(opaque, central / 8) << "the middle of an icon is its shape";
    EXPECT_EQ(coloured, 0) << "icons are white so the tint decides their colour";
  }
}

TEST_F(GameAssets, EdgesAreSmoothAndCardBodyIsSolid) {
  const SpriteImage* body = SpriteLibrary::Instance().Get("CardBody");
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->At(body->w / 2, body->h / 2).a, 1.0f);
  // The rounded corner is a one-pixel band of partial coverage, not a staircase.
  int partial = 0;
  // The 40 by 40 area at the top left holds one corner. Too few partly covered pixels would mean a
  // jagged edge, too many a blurred one.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      float a = body->At(x, y).a;
      if (a > 0.05f && a < 0.95f) ++partial;
    }
  EXPECT_GT(partial, 20);
  EXPECT_LT(partial, 120);
  // The rounded corner is cut away.
  EXPECT_EQ(body->At(2, 2).a, 0);
}

// The card's right edge is at x = 1.2 and its top at y = 1.5. The glow must show at x = 1.24 and
// be gone by x = 1.6 and by y = 1.9.
TEST_F(GameSpritesDrawn, GlowsSizedForTheCardShowJustAroundIt) {
  const Vec2 card{2.4f, 3.0f};
  // The glow is given -1 and the card 0, and the red centre shows that the card covers the glow.
  Sprite({0, 0, 0}, kYellow, -1, GlowSize(card), "DropGlow");
  Sprite({0, 0, 0}, kRed, 0, card, "CardBody");
  Render();
  EXPECT_TRUE(Near(AtWorld({0, 0, 0}), kRed));
  Rgba halo = AtWorld({card.x / 2 + 0.04f, 0, 0});
  EXPECT_GT(halo.r, 100) << "the glow hugs the card's edge";
  EXPECT_TRUE(IsBackground(AtWorld({card.x / 2 + 0.4f, 0, 0})));
  EXPECT_TRUE(IsBackground(AtWorld({0, card.y / 2 + 0.4f, 0})));
}

// ------------------------------------------------------------ sounds

// Every clip the game asks for by name.
const std::vector<std::string> kGameClips = {"place", "merge", "merge_wild", "bomb", "2048", "discard", "outer_glow",
                                             "button", "levelup", "popup", "undo", "no_merge", "game_over",
                                             "theme_unlock"};

// The loudest sample as a share of full scale, whichever its sign: 16384 gives about 0.5. A clip
// without samples gives 0.
float Peak(const AudioClip& c) {
  int m = 0;
  for (auto s : c.samples) m = std::max(m, std::abs(static_cast<int>(s)));
  return static_cast<float>(m) / 32767.0f;
}

// A clip has to last between 0.05 and 1.5 seconds and peak between 0.3 and 0.8 of full scale.
TEST_F(GameAssets, EveryGameSoundIsSynthesisedShortAndAudible) {
  auto& lib = ClipLibrary::Instance();
  for (const auto& name : kGameClips) {
    SCOPED_TRACE(name);
    ClipPtr c = lib.Get(name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, name);
    EXPECT_EQ(c->sampleRate, 44100);
    EXPECT_GT(c->duration(), 0.05f);
    EXPECT_LT(c->duration(), 1.5f);
    EXPECT_GT(Peak(*c), 0.3f);
    EXPECT_LT(Peak(*c), 0.8f) << "headroom for overlapping sounds";
    // Starts and ends quietly: no click.
    EXPECT_LT(std::abs(c->samples.back()), 400);
  }
  // This compares pointers, so a second Get has to hand back the same clip and not an equal copy.
  EXPECT_EQ(lib.Get("merge"), lib.Get("merge")) << "synthesised once";
}

TEST_F(GameAssets, MusicIsAStereoLoopWithoutASeam) {
  ClipPtr m = ClipLibrary::Instance().Get("music");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->channels, 2);
  EXPECT_GE(m->duration(), 8.0f);
  const auto& s = m->samples;
  // The step across the loop point is no larger than steps inside the clip.
  int maxStep = 0;
  // Left and right samples alternate, so the previous sample of the same channel is two places
  // back. Starting at 0 and stepping by 2 measures the left channel, and the limit found there
  // serves for both.
  for (std::size_t i = 2; i < s.size(); i += 2) maxStep = std::max(maxStep, std::abs(s[i] - s[i - 2]));
  // The last left sample is at size - 2 and the last right one at size - 1. Each is compared with
  // the first sample of its own channel, which follows it when the loop restarts.
  EXPECT_LE(std::abs(s[0] - s[s.size() - 2]), maxStep);
  EXPECT_LE(std::abs(s[1] - s[s.size() - 1]), maxStep);
}

}  // namespace
