// The main menu's settings as a player uses them: the language chosen there
// is the one the next launch shows, sound and vibration say their state, a
// data wipe asks first, and the consent answer reaches the publisher service
// (refused: no analytics written).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "devtools/driver.hpp"
#include "platform/i18n/localization.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/backends/headless/headless_backend.hpp"
#include "platform/services/publisher.hpp"
#include "platform/store/player_prefs.hpp"
#include "services/language_manager.hpp"
#include "test_support.hpp"

namespace {

using cascade::Driver;

class Settings : public ::testing::Test {
 protected:
  // The language is the app's service: the next test starts in English again.
  void TearDown() override {
    d_.reset();
    eng::Localization::Get().SetCurrentLanguage("en");
  }
  Driver& Launch() {
    d_ = std::make_unique<Driver>(dir_.path(), 3);
    EXPECT_TRUE(d_->Start());
    EXPECT_TRUE(d_->Menu());
    return *d_;
  }
  // What the screen shows for an object's text.
  std::string Shown(const std::string& object) {
    auto* headless = dynamic_cast<eng::HeadlessBackend*>(d_->engine().backend());
    const eng::TextOnScreen* t = headless ? headless->Screen(d_->engine()).TextOf(object) : nullptr;
    return t ? t->text : std::string("<not drawn>");
  }
  bool Tap(const std::string& name) {
    bool ok = d_->TapObject(name);
    d_->Seconds(0.5f);
    return ok;
  }
  cascade::testsupport::QuietLog quiet_;
  cascade::testsupport::TempDir dir_{"cascade-settings"};
  std::unique_ptr<Driver> d_;
};

TEST_F(Settings, TheChosenLanguageIsShownAndKeptForTheNextLaunch) {
  Launch();
  ASSERT_TRUE(Tap("MenuSettingsButton"));
  EXPECT_EQ(Shown("SettingsLanguageValue"), "English");
  // English, French, Spanish, German: each by its own name, the panel in it.
  for (const char* name : {"Français", "Español", "Deutsch"}) {
    ASSERT_TRUE(Tap("SettingsLanguage"));
    EXPECT_EQ(Shown("SettingsLanguageValue"), name);
  }
  EXPECT_EQ(Shown("SettingsTitle"), "Einstellungen");
  EXPECT_EQ(Shown("SettingsSoundValue"), "An");
  EXPECT_EQ(eng::PlayerPrefs::GetString(cascade::LanguageManager::kLanguageKey), "de");
  ASSERT_TRUE(d_->Relaunch());
  ASSERT_TRUE(d_->Menu());
  EXPECT_EQ(eng::Localization::Get().CurrentLanguageCode(), "de");
  EXPECT_NE(Shown("ChallengesButton"), "CHALLENGES");
}

TEST_F(Settings, SoundAndVibrationSayWhatTheyAre) {
  Launch();
  ASSERT_TRUE(Tap("MenuSettingsButton"));
  ASSERT_TRUE(Tap("SettingsSound"));
  EXPECT_EQ(Shown("SettingsSoundValue"), "Off");
  EXPECT_EQ(d_->State()["sound"]["playSFX"], false);
  // Round the three settings, each shown as it is set.
  const std::string first = Shown("SettingsVibrationValue");
  std::set<std::string> seen{first};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Tap("SettingsVibration"));
    seen.insert(Shown("SettingsVibrationValue"));
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Strong", "Light", "Off"}));
  EXPECT_EQ(Shown("SettingsVibrationValue"), first);
}

TEST_F(Settings, AWipeAsksFirstAndThenClearsEverything) {
  Launch();
  eng::PlayerPrefs::SetInt("HighScore", 4096);
  ASSERT_TRUE(d_->Menu());
  EXPECT_NE(Shown("Best").find("4096"), std::string::npos);
  ASSERT_TRUE(Tap("MenuSettingsButton"));
  ASSERT_TRUE(Tap("SettingsWipe"));
  ASSERT_TRUE(Tap("SettingsWipeNo"));
  EXPECT_EQ(eng::PlayerPrefs::GetInt("HighScore", 0), 4096) << "cancelled: nothing lost";
  ASSERT_TRUE(Tap("SettingsWipe"));
  ASSERT_TRUE(Tap("SettingsWipeYes"));
  d_->Seconds(0.5f);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("HighScore", 0), 0);
  EXPECT_EQ(Shown("Best").find("4096"), std::string::npos) << Shown("Best");
  ASSERT_TRUE(d_->Relaunch());
  EXPECT_EQ(eng::PlayerPrefs::GetInt("HighScore", 0), 0);
}

TEST_F(Settings, TheConsentAnswerReachesThePublisherAndARefusalStopsAnalytics) {
  Launch();
  auto* sdk = eng::LocalPublisher::Current();
  ASSERT_NE(sdk, nullptr);
  ASSERT_FALSE(sdk->Consent().has_value());
  ASSERT_TRUE(Tap("MenuSettingsButton"));
  ASSERT_TRUE(Tap("SettingsPrivacy"));
  EXPECT_NE(Shown("ConsentText"), "<not drawn>");
  ASSERT_TRUE(Tap("ConsentRefuse"));
  EXPECT_EQ(Shown("ConsentText"), "<not drawn>");
  EXPECT_EQ(sdk->Consent(), false);
  const std::size_t before = sdk->events().size();
  sdk->DesignEvent("Test");
  EXPECT_EQ(sdk->events().size(), before) << "refused: no analytics";
  // The pause menu's privacy control asks the same, and the answer stays.
  ASSERT_TRUE(d_->Start());
  ASSERT_TRUE(Tap("PauseButton"));
  ASSERT_TRUE(Tap("SettingsButton"));
  ASSERT_TRUE(Tap("ConsentButton"));
  ASSERT_TRUE(Tap("ConsentAllow"));
  EXPECT_EQ(sdk->Consent(), true);
  ASSERT_TRUE(d_->Relaunch());
  ASSERT_NE(eng::LocalPublisher::Current(), nullptr);
  EXPECT_EQ(eng::LocalPublisher::Current()->Consent(), true);
}

}  // namespace

namespace {

// Help shows a close control of its own, which closes it.
TEST_F(Settings, HelpHasACloseControl) {
  Launch();
  ASSERT_TRUE(d_->Start());
  ASSERT_TRUE(Tap("PauseButton"));
  ASSERT_TRUE(Tap("SettingsButton"));
  ASSERT_TRUE(Tap("InfoButton"));
  ASSERT_EQ(d_->State()["hud"]["help"], true);
  ASSERT_TRUE(Tap("HelpClose"));
  EXPECT_EQ(d_->State()["hud"]["help"], false);
}

}  // namespace
