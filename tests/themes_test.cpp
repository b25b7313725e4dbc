// Themes as a player and the next launch see them: unlock rules and their
// popups, the catalogue's fallbacks, applying a theme to the whole game, the
// theme panels, and the screen aspect classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>

#include "app/global.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "devtools/class_state.hpp"
#include "devtools/driver.hpp"
#include "platform/files/resources.hpp"
#include "platform/i18n/localized_text.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderers.hpp"
#include "platform/render/sprites.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/ui.hpp"
#include "progression/discard_button.hpp"
#include "progression/level_system.hpp"
#include "scenes/scenes.hpp"
#include "services/player_prefs_manager.hpp"
#include "themes/aspect_ratio.hpp"
#include "themes/theme_panels.hpp"
#include "themes/theme_selector.hpp"
#include "ui/gui_man.hpp"
#include "popups/popup_manager.hpp"
#include "screen_support.hpp"

using namespace cascade;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- catalogue

json Record(const std::string& name, const std::string& uid, int requirement, int value) {
  return {{"ThemeName", name},
          {"UID", uid},
          {"ThemeIcon", "ThemeIcon" + name},
          {"UnlockRequirement", {{"requirement", requirement}, {"value", value}, {"price", 0}}},
          {"PrimaryColor", "#102030"},
          {"SecondaryColor", "#F0E0D0"},
          {"font", "DejaVuSans"},
          {"tmpFont", "DejaVuSans"}};
}

json DefaultRecord() {
  json d = Record("Base", "base", 0, 0);
  d.update({{"PrimaryColor", "#000033"},
            {"SecondaryColor", "#FFFFFF"},
            {"CardBorderColor", {"#FFFFFF"}},
            {"CardBorderSprite", "CardBorder"},
            {"UseCustomLogo", true},
            {"LogoTitleColor", "#112233"},
            {"LogoCardColors", {"#FF0000", "#00FF00", "#0000FF", "#FFFF00"}},
            {"Logo48Color", "#445566"},
            {"PlayButtonBG", "#33CC66"},
            {"PlayButtonIcon", "#FFFFFF"},
            {"RestartButtonBG", "#333333"},
            {"RestartButtonIcon", "#EEEEEE"},
            {"CardGlowSprite", "DropGlow"},
            {"OpenSlotGlowSprite", "OpenSlotGlow"},
            {"DiscardGlowSprite", "DropGlow"},
            {"UseCustomFont", true},
            {"font", "DejaVuSans-Bold"},
            {"tmpFont", "DejaVuSans-Bold"},
            {"cardFontColor", {"#FFFFFF"}},
            {"CardBody", "CardBody"},
            {"WildIcon", "WildIcon"},
            {"UndoIcon", "UndoIcon"},
            {"RockyIcon", "RockyIcon"},
            {"BombyIcon", "BombyIcon"},
            {"DiamondIcon", "DiamondIcon"},
            {"CardExplosion", "CardExplosion"},
            {"UseCustomColors", true},
            {"CardColors",
             {"#010101", "#020202", "#030303", "#040404", "#050505", "#060606", "#070707", "#080808", "#090909",
              "#0A0A0A", "#0B0B0B"}}});
  return d;
}

// One theme per rule, plus the ones that must never be recorded.
json TestCatalogue() {
  json themes = json::array();
  themes.push_back(DefaultRecord());
  themes.push_back(Record("Games", "s2", 1, 2));
  themes.push_back(Record("Total", "t500", 2, 500));
  themes.push_back(Record("Game", "g5000", 3, 5000));
  themes.push_back(Record("Level", "l3", 4, 3));
  themes.push_back(Record("Shop", "buy", 5, 0));
  json wip = Record("Unfinished", "wip", 0, 0);
  wip["IsWorkInProgress"] = true;
  themes.push_back(wip);
  json ab = Record("Cohort", "ab", 0, 0);
  ab["UseABTest"] = true;
  ab["ABTestName"] = "SomeCohort";
  themes.push_back(ab);
  json grad = Record("Gradient", "grad", 0, 0);
  grad.update({{"PlayButtonBG", "#AA5500"},
               {"UseGradientBackground", true},
               {"GradientType", 2},
               {"RadialOriginX", 0.5},
               {"RadialOriginY", 0.7},
               {"Gradient", {{"colorKeys", {{{"color", "#FF0000"}, {"time", 0}}, {{"color", "#0000FF"}, {"time", 1}}}}}}});
  themes.push_back(grad);
  return {{"defaultThemeUID", "base"}, {"UnlockAllThemes", false}, {"Themes", themes}};
}

bool Has(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

bool Logged(const json& state, const std::string& text) {
  for (auto& l : state["log"])
    if (l.get<std::string>().find(text) != std::string::npos) return true;
  return false;
}

int Count(const json& state, const std::string& text) {
  int n = 0;
  for (auto& l : state["log"])
    if (l.get<std::string>().find(text) != std::string::npos) ++n;
  return n;
}

bool SameRgb(eng::Color a, eng::Color b) {
  return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
}

eng::Color Hex(const std::string& h) {
  auto c = eng::ParseHexColor(h);
  EXPECT_TRUE(c) << h;
  return c.value_or(eng::Color::Clear());
}

// The real game on a fresh data folder, with a catalogue of our own next to
// the shipped assets.
class ThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Log::SetConsole(false);
    ResetClassState();
    shipped_ = eng::resources::AssetsFolder();
    char tmpl[] = "/tmp/cascade-themes-XXXXXX";
    root_ = mkdtemp(tmpl);
    assets_ = root_ + "/assets";
    data_ = root_ + "/data";
    fs::create_directories(assets_);
    fs::create_directories(data_);
    for (auto& e : fs::directory_iterator(shipped_))
      if (e.path().filename() != "ThemeSettings.json") fs::create_symlink(e.path(), assets_ + "/" + e.path().filename().string());
    WriteCatalogue(TestCatalogue());
    eng::resources::SetAssetsFolder(assets_);
  }
  void TearDown() override {
    driver_.reset();
    eng::resources::SetAssetsFolder("");
    Global::GameMode = eGameMode::regular;
    fs::remove_all(root_);
    eng::Log::SetConsole(true);
  }
  void WriteCatalogue(const json& j) { std::ofstream(assets_ + "/ThemeSettings.json") << j.dump(2); }
  Driver& Launch() {
    driver_.reset();
    driver_ = std::make_unique<Driver>(data_, 5);
    EXPECT_TRUE(driver_->Start());
    return *driver_;
  }
  ThemeSelector& themes() { return *Global::instance->themes; }
  GameManager& gm() { return *driver_->game(); }
  PopupManager& popups() { return *driver_->engine().FindObjectOfType<PopupManager>(true); }
  std::vector<std::string> Unlocked() { return themes().unlockedThemes; }
  std::vector<std::string> PendingThemeUIDs() {
    std::vector<std::string> out;
    for (auto* t : popups().PendingThemes) out.push_back(t->UID);
    return out;
  }
  // The theme UI as a player opens it: pause, then the theme button.
  void OpenThemeUI() {
    ASSERT_TRUE(driver_->TapObject("PauseButton"));
    ASSERT_TRUE(driver_->TapObject("ThemesButton"));
    driver_->Frames(3);
  }
  eng::GameObject* Find(const std::string& name) { return driver_->engine().Find(name); }
  void ScrollThemesToEnd() {
    Find("ThemesScroll")->GetComponent<eng::ScrollRect>()->SetNormalizedPosition({0, 0});
    driver_->Frames(2);
  }

  std::string shipped_, root_, assets_, data_;
  std::unique_ptr<Driver> driver_;
};

}  // namespace

// ---------------------------------------------------------------- unlock rules

TEST_F(ThemeTest, ThemeUnlockFirstCheckRecordsOnlyTheFreeFinishedThemes) {
  Launch();
  // The free default, and the free gradient theme; never the unfinished, the
  // cohort-only or the shop theme.
  EXPECT_EQ(Unlocked(), (std::vector<std::string>{"base", "grad"}));
  // Free themes are consumed silently while the scene keeps their popups off.
  EXPECT_FALSE(popups().EnableDefaultThemePopups);
  EXPECT_TRUE(popups().PendingThemes.empty());
  EXPECT_TRUE(popups().idle());
  EXPECT_FALSE(gm().BlockInput);
  // Stored as a string list for the next launch.
  EXPECT_EQ(eng::PlayerPrefs::GetInt("UnlockTheme", 0), 2);
  EXPECT_EQ(eng::PlayerPrefs::GetString("UnlockTheme0", ""), "base");
  EXPECT_EQ(eng::PlayerPrefs::GetString("UnlockTheme1", ""), "grad");
  EXPECT_TRUE(Logged(driver_->State(), "Saved 2 unlocked themes"));
  EXPECT_FALSE(themes().ThemeUnlocked(*themes().GetTheme("buy")));
}

TEST_F(ThemeTest, ThemeUnlockEachRuleAtItsThresholdWithOnePopup) {
  Launch();
  struct Step {
    const char* uid;
    std::function<void(int)> reach;  // brings the rule's counter to the value
    int threshold;
  };
  std::vector<Step> steps = {
      {"g5000",
       [&](int v) {
         gm().ChangeScore(v - gm().GetScore());
       },
       5000},
      {"t500", [&](int v) { gm().totalScore = v; }, 500},
      {"s2", [&](int v) { Global::gameSessions = v; }, 2},
      {"l3", [&](int v) { gm().lvlSys->CurrentLevel = v; }, 3},
  };
  eng::PlayerPrefs::SetInt("Multiplier", 1);
  gm().totalScore = -1000000;  // keep the total rule out of the score steps
  for (auto& s : steps) {
    SCOPED_TRACE(s.uid);
    s.reach(s.threshold - 1);
    gm().ChangeScore(0);  // a score change runs the check
    EXPECT_FALSE(Has(Unlocked(), s.uid));
    s.reach(s.threshold);
    gm().ChangeScore(0);
    EXPECT_TRUE(Has(Unlocked(), s.uid));
    gm().ChangeScore(0);  // met again: not recorded, nor queued, twice
    auto unlocked = Unlocked();
    EXPECT_EQ(std::count(unlocked.begin(), unlocked.end(), s.uid), 1);
    auto pending = PendingThemeUIDs();
    EXPECT_EQ(std::count(pending.begin(), pending.end(), s.uid), 1);
  }
  // The first popup is on screen and the rest wait, in the order they were met.
  EXPECT_EQ(PendingThemeUIDs(), (std::vector<std::string>{"g5000", "t500", "s2", "l3"}));
  EXPECT_EQ(popups().OnScreen(), popups().ThemeUnlockPanel.get());
  EXPECT_TRUE(gm().BlockInput);
  // A lower counter later does not lock a theme again.
  gm().lvlSys->CurrentLevel = 1;
  gm().ChangeScore(0);
  EXPECT_TRUE(themes().ThemeUnlocked(*themes().GetTheme("l3")));
  EXPECT_FALSE(Has(Unlocked(), "buy"));
}

TEST_F(ThemeTest, ThemeUnlockByARealMergeAndNotInAChallenge) {
  // Switches the game mode and resets the score under a running game.
  cascade::testsupport::ScreenUnchecked unchecked;
  WriteCatalogue([] {
    json c = TestCatalogue();
    c["Themes"][3]["UnlockRequirement"]["value"] = 300;  // the scoreGame theme
    return c;
  }());
  Driver& d = Launch();
  eng::PlayerPrefs::SetInt("Multiplier", 1);
  // A 32 on 128, 64, 32 scores 1088 in a regular game.
  ASSERT_TRUE(d.SetBoard({",7,6,5", "", "", ""}, {",-1,-1,-1", "", "", ""}, ",5,1", ",-1,-1"));
  Global::GameMode = eGameMode::challenge;
  ASSERT_TRUE(d.Drag(0));
  d.Settle();
  EXPECT_GE(gm().GetScore(), 300);
  themes().CheckNewThemeUnlocked();
  EXPECT_FALSE(Has(Unlocked(), "g5000"));  // challenge games unlock nothing
  EXPECT_TRUE(PendingThemeUIDs().empty());

  Global::GameMode = eGameMode::regular;
  gm().targetScore = {};
  ASSERT_TRUE(d.SetBoard({",7,6,5", "", "", ""}, {",-1,-1,-1", "", "", ""}, ",5,1", ",-1,-1"));
  ASSERT_TRUE(d.Drag(0));
  d.Settle();
  // The chain's first merge reaches the game threshold, a later one the lifetime total.
  EXPECT_EQ(PendingThemeUIDs(), (std::vector<std::string>{"g5000", "t500"}));
}

TEST_F(ThemeTest, ThemeUnlockAllRecordsAndStoresWithoutPopups) {
  json c = TestCatalogue();
  c["UnlockAllThemes"] = true;
  WriteCatalogue(c);
  Launch();
  EXPECT_TRUE(themes().UnlockAllThemes);
  EXPECT_TRUE(themes().ThemeUnlocked(*themes().GetTheme("buy")));  // selectable, though never recorded
  gm().ChangeScore(5000);  // the game's score and the lifetime total at once
  EXPECT_EQ(Unlocked(), (std::vector<std::string>{"base", "grad", "t500", "g5000"}));
  EXPECT_EQ(PlayerPrefsManager::GetUnlockedThemes(), Unlocked());
  EXPECT_TRUE(popups().PendingThemes.empty());
  EXPECT_TRUE(popups().PendingPopups.empty());
}

TEST_F(ThemeTest, ThemeUnlockListSurvivesARelaunchWithoutNewPopups) {
  Driver& d = Launch();
  gm().ChangeScore(5000);
  ASSERT_TRUE(Has(Unlocked(), "g5000"));
  d.State();
  d.Relaunch();
  EXPECT_FALSE(Logged(d.State(), "No unlocked themes found"));
  // A new game starts at 0, yet the theme stays unlocked and is not announced again.
  gm().RestartGame();
  d.Frames(2);
  d.Settle();
  EXPECT_EQ(gm().GetScore(), 0);
  EXPECT_EQ(Unlocked(), (std::vector<std::string>{"base", "grad", "t500", "g5000"}));
  EXPECT_TRUE(themes().ThemeUnlocked(*themes().GetTheme("g5000")));
  EXPECT_TRUE(popups().PendingThemes.empty());
}

// ---------------------------------------------------------------- catalogue

TEST(ThemeCatalogue, UnknownIdentifiersGiveTheDefaultAndSayWhy) {
  eng::Log::SetConsole(false);
  ThemeSettings s = ThemeSettings::FromJson(TestCatalogue());
  std::vector<std::string> lines;
  int sink = eng::Log::AddSink([&](const eng::LogLine& l) { lines.push_back(l.text); });
  const Theme* none = s.GetTheme("");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->UID, "base");
  EXPECT_EQ(s.GetTheme("removed-theme")->UID, "base");
  EXPECT_EQ(s.GetTheme("t500")->ThemeName, "Total");
  EXPECT_EQ(s.GetDefaultTheme()->UID, "base");
  eng::Log::RemoveSink(sink);
  EXPECT_EQ(lines, (std::vector<std::string>{"Unable to find theme : . Using default theme instead",
                                             "Unable to find theme : removed-theme. Using default theme instead"}));
  // A catalogue without its default answers nothing for it, and nothing for unknowns.
  s.defaultThemeUID = "gone";
  EXPECT_EQ(s.GetDefaultTheme(), nullptr);
  EXPECT_EQ(s.GetTheme("nope"), nullptr);
  eng::Log::SetConsole(true);
}

TEST(ThemeCatalogue, ShippedCatalogueIsCompleteAndReadable) {
  ThemeSettings s = ThemeSettings::Load();
  ASSERT_NE(s.GetDefaultTheme(), nullptr);
  EXPECT_EQ(s.defaultThemeUID, "1d9f3c0a2b4e6f80");
  std::set<int> kinds;
  int offered = 0;
  bool wip = false, ab = false;
  for (auto& t : s.Themes) {
    SCOPED_TRACE(t.ThemeName);
    EXPECT_FALSE(t.font.empty());  // the interface lists take the record's own fonts
    EXPECT_FALSE(t.tmpFont.empty());
    EXPECT_EQ(std::count_if(s.Themes.begin(), s.Themes.end(), [&](auto& o) { return o.UID == t.UID; }), 1);
    kinds.insert(static_cast<int>(t.UnlockRequirement.requirement));
    wip = wip || t.IsWorkInProgress;
    ab = ab || (t.UseABTest && !t.ABTestName.empty());
    if (t.IsWorkInProgress || t.UseABTest) continue;
    ++offered;
    EXPECT_FALSE(t.ThemeIcon.empty());
    Theme m = ThemeSelector::Merge(t, *s.GetDefaultTheme());
    EXPECT_EQ(m.CardColors.size(), 11u);
    EXPECT_FALSE(m.CardBorderColor.empty());
    EXPECT_FALSE(m.cardFontColor.empty());
    if (t.UseCustomSprites) {
      EXPECT_EQ(t.CardSprites.size(), 11u);
    }
    // Every sprite and font it names exists.
    std::vector<std::string> sprites = {t.ThemeIcon,   t.CardBorderSprite, t.OpenSlotGlowSprite, t.CardGlowSprite,
                                        t.DiscardGlowSprite, t.BackgroundDecal, t.CardBody, t.WildIcon,
                                        t.UndoIcon,    t.RockyIcon,        t.BombyIcon,          t.DiamondIcon};
    sprites.insert(sprites.end(), t.CardSprites.begin(), t.CardSprites.end());
    for (auto& name : sprites)
      EXPECT_TRUE(name.empty() || eng::SpriteLibrary::Instance().Has(name)) << name;
    for (auto& font : {t.font, t.tmpFont})
      EXPECT_TRUE(fs::exists(fs::path(eng::resources::AssetsFolder()) / "fonts" / (font + ".ttf"))) << font;
  }
  EXPECT_GE(offered, 8);
  EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(wip);
  EXPECT_TRUE(ab);
  for (const char* name : {"SolitaireClassic", "Halloween"})
    EXPECT_TRUE(std::any_of(s.Themes.begin(), s.Themes.end(), [&](auto& t) { return t.ThemeName == name; })) << name;
}

// ---------------------------------------------------------------- the merge

TEST(ThemeMerge, UnsetValuesFallBackAsTheGameShowsThem) {
  ThemeSettings s = ThemeSettings::FromJson(TestCatalogue());
  const Theme& d = *s.GetDefaultTheme();
  Theme bare = *s.GetTheme("t500");  // nothing of its own but its two colours and fonts
  Theme m = ThemeSelector::Merge(bare, d);
  // Logo and play button colours come from the default theme.
  EXPECT_EQ(m.LogoTitleColor, d.LogoTitleColor);
  EXPECT_EQ(m.LogoCardColors, d.LogoCardColors);
  EXPECT_EQ(m.Logo48Color, d.Logo48Color);
  EXPECT_EQ(m.PlayButtonBG, d.PlayButtonBG);
  EXPECT_EQ(m.PlayButtonIcon, d.PlayButtonIcon);
  // Discard colours are derived from the theme's own two colours.
  EXPECT_EQ(m.DiscardFillColor, bare.PrimaryColor);
  EXPECT_EQ(m.DiscardUIColor, bare.SecondaryColor);
  // The base, translucent: the pile's icon in the same colour shows on it.
  const eng::Color c = bare.SecondaryColor;
  EXPECT_EQ(m.DiscardBorderColor, (eng::Color{c.r, c.g, c.b, 0.25f}));
  EXPECT_EQ(m.DiscardGlowColor, bare.SecondaryColor);
  EXPECT_EQ(m.DiscardGlowSprite, "DropGlow");
  // Card colours, fonts and number colours are the default's; card parts fall back one by one.
  EXPECT_EQ(m.CardColors, d.CardColors);
  EXPECT_EQ(m.font, "DejaVuSans-Bold");
  EXPECT_EQ(m.cardFontColor, d.cardFontColor);
  EXPECT_EQ(m.CardBody, "CardBody");
  EXPECT_EQ(m.CardBorderColor, (std::vector<eng::Color>{bare.PrimaryColor}));
  EXPECT_EQ(m.CardBackColor, bare.SecondaryColor);
  EXPECT_EQ(m.GameLogoPlaceHolderBG, bare.SecondaryColor);
  EXPECT_EQ(m.RefreshUIColor, bare.PrimaryColor);
  EXPECT_TRUE(m.DiamondIcon.empty());  // no fallback: Diamond cards show no icon
  EXPECT_TRUE(m.BackgroundDecal.empty());

  // A theme's own values win, and its card colours are drawn opaque.
  Theme own = bare;
  own.UseCustomLogo = true;
  own.LogoTitleColor = Hex("#ABCDEF");
  own.PlayButtonBG = Hex("#123456");
  own.UseCustomDiscard = true;
  own.DiscardBorderColor = Hex("#FF000080");
  own.UseCustomColors = true;
  own.CardColors.assign(11, Hex("#33669980"));
  Theme m2 = ThemeSelector::Merge(own, d);
  EXPECT_EQ(m2.LogoTitleColor, Hex("#ABCDEF"));
  EXPECT_EQ(m2.LogoCardColors[0], eng::Color::Clear());
  EXPECT_EQ(m2.PlayButtonBG, Hex("#123456"));
  EXPECT_EQ(m2.PlayButtonIcon, d.PlayButtonIcon);
  EXPECT_EQ(m2.DiscardBorderColor, Hex("#FF000080"));
  EXPECT_EQ(m2.DiscardGlowSprite, "DropGlow");  // custom discard without a sprite still gets one
  ASSERT_EQ(m2.CardColors.size(), 11u);
  EXPECT_EQ(m2.CardColors[4].a, 1.0f);
  EXPECT_TRUE(SameRgb(m2.CardColors[4], Hex("#336699")));
}

TEST_F(ThemeTest, ThemeMergeReachesTheBoardAndTheDiscardPile) {
  Driver& d = Launch();
  ASSERT_TRUE(d.SetBoard({",3", "", "", ""}, {",-1", "", "", ""}, ",1,2", ",-1,-1"));
  ASSERT_TRUE(d.SelectTheme("t500"));
  const Theme& bare = *themes().GetTheme("t500");
  auto* pile = d.engine().FindObjectOfType<DiscardButton>();
  ASSERT_TRUE(pile && pile->border);
  const eng::Color fg = bare.SecondaryColor;  // derived: no discard colours of its own
  EXPECT_EQ(pile->border->color, (eng::Color{fg.r, fg.g, fg.b, 0.25f}));
  Card* card = gm().slots[0].get();  // the last card of column 0
  ASSERT_TRUE(card && card->body && card->value == 3);
  EXPECT_EQ(card->body->color, Hex("#030303"));  // the default's colour for an 8
  EXPECT_EQ(card->border->color, bare.PrimaryColor);
  EXPECT_EQ(card->text->font, "DejaVuSans-Bold");
  // The spawn deck's body takes the derived card back colour.
  EXPECT_EQ(gm().GetDecks()[0]->body->color, bare.SecondaryColor);
}

// ---------------------------------------------------------------- applying

TEST_F(ThemeTest, ThemeSetEventArrivesOnceAfterTheDelayEvenAfterManyRefreshes) {
  Driver& d = Launch();
  d.State();  // drop the start-up log
  int calls = 0;
  std::string seen;
  themes().OnThemeSet.Subscribe([&](const Theme& t) {
    ++calls;
    seen = t.UID;
  });
  themes().SetTheme(*themes().GetTheme("t500"));
  EXPECT_EQ(themes().GetCurrentTheme().UID, "t500");  // the merged theme is there at once
  d.Frames(1);  // 1/120 s: not yet
  EXPECT_EQ(calls, 0);
  d.Frames(1);  // past 0.01 s
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, "t500");
  d.Frames(30);
  EXPECT_EQ(calls, 1);

  themes().Refresh();
  themes().Refresh();
  themes().Refresh();
  d.Frames(1);
  EXPECT_EQ(calls, 1);
  d.Frames(30);
  EXPECT_EQ(calls, 2);
  json st = d.State();
  EXPECT_EQ(Count(st, "Refreshing UI"), 1);
  EXPECT_EQ(Count(st, "Called On Theme Set"), 2);
  EXPECT_EQ(eng::PlayerPrefs::GetString("Theme", ""), "t500");
}

TEST_F(ThemeTest, ThemeSwitchRecoloursBackgroundGradientAndBanner) {
  Driver& d = Launch();
  auto* cam = eng::Camera::main();
  auto* gradient = cam->GetComponent<eng::GradientBackground>();
  ASSERT_NE(gradient, nullptr);
  EXPECT_FALSE(gradient->enabled());

  ASSERT_TRUE(d.SelectTheme("grad"));
  EXPECT_TRUE(gradient->enabled());
  EXPECT_EQ(gradient->type, eng::GradientType::Radial);
  EXPECT_EQ(gradient->colors, (std::vector<eng::Color>{Hex("#FF0000"), Hex("#0000FF")}));
  EXPECT_EQ(gradient->radialOrigin, (eng::Vec2{0.5f, 0.7f}));
  // The pause menu, hidden through the switch, opens in the new colours.
  ASSERT_TRUE(d.TapObject("PauseButton"));
  EXPECT_EQ(Find("ResumeButton")->GetComponent<eng::Image>()->color, Hex("#AA5500"));
  ASSERT_TRUE(d.TapObject("ResumeButton"));

  ASSERT_TRUE(d.SelectTheme("t500"));
  EXPECT_FALSE(gradient->enabled());
  EXPECT_EQ(cam->backgroundColor, Hex("#102030"));
  // A foreground label keeps its own alpha; the banner strip takes the full colour.
  auto* caption = Find("ScoreCaption")->GetComponent<eng::Text>();
  EXPECT_TRUE(SameRgb(caption->color, Hex("#F0E0D0")));
  EXPECT_FLOAT_EQ(caption->color.a, 0.65f);
  eng::GameObject* banner = d.engine().FindWithTag("BannerBackground");
  ASSERT_NE(banner, nullptr);
  eng::GameObject* strip = banner->transform().GetChild(0)->gameObject();
  EXPECT_FALSE(strip->activeSelf()) << "no banner on screen, so no empty strip under the board";
  EXPECT_EQ(strip->GetComponent<eng::Image>()->color, Hex("#F0E0D0"));

  // The main menu hides the strip; only one strip lives across the loads.
  ASSERT_TRUE(d.Exec("menu", std::cout));
  EXPECT_EQ(d.engine().FindGameObjectsWithTag("BannerBackground").size(), 1u);
  EXPECT_FALSE(d.engine().FindWithTag("BannerBackground")->transform().GetChild(0)->gameObject()->activeSelf());
  EXPECT_EQ(eng::Camera::main()->backgroundColor, Hex("#102030"));  // the stored selection
}

// ---------------------------------------------------------------- panels

TEST_F(ThemeTest, ThemePanelsOfferOnlyFinishedThemesAndPickUnlockedOnes) {
  Launch();
  OpenThemeUI();
  GUIMan& hud = *Global::instance->GUIMan;
  ASSERT_TRUE(hud.ThemesContainer->activeSelf());
  EXPECT_FALSE(hud.BackgroundUI[0]->activeSelf());
  ThemesPanel& panel = *hud.ThemesPanel;
  // Seven offered themes: three rows in the grid.
  ASSERT_EQ(panel.ThemeItems.size(), 7u);
  auto& grid = *panel.ItemGrid;
  float rows3 = grid.padding.top + grid.padding.bottom + 3 * grid.cellSize.y + 2 * grid.spacing.y;
  EXPECT_FLOAT_EQ(panel.Content->sizeDelta.y, rows3);
  EXPECT_EQ(panel.UnlockText->text, "2/7");

  auto item = [&](const std::string& name) { return Find("ThemeItem " + name)->GetComponent<ThemePanelItem>(); };
  // A locked theme shows its lock and no picture; picking it opens the locked panel.
  ThemePanelItem* locked = item("Total");
  EXPECT_TRUE(locked->LockIcon->gameObject()->activeSelf());
  EXPECT_FALSE(locked->ThemeIcon->enabled());
  ASSERT_TRUE(driver_->TapObject("ThemeItem Total"));
  EXPECT_TRUE(hud.ThemeLockedPanel->gameObject()->activeSelf());
  EXPECT_EQ(themes().GetCurrentTheme().UID, "base");
  hud.ThemeLockedPanel->Close();

  // Picking an unlocked one (in the third row: scroll down) selects it at once
  // and moves the glow there alone.
  ScrollThemesToEnd();
  ASSERT_TRUE(driver_->TapObject("ThemeItem Gradient"));
  driver_->Frames(3);
  EXPECT_EQ(themes().GetCurrentTheme().UID, "grad");
  for (auto& i : panel.ThemeItems) {
    EXPECT_EQ(i->SelectGlow->gameObject()->activeSelf(), i->theme->UID == "grad") << i->theme->ThemeName;
    EXPECT_EQ(i->Border->color, Hex("#F0E0D0"));  // the new theme's foreground
  }
  // Play closes the UI and gives the board back.
  ASSERT_TRUE(driver_->TapObject("ThemesPlayButton"));
  EXPECT_FALSE(hud.ThemesContainer->activeSelf());
  EXPECT_TRUE(hud.BackgroundUI[0]->activeSelf());
  EXPECT_EQ(eng::PlayerPrefs::GetString("Theme", ""), "grad");
}

TEST_F(ThemeTest, ThemeLockedPanelShowsTheRuleAndTheProgress) {
  Launch();
  GUIMan& hud = *Global::instance->GUIMan;
  ThemeLockedPanel& panel = *hud.ThemeLockedPanel;
  struct Case {
    int threshold, total;
    std::string rule, progress;
  } cases[] = {
      {500, 120, "Score 500 points in total", "120 / 500"},
      {25000, 12345, "Score 25.00K points in total", "12.35K / 25.00K"},
  };
  Theme rec = *themes().GetTheme("t500");
  for (auto& c : cases) {
    SCOPED_TRACE(c.threshold);
    rec.UnlockRequirement.value = c.threshold;
    gm().totalScore = c.total;
    hud.DisplayThemeLockedPanel(rec);
    EXPECT_TRUE(panel.gameObject()->activeSelf());
    EXPECT_EQ(panel.RequirementLocalize->shownText(), c.rule);
    EXPECT_EQ(panel.UnlockProgress->text, c.progress);
    EXPECT_FLOAT_EQ(panel.ProgressSlider->maxValue, static_cast<float>(c.threshold));
    EXPECT_FLOAT_EQ(panel.ProgressSlider->value(), static_cast<float>(c.total));
  }
  // A level theme names its own rule; the games counter reads the finished games.
  Global::gameSessions = 1;
  hud.DisplayThemeLockedPanel(*themes().GetTheme("s2"));
  EXPECT_EQ(panel.RequirementLocalize->shownText(), "Play 2 games");
  EXPECT_EQ(panel.UnlockProgress->text, "1 / 2");
}

TEST_F(ThemeTest, ThemeUnlockPopupShowsTheGoalMetAndApplies) {
  Driver& d = Launch();
  gm().lvlSys->CurrentLevel = 3;
  gm().totalScore = 600;
  gm().ChangeScore(0);  // two themes met in one check, queued in catalogue order
  EXPECT_EQ(PendingThemeUIDs(), (std::vector<std::string>{"t500", "l3"}));
  auto& unlock = *d.engine().FindObjectOfType<ThemeUnlockPanel>(true);
  ASSERT_TRUE(unlock.shown());
  EXPECT_EQ(unlock.currentTheme->UID, "t500");
  EXPECT_EQ(unlock.Progress->text, "500 / 500");
  EXPECT_EQ(unlock.ObjectiveLocalize->shownText(), "Score 500 points in total");
  EXPECT_EQ(unlock.Icon->sprite, "ThemeIconTotal");
  EXPECT_EQ(unlock.applyThemeBtn->GetComponent<eng::Image>()->color, Hex("#33CC66"));  // the theme in use
  EXPECT_TRUE(gm().BlockInput);

  ASSERT_TRUE(d.TapObject("ThemeUnlockApply"));
  EXPECT_EQ(themes().GetCurrentTheme().UID, "t500");
  // The next unlock follows at once, with its own goal.
  ASSERT_TRUE(unlock.shown());
  EXPECT_EQ(unlock.currentTheme->UID, "l3");
  EXPECT_EQ(unlock.Progress->text, "3 / 3");
  EXPECT_EQ(unlock.ObjectiveLocalize->shownText(), "Reach level 3");
  ASSERT_TRUE(d.TapObject("ThemeUnlockClose"));
  EXPECT_FALSE(unlock.shown());
  EXPECT_FALSE(gm().BlockInput);
  EXPECT_TRUE(popups().idle());
  EXPECT_EQ(themes().GetCurrentTheme().UID, "t500");  // closing does not apply
}

TEST_F(ThemeTest, ThemeUIOpensWhenTheMenuStartsAGame) {
  Driver& d = Launch();
  ASSERT_TRUE(d.Exec("menu", std::cout));
  ASSERT_TRUE(d.TapObject("PlayButton"));
  d.Frames(2);
  d.Settle();
  ASSERT_EQ(d.engine().activeSceneName(), kGameScene);
  GUIMan& hud = *Global::instance->GUIMan;
  EXPECT_TRUE(hud.ThemesContainer->activeSelf());
  EXPECT_FALSE(Global::instance->startGameWithThemeUI);
  ScrollThemesToEnd();
  ASSERT_TRUE(d.TapObject("ThemeItem Gradient"));
  ASSERT_TRUE(d.TapObject("ThemesPlayButton"));
  EXPECT_FALSE(hud.ThemesContainer->activeSelf());
  // The pick is the theme of the next launch too.
  d.Relaunch();
  EXPECT_EQ(themes().GetCurrentTheme().UID, "grad");
  EXPECT_FALSE(Global::instance->GUIMan->ThemesContainer->activeSelf());
}

// ---------------------------------------------------------------- aspect

TEST(AspectRatio, ClassifiesEveryScreenShape) {
  using A = AspectRatioX::AspectRatio;
  struct Case {
    float w, h;
    A expected;
  } cases[] = {
      {1080, 2340, A::Aspect9by19_5}, {1080, 2280, A::Aspect9by19},   {1080, 2160, A::Aspect9by18},
      {1080, 1920, A::Aspect9by16},   {1080, 1600, A::Aspect9by16Nav}, {1536, 2048, A::Aspect3by4},
      {1600, 1280, A::Aspect5by4},    {2048, 1536, A::Aspect4by3},    {2560, 1600, A::Aspect16by10},
      {1920, 1080, A::Aspect16by9},   {1500, 1000, A::Aspect16by9},   {1000, 1000, A::Aspect5by4},
  };
  for (auto& c : cases)
    EXPECT_EQ(AspectRatioX::GetAspectRatio(c.w / c.h), c.expected) << c.w << "x" << c.h;
  // The double-precision bounds against single-precision ratios.
  struct Edge {
    float r;
    A expected;
  } edges[] = {
      {0.47f, A::Aspect9by19_5},  // 0.47f is just below 0.47
      {0.6f, A::Aspect9by16Nav},  // 0.6f is just above 0.6
      {1.3f, A::Aspect5by4},      // just below 1.3
      {1.7f, A::Aspect16by9},     // just above 1.7
      {0.5f, A::Aspect9by18},
      {0.75f, A::Aspect3by4},
      {1.5f, A::Aspect16by9},
  };
  for (auto& e : edges) EXPECT_EQ(AspectRatioX::GetAspectRatio(e.r), e.expected) << e.r;
}

TEST(AspectRatio, MissingClassesUseTheNineBySixteenEntry) {
  AspectRatioSettings s = AspectRatioSettings::FromJson(json::parse(R"({"AspectRatioData": [
    {"aspectRatio": "Aspect9by16", "cameraSize": 9.6},
    {"aspectRatio": 8, "cameraSize": 12}]})"));
  using A = AspectRatioX::AspectRatio;
  EXPECT_FLOAT_EQ(s.GetAspectRatioDatum(A::Aspect4by3)->cameraSize, 12);
  EXPECT_FLOAT_EQ(s.GetAspectRatioDatum(A::Aspect9by19_5)->cameraSize, 9.6f);
  EXPECT_EQ(AspectRatioSettings{}.GetAspectRatioDatum(A::Aspect9by16), nullptr);
}

TEST_F(ThemeTest, AspectTheHudAppliesTheShippedEntryAtItsStart) {
  struct Case {
    int w, h;
    const char* cls;
    float cameraSize, match;
  } cases[] = {
      {1080, 2340, "Aspect9by19_5", 11.7f, 0},
      {1080, 1920, "Aspect9by16", 9.6f, 0.5f},
      {2048, 1536, "Aspect4by3", 9.6f, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.cls);
    driver_.reset();
    driver_ = std::make_unique<Driver>(data_, 5);
    driver_->SetScreenSize(c.w, c.h);
    ASSERT_TRUE(driver_->Start());
    json st = driver_->State();
    EXPECT_EQ(st["aspect"], c.cls);
    EXPECT_TRUE(Logged(st, std::string("Current Aspect Ratio = ") + c.cls + " , Cam Size : "));
    EXPECT_FLOAT_EQ(eng::Camera::main()->orthographicSize, c.cameraSize);
    GUIMan& hud = *Global::instance->GUIMan;
    EXPECT_FLOAT_EQ(hud.mainCanvas->GetComponent<eng::CanvasScaler>()->matchWidthOrHeight, c.match);
    // Every column and the spawn deck stay inside the screen.
    for (auto& slot : gm().slots) {
      eng::Vec3 p = eng::Camera::main()->WorldToScreenPoint(slot->transform().position());
      EXPECT_GT(p.x, 0);
      EXPECT_LT(p.x, static_cast<float>(c.w));
    }
  }
}
