// The game screen's layout as a player sees it, read from the headless draw
// list: the HUD beside a full board at every screen shape, popup titles beside
// their close controls in every language, and the pause and lose menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/global.hpp"
#include "board/card.hpp"
#include "board/game_manager.hpp"
#include "devtools/driver.hpp"
#include "platform/backends/headless/headless_backend.hpp"
#include "platform/i18n/localization.hpp"
#include "services/language_manager.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/rect_transform.hpp"
#include "test_support.hpp"
#include "themes/theme_selector.hpp"
#include "ui/gui_man.hpp"
#include "popups/popup_manager.hpp"
#include "screen_support.hpp"

namespace {

using cascade::Card;
using cascade::Driver;
using cascade::GameManager;
using eng::Rect2;
using eng::Vec2;

const eng::FrameRecord& Screen(Driver& d) {
  auto* headless = dynamic_cast<eng::HeadlessBackend*>(d.engine().backend());
  EXPECT_NE(headless, nullptr);
  return headless->Screen(d.engine());
}

Rect2 RectOf(Driver& d, const std::string& name) {
  auto* go = d.engine().Find(name);
  EXPECT_NE(go, nullptr) << name;
  auto* rt = go ? go->GetComponent<eng::RectTransform>() : nullptr;
  return rt ? rt->ScreenRect() : Rect2{};
}

bool Inside(const Rect2& outer, const Rect2& r, float slack = 0.5f) {
  return r.min.x >= outer.min.x - slack && r.min.y >= outer.min.y - slack && r.max.x <= outer.max.x + slack &&
         r.max.y <= outer.max.y + slack;
}

std::string Show(const Rect2& r) {
  std::ostringstream s;
  s << "(" << r.min.x << "," << r.min.y << ")-(" << r.max.x << "," << r.max.y << ")";
  return s.str();
}

// The screen rect a card covers, from its place in the world.
Rect2 CardRect(const Card& c) {
  const eng::Vec3 at = c.transform().position();
  auto* cam = eng::Camera::main();
  eng::Vec3 lo = cam->WorldToScreenPoint({at.x - 1.05f, at.y - 1.4f, 0});
  eng::Vec3 hi = cam->WorldToScreenPoint({at.x + 1.05f, at.y + 1.4f, 0});
  return {{lo.x, lo.y}, {hi.x, hi.y}};
}

// The language is the process's: a test that goes round them gives the tests
// after it the one it found.
struct KeptLanguage {
  std::string code = eng::Localization::Get().CurrentLanguageCode();
  ~KeptLanguage() { eng::Localization::Get().SetCurrentLanguage(code); }
};

class MenuLayout : public ::testing::Test {
 protected:
  Driver& Launch(int w = 1080, int h = 1920) {
    d_.reset();  // one engine at a time
    d_ = std::make_unique<Driver>(dir_.path(), 3);
    d_->SetScreenSize(w, h);
    EXPECT_TRUE(d_->Start());
    return *d_;
  }
  bool DeadEnd() {
    std::string col = ",9,10,9,10,9,10,9,10,9,10", t = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
    return d_->SetBoard({col, col, col, col}, {t, t, t, t}, ",6,5", ",-1,-1");
  }
  cascade::testsupport::QuietLog quiet_;
  cascade::testsupport::TempDir dir_{"cascade-menus"};
  std::unique_ptr<Driver> d_;
};

// On every screen shape, with ten cards in each column: every HUD text stays
// on screen and off the columns, and the HUD keeps to the board's width.
TEST_F(MenuLayout, EveryScreenShapeKeepsTheHudOnScreenAndClearOfAFullBoard) {
  const std::pair<int, int> sizes[] = {{1080, 1920}, {1080, 2340}, {1080, 2160},
                                       {1440, 1800}, {1536, 2048}, {2048, 1536}, {1080, 2520},
                                       {1200, 700},  {1500, 900},  {1920, 1080}, {2520, 1080}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Driver& d = Launch(w, h);
    ASSERT_TRUE(d.SetBoard({",10,9,8,7,6,5,4,3,2,1", ",9,8,7,6,5,4,3,2,1,2", ",8,7,6,5,4,3,2,1,2,1",
                            ",7,6,5,4,3,2,1,2,1,2"},
                           {}, ",1,4", ""));
    ASSERT_TRUE(d.Settle());
    ASSERT_EQ(d.State()["hud"]["secondChance"], false) << "the front card still fits: no offer over the board";
    GameManager* gm = d.game();
    ASSERT_NE(gm, nullptr);
    const Rect2 screen{{0, 0}, {static_cast<float>(w), static_cast<float>(h)}};
    std::vector<Rect2> columns;
    Rect2 board{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (int c = 0; c < GameManager::kColumns; ++c) {
      ASSERT_EQ(gm->GetColumnSize()[c], 10);
      Rect2 col = CardRect(*gm->slots[c]);
      for (Card* card = gm->slots[c].get(); card; card = card->cardAbove.get()) {
        Rect2 r = CardRect(*card);
        col = {{std::min(col.min.x, r.min.x), std::min(col.min.y, r.min.y)},
               {std::max(col.max.x, r.max.x), std::max(col.max.y, r.max.y)}};
      }
      EXPECT_TRUE(Inside(screen, col)) << "column " << c << " " << Show(col);
      columns.push_back(col);
      board = {{std::min(board.min.x, col.min.x), std::min(board.min.y, col.min.y)},
               {std::max(board.max.x, col.max.x), std::max(board.max.y, col.max.y)}};
    }
    const auto& frame = Screen(d);
    int hudTexts = 0;
    for (const auto& t : frame.texts) {
      if (t.layer != eng::DrawLayer::Canvas || t.text.empty()) continue;
      ++hudTexts;
      EXPECT_TRUE(Inside(screen, t.screen)) << t.object << " off screen";
      for (std::size_t c = 0; c < columns.size(); ++c)
        EXPECT_EQ(Rect2::OverlapArea(t.screen, columns[c]), 0) << t.object << " over column " << c;
    }
    EXPECT_GT(hudTexts, 3);
    // The corner buttons stand over the board's sides, not at the far edges of a wide screen.
    const float reach = (board.max.x - board.min.x) * 0.1f;
    for (const char* name : {"PauseButton", "UndoButton"}) {
      Rect2 r = RectOf(d, name);
      EXPECT_GE(r.min.x, board.min.x - reach) << name << " " << Show(r) << " board " << Show(board);
      EXPECT_LE(r.max.x, board.max.x + reach) << name << " " << Show(r) << " board " << Show(board);
      for (std::size_t c = 0; c < columns.size(); ++c)
        EXPECT_EQ(Rect2::OverlapArea(r, columns[c]), 0) << name << " over column " << c;
    }
  }
}

// Each popup's title, as laid out in each shipped language, keeps clear of
// the popup's close control.
TEST_F(MenuLayout, PopupTitlesClearTheirCloseControlsInEveryLanguage) {
  Driver& d = Launch();
  auto* popups = d.engine().FindObjectOfType<cascade::PopupManager>(true);
  ASSERT_NE(popups, nullptr);
  auto* themes = cascade::Global::Themes();
  ASSERT_NE(themes, nullptr);
  ASSERT_GE(themes->GetThemeSettings().Themes.size(), 2u);
  const cascade::Theme& theme = themes->GetThemeSettings().Themes[1];
  struct Case {
    const char* title;
    const char* close;
    std::function<void()> show;
  } cases[] = {
      {"LevelUpTitle", "LevelUpClose", [&] { popups->ShowLevelUpPanel(cascade::CardType::Undo, false); }},
      {"PowerUpTitleText", "PowerUpClose", [&] { popups->ShowPowerupPanel(cascade::CardType::Wild); }},
      {"ThemeUnlockTitle", "ThemeUnlockClose", [&] { popups->ShowThemeUnlockPanel(theme); }},
  };
  auto& loc = eng::Localization::Get();
  KeptLanguage kept;
  for (const std::string& code : loc.GetAllLanguagesCode()) {
    ASSERT_TRUE(loc.SetCurrentLanguage(code));
    for (auto& c : cases) {
      SCOPED_TRACE(code + " " + c.title);
      c.show();
      d.Seconds(1);  // past the popup's opening animation
      const eng::TextOnScreen* title = Screen(d).TextOf(c.title);
      ASSERT_NE(title, nullptr);
      ASSERT_FALSE(title->text.empty());
      const Rect2 close = RectOf(d, c.close);
      EXPECT_EQ(Rect2::OverlapArea(title->screen, close), 0)
          << title->text << " " << Show(title->screen) << " close " << Show(close);
      ASSERT_TRUE(d.ClosePopup());
      d.Seconds(1);
    }
  }
}

// The pause menu and the lose screen share one panel: the pause shows its
// title; the lose screen its own on the level's colour, in a colour that reads
// there, and a new best only when the game reached it.
TEST_F(MenuLayout, PauseAndLoseShowTheirOwnTitlesAndTheLoseScreenMarksANewBest) {
  // Sets the best behind the HUD.
  cascade::testsupport::ScreenUnchecked unchecked;
  struct Case {
    const char* name;
    int storedBest;  // before the game that ends
    bool newBest;
  } cases[] = {{"beats the best", 0, true}, {"short of the best", 1000000, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Driver& d = Launch();
    eng::PlayerPrefs::SetInt("HighScore", c.storedBest);
    d.game()->highScore = c.storedBest;
    ASSERT_TRUE(d.SetBoard({",3", "", "", ""}, {}, ",3,2", ""));
    ASSERT_TRUE(d.Drag(0));
    ASSERT_TRUE(d.Settle());
    ASSERT_GT(d.game()->GetScore(), 0);

    ASSERT_TRUE(d.TapObject("PauseButton"));
    d.Frames(30);
    auto hud = d.State()["hud"];
    EXPECT_EQ(hud["menu"], "pause");
    EXPECT_EQ(hud["newBest"], false);
    EXPECT_NE(Screen(d).TextOf("PauseTitle"), nullptr);
    EXPECT_EQ(Screen(d).TextOf("LoseTitle"), nullptr);
    ASSERT_TRUE(d.TapObject("ResumeButton"));

    // A pale level colour: the lose title turns dark on it.
    eng::PlayerPrefs::SetString("LevelColor", R"({"r":1,"g":0.95,"b":0.6,"a":1})");
    ASSERT_TRUE(DeadEnd());
    ASSERT_TRUE(d.TapObject("NoThanksButton"));
    d.Seconds(10);
    hud = d.State()["hud"];
    EXPECT_EQ(hud["menu"], "lose");
    EXPECT_EQ(hud["newBest"], c.newBest);
    const auto& frame = Screen(d);
    EXPECT_EQ(frame.TextOf("PauseTitle"), nullptr);
    const eng::TextOnScreen* title = frame.TextOf("LoseTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_LT(title->color.r + title->color.g + title->color.b, 1.0f) << "dark text on a pale level colour";
    EXPECT_EQ(frame.TextOf("NewBestText") != nullptr, c.newBest);
    // Everything the lose screen offers sits inside its panel; its first
    // control plays again, so no restart stands beside it doing the same.
    const Rect2 panel = RectOf(d, "MenuBody");
    for (const char* name : {"ResumeButton", "ThemesButton", "ChallengesButton", "SettingsButton", "LoseTitle",
                             "LoseScore", "LoseBest"})
      EXPECT_TRUE(Inside(panel, RectOf(d, name))) << name;
    EXPECT_EQ(d.engine().Find("RestartButton"), nullptr) << "no restart beside play again";
    // No hole where restart stood: the room between the scores and the
    // divider is spread evenly over the controls.
    const float gaps[] = {RectOf(d, "ScorePlate").min.y - RectOf(d, "ResumeButton").max.y,
                          RectOf(d, "ResumeButton").min.y - RectOf(d, "ThemesButton").max.y,
                          RectOf(d, "ChallengesButton").min.y - RectOf(d, "MenuDivider").max.y};
    for (float g : gaps) EXPECT_NEAR(g, gaps[0], 0.1f * gaps[0]) << gaps[0] << " " << gaps[1] << " " << gaps[2];
    const eng::TextOnScreen* first = nullptr;
    for (const auto& t : frame.texts)
      if (t.object == "Caption" && t.text == "PLAY AGAIN") first = &t;
    EXPECT_NE(first, nullptr) << "the first control says it plays again";
  }
}

}  // namespace

// The main menu and its challenge list from 9:21 to 21:9: every text and logo
// card on screen, and none over another.
TEST_F(MenuLayout, TheMenuAndChallengeListLayOutWithoutOverlapAtEveryAspect) {
  const std::pair<int, int> sizes[] = {{1080, 2520}, {1080, 1920}, {1536, 2048}, {1200, 700},
                                       {1500, 900},  {1920, 1080}, {2520, 1080}};
  for (auto [w, h] : sizes)
    for (bool list : {false, true}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (list ? " challenges" : " menu"));
      Driver& d = Launch(w, h);
      ASSERT_TRUE(d.Menu());
      if (list) {
        ASSERT_TRUE(d.TapObject("ChallengesButton"));
        d.Seconds(1);
      }
      const Rect2 screen{{0, 0}, {static_cast<float>(w), static_cast<float>(h)}};
      std::vector<std::pair<std::string, Rect2>> shown;
      // The list covers the menu: only what is drawn from its title on counts,
      // and of its rows those its view shows (the rest are clipped away).
      bool counting = !list;
      const Rect2 view = list ? RectOf(d, "ChallengesScroll") : screen;
      for (const auto& t : Screen(d).texts) {
        counting = counting || t.object == "ChallengesTitle";
        const bool row = t.object == "Number" || t.object == "Name" || t.object == "Goal" || t.object == "Kind" ||
                         t.object == "Reward";
        if (list && row && !Inside(view, t.screen)) continue;
        if (counting && t.layer == eng::DrawLayer::Canvas && !t.text.empty() && t.color.a > 0.05f)
          shown.push_back({t.object, t.screen});
      }
      if (!list)
        for (const char* card : {"Logo Card 2", "Logo Card 4", "Logo Card 8", "Logo Card 16"})
          shown.push_back({card, RectOf(d, card)});
      ASSERT_GT(shown.size(), 4u);
      for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(Inside(screen, shown[i].second)) << shown[i].first << " off screen " << Show(shown[i].second);
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
          // A card's own face sits on it.
          if (shown[i].first == "Face" || shown[j].first == "Face") continue;
          EXPECT_EQ(Rect2::OverlapArea(shown[i].second, shown[j].second), 0)
              << shown[i].first << " " << Show(shown[i].second) << " over " << shown[j].first << " "
              << Show(shown[j].second);
        }
      }
    }
}

// Every button's caption, in every language, on every screen that has
// buttons: on one line (a long translation shrinks, it never wraps), inside
// its button, and at one size with the others of its row.
TEST_F(MenuLayout, ButtonCaptionsFitTheirButtonsOnOneLineInEveryLanguage) {
  struct Step {
    const char* name;
    const char* script;
    std::vector<std::string> row;  // buttons whose captions share a size
  } steps[] = {
      {"menu", "menu", {"DailyButton", "ChallengesButton"}},
      {"consent", "menu\ntap MenuSettingsButton\ntap SettingsPrivacy\nseconds 1", {}},
      {"delete data", "menu\ntap MenuSettingsButton\ntap SettingsWipe\nseconds 1", {}},
      {"challenge info", "menu\ntap ChallengesButton\nseconds 1\ntap ChallengeItem 3\nseconds 1", {}},
      {"pause", "start\ntap PauseButton\nseconds 1", {"RestartButton", "ThemesButton", "ChallengesButton"}},
      {"second chance", "start\nboard ,9,10,9,10,9,10,9,10,9,10 ,9,10,9,10,9,10,9,10,9,10 ,9,10,9,10,9,10,9,10,9,10 "
                        ",9,10,9,10,9,10,9,10,9,10 ,6,5\nsettle\nseconds 2",
       {}},
      {"lose", "tap NoThanksButton\nseconds 10", {"ThemesButton", "ChallengesButton"}},
  };
  Driver& d = Launch();
  std::ostringstream out;
  KeptLanguage kept;
  for (const std::string& code : eng::Localization::Get().GetAllLanguagesCode()) {
    cascade::LanguageManager::SetPreferred(code);
    for (const Step& s : steps) {
      SCOPED_TRACE(code + " " + s.name);
      std::istringstream script(s.script);
      ASSERT_EQ(d.RunScript(script, out), 0);
      std::map<std::string, std::vector<const eng::DrawItem*>> pieces;  // by button
      for (const auto& item : Screen(d).items)
        if (item.kind == eng::DrawKind::Text && item.layer == eng::DrawLayer::Canvas && item.object == "Caption" &&
            item.color.a > 0.05f)
          pieces[item.parent].push_back(&item);
      ASSERT_FALSE(pieces.empty());
      std::map<std::string, int> px;
      for (const auto& [button, parts] : pieces) {
        const Rect2 face = RectOf(d, button);
        for (const eng::DrawItem* p : parts) {
          EXPECT_NEAR(p->screen.min.y, parts.front()->screen.min.y, 0.5f) << button << " wraps: " << p->text;
          EXPECT_TRUE(Inside(face, p->screen)) << button << " " << p->text << " " << Show(p->screen) << " in "
                                               << Show(face);
        }
        px[button] = parts.front()->px;
      }
      for (const std::string& b : s.row)
        EXPECT_EQ(px[b], px[s.row.front()]) << b << " beside " << s.row.front();
    }
  }
}

// The theme shop's locked panel and the power-up introduction (below its
// title's tab) at the phone, tablet and wide sizes: each part inside its
// window and clear of the others.
TEST_F(MenuLayout, PanelPartsStayInsideTheirWindowAndClearOfEachOther) {
  struct Panel {
    const char* name;
    const char* script;
    const char* window;
    std::vector<std::string> parts;
  } panels[] = {
      {"theme shop",
       "start\ntap PauseButton\nseconds 0.5\ntap ThemesButton\nseconds 1\ntouch 0.5 0.3 0.5 0.9\nseconds 2\n"
       "tap ThemeItem Neon\nseconds 1",
       "ThemeLockedWindow",
       {"ThemeLockedIcon", "ThemeLockedRequirement", "ThemeLockedProgress", "ThemeLockedProgressText",
        "ThemeLockedBuy", "ThemeLockedClose"}},
      {"power-up", "start\nintroduce bomby\nseconds 2", "PowerUpWindow",
       {"PowerUpCard", "PowerUpBodyText"}},
  };
  for (auto [w, h] : {std::pair{1080, 1920}, {1536, 2048}, {1920, 1080}})
    for (const Panel& p : panels) {
      SCOPED_TRACE(std::string(p.name) + " " + std::to_string(w) + "x" + std::to_string(h));
      Driver& d = Launch(w, h);
      std::istringstream script(p.script);
      std::ostringstream out;
      ASSERT_EQ(d.RunScript(script, out), 0);
      const Rect2 window = RectOf(d, p.window);
      std::vector<Rect2> rects;
      for (const std::string& part : p.parts) {
        // A text by the ink it draws, a control or an image by its rect.
        const eng::TextOnScreen* t = Screen(d).TextOf(part);
        rects.push_back(t ? t->screen : RectOf(d, part));
        EXPECT_TRUE(Inside(window, rects.back())) << part << " " << Show(rects.back()) << " in " << Show(window);
      }
      for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
          EXPECT_EQ(Rect2::OverlapArea(rects[i], rects[j]), 0)
              << p.parts[i] << " " << Show(rects[i]) << " over " << p.parts[j] << " " << Show(rects[j]);
    }
}
