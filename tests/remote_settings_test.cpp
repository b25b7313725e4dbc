// Remote settings reaching the publisher settings, and the cohort tests that
// stay off whatever cohort the publisher assigns.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/global.hpp"
#include "devtools/driver.hpp"
#include "platform/files/resources.hpp"
#include "platform/i18n/localization.hpp"
#include "platform/services/publisher.hpp"
#include "platform/services/remote_settings.hpp"
#include "services/player_cohorts.hpp"
#include "services/remote_setting_modifier.hpp"
#include "test_support.hpp"
#include "themes/theme_panels.hpp"
#include "themes/theme_selector.hpp"

using namespace cascade;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Most tests launch the game through a Driver, hand it remote values by the "remote" command or a
// file in its data folder, and read the publisher share, the values held and the log lines from
// State(). Values can arrive before any scene exists, but they reach the share only once a scene's
// modifier is running. RemoteTest resets the static settings and publisher state after each test,
// so that none inherits another's values. The last two tests do without the fixture: one checks
// number formatting and the other runs the built program as a separate process.
const std::string kUpdated = " MarloxSettings values updated.";

// Counts lines, not occurrences: a line that holds the text twice counts once. State() gives only
// the lines logged since the call before it, so a count covers what happened between two reads.
int Count(const json& state, const std::string& text) {
  int n = 0;
  for (auto& l : state["log"]) n += l.get<std::string>().find(text) != std::string::npos ? 1 : 0;
  return n;
}

class RemoteTest : public ::testing::Test {
 protected:
  // The driver goes first, so that the game is no longer running when the static state it uses is
  // reset.
  void TearDown() override {
    driver.reset();
    eng::RemoteSettings::Reset();
    eng::PublisherSdk::Reset();
    eng::resources::SetAssetsFolder("");
  }
  // Only starts the game. No scene is open until a test calls Menu() or Start().
  Driver& Launch() {
    driver = std::make_unique<Driver>(data.path(), 3);
    return *driver;
  }
  // Writes a settings file of the three values and raises its update.
  bool Remote(float percent, float perCohort, float forPeople, const std::string& name = "remote.json") {
    files.Write(name, json{{"user_percent", percent}, {"user_percent_per_cohort", perCohort},
                           {"user_percent_for_people", forPeople}}.dump());
    // Needs a launched driver. The result is false when the file is refused, and a repeated call
    // overwrites the same file with the new values.
    return driver->Exec("remote " + (files / name), sink);
  }
  testsupport::QuietLog quiet;
  testsupport::TempDir data{"cascade-remote-data"}, files{"cascade-remote-files"};
  // Declared after the folders, so it is destroyed before they are.
  std::unique_ptr<Driver> driver;
  std::ostringstream sink;
};

}  // namespace

TEST_F(RemoteTest, EveryCohortTestIsOffWhateverTheSdkWouldAssignAndTheSdkIsNeverAsked) {
  Launch();
  ASSERT_TRUE(driver->Exec("cohort AuroraTheme", sink));  // the catalogue's cohort-only theme
  // Enough finished games for the cohort theme's rule: only the cohort test keeps it locked.
  Global::GameSessionComplete();
  Global::GameSessionComplete();
  ASSERT_TRUE(driver->Relaunch());
  // The count has to survive the relaunch. With fewer games the theme could be locked by its own
  // rule, and its absence would say nothing about the cohort test.
  ASSERT_GE(Global::GetGameSession(), 2);

  const std::string auroraUID = "8dce5744e3b2807";
  const auto& unlocked = Global::instance->themes->unlockedThemes;
  EXPECT_EQ(std::count(unlocked.begin(), unlocked.end(), auroraUID), 0);
  ASSERT_TRUE(driver->TapObject("PauseButton"));
  ASSERT_TRUE(driver->TapObject("ThemesButton"));
  driver->Frames(3);
  auto* panel = driver->engine().FindObjectOfType<ThemesPanel>(true);
  ASSERT_NE(panel, nullptr);
  // With an empty list the loop below would pass without checking anything.
  ASSERT_FALSE(panel->ThemeItems.empty());
  for (auto& item : panel->ThemeItems) EXPECT_NE(item->theme->UID, auroraUID);

  std::vector<std::string> names = {PlayerCohorts::Visualize2048, PlayerCohorts::Themes,
                                    PlayerCohorts::GoldenRandom,  PlayerCohorts::PiRandom,
                                    PlayerCohorts::InGameCurrency, PlayerCohorts::Challenges,
                                    PlayerCohorts::ChallengesAndRewards, "ChineseNumbers", "Cards2", "NoFSRestart",
                                    "AltLevelFS"};
  // Adds the cohort names that the themes themselves carry, so a theme added to the catalogue with
  // such a test is covered as well.
  for (auto& t : Global::instance->themes->GetThemeSettings().Themes)
    if (t.UseABTest) names.push_back(t.ABTestName);
  for (auto& name : names) {
    // Each name is made the assigned cohort just before it is asked about, the case in which a
    // working cohort test would say yes.
    ASSERT_TRUE(driver->Exec("cohort " + name, sink));
    EXPECT_FALSE(Global::UseAB(name)) << name;
  }
  // The last name assigned is still in place, and zero queries show that UseAB answered without
  // asking for it.
  EXPECT_EQ(driver->State()["cohort"], (json{{"name", names.back()}, {"queries", 0}}));
}

TEST_F(RemoteTest, UpdatesSetThePublisherShareAndLogTheLineOnceTheSettingsAreLoaded) {
  Launch();
  // Before any scene there is no modifier to hear it: the scene's modifier
  // takes the values when it starts (they used to be lost, the asset's 100 standing).
  ASSERT_TRUE(Remote(1, 2, 3));
  ASSERT_TRUE(driver->Menu());
  json s = driver->State();
  // The share comes from the per-cohort value, the second of the three, so 2 is expected and not 1
  // or 3.
  EXPECT_EQ(s["remote"]["publisherShare"], 2);
  EXPECT_EQ(s["remote"]["values"]["user_percent_per_cohort"], 2);
  // Taking over values that were already there when the scene starts logs no update line.
  EXPECT_EQ(Count(s, kUpdated), 0);

  ASSERT_TRUE(Remote(12.5f, 42.25f, 0.5f));
  s = driver->State();
  // 42.25 is exact in binary, so the float passed in and the number read back compare equal.
  EXPECT_EQ(s["remote"]["publisherShare"], 42.25);
  EXPECT_EQ(Count(s, " MarloxSettings values updated. User Percent = 12.5, UserPercentPerChorot =  42.25 "
                     "UserPercentPerPeople = 0.5"),
            1);

  // The settings are one instance for the run: the game scene reads the same share,
  // and the next update there overwrites it, logged in the interface's culture.
  ASSERT_TRUE(driver->Start());
  EXPECT_EQ(driver->State()["remote"]["publisherShare"], 42.25);
  ASSERT_TRUE(eng::Localization::Get().SetCurrentLanguage("French"));
  ASSERT_TRUE(Remote(7.75f, 7.5f, 100));
  // The language is shared by the whole process, so it is put back once the line with decimal
  // commas has been logged.
  eng::Localization::Get().SetCurrentLanguage("English");
  s = driver->State();
  EXPECT_EQ(s["remote"]["publisherShare"], 7.5);
  EXPECT_EQ(Count(s, "User Percent = 7,75, UserPercentPerChorot =  7,5 UserPercentPerPeople = 100"), 1);

  // A launch fetches the data folder's file by itself.
  data.Write("remote_settings.json", R"({"user_percent_per_cohort": 64})");
  ASSERT_TRUE(driver->Relaunch());
  s = driver->State();
  EXPECT_EQ(s["remote"]["publisherShare"], 64);
  EXPECT_EQ(Count(s, kUpdated), 1);
}

TEST_F(RemoteTest, AnUpdateWithoutTheShareLeavesItAsItWasInEveryScene) {
  Launch();
  ASSERT_TRUE(driver->Menu());
  ASSERT_TRUE(Remote(1, 42.25f, 3));
  // Leaves out the key the share comes from. Were a missing key read as 0, the share would fall
  // from 42.25 to 0.
  files.Write("partial.json", R"({"user_percent": 5})");
  ASSERT_TRUE(driver->Exec("remote " + (files / "partial.json"), sink));
  EXPECT_EQ(driver->State()["remote"]["publisherShare"], 42.25);
  // The game scene's own modifier starts from the share that stands.
  ASSERT_TRUE(driver->Start());
  ASSERT_TRUE(driver->Exec("remote " + (files / "partial.json"), sink));
  EXPECT_EQ(driver->State()["remote"]["publisherShare"], 42.25);
}

TEST_F(RemoteTest, MalformedOrAbsentFilesChangeNothingAndSayWhyInOneLine) {
  Launch();
  ASSERT_TRUE(driver->Menu());
  ASSERT_TRUE(Remote(10, 20, 30));
  // Kept whole, so the loop can check every held value as well as the share. This read also takes
  // away the log line of the update that succeeded, leaving the loop to count only its own.
  const json before = driver->State()["remote"];
  ASSERT_EQ(before["publisherShare"], 20);
  struct Case {
    const char* name;
    const char* text;  // null: no file
    const char* says;
  } cases[] = {
      {"absent", nullptr, "no file at"},
      {"not JSON", R"({"user_percent_per_cohort": 5)", "is malformed (not a JSON object)"},
      {"an array", "[5]", "is malformed (not a JSON object)"},
      {"a text value", R"({"user_percent": 1, "user_percent_per_cohort": "5"})",
       R"(is malformed ("user_percent_per_cohort" is not a number))"},
      {"beyond a float", R"({"user_percent_per_cohort": 1e300})", "is malformed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Names such as "not JSON" put a space in the path, so the command must take everything after
    // "remote " as one file name.
    const std::string path = files / (std::string(c.name) + ".json");
    if (c.text) files.Write(std::string(c.name) + ".json", c.text);
    EXPECT_FALSE(driver->Exec("remote " + path, sink));
    json s = driver->State();
    // The file with a text value also has a valid user_percent of 1. The file must be refused as a
    // whole, or that 1 would show here in place of 10.
    EXPECT_EQ(s["remote"], before);
    EXPECT_EQ(Count(s, "Remote settings:"), 1);
    // The path is followed by a space in the malformed message and by a semicolon in the one for
    // an absent file.
    EXPECT_EQ(Count(s, path + (c.text ? " " : "; ")), 1);
    EXPECT_EQ(Count(s, c.says), 1);
    EXPECT_EQ(Count(s, kUpdated), 0);
  }
}

TEST_F(RemoteTest, WithoutTheSettingsAssetTheErrorIsLoggedOnceAndUpdatesAreIgnored) {
  // The shipped assets but the publisher's settings.
  testsupport::TempDir assets{"cascade-remote-assets"};
  for (auto& e : fs::directory_iterator(eng::resources::AssetsFolder()))
    if (e.path().filename() != "MarloxSettings.json") fs::create_symlink(e.path(), assets / e.path().filename().string());
  // Has to come before Launch(), so that the game looks for its settings in the folder without
  // them.
  eng::resources::SetAssetsFolder(assets.path());
  data.Write("remote_settings.json", R"({"user_percent_per_cohort": 64})");
  Launch();
  ASSERT_TRUE(driver->Menu());
  json s = driver->State();
  EXPECT_EQ(Count(s, "Error ! Cannot find MarloxSettings in Resources"), 1);
  EXPECT_EQ(Count(s, "MarloxSettings"), 1);  // no other line about it
  // With no settings there is no share, which the state shows as null. The remote values are
  // fetched and held all the same.
  EXPECT_EQ(s["remote"]["publisherShare"], nullptr);
  EXPECT_EQ(s["remote"]["values"]["user_percent_per_cohort"], 64);
  // The command still succeeds, since the file is good; there is just no share for it to set.
  ASSERT_TRUE(Remote(10, 20, 30));
  s = driver->State();
  EXPECT_EQ(s["remote"]["publisherShare"], nullptr);
  EXPECT_EQ(Count(s, kUpdated), 0);
}

TEST(RemoteFormat, LoggedValuesTakeTheCulturesGeneralForm) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {100, "100"},           {12.5f, "12.5"},       {0.1f, "0.1"},      {1.0f / 3, "0.3333333"},
      {1234567, "1234567"},   {1e7f, "1E+07"},       {0.0001f, "0.0001"}, {0.00001f, "1E-05"},
      {-2.5f, "-2.5"},        {-0.0f, "0"},
  };
  // Values show up to seven significant digits: a third gives seven threes and 1234567 is written
  // out, while 1e7 turns to an exponent. Small values do so between 0.0001 and 0.00001, and
  // negative zero loses its sign.
  for (const auto& c : cases) EXPECT_EQ(FormatFloatDefault(c.value), c.text) << c.value;
  ASSERT_TRUE(eng::Localization::Get().SetCurrentLanguage("German"));
  EXPECT_EQ(FormatFloatDefault(12.5f), "12,5");
  EXPECT_EQ(FormatFloatDefault(0.00001f), "1E-05");
  // Later tests in the same process expect decimal points.
  eng::Localization::Get().SetCurrentLanguage("English");
}

TEST(RemoteCommandLine, TheRemoteSwitchNamesTheFileALaunchFetches) {
  testsupport::TempDir dir{"cascade-remote-cli"};
  dir.Write("mine.json", R"({"user_percent": 5, "user_percent_per_cohort": 33})");
  // The data folder's own file is not read when the switch names another.
  ASSERT_TRUE(eng::files::MakeDirs(dir / "data"));
  dir.Write("data/remote_settings.json", R"({"user_percent_per_cohort": 64})");
  // Prints the state twice, before any scene and after the menu opens, one JSON object to a line.
  dir.Write("script.txt", "state\nmenu\nstate\nquit\n");
  // Quotes keep paths with spaces whole, and stderr is dropped so that out holds only what can be
  // parsed. Returns the program's exit code.
  auto run = [&](const std::string& args, std::string& out) {
    std::string cmd = std::string("'") + CASCADE_BINARY + "' --headless --data '" + (dir / "data") + "' --script '" +
                      (dir / "script.txt") + "' " + args + " 2>/dev/null";
    return testsupport::RunCommand(cmd, out);
  };
  std::string out;
  ASSERT_EQ(run("--remote '" + (dir / "mine.json") + "'", out), 0);
  // Fetched at launch: there before the first scene starts.
  json early = json::parse(out.substr(0, out.find('\n')), nullptr, false);
  // Parsing is told not to throw, so bad output arrives as a discarded value and the failure
  // message can show the text.
  ASSERT_FALSE(early.is_discarded()) << out;
  // An exact match with two keys: nothing from the data folder's file, such as its 64, may be
  // mixed in.
  EXPECT_EQ(early["remote"]["values"], (json{{"user_percent", 5}, {"user_percent_per_cohort", 33}}));
  out.erase(0, out.find('\n') + 1);
  json s = json::parse(out.substr(0, out.find('\n')), nullptr, false);
  ASSERT_FALSE(s.is_discarded()) << out;
  EXPECT_EQ(s["remote"]["values"], (json{{"user_percent", 5}, {"user_percent_per_cohort", 33}}));
  EXPECT_EQ(s["remote"]["publisherShare"], 33);
  // The file has no user_percent_for_people, and the line shows the missing value as 0.
  EXPECT_EQ(Count(s, " MarloxSettings values updated. User Percent = 5, UserPercentPerChorot =  33 "
                     "UserPercentPerPeople = 0"),
            1);

  std::string none;
  EXPECT_EQ(run("--remote", none), 2);  // a switch without its file
}
