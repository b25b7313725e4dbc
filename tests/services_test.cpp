// Number display, localisation and the leaderboard: what a player reads on the
// labels, in which language, and which scores the next launch still has.
#include <gtest/gtest.h>

#include "test_support.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/i18n/localization.hpp"
#include "platform/i18n/localized_text.hpp"
#include "platform/render/renderers.hpp"
#include "platform/services/leaderboard.hpp"
#include "platform/ui/graphic.hpp"
#include "services/language_manager.hpp"
#include "services/number_display.hpp"
#include "services/social_man.hpp"

namespace fs = std::filesystem;
using namespace cascade;

namespace {

using cascade::testsupport::EnvVar;
using TempDir = cascade::testsupport::TempDir;

constexpr float kDt = 1.0f / 120.0f;
// Kept out of the expected texts because a hex escape takes in the hex digits after it: in one
// literal, "\xAF000" would not end at AF.
const std::string kNnbsp = "\xE2\x80\xAF";  // U+202F, the French group separator


void Frames(eng::Engine& e, float seconds) {
  // Rounded, not cut: the float division may land just under a whole number and lose a step. 0.9
  // seconds is 108 steps and 0.2 is 24.
  for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) e.Frame(kDt);
}

// The shipped language files, English at start; the console stays quiet.
class LocalizationTest : public ::testing::Test {
 protected:
  // The log member is built before this body runs, so messages from making the Localization are
  // captured too. The instance is process-wide, and the destructor takes it away again.
  LocalizationTest() {
    eng::Log::SetConsole(false);
    eng::Localization::Set(std::make_unique<eng::Localization>());
  }
  ~LocalizationTest() override { eng::Localization::Set(nullptr); }
  eng::Localization& loc() { return eng::Localization::Get(); }
  eng::LogCapture log;
};

using NumberDisplayTest = LocalizationTest;

// Passing the culture keeps the expected marks independent of the current interface language.
const NumberCulture kEnglish = NumberCulture::ForLanguage("en");

}  // namespace

// ---------------------------------------------------------------- number display

TEST(NumberDisplay, IntegerFormFollowsTheRangesAndRoundsOnSevenDigits) {
  // The suffix comes from the whole number before any rounding: K from 10000, M from 1000000, B
  // from 1000000000. So 999999 becomes 999.999, rounds to two decimals and still keeps its K.
  struct Case {
    int n;
    const char* text;
  } cases[] = {
      {0, "0"},
      {9999, "9999"},
      {10000, "10.00K"},
      {12345, "12.35K"},
      {123456, "123.46K"},
      {999999, "1,000.00K"},  // carries into a fourth digit before the suffix
      {1000000, "1.00M"},
      {1234567, "1.23M"},
      {999999999, "1,000.00M"},  // the float conversion rounds it up to 1e9
      {1000000000, "1.00B"},
      {2147483647, "2.15B"},
      {10125, "10.13K"},  // an exact half goes away from zero, not to even
      {-5, "-5"},
      {-123456789, "-123456789"},  // negatives stay plain whatever their size
      {std::numeric_limits<int>::min(), "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToDisplay(c.n, kEnglish), c.text) << c.n;
}

TEST(NumberDisplay, FloatFormHasPerRangePrecisionAndRoundsSmallValuesToEven) {
  // K keeps two decimals, M three and B four, so 1234567 reads 1.235M here but 1.23M as an
  // integer. NaN compares false with any limit and comes out with the last suffix, while minus
  // infinity lies below the first limit and gets none.
  struct Case {
    float v;
    const char* text;
  } cases[] = {
      {1234567.0f, "1.235M"},
      {10000.0f, "10.00K"},
      {12345678.0f, "12.346M"},
      {1e9f, "1.0000B"},
      {2147483647.0f, "2.1475B"},
      {9999.4f, "9999"},
      {2.5f, "2"},  // half to even below 10000
      {3.5f, "4"},
      {-2.5f, "-2"},
      {-0.4f, "0"},
      {9999.5f, "10000"},  // the range is chosen before rounding
      // 1.0005 is 1.00049996... in single precision: cut to 7 digits it is a
      // half, which goes up.
      {1000500.0f, "1.001M"},
      {std::numeric_limits<float>::quiet_NaN(), "NaNB"},
      {std::numeric_limits<float>::infinity(), "∞B"},
      {-std::numeric_limits<float>::infinity(), "-∞"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToDisplay(c.v, kEnglish), c.text) << c.v;
}

TEST(NumberDisplay, GroupedFormatUsesEachCulturesMarks) {
  struct Case {
    const char* lang;
    const char* intText;    // ToDisplay(999999)
    const char* floatText;  // ToDisplay(1234567.f)
  } cases[] = {
      {"en", "1,000.00K", "1.235M"}, {"zh-Hans", "1,000.00K", "1.235M"}, {"de", "1.000,00K", "1,235M"},
      {"es-MX", "1.000,00K", "1,235M"}, {"ja", "1,000.00K", "1.235M"},
  };
  // The culture changes the marks but not the digits or the suffix: German swaps the comma and the
  // point of 1,000.00K.
  for (const auto& c : cases) {
    NumberCulture culture = NumberCulture::ForLanguage(c.lang);
    EXPECT_EQ(ToDisplay(999999, culture), c.intText) << c.lang;
    EXPECT_EQ(ToDisplay(1234567.0f, culture), c.floatText) << c.lang;
  }
  EXPECT_EQ(ToDisplay(999999, NumberCulture::ForLanguage("fr")), "1" + kNnbsp + "000,00K");

  // The second argument is the number of decimals. The smallest 64-bit value has a magnitude one
  // above the largest positive one, so negating it in the same type would overflow.
  EXPECT_EQ(FormatIntegerN(12345, 0, kEnglish), "12,345");
  EXPECT_EQ(FormatIntegerN(-1234567, 2, kEnglish), "-1,234,567.00");
  EXPECT_EQ(FormatIntegerN(999, 0, kEnglish), "999");
  EXPECT_EQ(FormatIntegerN(std::numeric_limits<std::int64_t>::min(), 0, kEnglish), "-9,223,372,036,854,775,808");
  EXPECT_EQ(FormatN(-0.001f, 2, kEnglish), "0.00");  // no negative zero
  EXPECT_EQ(FormatN(0.06f, 1, kEnglish), "0.1");
}

TEST_F(NumberDisplayTest, ShortFormFollowsTheInterfaceLanguage) {
  // Without a culture argument the marks come from the current language, so the switch to German
  // shows on the next call.
  EXPECT_EQ(ToDisplay(12345), "12.35K");
  ASSERT_TRUE(loc().SetCurrentLanguage("German"));
  EXPECT_EQ(ToDisplay(12345), "12,35K");
  EXPECT_EQ(ToDisplay(2147483647), "2,15B");
}

TEST(NumberDisplay, ColourHexRoundTripsAndBadTextIsTransparentBlack) {
  // 7 and 13 share no factor with 256, so each of the four channels runs through all 256 byte
  // values. At k = 1 the text is 01FE070D.
  for (int k = 0; k < 256; ++k) {
    eng::Color c{k / 255.0f, (255 - k) / 255.0f, (k * 7 % 256) / 255.0f, (k * 13 % 256) / 255.0f};
    std::string hex = ColorToHex(c);
    ASSERT_EQ(hex.size(), 8u);
    EXPECT_EQ(HexToColor(hex), c) << hex;
  }
  // Three or four digits are doubled one by one, and a form without alpha gets FF. Lower case is
  // read, upper case is written.
  struct Case {
    const char* in;
    const char* out;
  } forms[] = {{"1A2B3C", "1A2B3CFF"}, {"abc", "AABBCCFF"}, {"abcd", "AABBCCDD"}, {"00ff0080", "00FF0080"}};
  for (const auto& f : forms) EXPECT_EQ(ColorToHex(HexToColor(f.in)), f.out) << f.in;

  // Refused for their length, for a leading mark or space, or for a letter outside A to F; "red"
  // has a valid length but starts with an r.
  for (const char* bad : {"", "12345", "GG0000", "#FF0000", " FF0000", "FF00001", "FF000000F", "red"})
    EXPECT_EQ(HexToColor(bad), eng::Color::Clear()) << '"' << bad << '"';

  // Out-of-range channels clamp; a half rounds to even; NaN writes 00.
  EXPECT_EQ(ColorToHex({2.0f, -1.0f, 0.5f, std::nanf("")}), "FF008000");
}

TEST(NumberDisplay, ChineseNumeralsSkipZeroPlacesAndKeepTheTensDigit) {
  // 万 counts ten thousands and takes a numeral of its own before it: 12345 is 一万 and then 2345,
  // and 100000 is 一十万. A zero place adds nothing, so 2048 goes from 二千 straight to 四十八. A negative
  // number gives an empty text.
  struct Case {
    int n;
    const char* text;
  } cases[] = {
      {0, "零"},         {5, "五"},          {10, "一十"},       {11, "一十一"},       {20, "二十"},
      {105, "一百五"},   {110, "一百一十"},  {2048, "二千四十八"}, {10000, "一万"},   {20000, "二万"},
      {100000, "一十万"}, {1000000, "一百万"}, {100000000, "一万万"}, {12345, "一万二千三百四十五"},
      {-5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ChineseNumbers::GetString(c.n), c.text) << c.n;
}

// ---------------------------------------------------------------- localisation

TEST(LocalizationMatch, NamesAndCodesMatchByTheDocumentedRule) {
  eng::Localization loc(std::string("/nonexistent"));  // matching reads no file
  // An empty match means the language is not supported. Letter case, outer spaces, the region and
  // the encoding suffix do not matter, apart from Chinese, where the region can point to the
  // script.
  struct Case {
    const char* ask;
    const char* match;
  } cases[] = {
      {"fr", "French"},
      {"FR", "French"},
      {"French", "French"},
      {"  spanish ", "Spanish"},
      {"fr-CA", "French"},
      {"fr_FR.UTF-8", "French"},
      {"de-AT", "German"},
      {"en-GB", "English"},
      {"English (United Kingdom)", "English"},
      {"zh-CN", "Chinese (Simplified)"},
      {"zh_CN", "Chinese (Simplified)"},
      {"zh-Hans", "Chinese (Simplified)"},
      {"zh", "Chinese (Simplified)"},
      {"Chinese (Simplified)", "Chinese (Simplified)"},
      {"zh-TW", ""},  // Traditional is never shown as Simplified
      {"zh-Hant", ""},
      {"Chinese (Traditional)", ""},
      {"Japanese", ""},
      {"ja-JP", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(loc.GetSupportedLanguage(c.ask), c.match) << '"' << c.ask << '"';

  // With Traditional supported, the script decides.
  eng::Localization both(std::string("/nonexistent"),
                         {{"zh-Hans", "Chinese (Simplified)"}, {"zh-Hant", "Chinese (Traditional)"}});
  // TW and HK stand for the Traditional script, but a script written out wins over the region, so
  // zh-Hans-HK is Simplified.
  EXPECT_EQ(both.GetSupportedLanguage("zh-TW"), "Chinese (Traditional)");
  EXPECT_EQ(both.GetSupportedLanguage("zh_HK.UTF-8"), "Chinese (Traditional)");
  EXPECT_EQ(both.GetSupportedLanguage("zh-Hans-HK"), "Chinese (Simplified)");
  EXPECT_EQ(both.GetSupportedLanguage("English"), "English");  // English is always there: it is the fallback
}

TEST(LocalizationSystem, DeviceLanguageComesFromTheLocaleVariables) {
  // A null leaves the variable unset, while "" sets it to an empty text. Japanese gets its name
  // here although the game does not support it: choosing a supported language is a separate step.
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* code;
    const char* name;
  } cases[] = {
      {nullptr, nullptr, "fr_FR.UTF-8", "fr", "French"},
      {nullptr, nullptr, "zh_CN.UTF-8", "zh-Hans", "Chinese (Simplified)"},
      {nullptr, nullptr, "zh_TW.UTF-8", "zh-Hant", "Chinese (Traditional)"},
      {nullptr, nullptr, "de_DE@euro", "de", "German"},
      {"es_ES.UTF-8", nullptr, "fr_FR.UTF-8", "es", "Spanish"},  // LC_ALL wins
      {nullptr, "it_IT", "fr_FR.UTF-8", "it", "Italian"},
      {"", nullptr, "ja_JP.UTF-8", "ja", "Japanese"},  // an empty variable does not count
      {nullptr, nullptr, "C.UTF-8", "", "Unknown"},
      {nullptr, nullptr, nullptr, "", "Unknown"},
  };
  for (const auto& c : cases) {
    // All three are set or cleared in each case, so the locale of the machine running the test
    // cannot decide the result.
    EnvVar a("LC_ALL", c.lcAll), m("LC_MESSAGES", c.lcMessages), l("LANG", c.lang);
    EXPECT_EQ(eng::SystemLanguage(), c.code) << (c.lang ? c.lang : "(none)");
    EXPECT_EQ(LanguageManager::DeviceLanguageName(), c.name) << (c.lang ? c.lang : "(none)");
  }
}

TEST_F(LocalizationTest, LanguageManagerPicksTheDeviceLanguageOrEnglishAtStart) {
  struct Case {
    const char* lang;
    const char* start;  // the language before the app starts
    const char* result;
  } cases[] = {
      {"fr_FR.UTF-8", "English", "French"},
      {"de_CH.UTF-8", "English", "German"},
      {"zh_CN.UTF-8", "English", "Chinese (Simplified)"},
      {"zh_TW.UTF-8", "Spanish", "English"},  // no Traditional translation
      {"ja_JP.UTF-8", "Spanish", "English"},
      {"C", "German", "English"},
      {"es_AR.UTF-8", "Spanish", "Spanish"},
  };
  for (const auto& c : cases) {
    EnvVar a("LC_ALL", nullptr), m("LC_MESSAGES", nullptr), l("LANG", c.lang);
    // Starting from Spanish or German where English is expected shows that English is really
    // chosen and not just left over.
    ASSERT_TRUE(loc().SetCurrentLanguage(c.start));
    // A new engine per case makes the component start afresh, and one frame is enough for it to
    // choose.
    eng::Engine e;
    e.CreateObject("LanguageManager")->AddComponent<LanguageManager>();
    e.Frame(kDt);
    EXPECT_EQ(loc().CurrentLanguage(), c.result) << c.lang;
  }
  EXPECT_EQ(log.Count("no supported language"), 0);  // the fallback asks for English, not for nothing
}

TEST(LocalizationFallback, MissingTermsFallBackToEnglishThenToTheTermWarningOnce) {
  eng::Log::SetConsole(false);
  TempDir dir;
  dir.Write("en.json", R"({"Play": "Play", "Best": "Best", "Odd": 7})");
  dir.Write("fr.json", R"({"Play": "Jouer", "Best": ""})");
  eng::Localization loc(dir.path());
  eng::LogCapture log;
  ASSERT_TRUE(loc.SetCurrentLanguage("fr"));

  EXPECT_EQ(loc.GetTranslation("Play"), "Jouer");
  // Three rounds, so the counts below tell one warning per term from one per lookup.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(loc.GetTranslation("Best"), "Best");  // an empty text counts as missing
    EXPECT_EQ(loc.GetTranslation("Nope"), "Nope");
    EXPECT_EQ(loc.GetTranslation("Odd"), "Odd");  // a non-text entry is dropped at load
  }
  EXPECT_EQ(log.Count("\"Best\" has no French text"), 1);
  EXPECT_EQ(log.Count("unknown term \"Nope\""), 1);
  EXPECT_EQ(log.Count("\"Odd\" in"), 1);
  EXPECT_EQ(loc.GetTranslation(""), "");
}

TEST(LocalizationFallback, BrokenLanguageFileLogsAnErrorAndLeavesEnglish) {
  eng::Log::SetConsole(false);
  TempDir dir;
  dir.Write("en.json", R"({"Play": "Play"})");
  dir.Write("de.json", R"({"Play": "Spielen"})");
  // Two ways to be broken: French stops in the middle of its object, while Spanish is valid JSON
  // but a list and not an object.
  dir.Write("fr.json", R"({"Play": "Jouer",)");
  dir.Write("es.json", R"(["Jugar"])");
  auto owned = std::make_unique<eng::Localization>(dir.path());
  // Taken before the move: the unique_ptr changes hands but the object stays where it is, so the
  // reference holds.
  eng::Localization& loc = *owned;
  eng::Localization::Set(std::move(owned));
  eng::LogCapture log;
  int changes = 0;
  int sub = eng::Localization::LanguageChanged().Subscribe([&] { ++changes; });

  ASSERT_TRUE(loc.SetCurrentLanguage("German"));
  // A failed load does not keep the language in use: German is given up for English, which is the
  // second change. The failures after it start from English, so they add none.
  EXPECT_FALSE(loc.SetCurrentLanguage("French"));
  EXPECT_EQ(loc.CurrentLanguage(), "English");
  EXPECT_EQ(loc.GetTranslation("Play"), "Play");
  EXPECT_EQ(changes, 2);  // to German, back to English
  EXPECT_FALSE(loc.SetCurrentLanguage("Spanish"));
  EXPECT_FALSE(loc.SetCurrentLanguage("zh-Hans"));  // no file at all
  EXPECT_EQ(loc.CurrentLanguage(), "English");
  EXPECT_EQ(changes, 2);
  // One error each for French, Spanish and the absent zh-Hans file.
  int errors = 0;
  for (auto& l : log.lines()) errors += l.level == eng::LogLevel::Error;
  EXPECT_EQ(errors, 3);
  EXPECT_TRUE(log.Contains("fr.json is broken"));
  EXPECT_TRUE(log.Contains("zh-Hans.json is missing"));

  // Without English the terms show as themselves.
  eng::Localization bare(dir / "none");
  EXPECT_EQ(bare.GetTranslation("Play"), "Play");
  EXPECT_TRUE(log.Contains("terms show as their names"));

  // The event outlives this test; left subscribed, the lambda would write to a counter that is
  // gone.
  eng::Localization::LanguageChanged().Unsubscribe(sub);
  eng::Localization::Set(nullptr);
}

TEST_F(LocalizationTest, ShippedLanguagesTranslateEveryEnglishTermAndKeepItsPlaceholders) {
  const std::vector<std::string> english = loc().Terms("en");
  // Comparing the other languages with English cannot reveal a term absent from English itself, so
  // the required ones are named.
  for (const char* required :
       {"Play", "Challenges", "Score", "Best", "Level", "Discard", "Undo", "Pause", "Resume", "Restart", "Settings",
        "Sound", "Vibration", "GameOver", "SecondChance", "NoThanks", "Continue", "Themes", "LevelUpUndo",
        "LevelUpWild", "LevelUpBomby", "LevelUpDiamond", "LevelUpGeneral", "ThemeGames", "ThemeScoreTotal",
        "ThemeScoreGame", "ThemeLevel", "ThemeDefault", "BombCard", "TutBombCard", "WildCard", "TutWildCard",
        "UndoCard", "TutUndoCard", "OneCardTutorial", "ClassicSolitaire", "HalloweenPopup", "CardRefreshPopup"})
    EXPECT_TRUE(loc().TryGetTranslation(required, "en")) << required;

  for (const std::string& code : loc().GetAllLanguagesCode()) {
    // The vectors must match in content and order, so an extra term fails as well as an absent
    // one.
    EXPECT_EQ(loc().Terms(code), english) << code;
    for (const std::string& term : english) {
      std::string en = *loc().TryGetTranslation(term, "en");
      // An absent term becomes an empty text here, so the check below reports it by language and
      // term instead of reading an empty optional.
      std::string text = loc().TryGetTranslation(term, code).value_or("");
      EXPECT_FALSE(text.empty()) << code << " " << term;
      // A placeholder must be in both texts or in neither; one lost in translation would leave its
      // value out of the label.
      for (const char* ph : {"{X}", "{LEVEL}"})
        EXPECT_EQ(en.find(ph) != std::string::npos, text.find(ph) != std::string::npos) << code << " " << term;
    }
  }
  EXPECT_EQ(log.Count("Localization"), 0) << "every shipped file loads cleanly";
  ASSERT_TRUE(loc().SetCurrentLanguage("zh-CN"));
  EXPECT_EQ(loc().GetTranslation("GameOver"), "游戏结束");
}

TEST_F(LocalizationTest, LocalizedTextFollowsLanguageChangesThroughItsCallback) {
  eng::Engine e;
  auto* label = e.CreateObject("LevelLabel");
  auto& mesh = label->AddComponent<eng::TextMesh>();
  auto& level = label->AddComponent<eng::LocalizedText>();
  int level7 = 7;
  // Set before the term, because SetTerm writes the label at once, without a frame. The callback
  // edits the text in place; the 7 in replace is the length of "{LEVEL}", not the level.
  level.onModifyLocalization = [&](std::string& text) {
    if (auto at = text.find("{LEVEL}"); at != std::string::npos) text.replace(at, 7, std::to_string(level7));
  };
  level.SetTerm("LevelReached");
  EXPECT_EQ(mesh.text, "Level 7");

  auto* button = e.CreateObject("PlayButton");
  auto& text = button->AddComponent<eng::Text>();
  text.text = "authored";
  auto& play = button->AddComponent<eng::LocalizedText>();
  e.Frame(kDt);
  EXPECT_EQ(text.text, "authored");  // no term yet: the authored text stays
  play.SetTerm("Play");
  EXPECT_EQ(text.text, "Play");

  // Both labels change inside this call through the event, with no frame in between.
  ASSERT_TRUE(loc().SetCurrentLanguage("French"));
  EXPECT_EQ(mesh.text, "Niveau 7");
  EXPECT_EQ(text.text, "Jouer");

  // Switched off, it catches up when it comes back.
  play.SetEnabled(false);
  // A disabled label misses the change and keeps its French text; enabling it again brings in the
  // current language.
  ASSERT_TRUE(loc().SetCurrentLanguage("Spanish"));
  EXPECT_EQ(text.text, "Jouer");
  EXPECT_EQ(mesh.text, "Nivel 7");
  play.SetEnabled(true);
  EXPECT_EQ(text.text, "Jugar");

  // A failing rewrite shows the plain translation.
  level.onModifyLocalization = [](std::string&) { throw std::runtime_error("bad level"); };
  // The exception from the callback stays inside the label: the switch still succeeds, and the
  // text keeps its raw placeholder.
  ASSERT_TRUE(loc().SetCurrentLanguage("German"));
  EXPECT_EQ(mesh.text, "Level {LEVEL}");
  EXPECT_TRUE(log.Contains("bad level"));

  // Destroyed labels leave the event.
  const int before = eng::Localization::LanguageChanged().count();
  // Each label holds one subscription, hence the minus 2 below. The count is taken after a frame,
  // once the destruction has been carried out.
  e.Destroy(label);
  e.Destroy(button);
  e.Frame(kDt);
  EXPECT_EQ(eng::Localization::LanguageChanged().count(), before - 2);
  // This change would reach a destroyed label if one were still subscribed.
  EXPECT_TRUE(loc().SetCurrentLanguage("English"));
}

// ---------------------------------------------------------------- leaderboard

namespace {

// A leaderboard that answers when told to, and can refuse or throw.
class FakeLeaderboard : public eng::LeaderboardService {
 public:
  // authOk and reportOk are read when Answer runs, not when the request is made, so a test may
  // change them while a request waits. throwOnAuth acts at the request itself.
  bool authOk = true;
  bool reportOk = true;
  bool throwOnAuth = false;
  int authCalls = 0;
  std::vector<std::pair<std::int64_t, std::string>> reports;

  void Authenticate(Done done) override {
    // Counted before the throw, so a failed attempt shows too.
    ++authCalls;
    if (throwOnAuth) throw std::runtime_error("no leaderboard on this device");
    pending_.push_back([this, done] {
      // The state changes before the callback, so a callback that asks authenticated() sees the
      // new answer.
      signedIn_ = authOk;
      done(authOk);
    });
  }
  bool authenticated() const override { return signedIn_; }
  std::string UserName() const override { return signedIn_ ? "fake" : ""; }
  void ReportScore(std::int64_t score, const std::string& id, Done done) override {
    reports.emplace_back(score, id);
    pending_.push_back([this, done] { done(reportOk); });
  }
  void ShowLeaderboard() override {}
  void Answer() {
    // Moved out first: a callback may make a new request, which would otherwise grow the vector
    // being walked. Such a request waits for the next Answer.
    auto calls = std::move(pending_);
    pending_.clear();
    for (auto& c : calls) c();
  }

 private:
  bool signedIn_ = false;
  std::vector<std::function<void()>> pending_;
};

class SocialManTest : public ::testing::Test {
 protected:
  SocialManTest() {
    eng::Log::SetConsole(false);
    // The data folder and the leaderboard service are process-wide, so the destructor resets both.
    eng::files::SetDataFolder(data.path());
  }
  ~SocialManTest() override {
    eng::LeaderboardService::Set(nullptr);
    eng::files::SetDataFolder("");
  }
  FakeLeaderboard& InstallFake() {
    auto fake = std::make_unique<FakeLeaderboard>();
    // Valid as long as the service holds the fake, which here is until the fixture's destructor
    // sets it to null.
    FakeLeaderboard& ref = *fake;
    eng::LeaderboardService::Set(std::move(fake));
    return ref;
  }
  // The app root's object with its leaderboard wired as the scene data does.
  static SocialMan& MakeSocialMan(eng::Engine& e) {
    auto& social = e.CreateObject("Global")->AddComponent<SocialMan>();
    social.AndroidLeaderBoardID = "cascade_best";
    return social;
  }
  TempDir data;
  // The local board takes the player's name from USER, so it is fixed here.
  EnvVar user{"USER", "tester"};
  eng::LogCapture log;
};

}  // namespace

TEST_F(SocialManTest, SignsInAfterOneSecondAndTheLocalBoardKeepsScoresAcrossLaunches) {
  {
    eng::LeaderboardService::Set(std::make_unique<eng::LocalLeaderboard>());
    eng::Engine e;
    SocialMan& social = MakeSocialMan(e);
    // These 108 steps end before the one-second mark and the 24 after them pass it. Sign-in then
    // happens without a call from the test.
    Frames(e, 0.9f);
    EXPECT_FALSE(eng::LeaderboardService::Get().authenticated());
    Frames(e, 0.2f);
    EXPECT_TRUE(log.Contains("SocialMan Authenticated for tester"));
    social.UploadHighScore(1088);
    EXPECT_FALSE(log.Contains("Score submission"));  // the answer comes on a later step
    e.Frame(kDt);
    EXPECT_EQ(log.Count("Score submission successful"), 1);
  }
  {  // The next launch: a new engine and service on the same data folder.
    eng::LeaderboardService::Set(std::make_unique<eng::LocalLeaderboard>());
    eng::Engine e;
    SocialMan& social = MakeSocialMan(e);
    Frames(e, 1.1f);
    social.UploadHighScore(500);  // every finished game is reported, not only a best
    e.Frame(kDt);
    EXPECT_EQ(log.Count("Score submission successful"), 2);
  }
  // This board has had no reports of its own, so what it lists was read from the file. The 500
  // after 1088 replaces the last score but not the best.
  eng::LocalLeaderboard board;
  auto entries = board.Entries("cascade_best");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].player, "tester");
  EXPECT_EQ(entries[0].best, 1088);
  EXPECT_EQ(entries[0].last, 500);
  EXPECT_EQ(entries[0].reports, 2);
  EXPECT_TRUE(eng::files::Exists(data / "leaderboard.json"));
}

TEST_F(SocialManTest, LocalBoardRefusesScoresBeforeSignInAndSetsABrokenFileAside) {
  data.Write("leaderboard.json", "{ broken");
  eng::LocalLeaderboard board;
  std::vector<bool> answers;
  board.ReportScore(10, "cascade_best", [&](bool ok) { answers.push_back(ok); });  // no engine: answers at once
  board.Authenticate([&](bool ok) { answers.push_back(ok); });
  board.ReportScore(20, "", [&](bool ok) { answers.push_back(ok); });
  board.ReportScore(30, "cascade_best", [&](bool ok) { answers.push_back(ok); });
  // In order: refused before sign-in, signed in, refused for the empty id, accepted. The refused
  // 10 and 20 leave no entry, so the one entry has a best of 30.
  EXPECT_EQ(answers, (std::vector<bool>{false, true, false, true}));
  EXPECT_TRUE(log.Contains("leaderboard.json is broken"));
  EXPECT_TRUE(eng::files::Exists(data / "leaderboard.json.broken"));
  auto entries = board.Entries("cascade_best");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].best, 30);
}

TEST_F(SocialManTest, FailuresAreOnlyLoggedAndScoresStillGoOut) {
  FakeLeaderboard& fake = InstallFake();
  fake.authOk = false;
  fake.reportOk = false;
  eng::Engine e;
  SocialMan& social = MakeSocialMan(e);
  // Sign-in has been asked for by now, but the fake holds back the result until Answer is called.
  Frames(e, 1.1f);
  fake.Answer();
  EXPECT_TRUE(log.Contains("SocialMan Failed to authenticate"));
  Frames(e, 3);
  EXPECT_EQ(fake.authCalls, 1);  // not retried

  social.UploadHighScore(4096);  // reported even though sign-in failed
  fake.Answer();
  ASSERT_EQ(fake.reports.size(), 1u);
  EXPECT_EQ(fake.reports[0], (std::pair<std::int64_t, std::string>{4096, "cascade_best"}));
  EXPECT_TRUE(log.Contains("Score submission failed"));

  // With the switch off no request is made at all, so the list stays at one report.
  social.enableLeaderBoard = false;
  social.UploadHighScore(8192);
  EXPECT_EQ(fake.reports.size(), 1u);
}

TEST_F(SocialManTest, ThrowingSignInIsLoggedAndAnAnswerAfterDestructionIsHarmless) {
  FakeLeaderboard& fake = InstallFake();
  fake.throwOnAuth = true;
  {
    eng::Engine e;
    MakeSocialMan(e);
    // The exception is caught within the frame and becomes a log line, so Frames returns normally.
    Frames(e, 1.1f);
    EXPECT_TRUE(log.Contains("SocialMan crashed due to Auth issues. Error : no leaderboard on this device"));
  }
  fake.throwOnAuth = false;
  eng::Engine e;
  SocialMan& social = MakeSocialMan(e);
  Frames(e, 1.1f);
  // The answer is still waiting in the fake when its SocialMan goes, and the frame carries out the
  // removal before the answer is given.
  e.Destroy(social.gameObject());
  e.Frame(kDt);
  fake.Answer();  // the sign-in answer finds no SocialMan
  EXPECT_FALSE(log.Contains("SocialMan Authenticated"));
}
