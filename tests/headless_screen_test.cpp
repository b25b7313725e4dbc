// The real game headless, read through the screen's draw list: which texts a
// player sees and where, with no pixels drawn.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/card.hpp"
#include "board/game_manager.hpp"
#include "devtools/driver.hpp"
#include "platform/backends/headless/headless_backend.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/renderers.hpp"
#include "platform/render/text.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/rect_transform.hpp"
#include "test_support.hpp"

namespace {

using cascade::Card;
using cascade::Driver;
using cascade::GameManager;
using cascade::testsupport::QuietLog;
using cascade::testsupport::TempDir;
using eng::DrawItem;
using eng::DrawKind;
using eng::DrawLayer;
using eng::FrameRecord;
using eng::TextOnScreen;
using eng::Vec2;
using nlohmann::json;

const FrameRecord& Screen(Driver& d) {
  auto* headless = dynamic_cast<eng::HeadlessBackend*>(d.engine().backend());
  EXPECT_NE(headless, nullptr);
  return headless->Screen(d.engine());
}

Vec2 ScreenOf(const eng::Transform& t) {
  eng::Vec3 s = eng::Camera::main()->WorldToScreenPoint(t.position());
  return {s.x, s.y};
}

// The world sprites drawn after a text that cover its centre.
int CoveredBy(const FrameRecord& f, const TextOnScreen& t) {
  bool after = false;
  int covering = 0;
  for (const DrawItem& d : f.items) {
    if (d.kind == DrawKind::Text && d.object == t.object && d.screen.Contains(t.screen.Center())) after = true;
    else if (after && d.kind == DrawKind::Sprite && d.layer == DrawLayer::World && d.screen.Contains(t.screen.Center()))
      ++covering;
  }
  return covering;
}

class HeadlessScreen : public ::testing::Test {
 protected:
  TempDir dir;
  QuietLog quiet;
};

TEST_F(HeadlessScreen, ScoreAndCardNumbersStandWhereTheSceneDrawsThem) {
  Driver d(dir.path());
  ASSERT_TRUE(d.Start());
  // Columns 32 16 | 8 | - | -, and an 8 to play onto the 8.
  ASSERT_TRUE(d.SetBoard({",5,4", ",3", "", ""}, {}, ",3,2", ""));
  const int rasterised = eng::FontCache::Instance().rasterised();
  ASSERT_TRUE(d.Drag(1));
  ASSERT_TRUE(d.Settle());
  d.Seconds(0.5f);  // the score display counts up to the new score

  GameManager* gm = d.game();
  ASSERT_NE(gm, nullptr);
  ASSERT_GT(gm->GetScore(), 0);
  ASSERT_LT(gm->GetScore(), 1000) << "plain digits, no short form";
  const FrameRecord& screen = Screen(d);

  const TextOnScreen* score = screen.TextOf("Score");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->text, std::to_string(gm->GetScore()));
  EXPECT_EQ(score->layer, DrawLayer::Canvas);
  auto* scoreRect = d.engine().Find("Score")->GetComponent<eng::RectTransform>();
  EXPECT_TRUE(scoreRect->ScreenRect().Contains(score->screen.Center())) << "inside the HUD's score box";
  EXPECT_EQ(screen.TextAt(score->screen.Center()), score);

  // Every card in a column shows its face value at its number's place, uncovered.
  std::vector<std::string> faces;
  for (int c = 0; c < GameManager::kColumns; ++c) {
    // From the column's last card down: cardAbove is the card it rests on.
    for (Card* card = gm->slots[c].get(); card && !card->IsColumnBase(); card = card->cardAbove.get()) {
      SCOPED_TRACE("column " + std::to_string(c) + ", card " + std::to_string(card->Index));
      ASSERT_TRUE(card->text);
      const Vec2 at = ScreenOf(card->text->transform());
      const TextOnScreen* shown = screen.TextAt(at);
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->text, std::to_string(card->TrueValue()));
      EXPECT_EQ(shown->layer, DrawLayer::World);
      EXPECT_NEAR(shown->screen.Center().x, at.x, 1.0f) << "centred on the number's place";
      EXPECT_NEAR(shown->screen.Center().y, at.y, 1.0f);
      EXPECT_EQ(CoveredBy(screen, *shown), 0) << "no card drawn over it";
      faces.push_back(shown->text);
    }
  }
  EXPECT_EQ(faces, (std::vector<std::string>{"16", "32", "16"})) << "the 8s merged into 16";
  EXPECT_EQ(eng::FontCache::Instance().rasterised(), rasterised) << "listing the screen rasterises nothing";
}

}  // namespace

// The theme list names every theme on its tile, in the device's language, and
// shows that it scrolls while rows lie below the visible part.
TEST_F(HeadlessScreen, ThemeTilesShowTheirNamesAndTheListShowsItScrolls) {
  cascade::testsupport::EnvVar all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", "de_DE.UTF-8");
  Driver d(dir.path());
  ASSERT_TRUE(d.Start());
  std::ostringstream out;
  ASSERT_TRUE(d.Exec("tap PauseButton", out));
  d.Seconds(0.5f);
  ASSERT_TRUE(d.Exec("tap ThemesButton", out));
  d.Seconds(0.5f);

  const FrameRecord& screen = Screen(d);
  for (const char* name : {"Original", "Tageslicht", "Solitär"}) EXPECT_NE(screen.FindText(name), nullptr) << name;
  json list = d.State()["themeList"];
  ASSERT_TRUE(list["open"].get<bool>());
  ASSERT_GT(list["items"].size(), 6u) << "more than two rows";
  for (const json& item : list["items"]) {
    const std::string name = item["name"];
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.rfind("ThemeName", 0), std::string::npos) << "a term with no text: " << name;
  }
  EXPECT_TRUE(list["scrollHint"].get<bool>());

  // Scrolled to the last row, nothing more lies below.
  auto* scroll = d.engine().Find("ThemesScroll")->GetComponent<eng::ScrollRect>();
  ASSERT_NE(scroll, nullptr);
  scroll->SetNormalizedPosition({0, 0});
  d.Frames(2);
  EXPECT_FALSE(d.State()["themeList"]["scrollHint"].get<bool>());
}
