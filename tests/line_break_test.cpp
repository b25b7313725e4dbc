// Lines break where the Unicode rules allow: Chinese between characters (never
// before its closing marks), Latin scripts at spaces, with nothing lost.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/render/line_break.hpp"
#include "platform/render/text.hpp"

using namespace eng;

namespace {

std::string Term(const std::string& lang, const std::string& key) {
  std::ifstream in(std::string(CASCADE_SOURCE_DIR) + "/assets/i18n/" + lang + ".json");
  return nlohmann::json::parse(in).value(key, std::string("?"));
}

// Where a line may end, as '|' after each such character.
std::string Marked(const std::string& s) {
  std::vector<LineBreak> b = LineBreaks(s);
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (b[i] == LineBreak::Allowed) out += '|';
  }
  return out;
}

TEST(LineBreaks, FollowTheUnicodeRules) {
  EXPECT_EQ(Marked("Drag the card"), "Drag |the |card");
  EXPECT_EQ(Marked("2048 x2"), "2048 |x2");
  // After each ideograph, but not before the comma or the full stop.
  EXPECT_EQ(Marked("把牌拖，合并。"), "把|牌|拖，|合|并。");
  EXPECT_EQ(LineBreaks("a\nb")[1], LineBreak::Mandatory);
  EXPECT_TRUE(LineBreaks("").empty());
}

// The help text of each language in a narrow box: several lines, none wider
// than the box, none starting with a closing mark, and every character kept.
TEST(LineBreaks, TheHelpTextWrapsInEveryLanguage) {
  FontCache& fonts = FontCache::Instance();
  ASSERT_TRUE(fonts.ok());
  for (const char* lang : {"en", "de", "fr", "es", "zh-Hans"}) {
    SCOPED_TRACE(lang);
    const std::string text = Term(lang, "HowToPlayBody");
    TextRequest req;
    req.runs = {TextRun{text}};
    req.px = 40;
    req.wrapWidth = 520;
    const TextLayout& l = fonts.Layout(req);
    EXPECT_GE(l.lineWidths.size(), 8u);
    for (float w : l.lineWidths) EXPECT_LE(w * l.scale, req.wrapWidth + 1);
    std::string joined, kept;
    int line = -1;
    for (const TextPiece& p : l.pieces) {
      if (p.line != line) {
        for (const char* closer : {"，", "。", "！", "？", "：", "；", "）", ",", "."})
          EXPECT_NE(p.text.rfind(closer, 0), 0u) << "line " << p.line << " starts with " << closer;
        line = p.line;
      }
      joined += p.text;
    }
    for (char c : text)
      if (c != ' ' && c != '\n') kept += c;
    std::string got;
    for (char c : joined)
      if (c != ' ' && c != '\n') got += c;
    EXPECT_EQ(got, kept);
  }
}

}  // namespace
