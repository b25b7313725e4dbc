// The rolling score's digit sheet: numbers composed from per-glyph textures
// must look like the whole string would, and its advance cache stays bounded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/render/digit_sheet.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/frame_builder.hpp"
#include "platform/ui/ui.hpp"
#include "platform_render_support.hpp"

using namespace eng;

namespace {

using cascade::testsupport::RenderTest;
using cascade::testsupport::kYellow;

TEST(DigitSheetCovers, OnlyNumbers) {
  for (const char* s : {"0", "12,345", "1.234.567", "-40", "1 000", "9'999", "10.08K", "3.2M", "1.5B"}) EXPECT_TRUE(DigitSheet::Covers(s)) << s;
  for (const char* s : {"", "Score", "12a", "x2", "1\xE4\xB8\x87"}) EXPECT_FALSE(DigitSheet::Covers(s)) << s;
}

class DigitSheetTest : public RenderTest {
 protected:
  Text& Label(const std::string& s, bool sheet) {
    GameObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    GameObject* label = e.CreateObject("Score", &canvas->transform());
    auto& rt = label->AddComponent<RectTransform>();
    rt.sizeDelta = {800, 160};
    auto& text = label->AddComponent<Text>();
    text.text = s;
    text.fontSize = 120;
    text.color = kYellow;
    text.digitSheet = sheet;
    return text;
  }
  int Inked() { return CountNonBackground(0, 800, W, 1120); }
};

// The same number drawn both ways covers the same pixels (to antialiasing),
// and the player-visible record still reads the whole number.
TEST_F(DigitSheetTest, AComposedNumberDrawsAsTheWholeString) {
  Text& t = Label("12,345", false);
  Render();
  int whole = Inked();
  ASSERT_GT(whole, 3000);
  t.digitSheet = true;
  Render();
  EXPECT_NEAR(Inked(), whole, whole / 20);
  FrameRecord rec;
  BuildFrame(e, rec);
  ASSERT_NE(rec.TextOf("Score"), nullptr);
  EXPECT_EQ(rec.TextOf("Score")->text, "12,345");
  int glyphs = 0;
  for (const DrawItem& d : rec.items)
    if (d.kind == DrawKind::Text) {
      EXPECT_EQ(d.text.size(), 1u) << "one cached glyph per character";
      ++glyphs;
    }
  EXPECT_EQ(glyphs, 6);
}

// Past its cap the advance cache starts over, and what it draws afterwards
// is still measured right.
TEST_F(DigitSheetTest, TheAdvanceCacheStaysUnderItsCapAndStillMeasuresRight) {
  auto& sheet = DigitSheet::Instance();
  int style = 0;
  std::string file = FontCache::Instance().Resolve("DejaVuSans-Bold", false, false, &style);
  ASSERT_FALSE(file.empty());
  std::size_t peak = 0;
  for (int px = 8; px < 400; ++px) {
    TextPiece p;
    p.text = "2048";
    p.font = file;
    p.px = px;
    p.style = style;
    auto glyphs = sheet.Split(FontCache::Instance(), p);
    ASSERT_EQ(glyphs.size(), 4u);
    peak = std::max(peak, sheet.cachedBytes());
    int w = 0, h = 0;
    FontCache::Instance().Font(file, px, style)->Measure("2048", &w, &h);
    EXPECT_NEAR(glyphs.back().x + glyphs.back().w, static_cast<float>(w), 1.0f) << px;
  }
  EXPECT_LE(peak, std::size_t{64 * 1024});
  Label("2048", true);
  Render();
  EXPECT_GT(Inked(), 2000) << "drawn after the cache started over";
}

}  // namespace
