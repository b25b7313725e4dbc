// The stb_truetype fonts (the browser's) beside SDL2_ttf's (the desktop's):
// the game's own strings lay out to the same sizes, Chinese falls back alike,
// rasterised strings carry their ink where the glyphs are, and the game drawn
// with either looks the same.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/backends/sdl/png_file.hpp"
#include "platform/render/font_face.hpp"
#include "platform/render/text.hpp"
#include "test_support.hpp"

using namespace eng;
using cascade::testsupport::EnvVar;
using cascade::testsupport::RunCommand;
using cascade::testsupport::TempDir;

namespace {

// Reads and parses the language file at each call. A key the file lacks gives "?" and no error,
// while a file that cannot be opened makes the JSON parser throw.
std::string Term(const std::string& lang, const std::string& key) {
  std::ifstream in(std::string(CASCADE_SOURCE_DIR) + "/assets/i18n/" + lang + ".json");
  return nlohmann::json::parse(in).value(key, std::string("?"));
}

std::string FontFile(const std::string& name) { return std::string(CASCADE_SOURCE_DIR) + "/assets/fonts/" + name; }

struct Pair {
  FontCache ttf{MakeTtfFonts()};
  FontCache stb{MakeStbFonts()};
};
Pair& Fonts() {
  static Pair p;
  return p;
}

bool Close(float want, float got, float share) { return std::fabs(want - got) <= want * share + 1; }

TEST(StbFonts, LayOutTheGamesStringsAsSdlTtfDoes) {
  struct Case {
    const char* lang;
    const char* key;
    float wrap;
  };
  const Case cases[] = {{"en", "NewBest", 0},      {"en", "HowToPlayBody", 900}, {"fr", "Discard", 0},
                        {"fr", "NewBest", 0},      {"de", "Challenges", 0},      {"de", "Next", 0},
                        {"de", "LevelUpUndo", 700}, {"zh-Hans", "Play", 0},       {"zh-Hans", "HowToPlayBody", 900}};
  for (const Case& c : cases)
    for (const char* font : {"DejaVuSans-Bold", "DejaVuSans"})
      for (float px : {18.0f, 40.0f, 96.0f}) {
        TextRequest req;
        req.runs = {TextRun{Term(c.lang, c.key)}};
        req.font = font;
        req.px = px;
        req.wrapWidth = c.wrap;
        const TextLayout& want = Fonts().ttf.Layout(req);
        const TextLayout& got = Fonts().stb.Layout(req);
        SCOPED_TRACE(testing::Message() << c.lang << " " << c.key << " " << font << " " << px);
        ASSERT_GT(want.width, 0);
        EXPECT_EQ(got.lineWidths.size(), want.lineWidths.size()) << "wraps at the same words";
        // Chinese breaks between characters, so a wrapped line may hold one more or fewer.
        const bool oneCharacter = c.wrap > 0 && std::fabs(want.width - got.width) <= px;
        // At 40 px a wanted width of 880 allows 27.4 px of difference, less than one Chinese
        // character of about 40 px, so a line broken one character sooner would fail without the
        // second condition. That condition covers every wrapped string, whatever its language.
        EXPECT_TRUE(Close(want.width, got.width, 0.03f) || oneCharacter) << want.width << " vs " << got.width;
        EXPECT_TRUE(Close(want.height, got.height, 0.03f)) << want.height << " vs " << got.height;
      }
}

// "最高分 2048": the Chinese from the fallback font, the number from the
// chosen one, in both.
TEST(StbFonts, ChineseComesFromTheFallbackFontInBoth) {
  for (const std::string& text : {Term("zh-Hans", "Best") + " 2048", Term("zh-Hans", "NewBest")}) {
    TextRequest req;
    req.runs = {TextRun{text}};
    req.px = 40;
    const TextLayout& want = Fonts().ttf.Layout(req);
    const TextLayout& got = Fonts().stb.Layout(req);
    ASSERT_EQ(got.pieces.size(), want.pieces.size()) << text;
    EXPECT_NE(got.pieces[0].font.find("DroidSansFallback"), std::string::npos) << got.pieces[0].font;
    for (std::size_t i = 0; i < got.pieces.size(); ++i) {
      EXPECT_EQ(got.pieces[i].font, want.pieces[i].font) << i;
      EXPECT_EQ(got.pieces[i].text, want.pieces[i].text) << i;
      EXPECT_TRUE(Close(want.pieces[i].x, got.pieces[i].x, 0.03f)) << i;
    }
  }
}

// Pixels are four bytes, row after row with no padding, and alpha is the fourth: with w 10, pixel
// (2, 1) is at (10 + 2) * 4 + 3 = 51. Nothing checks the bounds, so callers keep x below w and y
// below h.
int Alpha(const TextBitmap& b, int x, int y) {
  return b.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(b.w) + static_cast<std::size_t>(x)) * 4 + 3];
}

// Overlap of the pixels over half covered, out of those either covers: the
// strings are drawn by different rasterisers, but the glyphs sit in the same
// places and shapes.
TEST(StbFonts, ARasterisedStringHasItsInkWhereTheGlyphsAre) {
  struct Case {
    const char* font;
    std::string text;
  };
  const Case cases[] = {{"DejaVuSans-Bold.ttf", "2048"},
                        {"DejaVuSans-Bold.ttf", Term("de", "Next")},
                        {"DejaVuSans.ttf", "Jqpg, fly"},
                        {"DroidSansFallback.ttf", Term("zh-Hans", "Play")}};
  for (const Case& c : cases) {
    TextPiece piece;
    piece.text = c.text;
    piece.font = FontFile(c.font);
    piece.px = 48;
    const TextBitmap* want = Fonts().ttf.Bitmap(piece);
    const TextBitmap* got = Fonts().stb.Bitmap(piece);
    ASSERT_TRUE(want && got) << c.text;
    // Alpha relies on this size when it computes offsets, so a padded or short buffer must stop
    // the test before any pixel is read.
    ASSERT_EQ(got->rgba.size(), static_cast<std::size_t>(got->w) * static_cast<std::size_t>(got->h) * 4);
    EXPECT_NEAR(got->w, want->w, 1) << c.text;
    EXPECT_NEAR(got->h, want->h, 1) << c.text;
    int both = 0, either = 0;
    bool white = true;
    for (int y = 0; y < std::min(got->h, want->h); ++y)
      for (int x = 0; x < std::min(got->w, want->w); ++x) {
        const bool a = Alpha(*want, x, y) > 127, b = Alpha(*got, x, y) > 127;
        both += a && b;
        either += a || b;
      }
    for (std::size_t i = 0; i < got->rgba.size(); i += 4)
      white = white && got->rgba[i] == 255 && got->rgba[i + 1] == 255 && got->rgba[i + 2] == 255;
    EXPECT_TRUE(white) << "white, the coverage in alpha alone";
    ASSERT_GT(either, 100) << c.text;
    // Pixels neither covers do not count, so empty background cannot raise the share: 850 shared
    // out of 1000 gives 0.85 and passes, 780 fails.
    EXPECT_GT(static_cast<float>(both) / static_cast<float>(either), 0.8f) << c.text;
  }
}

// Only the fallback font lacks a bold file, and no file has italics: both are
// synthesised, keep SDL2_ttf's widths and change the ink as it does.
TEST(StbFonts, SynthesisedBoldAndItalicKeepTheWidthsAndChangeTheInk) {
  const std::string text = Term("zh-Hans", "Challenges");
  // Sums the alpha of the rendered string and, if asked, measures its slant: the alpha-weighted
  // mean x of the upper half minus that of the lower half. Means of 104 and 100 give a lean of 4,
  // and a positive lean points right at the top. The lambda returns a value, so it can use EXPECT
  // but not gtest's ASSERT.
  auto ink = [](FontFace& f, const std::string& s, double* lean) {
    TextBitmap b;
    EXPECT_TRUE(f.Render(s, b));
    long sum = 0;
    double top = 0, bottom = 0, topN = 0, bottomN = 0;
    for (int y = 0; y < b.h; ++y)
      for (int x = 0; x < b.w; ++x) {
        const int a = Alpha(b, x, y);
        sum += a;
        (y < b.h / 2 ? top : bottom) += a * x;
        (y < b.h / 2 ? topN : bottomN) += a;
      }
    // A half without ink has a weight of 0; the max keeps its mean at 0 instead of dividing by
    // zero.
    if (lean) *lean = top / std::max(1.0, topN) - bottom / std::max(1.0, bottomN);
    return sum;
  };
  const std::string file = FontFile("DroidSansFallback.ttf");
  auto plain = Fonts().stb.Font(file, 48, 0);
  auto bold = Fonts().stb.Font(file, 48, kFontBold);
  auto italic = Fonts().stb.Font(file, 48, kFontItalic);
  ASSERT_TRUE(plain && bold && italic);
  for (int style : {kFontBold, kFontItalic}) {
    int tw = 0, th = 0, sw = 0, sh = 0;
    ASSERT_TRUE(Fonts().ttf.Font(file, 48, style)->Measure(text, &tw, &th));
    ASSERT_TRUE(Fonts().stb.Font(file, 48, style)->Measure(text, &sw, &sh));
    EXPECT_TRUE(Close(static_cast<float>(tw), static_cast<float>(sw), 0.05f)) << style << ": " << tw << " vs " << sw;
    EXPECT_EQ(sh, th) << style;
  }
  // Glyphs need not be balanced, so upright text can have a lean of its own; only the difference
  // between the two shows the slant.
  double upright = 0, leaning = 0;
  const long plainInk = ink(*plain, text, &upright);
  EXPECT_GT(ink(*bold, text, nullptr), plainInk * 13 / 10) << "bold strokes are thicker";
  // Slanting moves ink without adding any, so the sum may change by no more than a twentieth.
  EXPECT_NEAR(ink(*italic, text, &leaning), plainInk, plainInk / 20) << "italic only slants";
  EXPECT_GT(leaning - upright, 3.0) << "the top of an italic line leans right";
}

TEST(StbFonts, AFileThatIsNoFontOpensNothing) {
  cascade::testsupport::QuietLog quiet;
  LogCapture log;
  auto fonts = MakeStbFonts();
  std::string error;
  EXPECT_EQ(fonts->Open(FontFile("LICENSE-DejaVu.txt"), 20, 0, &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(fonts->Open(FontFile("NoSuchFont.ttf"), 20, 0, &error), nullptr);
  EXPECT_EQ(fonts->Open(FontFile("DejaVuSans.ttf"), 0, 0, &error), nullptr) << "no size";

  FontCache cache(MakeStbFonts());
  TextPiece piece;
  piece.text = "Score";
  piece.font = FontFile("LICENSE-DejaVu.txt");
  piece.px = 20;
  EXPECT_EQ(cache.Bitmap(piece), nullptr);
  // The second request must fail as the first did but without another log entry: the cache has to
  // remember a font that would not open.
  EXPECT_EQ(cache.Bitmap(piece), nullptr);
  EXPECT_EQ(log.Count("Text: cannot open"), 1) << "said once";
}

TEST(FontChoice, CascadeFontsPicksTheBackEnd) {
  cascade::testsupport::QuietLog quiet;
  LogCapture log;
  // Null stands for an unset variable. An unknown value falls back to SDL_ttf too, but with a
  // logged message.
  const struct {
    const char* value;
    std::string name;
  } cases[] = {{nullptr, "SDL_ttf"}, {"ttf", "SDL_ttf"}, {"stb", "stb_truetype"}, {"freetype", "SDL_ttf"}};
  for (const auto& c : cases) {
    EnvVar env("CASCADE_FONTS", c.value);
    EXPECT_EQ(MakeDefaultFonts()->name(), c.name) << (c.value ? c.value : "unset");
  }
  EXPECT_EQ(log.Count("CASCADE_FONTS=freetype is neither stb nor ttf"), 1);
}

// The menu drawn by the game with each: the same screen but for the
// rasterisers' antialiasing, and the stb text really reached the screen.
TEST(FontChoice, TheMenuDrawnWithStbLooksLikeTheDefault) {
  TempDir dir;
  dir.Write("menu.txt", "menu\n");
  std::vector<SDL_Surface*> shots;
  // Each run is a process of its own with its own data folder, so neither the font choice nor a
  // saved game from the first can reach the second.
  for (const char* fonts : {"ttf", "stb"}) {
    const std::string png = dir / (std::string(fonts) + ".png");
    std::string out;
    const std::string cmd = std::string("CASCADE_FONTS=") + fonts + " " + CASCADE_BINARY + " --data " +
                            (dir / fonts) + " --screenshot " + png + " --size 540x960 --script " + (dir / "menu.txt") +
                            " 2>&1";
    ASSERT_EQ(RunCommand(cmd, out), 0) << out;
    SDL_Surface* s = eng::sdl::LoadPng(png);
    ASSERT_NE(s, nullptr) << png;
    // Conversion gives both images the byte order R, G, B, A, which the comparison by byte offset
    // needs. It makes a new surface, so the loaded one is freed at once.
    shots.push_back(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(s);
    ASSERT_NE(shots.back(), nullptr);
  }
  const SDL_Surface& a = *shots[0];
  const SDL_Surface& b = *shots[1];
  ASSERT_EQ(a.w, b.w);
  ASSERT_EQ(a.h, b.h);
  int differ = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w * 4; ++x) {
      const int pa = static_cast<const std::uint8_t*>(a.pixels)[y * a.pitch + x];
      const int pb = static_cast<const std::uint8_t*>(b.pixels)[y * b.pitch + x];
      // Only the first byte of a pixel, its red, is counted, so a pixel adds at most 1 and differ
      // can be held against a number of pixels. The threshold of 64 lets smaller antialiasing
      // differences pass.
      differ += std::abs(pa - pb) > 64 && x % 4 == 0;
    }
  // Taken before the surfaces are freed, since a and b refer to them. A 540x960 shot has 518400
  // pixels, so fewer than 5184 may differ.
  const int pixels = a.w * a.h;
  for (SDL_Surface* s : shots) SDL_FreeSurface(s);
  // Zero differences would mean both runs used the same back end, and the closeness would prove
  // nothing.
  EXPECT_GT(differ, 0) << "the stb text was drawn";
  EXPECT_LT(differ, pixels / 100) << "and where the default's is";
}

}  // namespace

// Debian ships the game's fonts: where the system has them they are used,
// so an install can leave its own copies out; where not, the bundled serve.
TEST(FontFiles, TheSystemsCopiesServeWhereItHasThem) {
  Log::SetConsole(false);
  struct Case {
    const char* name;
    bool bold;
    const char* system;
    const char* bundled;
  };
  // An empty name asks for the default font, which is the bold file even though bold is false.
  for (const Case& c : {Case{"", false, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf"},
                        Case{"DejaVuSans", false, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVuSans.ttf"},
                        Case{"DroidSansFallback", false, "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                             "DroidSansFallback.ttf"}}) {
    int style = 0;
    const std::string file = FontCache::Instance().Resolve(c.name, c.bold, false, &style);
    // The expected path depends on the machine: for each font just one of the two branches is
    // tested in a run.
    if (std::ifstream(c.system).good())
      EXPECT_EQ(file, c.system) << c.name;
    else
      EXPECT_EQ(std::filesystem::path(file).filename(), c.bundled) << c.name;
  }
}
