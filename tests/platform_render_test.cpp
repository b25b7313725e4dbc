/*
 * Draws small scenes through the engine and checks the result by pixel colour, by the recorded
 * draw list and by the counters of the sprite and font caches. Render tests build objects, draw a
 * frame and read colours at places worked out from the camera or the canvas. A second group feeds
 * hand-made SDL events to the window backend and looks at what the engine's input and components
 * received; a few open a real hidden window and skip without a display. The sprite library and
 * font cache are shared by the whole process, so new sprites get names of their own and
 * rasterising counts are compared with a value taken beforehand.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/backends/headless/headless_backend.hpp"
#include "platform/backends/sdl/offscreen.hpp"
#include "platform/backends/sdl/png_file.hpp"
#include "platform/backends/sdl/sdl_backend.hpp"
#include "platform/backends/sdl/sdl_renderer.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/renderers.hpp"
#include "platform/render/sdf.hpp"
#include "platform/render/sprite_paint.hpp"
#include "platform/render/sprites.hpp"
#include "platform/render/text.hpp"
#include "platform/ui/ui.hpp"
#include "platform_render_support.hpp"
#include "test_support.hpp"

using namespace eng;

namespace {

using cascade::testsupport::RenderTest;
using cascade::testsupport::Rgba;
using cascade::testsupport::kGreen;
using cascade::testsupport::kRed;
using cascade::testsupport::kYellow;


// ------------------------------------------------------------ sprites

TEST(SpritesLibrary, UnknownNamesWarnOnceAndThemesCanAddSprites) {
  LogCapture log;
  Log::SetConsole(false);
  // The library lives as long as the process, so what is registered here stays for later tests.
  auto& lib = SpriteLibrary::Instance();
  EXPECT_EQ(lib.Get("NoSuchSprite"), nullptr);
  EXPECT_EQ(lib.Get("NoSuchSprite"), nullptr);
  EXPECT_EQ(log.Count("Sprite not found: NoSuchSprite"), 1);
  EXPECT_EQ(lib.Get(""), nullptr);
  EXPECT_EQ(log.lines().size(), 1u) << "an empty name is simply nothing to draw";

  // Registers a painter, a function that makes the pixels, where the two sprites further down are
  // registered as finished images.
  lib.Register("ThemeDot", [] {
    SpriteImage img;
    img.w = img.h = 2;
    // Four bytes per pixel: 2 x 2 x 4 = 16. A sprite whose pixels are absent is refused, as the
    // next one shows.
    img.rgba.assign(16, 200);
    return img;
  });
  EXPECT_TRUE(lib.Has("ThemeDot"));
  ASSERT_NE(lib.Get("ThemeDot"), nullptr);
  EXPECT_EQ(lib.Get("ThemeDot")->w, 2);

  SpriteImage broken;
  broken.w = broken.h = 4;  // no pixels
  lib.Register("ThemeBroken", broken);
  EXPECT_EQ(lib.Get("ThemeBroken"), nullptr);
  EXPECT_TRUE(log.Contains("Sprite ThemeBroken has no pixels"));

  SpriteImage wide;
  wide.w = wide.h = 4;
  wide.rgba.assign(64, 255);
  // Two borders of 3 need 6 pixels of a sprite 4 wide, so no middle would be left to stretch. The
  // slice is dropped and the sprite kept.
  wide.slice = {3, 0, 3, 0};  // more than the sprite is wide
  lib.Register("ThemeOverSliced", wide);
  ASSERT_NE(lib.Get("ThemeOverSliced"), nullptr);
  EXPECT_FALSE(lib.Get("ThemeOverSliced")->slice.any()) << "drawn stretched instead";
  EXPECT_TRUE(log.Contains("Sprite ThemeOverSliced has a slice border larger than itself"));
}

// A window plays through every theme: their painted sprites must not all stay.
TEST(SpritesLibrary, PaintedPixelsStayWithinTheirCapAndRepaintWhenAskedAgain) {
  auto& lib = SpriteLibrary::Instance();
  // Static because the painters stay registered after this test ends; a reference to a plain local
  // would dangle when one ran later.
  static int paints = 0;
  // One sprite takes 16 x 16 x 4 = 1024 bytes, so the cap of two set below is 2048, a quarter of
  // what the eight need together.
  const std::size_t one = 16 * 16 * 4;
  for (int i = 0; i < 8; ++i)
    lib.Register("CapSprite" + std::to_string(i), [i] {
      ++paints;
      SpriteImage img;
      img.w = img.h = 16;
      // A different value per sprite lets the repaint below be recognised: sprite 0 is filled with
      // 10.
      img.rgba.assign(one, static_cast<std::uint8_t>(10 + i));
      return img;
    });
  SpriteImage fixed;
  fixed.w = fixed.h = 16;
  fixed.rgba.assign(one, 7);
  lib.Register("CapFixed", fixed);
  lib.SetMaxPaintedBytes(2 * one);
  // What earlier tests in this process painted goes first: two frames with none of it asked for.
  lib.EndFrame();
  lib.EndFrame();
  ASSERT_LE(lib.paintedBytes(), 2 * one);
  // The version tells whether pixels were made anew, so an unchanged version later means this
  // image was never let go.
  const std::uint64_t fixedVersion = lib.Get("CapFixed")->version;
  std::uint64_t lastVersion = 0;
  for (int i = 0; i < 8; ++i) {
    // One sprite per frame is asked for, so older ones fall out of use and can be released when
    // the frame ends.
    lastVersion = lib.Get("CapSprite" + std::to_string(i))->version;
    lib.EndFrame();
    EXPECT_LE(lib.paintedBytes(), 2 * one) << "frame " << i;
  }
  const int painted = paints;
  EXPECT_EQ(lib.Get("CapSprite7")->version, lastVersion) << "asked for last frame: kept";
  EXPECT_EQ(paints, painted);
  const SpriteImage* again = lib.Get("CapSprite0");
  ASSERT_NE(again, nullptr);
  // Exactly one more paint: asking for sprite 7 above cost none, and sprite 0 is painted once on
  // its return.
  EXPECT_EQ(paints, painted + 1) << "let go, so painted again";
  EXPECT_EQ(again->rgba, std::vector<std::uint8_t>(one, 10));
  EXPECT_EQ(lib.Get("CapFixed")->version, fixedVersion) << "an image without a painter cannot be painted again";
  // The cap belongs to the shared library, so the small one must not carry over into later tests.
  lib.SetMaxPaintedBytes(SpriteLibrary::kMaxPaintedBytes);
}

// ------------------------------------------------------------ world

// Text the chosen font lacks glyphs for is set in the fallback font, piece by
// piece: Chinese in the fallback, the digits beside it in the chosen font.
TEST_F(RenderTest, GlyphsTheFontLacksComeFromTheFallbackFont) {
  TextRequest req;
  // Three Chinese characters, a space and four digits. The second piece is exactly "2048", so the
  // space is not part of it.
  req.runs = {TextRun{"\u6700\u9AD8\u5206 2048"}};
  const TextLayout& layout = FontCache::Instance().Layout(req);
  ASSERT_EQ(layout.pieces.size(), 2u);
  EXPECT_NE(layout.pieces[0].font.find("DroidSansFallback"), std::string::npos) << layout.pieces[0].font;
  EXPECT_EQ(layout.pieces[1].text, "2048");
  EXPECT_NE(layout.pieces[1].font.find("DejaVuSans-Bold"), std::string::npos) << layout.pieces[1].font;
  EXPECT_GT(layout.pieces[1].x, layout.pieces[0].x);
  // With each glyph found in the chosen font the text must not be split.
  req.runs = {TextRun{"Score 2048"}};
  EXPECT_EQ(FontCache::Instance().Layout(req).pieces.size(), 1u);
}

// Text that grows through every size (a popup's title, the score pulse) opens
// a face per size; the ones not used lately close, and a size met again
// measures as it did.
TEST_F(RenderTest, FacesForSizesNoLongerUsedClose) {
  FontCache& fonts = FontCache::Instance();
  TextRequest req;
  req.runs = {TextRun{"Level up 12"}};
  req.px = 30;
  // The width at 30 px is kept to compare with the one measured after the face has been closed and
  // opened again.
  const Vec2 first = fonts.Measure(req);
  // Steps of 3 from 10 to 397 give 130 sizes, one per frame, far more than the 24 faces allowed to
  // remain open.
  for (int px = 10; px < 400; px += 3) {
    req.px = static_cast<float>(px);
    fonts.Measure(req);
    fonts.EndFrame();
  }
  // Frames in which no text is measured let the last sizes fall out of use as well.
  fonts.EndFrame();
  fonts.EndFrame();
  EXPECT_LE(fonts.openFonts(), 24u);
  // A string not laid out before, so the face is opened again; digits share one advance.
  req.runs = {TextRun{"Level up 13"}};
  req.px = 30;
  EXPECT_EQ(fonts.Measure(req).x, first.x);
}

TEST_F(RenderTest, SpritesAppearWhereTheCameraPlacesThem) {
  // A world unit is 100 pixels here. The sprite at (-2, 3) is (-3, 1) from the camera, so it lands
  // 300 pixels left of the screen centre and 100 above it.
  cam->transform().SetPosition({1, 2, -10});  // the view follows the camera
  Sprite({-2, 3, 0}, kRed);
  // Two wide and one high around (3, -4): it spans x 2 to 4 and y -4.5 to -3.5, so x 3.9 is
  // covered and y -4.6 is not.
  Sprite({3, -4, 0}, kGreen, 0, {2, 1});
  Render();
  EXPECT_TRUE(Near(AtWorld({-2, 3, 0}), kRed));
  EXPECT_TRUE(Near(At(540 - 300, 960 + 100), kRed)) << "camera offset (1, 2) moves the sprite left and down";
  EXPECT_TRUE(Near(AtWorld({3, -4, 0}), kGreen));
  EXPECT_TRUE(Near(AtWorld({3.9f, -4, 0}), kGreen)) << "size 2 wide";
  EXPECT_TRUE(IsBackground(AtWorld({3, -4.6f, 0}))) << "size 1 high";
  EXPECT_TRUE(IsBackground(AtWorld({0, 0, 0})));
  EXPECT_TRUE(IsBackground(At(5, 5)));
  EXPECT_EQ(At(5, 5).a, 255);
}

TEST_F(RenderTest, HigherSortingOrderCoversLowerAndTiesGoByCreation) {
  // Red spans x -1 to 1 and green -0.5 to 1.5. At 0.2 both overlap and the order decides; 1.3 is
  // reached by green alone, which proves that it was drawn at all.
  Sprite({0, 0, 0}, kRed, 5, {2, 2});
  Sprite({0.5f, 0, 0}, kGreen, 1, {2, 2});   // created later, lower order: under the red
  Sprite({-3, 0, 0}, kRed, 0, {2, 2});
  // Yellow covers x -3.5 to -1.5 and red -4 to -2, so -2.2 tests the tie and -3.8 shows red beside
  // it.
  Sprite({-2.5f, 0, 0}, kYellow, 0, {2, 2});  // same order, created later: on top
  Render();
  EXPECT_TRUE(Near(AtWorld({0.2f, 0, 0}), kRed));
  EXPECT_TRUE(Near(AtWorld({1.3f, 0, 0}), kGreen));
  EXPECT_TRUE(Near(AtWorld({-2.2f, 0, 0}), kYellow));
  EXPECT_TRUE(Near(AtWorld({-3.8f, 0, 0}), kRed));
}

TEST_F(RenderTest, VisualPoseTurnsSquashesScalesAndFades) {
  struct Case {
    const char* what;
    Vec3 euler, scale;
    float alpha;
    Vec3 probe;  // offset from the sprite, world units
    std::optional<Color> expect;  // none: background
  };
  const Color half{0.5f, 0, 0.2f, 1};  // red at 50% over the background
  // The sprite is 2 x 2, so its edge lies 1 from the centre. A turn of 60 degrees halves that to
  // 0.5, putting 0.6 outside and 0.4 inside. Turned by 45 degrees about z, the corner reaches 1.41
  // straight up, past 1.3, while (0.9, 0.9) is 1.27 out along a side that ends at 1.
  const std::vector<Case> cases = {
      {"plain edge", {}, {1, 1, 1}, 1, {0.9f, 0, 0}, kRed},
      {"y turn squashes by cos 60", {0, 60, 0}, {1, 1, 1}, 1, {0.6f, 0, 0}, std::nullopt},
      {"y turn keeps the middle", {0, 60, 0}, {1, 1, 1}, 1, {0.4f, 0, 0}, kRed},
      {"y turn keeps the height", {0, 60, 0}, {1, 1, 1}, 1, {0, 0.9f, 0}, kRed},
      {"edge on draws nothing", {0, 90, 0}, {1, 1, 1}, 1, {0, 0, 0}, std::nullopt},
      {"x turn squashes the height", {60, 0, 0}, {1, 1, 1}, 1, {0, 0.6f, 0}, std::nullopt},
      {"z turn by 45 reaches the diagonal", {0, 0, 45}, {1, 1, 1}, 1, {0, 1.3f, 0}, kRed},
      {"z turn by 45 leaves the corner", {0, 0, 45}, {1, 1, 1}, 1, {0.9f, 0.9f, 0}, std::nullopt},
      {"scale grows", {}, {1.5f, 1.5f, 1}, 1, {1.4f, 1.4f, 0}, kRed},
      {"half alpha blends", {}, {1, 1, 1}, 0.5f, {0, 0, 0}, half},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case's sprite has to be gone before the next is drawn, or a probe expecting
    // background could hit it.
    Engine::Get().Destroy(Engine::Get().Find("sprite"));
    e.Frame(0.01f);
    SpriteRenderer& sr = Sprite({0, 0, 0}, kRed, 0, {2, 2});
    sr.transform().visual.euler = c.euler;
    sr.transform().visual.scale = c.scale;
    sr.transform().visual.alpha = c.alpha;
    Render();
    Rgba got = AtWorld(c.probe);
    if (c.expect)
      EXPECT_TRUE(Near(got, *c.expect)) << got.r << "," << got.g << "," << got.b;
    else
      EXPECT_TRUE(IsBackground(got)) << got.r << "," << got.g << "," << got.b;
  }
}

TEST_F(RenderTest, TintedSpritesAndUnknownSpritesDrawNothingExtra) {
  // The box is 2.4 x 3, so its corner lies (1.2, 1.5) from the centre; the background probe sits
  // 0.01 inside that corner, where the rounding cuts it away.
  Sprite({-2, 0, 0}, {0.2f, 0.6f, 1, 1}, 0, {2.4f, 3}, "rounded");
  // A missing sprite must leave a hole and no placeholder, and is reported once however often it
  // is drawn.
  Sprite({2, 0, 0}, kRed, 0, {2, 2}, "NoSuchCard");
  Render();
  EXPECT_TRUE(Near(AtWorld({-2, 0, 0}), {0.2f, 0.6f, 1, 1}));
  EXPECT_TRUE(IsBackground(AtWorld({-2 - 1.19f, 1.49f, 0}))) << "rounded corner";
  EXPECT_TRUE(IsBackground(AtWorld({2, 0, 0})));
  EXPECT_EQ(log.Count("Sprite not found: NoSuchCard"), 1);
}

TEST_F(RenderTest, TextMeshDrawsInsideItsBoxAndIsRasterisedOnce) {
  GameObject* go = e.CreateObject("label");
  go->transform().SetPosition({0, 0, 0});
  auto& tm = go->AddComponent<TextMesh>();
  tm.text = "2048";
  tm.fontSize = 1;  // 100 px
  tm.color = kYellow;
  Render();
  // About 0.65 em per digit: the text spans roughly x 410..670, y 900..1020.
  int inside = CountNonBackground(380, 880, 700, 1040);
  EXPECT_GT(inside, 3000);
  // The bands above and below the text must be empty, so a glyph drawn at the wrong height fails
  // even if enough pixels land inside.
  EXPECT_EQ(CountNonBackground(0, 0, W, 860) + CountNonBackground(0, 1060, W, H), 0);
  int yellow = 0;
  for (int y = 880; y < 1040; ++y)
    for (int x = 380; x < 700; ++x) yellow += Near(At(x, y), kYellow, 10);
  EXPECT_GT(yellow, 1000);

  // Taken after the first draw, so the comparison covers just the repeats: an unchanged label must
  // reuse both its layout and its glyphs.
  int rasterised = FontCache::Instance().rasterised();
  int layouts = FontCache::Instance().layoutsBuilt();
  for (int i = 0; i < 3; ++i) Render();
  EXPECT_EQ(FontCache::Instance().rasterised(), rasterised);
  EXPECT_EQ(FontCache::Instance().layoutsBuilt(), layouts);

  // Moves the text from around x 540 to its right. The first check stops at 530, ten pixels short
  // of the start.
  tm.align = TextAlign::Left;  // starts at the position
  Render();
  EXPECT_EQ(CountNonBackground(0, 880, 530, 1040), 0);
  EXPECT_GT(CountNonBackground(540, 880, 900, 1040), 3000);
}

// A number growing in (a card's pop) is drawn from a few steady sizes scaled
// to each frame's, not rasterised at every pixel size it passes; once at
// rest it is drawn at its own size, pixel for pixel as if it had never moved.
TEST_F(RenderTest, TextGrowingInIsRasterisedAtAFewSizesAndExactlyAtRest) {
  constexpr float kDt = 1.0f / 120;
  // Used twice with the same settings: once for the label that grows in, once for one that is at
  // rest from the start.
  auto label = [&] {
    auto& tm = e.CreateObject("label")->AddComponent<TextMesh>();
    tm.text = "7351";  // drawn by no other test
    tm.fontSize = 0.3f;  // 30 px at rest
    return &tm;
  };
  TextMesh* tm = label();
  // An engine before this one (a relaunch) had counted far more frames.
  FontCache::Instance().SteadySize(0, 10, 1000000);
  FontCache::Instance().EndFrame();
  const int before = FontCache::Instance().rasterised();
  // The scale goes from 0.5 to 1 in 41 frames, so 30 px text passes through 15, 15.375, 15.75 and
  // so on. Rasterising each of those would cost 41 sizes.
  for (int i = 0; i <= 40; ++i) {
    const float s = 0.5f + 0.5f * static_cast<float>(i) / 40;
    tm->transform().localScale = {s, s, 1};
    e.Frame(kDt);
    Render();
  }
  // One more frame at an unchanged scale, after which the label counts as at rest and is drawn at
  // its exact size.
  e.Frame(kDt);
  Render();
  // A copy, because the next Render replaces the pixels.
  const std::vector<std::uint8_t> settled = px;
  // From 15 to 30 px: the first frame's size, the steps 16, 20, 23, 27, 32, then 30 at rest.
  EXPECT_LE(FontCache::Instance().rasterised() - before, 7);
  EXPECT_GT(CountNonBackground(0, 0, W, H), 500);

  e.Destroy(tm->gameObject());
  e.Frame(kDt);
  label();
  e.Frame(kDt);
  Render();
  // Compares the whole frame byte for byte, so even a slight blur left from a scaled size would
  // fail.
  EXPECT_EQ(px, settled);
}

TEST_F(RenderTest, RichTextRunsTakeTheirOwnColours) {
  GameObject* go = e.CreateObject("label");
  auto& tm = go->AddComponent<TextMesh>();
  // Only the first two digits carry a tag; the other two fall back to the component's own colour.
  tm.text = "<color=#00ff00>88</color>88";
  tm.richText = true;
  tm.fontSize = 1;
  tm.color = kRed;
  Render();
  int green = 0, red = 0;
  // The text is centred on x 540 and its halves are equally wide, so the first run lies left of
  // that column and the second right of it.
  for (int y = 880; y < 1040; ++y) {
    for (int x = 380; x < 540; ++x) green += Near(At(x, y), kGreen, 10);
    for (int x = 540; x < 700; ++x) red += Near(At(x, y), kRed, 10);
  }
  EXPECT_GT(green, 500);
  EXPECT_GT(red, 500);
}

TEST_F(RenderTest, GradientBackgroundIsDrawnFirst) {
  auto& g = e.CreateObject("bg")->AddComponent<GradientBackground>();
  g.type = GradientType::Vertical;  // first colour at the top
  g.colors = {kRed, kGreen};
  Sprite({0, 0, 0}, kYellow);
  Render();
  // Rows count from the bottom, so H - 2 is near the top edge and 1 near the bottom.
  EXPECT_TRUE(Near(At(540, H - 2), kRed, 8));
  EXPECT_TRUE(Near(At(540, 1), kGreen, 8));
  // Halfway up the two colours mix equally, about 128 each. The probe is at x 100 to keep clear of
  // the yellow sprite in the centre.
  Rgba mid = At(100, 960);
  EXPECT_NEAR(mid.r, 128, 8);
  EXPECT_NEAR(mid.g, 128, 8);
  EXPECT_TRUE(Near(AtWorld({0, 0, 0}), kYellow));
}

TEST_F(RenderTest, ParticlesDrawAsTintedDots) {
  GameObject* go = e.CreateObject("fx");
  auto& ps = go->AddComponent<ParticleSystem>();
  // The particle system must not start by itself, or its own particles would mix with the one
  // placed by hand.
  ps.playOnAwake = false;
  Particle p;
  p.position = {2, 2, 0};
  p.color = kGreen;
  p.size = 1;
  ps.SetParticles({p});
  // Created after the particles, so if the sorting orders were equal this card would cover the
  // dot. The dot showing proves that its order is higher.
  Sprite({2, 2, 0}, kRed, 0, {2, 2});  // default particle order is above the cards
  Render();
  EXPECT_TRUE(Near(AtWorld({2, 2, 0}), kGreen, 12));
  // The dot reaches 0.5 from its centre and the card 1, so 0.8 to the side is card alone.
  EXPECT_TRUE(Near(AtWorld({2.8f, 2, 0}), kRed));
}

// ------------------------------------------------------------ canvas

TEST_F(RenderTest, CanvasDrawsOverTheWorld) {
  Sprite({0, 0, 0}, kRed, 1000, {4, 4});
  GameObject* canvas = e.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<CanvasScaler>();
  auto image = [&](Vec2 pos, Vec2 size, Color c) -> Image& {
    GameObject* go = e.CreateObject("img", &canvas->transform());
    auto& rt = go->AddComponent<RectTransform>();
    // The canvas image centres are therefore 540 plus x and 960 plus y: (-300, -500) is pixel
    // (240, 460).
    rt.anchoredPosition = pos;  // from the screen centre
    rt.sizeDelta = size;
    auto& img = go->AddComponent<Image>();
    img.color = c;
    return img;
  };
  // Covers 490 to 590 across, so 80 pixels right of the centre the red world sprite, which reaches
  // 740, is visible again.
  image({0, 0}, {100, 100}, kGreen);
  Image& radial = image({-300, -500}, {200, 200}, kYellow);
  radial.fillMethod = FillMethod::Radial360;
  radial.fillOrigin = 2;  // top
  radial.fillClockwise = true;
  radial.fillAmount = 0.5f;  // the right half
  Image& bar = image({300, -500}, {200, 100}, kYellow);
  bar.fillMethod = FillMethod::Horizontal;
  // The bar spans 740 to 940 and a quarter of it is 50 pixels, so it is filled up to 790: 760 is
  // yellow and 820 is background.
  bar.fillAmount = 0.25f;

  GameObject* label = e.CreateObject("label", &canvas->transform());
  auto& lrt = label->AddComponent<RectTransform>();
  lrt.anchoredPosition = {0, 600};
  lrt.sizeDelta = {600, 120};
  auto& text = label->AddComponent<Text>();
  text.text = "Score";
  text.fontSize = 80;
  text.color = kYellow;
  Render();

  EXPECT_TRUE(Near(At(540, 960), kGreen)) << "the canvas covers even a high world order";
  EXPECT_TRUE(Near(At(540 + 80, 960), kRed));
  EXPECT_TRUE(Near(At(240 + 50, 460), kYellow));
  EXPECT_TRUE(IsBackground(At(240 - 50, 460)));
  EXPECT_TRUE(Near(At(840 - 80, 460), kYellow));
  EXPECT_TRUE(IsBackground(At(840 - 20, 460)));
  // The label's box is centred at y 1560 and 120 high, giving rows 1500 to 1620; nothing may be
  // drawn above row 1640.
  EXPECT_GT(CountNonBackground(240, 1500, 840, 1620), 2000);
  EXPECT_EQ(CountNonBackground(0, 1640, W, H), 0);
}

// A canvas image centred on the screen, on a canvas drawn at 1080 / refWidth
// pixels per reference unit.
Image& CentredImage(Engine& e, float refWidth, Vec2 size, const std::string& sprite, Color c) {
  GameObject* canvas = e.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  // The height keeps the screen's 9:16 shape, so the scale is the same both ways. A width of 2160
  // gives 2160 x 3840 and a scale of one half.
  canvas->AddComponent<CanvasScaler>().referenceResolution = {refWidth, refWidth * 16 / 9};
  GameObject* go = e.CreateObject("img", &canvas->transform());
  go->AddComponent<RectTransform>().sizeDelta = size;
  auto& img = go->AddComponent<Image>();
  img.sprite = sprite;
  img.color = c;
  return img;
}

TEST_F(RenderTest, SlicedRoundedImagesKeepCircularCornersAtAnySize) {
  // "rounded" is a 128 px box, inset one pixel, with corners of radius 25.6 px
  // and a 28 px slice border.
  const float kRadius = 25.6f, kInset = 1, kBorder = 28;
  struct Case {
    const char* what;
    float refWidth;
    Vec2 size;  // reference units
    Color color;
  };
  // Scales and sizes are chosen so that the border is whole, halved, fractional or squeezed. In
  // the 33 high bar two 28 px borders do not fit, so the corners have to shrink.
  const Case cases[] = {
      {"wide button", 1080, {900, 150}, kGreen},
      {"canvas at half scale", 2160, {1000, 200}, kGreen},
      // Patch edges off whole pixels (20.16 px borders) must leave no gaps or doubled seams.
      {"translucent at a fractional scale", 1500, {900, 150}, {0, 1, 0, 0.5f}},
      {"bar thinner than two borders: round ends", 1080, {600, 33}, kGreen},
      {"tall panel", 1080, {200, 700}, kYellow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (GameObject* old = e.Find("Canvas")) e.Destroy(old);
    e.Frame(0.01f);
    CentredImage(e, c.refWidth, c.size, "rounded", c.color);
    Render();
    const float scale = 1080 / c.refWidth;
    // Borders that do not fit are scaled down together so that corners stay circular: for the bar,
    // 33 / 56 is 0.59, turning the radius of 25.6 into about 15.1.
    const float shrink = std::min({1.0f, c.size.x / (2 * kBorder), c.size.y / (2 * kBorder)});
    const float radius = kRadius * scale * shrink, inset = kInset * scale * shrink;
    const Vec2 half = c.size * (scale / 2);
    const Color bg = cam->backgroundColor;
    // What the eye should see: the colour laid over the background by its own alpha. Overlapping
    // patches would blend twice and come out stronger than this.
    const Color fill = Color::Lerp(bg, {c.color.r, c.color.g, c.color.b, 1}, c.color.a);
    int wrongInside = 0, wrongOutside = 0, inside = 0;
    // Three pixels more on each side, so that paint spilling outside the image is counted as well.
    for (int y = static_cast<int>(960 - half.y) - 3; y < static_cast<int>(960 + half.y) + 3; ++y)
      for (int x = static_cast<int>(540 - half.x) - 3; x < static_cast<int>(540 + half.x) + 3; ++x) {
        // Measured at the pixel's centre; negative is inside. Pixels within 1.2 of the edge are
        // left out because smoothing mixes them with the background.
        const float d = sdf::Box({x + 0.5f - 540, y + 0.5f - 960}, {}, {half.x - inset, half.y - inset}, radius);
        if (d < -1.2f) {
          ++inside;
          wrongInside += !Near(At(x, y), fill);
        } else if (d > 1.2f) {
          wrongOutside += !IsBackground(At(x, y));
        }
      }
    // Without this, a box too small to hold any inside pixel would pass with nothing checked.
    EXPECT_GT(inside, 0);
    EXPECT_EQ(wrongInside, 0) << "filled inside the circular-cornered box";
    EXPECT_EQ(wrongOutside, 0) << "background outside it";
    // The same probes at the four corners agree: inset a quarter radius along
    // the diagonal is cut away, inset half a radius is filled.
    const float x0 = 540 - half.x, x1 = 540 + half.x, y0 = 960 - half.y, y1 = 960 + half.y;
    // The signs point from a corner towards the middle: sx 1 starts at the left edge and goes
    // right, sx -1 starts at the right edge and goes left.
    for (auto corner : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) {
      const int sx = corner.first, sy = corner.second;  // plain names: lambdas may capture them
      const float cx = sx > 0 ? x0 : x1, cy = sy > 0 ? y0 : y1;
      auto probe = [&](float k) {
        return At(static_cast<int>(cx + sx * k * radius), static_cast<int>(cy + sy * k * radius));
      };
      // At a quarter radius the point is 0.75 x 1.41 = 1.06 radii from the centre of the corner's
      // circle, just outside it. At half a radius it is 0.71 radii away, well inside.
      EXPECT_TRUE(IsBackground(probe(0.25f))) << sx << "," << sy;
      EXPECT_TRUE(Near(probe(0.5f), fill)) << sx << "," << sy;
    }
    EXPECT_TRUE(Near(At(static_cast<int>(x0 + 2 * inset + 1), 960), fill)) << "the middle of the left edge";
  }
}

TEST_F(RenderTest, SlicedImageAtItsOwnSizeAndFilledSlicedImagesDrawAsBefore) {
  // At its own size a sliced sprite is the sprite, pixel for pixel.
  Image& square = CentredImage(e, 1080, {128, 128}, "rounded", kGreen);
  Render();
  const SpriteImage* sprite = SpriteLibrary::Instance().Get("rounded");
  ASSERT_NE(sprite, nullptr);
  int mismatched = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      Color want = Color::Lerp(cam->backgroundColor, kGreen, sprite->AlphaAt(x, y));
      // The image starts at 540 - 64 = 476. Sprite rows run down while screen rows run up, so
      // sprite row 0 is screen row 1023 and row 127 is 896.
      mismatched += !Near(At(476 + x, 960 + 63 - y), want, 2);
    }
  EXPECT_EQ(mismatched, 0);

  // Fill amounts keep the whole sprite stretched: a wide bar's corners are
  // long ellipses, so just past where a sliced corner would end is still cut.
  square.rectTransform()->sizeDelta = {900, 150};
  square.fillMethod = FillMethod::Horizontal;
  // The bar runs from 90 to 990, so half of it ends at 540: 530 is filled and 550 is not.
  square.fillAmount = 0.5f;
  Render();
  EXPECT_TRUE(Near(At(100, 960), kGreen));
  EXPECT_TRUE(Near(At(530, 960), kGreen));
  EXPECT_TRUE(IsBackground(At(550, 960))) << "the unfilled half";
  // Stretching 128 to 900 x 150 makes the corner about 180 wide and 30 high. This point, 30 in and
  // 4 down, lies in that cut, while a sliced corner, over after about 27 pixels, would have filled
  // it.
  EXPECT_TRUE(IsBackground(At(90 + 30, 1035 - 4))) << "stretched corner";
}

// The draw list behind the pixels: every drawn pixel lies inside a listed
// item's bounds, each item's bounds hold drawn pixels, and the texts read as
// a player reads them.
TEST_F(RenderTest, TheFrameRecordSaysWhatThePixelsShowAndWhere) {
  Sprite({-2, 3, 0}, kRed, 0, {2, 1});
  GameObject* label = e.CreateObject("label");
  label->transform().SetPosition({0, -3, 0});
  auto& tm = label->AddComponent<TextMesh>();
  // Two runs in one label, so the record has to keep them as two items and still read as one text.
  tm.text = "<color=#00ff00>20</color>48";
  tm.richText = true;
  tm.fontSize = 1;
  tm.color = kYellow;
  GameObject* canvas = e.CreateObject("Canvas");
  canvas->AddComponent<Canvas>().sortingOrder = 3;
  canvas->AddComponent<CanvasScaler>();
  GameObject* panel = e.CreateObject("Panel", &canvas->transform());
  auto& prt = panel->AddComponent<RectTransform>();
  prt.anchoredPosition = {300, 500};
  prt.sizeDelta = {200, 100};
  panel->AddComponent<Image>().color = kGreen;  // no sprite: a plain rect
  GameObject* score = e.CreateObject("Score", &canvas->transform());
  auto& srt = score->AddComponent<RectTransform>();
  srt.anchoredPosition = {-200, 600};
  srt.sizeDelta = {400, 120};
  auto& text = score->AddComponent<Text>();
  text.text = "1234";
  text.fontSize = 80;

  e.screenSize = {W, H};
  // Drawn through a target held here and not through the fixture, because the record belongs to
  // the target's renderer and is read while the target is alive.
  sdl::OffscreenTarget target(W, H);
  target.Render(e);
  px = target.Pixels();
  const FrameRecord& f = target.renderer()->lastFrame();

  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"2048", "1234"})) << "world first, tags dropped";
  EXPECT_EQ(f.Count(DrawKind::Text, DrawLayer::World), 2) << "the rich text's two runs";
  EXPECT_EQ(f.Count(DrawKind::Rect, DrawLayer::Canvas), 1);
  const DrawItem* sprite = f.FindSprite("white");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->layer, DrawLayer::World);
  EXPECT_EQ(sprite->object, "sprite");
  // Centre (-2, 3) and size 2 x 1 give x from -3 to -1 and a top at 3.5: 540 - 300 = 240 and 960 +
  // 350 = 1310.
  EXPECT_NEAR(sprite->screen.min.x, 240, 0.01f);
  EXPECT_NEAR(sprite->screen.max.y, 1310, 0.01f);
  // The middle of the label falls at the joint between the two runs, and the run that is hit still
  // reports the label's whole text.
  EXPECT_EQ(f.TextAt(cam->WorldToScreenPoint({0, -3, 0}).xy())->text, "2048");
  ASSERT_NE(f.TextOf("Score"), nullptr);
  EXPECT_EQ(f.TextOf("Score")->layer, DrawLayer::Canvas);
  EXPECT_EQ(f.TextAt({0, 0}), nullptr);

  std::vector<Rect2> bounds;
  for (const DrawItem& d : f.items) bounds.push_back(d.screen);
  // First direction: a drawn pixel outside the listed bounds means something was drawn without
  // being recorded.
  int outside = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (!IsBackground(At(x, y)) &&
          std::none_of(bounds.begin(), bounds.end(), [&](const Rect2& b) { return b.Contains({x + 0.5f, y + 0.5f}); }))
        ++outside;
  EXPECT_EQ(outside, 0) << "nothing is drawn where the list says nothing is";
  // Other direction: an item whose bounds hold no drawn pixel would be a record of something the
  // player cannot see.
  for (const DrawItem& d : f.items) {
    SCOPED_TRACE(d.object + " " + d.text);
    EXPECT_GT(CountNonBackground(static_cast<int>(d.screen.min.x), static_cast<int>(d.screen.min.y),
                                 static_cast<int>(d.screen.max.x), static_cast<int>(d.screen.max.y)),
              0);
  }
}

// Headless, the list is made only when asked for, after a frame: no sprite is
// painted and no text rasterised for it.
TEST(HeadlessBackendScreen, ListedWhenAskedWithoutPaintingOrRasterising) {
  Log::SetConsole(false);
  // Static because the painter stays in the shared library after this test has returned.
  static int painted = 0;
  SpriteLibrary::Instance().Register("CountedPaint", [] {
    ++painted;
    SpriteImage img;
    img.w = img.h = 2;
    img.rgba.assign(16, 255);
    return img;
  });
  Engine e;
  HeadlessBackend backend;
  e.SetBackend(&backend);
  e.CreateObject("Main Camera")->AddComponent<Camera>();
  auto& sr = e.CreateObject("dot")->AddComponent<SpriteRenderer>();
  sr.sprite = "CountedPaint";
  auto& tm = e.CreateObject("label")->AddComponent<TextMesh>();
  tm.text = "42";
  // Earlier tests may have rasterised text already, so just the growth from here on is judged.
  const int rasterised = FontCache::Instance().rasterised();

  e.Frame(1.0f / 120);
  const FrameRecord& f = backend.Screen(e);
  ASSERT_NE(f.FindSprite("CountedPaint"), nullptr);
  EXPECT_EQ(f.Texts(), std::vector<std::string>{"42"});
  // Changed after the frame ended, so the list still has to answer with the text that frame
  // showed.
  tm.text = "43";
  EXPECT_EQ(backend.Screen(e).Texts(), std::vector<std::string>{"42"}) << "the last frame's, until the next";
  e.Frame(1.0f / 120);
  EXPECT_EQ(backend.Screen(e).Texts(), std::vector<std::string>{"43"});
  EXPECT_EQ(painted, 0);
  EXPECT_EQ(FontCache::Instance().rasterised(), rasterised);
  // The backend is declared after the engine and so is destroyed first; detaching it keeps the
  // engine from holding a pointer to a dead object.
  e.SetBackend(nullptr);
}

TEST_F(RenderTest, RenderToPngWritesTheFrame) {
  Sprite({0, 0, 0}, kRed);
  // The process id keeps test runs going on at the same time from writing the same file.
  std::string path = (std::filesystem::temp_directory_path() / ("cascade_shot_" + std::to_string(::getpid()) + ".png")).string();
  ASSERT_TRUE(sdl::RenderToPng(e, path, 540, 960));
  SDL_Surface* s = eng::sdl::LoadPng(path);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 540);
  EXPECT_EQ(s->h, 960);
  SDL_FreeSurface(s);
  std::filesystem::remove(path);
  // The screenshot's size stays set as the engine's screen size after the call.
  EXPECT_EQ(e.screenSize, Vec2(540, 960));

  EXPECT_FALSE(sdl::RenderToPng(e, "/nonexistent-dir/x.png", 100, 100));
  EXPECT_TRUE(log.Contains("Screenshot: cannot write /nonexistent-dir/x.png"));
}

// ------------------------------------------------------------ window backend

struct PauseProbe : Component {
  // Keeps each call in order, so a pause reported twice is seen and not just the last state.
  std::vector<bool> pauses;
  int quits = 0;
  void OnApplicationPause(bool p) override { pauses.push_back(p); }
  void OnApplicationQuit() override { ++quits; }
};

// Hands made-up SDL events straight to a backend that never opens a window; SetSizes supplies the
// sizes a window would report. The drawable is twice the window, so a position left in window
// units would fail. Tests send events, then run a frame before reading the input. The probe
// belongs to the engine and is valid as long as it is.
class RenderBackendEvents : public ::testing::Test {
 protected:
  Engine e;
  sdl::SdlBackend backend;
  PauseProbe* probe = nullptr;

  void SetUp() override {
    probe = &e.CreateObject("probe")->AddComponent<PauseProbe>();
    backend.SetSizes({540, 960}, {1080, 1920});  // a 2x high-DPI window
    e.Frame(0.01f);
  }
  void Send(SDL_Event ev) { backend.HandleEvent(e, ev); }
  static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event ev{};
    ev.type = type;
    // The members of an SDL event share storage, so just the one that matches the type is filled
    // in.
    if (type == SDL_MOUSEMOTION) {
      ev.motion.x = x;
      ev.motion.y = y;
      ev.motion.which = which;
    } else {
      ev.button.x = x;
      ev.button.y = y;
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.which = which;
    }
    return ev;
  }
  // SDL gives finger positions as fractions of the window from its top left corner, not as pixels.
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.fingerId = id;
    ev.tfinger.x = x;
    ev.tfinger.y = y;
    return ev;
  }
  static SDL_Event Window(Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    return ev;
  }
  static SDL_Event KeyEvent(Uint32 type, SDL_Keycode k, bool repeat = false) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.keysym.sym = k;
    ev.key.repeat = repeat;
    return ev;
  }
};

TEST_F(RenderBackendEvents, MouseIsTouchZeroInDrawablePixelsFromTheBottom) {
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
  e.Frame(0.01f);
  ASSERT_EQ(e.input().touchCount(), 1);
  EXPECT_EQ(e.input().GetTouch(0).phase, TouchPhase::Began);
  // Window (100, 200) doubles to (200, 400), and counting from the bottom turns 400 into 1520.
  EXPECT_EQ(e.input().GetTouch(0).position, Vec2(200, 1920 - 400));
  Send(Mouse(SDL_MOUSEMOTION, 110, 210));
  Send(Mouse(SDL_MOUSEMOTION, 120, 100, SDL_TOUCH_MOUSEID));  // synthesized from a finger: ignored
  e.Frame(0.01f);
  EXPECT_EQ(e.input().GetTouch(0).phase, TouchPhase::Moved);
  // The motion to (110, 210) counts, giving (220, 1500). Had the synthesized one been taken, this
  // would read (240, 1720).
  EXPECT_EQ(e.input().GetTouch(0).position, Vec2(220, 1920 - 420));
  Send(Mouse(SDL_MOUSEBUTTONUP, 110, 210));
  e.Frame(0.01f);
  EXPECT_EQ(e.input().GetTouch(0).phase, TouchPhase::Ended);
  // An ended touch is reported for one frame and is gone in the next.
  e.Frame(0.01f);
  EXPECT_EQ(e.input().touchCount(), 0);
  Send(Mouse(SDL_MOUSEMOTION, 300, 300));  // hovering is not a touch
  e.Frame(0.01f);
  EXPECT_EQ(e.input().touchCount(), 0);
}

TEST_F(RenderBackendEvents, OnlyTheFirstFingerPlays) {
  Send(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f));
  Send(Finger(SDL_FINGERDOWN, 8, 0.75f, 0.75f));
  e.Frame(0.01f);
  ASSERT_EQ(e.input().touchCount(), 1);
  // The touch gets id 0 and not SDL's 7. The position is a quarter of 1080 across and three
  // quarters of 1920 up, as SDL measures from the top.
  EXPECT_EQ(e.input().GetTouch(0).fingerId, 0);
  EXPECT_EQ(e.input().GetTouch(0).position, Vec2(270, 1440));
  Send(Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
  Send(Finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
  e.Frame(0.01f);
  // The second finger moved and lifted in between, yet the first must neither move nor end.
  EXPECT_EQ(e.input().GetTouch(0).phase, TouchPhase::Stationary);
  Send(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
  e.Frame(0.01f);
  EXPECT_EQ(e.input().GetTouch(0).phase, TouchPhase::Ended);
  // The lift carries its own position, which is used although no motion event came before it.
  EXPECT_EQ(e.input().GetTouch(0).position, Vec2(540, 960));
}

TEST_F(RenderBackendEvents, KeysAndTypedText) {
  Send(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
  Send(KeyEvent(SDL_KEYDOWN, SDLK_a));
  Send(KeyEvent(SDL_KEYDOWN, SDLK_7));
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The accent takes two bytes and the euro sign three, so a decoder that went byte by byte would
  // give six characters; the check below expects three code points.
  std::strcpy(text.text.text, "a\xC3\xA9\xE2\x82\xAC");  // a, e-acute, euro
  Send(text);
  e.Frame(0.01f);
  // Escape must also answer as the back key, which the game asks for by that name.
  EXPECT_TRUE(e.input().GetKeyDown(kBackKey));
  EXPECT_TRUE(e.input().GetKeyDown(Key::A));
  EXPECT_TRUE(e.input().GetKeyDown(Key::Num7));
  EXPECT_EQ(e.input().typed(), (std::vector<std::uint32_t>{'a', 0xE9, 0x20AC}));

  Send(KeyEvent(SDL_KEYDOWN, SDLK_a, true));  // held letters do not repeat presses
  Send(KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE));
  e.Frame(0.01f);
  EXPECT_FALSE(e.input().GetKeyDown(Key::A));
  EXPECT_TRUE(e.input().GetKeyDown(Key::Backspace));
  Send(KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, true));  // Backspace does, for deleting
  e.Frame(0.01f);
  EXPECT_TRUE(e.input().GetKeyDown(Key::Backspace));
  Send(KeyEvent(SDL_KEYUP, SDLK_ESCAPE));
  e.Frame(0.01f);
  EXPECT_TRUE(e.input().GetKeyUp(Key::Escape));
  // In the frame that reports the release, the key no longer counts as held.
  EXPECT_FALSE(e.input().GetKey(Key::Escape));
}

TEST_F(RenderBackendEvents, FocusAndMinimiseReachThePauseHandlerOnce) {
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
  Send(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  Send(Window(SDL_WINDOWEVENT_MINIMIZED));
  // Checked without running a frame, so the handler is called while the event is handled. Two
  // events lead to one pause, because the window was already inactive after the first.
  EXPECT_EQ(probe->pauses, std::vector<bool>{true});
  Send(Window(SDL_WINDOWEVENT_RESTORED));
  EXPECT_EQ(probe->pauses, std::vector<bool>{true}) << "still without focus";
  Send(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false}));
  for (int i = 0; i < 3; ++i) e.Frame(0.01f);  // began, ended, gone
  EXPECT_EQ(e.input().touchCount(), 0) << "a drag cut off by the focus loss ends";
}

TEST_F(RenderBackendEvents, ClosingTheWindowOrASignalEndsRunWithTheQuitHandler) {
  // Sent before Run starts, so the request has to be kept until the loop looks at it; otherwise
  // Run would not return.
  Send(Window(SDL_WINDOWEVENT_CLOSE));
  e.Run(backend);
  EXPECT_EQ(probe->quits, 1);

  struct sigaction oldInt {}, oldTerm {};
  // Called without a new action this just reads the current one, so both can be put back after the
  // test.
  sigaction(SIGINT, nullptr, &oldInt);
  sigaction(SIGTERM, nullptr, &oldTerm);
  sdl::SdlBackend::InstallQuitSignalHandlers();
  sdl::SdlBackend other;
  // The handler has run by the time raise returns, so the flag can be checked at once.
  std::raise(SIGTERM);
  EXPECT_TRUE(sdl::SdlBackend::QuitSignalled());
  // A backend that received no event stops as well: the signal's flag is shared by the process and
  // not kept per window.
  EXPECT_FALSE(other.PollEvents(e));
  // Left set, the flag would end polling in later tests too.
  sdl::SdlBackend::ClearQuitSignal();
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
}

TEST(RenderDisplay, WithoutADisplayVariableThereIsNoDisplay) {
  // Copied into strings because the pointers from getenv may not survive the unsetenv calls below.
  std::optional<std::string> x, wl;
  if (const char* v = std::getenv("DISPLAY")) x = v;
  if (const char* v = std::getenv("WAYLAND_DISPLAY")) wl = v;
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  std::string reason;
  EXPECT_FALSE(sdl::SdlBackend::DisplayAvailable(&reason));
  EXPECT_NE(reason.find("DISPLAY"), std::string::npos) << reason;
  // Put back only if it was set before, so that no empty variable appears where there was none.
  if (x) ::setenv("DISPLAY", x->c_str(), 1);
  if (wl) ::setenv("WAYLAND_DISPLAY", wl->c_str(), 1);
}

// Runs only where a display exists (for example under xvfb-run).
TEST(RenderWindow, OpensDrawsAndReportsItsDrawableSize) {
  if (!sdl::SdlBackend::DisplayAvailable()) GTEST_SKIP() << "no display";
  Log::SetConsole(false);
  Engine e;
  auto* go = e.CreateObject("Main Camera");
  go->AddComponent<Camera>();
  auto& sr = e.CreateObject("card")->AddComponent<SpriteRenderer>();
  sr.sprite = "rounded";
  sdl::SdlBackend backend;
  sdl::SdlBackend::Options o;
  o.hidden = true;
  o.vsync = false;
  ASSERT_TRUE(backend.Open(o));
  e.targetFrameRate = 200;
  e.SetBackend(&backend);
  for (int i = 0; i < 3; ++i) {
    // Polled before each frame, as in a real loop; false would mean the window had asked to quit.
    ASSERT_TRUE(backend.PollEvents(e));
    e.Frame(backend.NextFrameTime(e));
  }
  EXPECT_GE(e.screenSize.x, 180);
  EXPECT_GT(e.screenSize.y, e.screenSize.x) << "portrait";
  EXPECT_EQ(backend.renderer()->lastFrame().Sprites("rounded").size(), 1u);
  // Detached before the backend, declared later than the engine, is destroyed ahead of it.
  e.SetBackend(nullptr);
}

// F11 and Alt+Enter belong to the window: they switch fullscreen, the game
// never sees them, and the choice is handed out to be kept.
TEST(RenderWindow, SwitchesFullscreenOnItsOwnKeys) {
  if (!sdl::SdlBackend::DisplayAvailable()) GTEST_SKIP() << "no display";
  Log::SetConsole(false);
  Engine e;
  sdl::SdlBackend backend;
  sdl::SdlBackend::Options o;
  o.hidden = true;
  o.vsync = false;
  // Starting in fullscreen makes the first key switch it off, so both directions are covered.
  o.fullscreen = true;
  std::vector<bool> told;
  o.onFullscreen = [&](bool on) { told.push_back(on); };
  ASSERT_TRUE(backend.Open(o));
  EXPECT_TRUE(backend.fullscreen());
  // Asks SDL as well, so the backend's own flag cannot be right while the window is not.
  EXPECT_NE(SDL_GetWindowFlags(backend.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  // Sends the press and the release and then runs a frame, so that a key let through by mistake
  // would have reached the input by the checks.
  auto key = [&](SDL_Keycode k, Uint16 mod) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event ev{};
      ev.type = type;
      ev.key.keysym.sym = k;
      ev.key.keysym.mod = mod;
      backend.HandleEvent(e, ev);
    }
    e.Frame(0.01f);
  };
  key(SDLK_F11, KMOD_NONE);
  EXPECT_FALSE(backend.fullscreen());
  EXPECT_EQ(SDL_GetWindowFlags(backend.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  key(SDLK_RETURN, KMOD_LALT);
  EXPECT_TRUE(backend.fullscreen());
  // Two entries for two key presses: opening in fullscreen is not reported, since the caller asked
  // for that itself.
  EXPECT_EQ(told, (std::vector<bool>{false, true}));
  EXPECT_FALSE(e.input().GetKeyDown(Key::Return));
  // Enter alone is the game's.
  SDL_Event enter{};
  enter.type = SDL_KEYDOWN;
  enter.key.keysym.sym = SDLK_RETURN;
  backend.HandleEvent(e, enter);
  e.Frame(0.01f);
  // The same key without Alt reaches the game and leaves the window as it was, so the modifier
  // decides.
  EXPECT_TRUE(e.input().GetKeyDown(Key::Return));
  EXPECT_TRUE(backend.fullscreen());
}

// OpenGL on the CPU holds tens of MB for no speed: the window a player gets
// draws in software there, on a GPU through OpenGL.
TEST(RenderWindow, DrawsInSoftwareWhereOpenGlRunsOnTheCpu) {
  if (!sdl::SdlBackend::DisplayAvailable()) GTEST_SKIP() << "no display";
  Log::SetConsole(false);
  sdl::SdlBackend::Options o;
  o.hidden = true;
  o.vsync = false;
  std::string gl;
  {
    // OpenGL is forced here to learn which device would run it. The block closes this window and
    // drops the setting before the second window makes its own choice.
    cascade::testsupport::EnvVar env("CASCADE_RENDERER", "opengl");
    sdl::SdlBackend window;
    ASSERT_TRUE(window.Open(o));
    gl = sdl::GlRendererName(window.renderer()->target());
  }
  if (gl.empty()) GTEST_SKIP() << "no OpenGL here";
  cascade::testsupport::EnvVar env("CASCADE_RENDERER", nullptr);
  sdl::SdlBackend window;
  ASSERT_TRUE(window.Open(o));
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(window.renderer()->target(), &info);
  // An equality, so it tests both ways: software where OpenGL runs on the CPU, and not software
  // where a GPU does the work.
  EXPECT_EQ((info.flags & SDL_RENDERER_SOFTWARE) != 0, sdl::OnTheCpu(gl)) << gl << ": " << info.name;
  EXPECT_EQ(window.renderer()->backBufferKept(), sdl::OnTheCpu(gl)) << "the window surface holds the last frame";
}

}  // namespace

// Painting asks a shape's distance once per tile where the tile lies wholly
// outside or inside its edge: every pixel must still get the coverage (or
// the glow) its own distance gives.
TEST(SpritePaint, TiledShapesPaintWhatEachPixelsDistanceGives) {
  using sdf::V;
  const std::vector<V> star = sdf::Star({0.1f, -0.05f}, 0.8f, 0.3f, 5, 90);
  struct Case {
    const char* what;
    std::function<float(V)> shape;
  };
  // The shapes are picked to trip up a test made once per tile: curved and pointed edges, a hole,
  // a line far thinner than a tile, and a speck that no tile's sample need hit.
  const std::vector<Case> cases{
      {"a disc", [](V q) { return sdf::Circle(q, {0.2f, 0.1f}, 0.55f); }},
      {"a star", [&](V q) { return sdf::Polygon(q, star) - 0.02f; }},
      {"a thin ring", [](V q) { return std::abs(sdf::Circle(q, {}, 0.7f)) - 0.01f; }},
      {"a box cut by a disc", [](V q) { return sdf::Cut(sdf::Box(q, {}, {0.8f, 0.5f}, 0.1f), sdf::Circle(q, {0.6f, 0.4f}, 0.4f)); }},
      {"a speck", [](V q) { return sdf::Circle(q, {-0.71f, 0.63f}, 0.004f); }},
  };
  constexpr int kSize = 100;  // not a whole number of tiles
  for (const Case& c : cases) {
    sdf::Paint fill(kSize), glow(kSize), mask(kSize);
    fill.Fill(c.shape, Color::White());
    glow.Glow(c.shape, Color::White(), 0.06f);
    // A distance of -1 everywhere fills the whole image, so after the mask just the shape's own
    // coverage is left and can be compared with the plain fill.
    mask.Fill([](V) { return -1.0f; }, Color::White());
    mask.Mask(c.shape);
    const SpriteImage f = fill.Done(), g = glow.Done(), m = mask.Done();
    const float unit = fill.unit();
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // The pixel's centre in shape units, with x from -1 at the left and y turned so that up is
        // positive.
        const V p{(static_cast<float>(x) + 0.5f) / unit - 1, 1 - (static_cast<float>(y) + 0.5f) / unit};
        const float d = c.shape(p);
        // Coverage is one half on the edge and falls to zero half a pixel outside. With 50 pixels
        // per unit, a distance of 0.005 is a quarter pixel and gives 0.25.
        const float coverage = std::clamp(0.5f - d * unit, 0.0f, 1.0f);
        // Full inside, then a bell curve outside: at a distance equal to the width of 0.06 it is
        // exp(-0.5), about 0.61.
        const float glowed = d <= 0 ? 1.0f : std::exp(-(d * d) / (2 * 0.06f * 0.06f));
        // Alpha is stored in 8 bits, so correct rounding may be off by half a step; the small
        // extra allows for float error.
        ASSERT_NEAR(f.AlphaAt(x, y), coverage, 0.5f / 255 + 1e-6f) << c.what << " filled at " << x << "," << y;
        ASSERT_NEAR(m.AlphaAt(x, y), coverage, 0.5f / 255 + 1e-6f) << c.what << " masked at " << x << "," << y;
        ASSERT_NEAR(g.AlphaAt(x, y), glowed, 1.0f / 255) << c.what << " glowing at " << x << "," << y;
      }
  }
}
