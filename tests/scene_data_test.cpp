// Screens from scene data: reading tuning over the components' own values,
// one read per scene build, every interface text through a translated term,
// and a game that still plays when its data is missing.
#include <gtest/gtest.h>

#include <cctype>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"

#include "board/card.hpp"
#include "board/game_manager.hpp"
#include "devtools/driver.hpp"
#include "platform/files/resources.hpp"
#include "platform/i18n/localization.hpp"
#include "platform/i18n/localized_text.hpp"
#include "platform/render/renderers.hpp"
#include "platform/ui/ui.hpp"
#include "scenes/scene_data.hpp"
#include "scenes/ui_builder.hpp"
#include "screen_support.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

// ---------------------------------------------------------------- reading

struct Layout {
  eng::Vec2 size{2, 3};
  float speed = 5;
  // With no initializer here, an unset tint takes eng::Color's own default, which the tests below
  // expect to be white.
  eng::Color tint;
};
// Lists the fields that Get<Layout> fills from keys of the same names; a key the data leaves out
// keeps the initializer above.
SCENE_DATA_STRUCT(Layout, size, speed, tint)

struct Tuned {
  float speed = 12;
  eng::Vec3 offset{0, -0.7f, 0};
  bool on = true;
  template <class Read>
  void Fields(Read&& read) {
    read("speed", speed);
    read("offset", offset);
    read("on", on);
  }
};

TEST(SceneDataRead, OverridesOnlyWhatTheDataSetsInTheRightKind) {
  eng::LogCapture log;
  struct Case {
    const char* name;
    json data;
    Tuned expect;
    int warnings;
  };
  const Case cases[] = {
      {"absent keys keep the component's values", json::object(), {}, 0},
      {"present keys win", {{"speed", 14}, {"offset", {0, -0.68, 0}}, {"on", false}}, {14, {0, -0.68f, 0}, false}, 0},
      {"wrong kinds keep the values and warn",
       {{"speed", "fast"}, {"offset", {1, 2}}, {"on", 1}},
       {},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t before = log.lines().size();
    const Tuned t = SceneData(c.data).Fields<Tuned>();
    EXPECT_EQ(t.speed, c.expect.speed);
    EXPECT_EQ(t.offset.y, c.expect.offset.y);
    EXPECT_EQ(t.on, c.expect.on);
    EXPECT_EQ(static_cast<int>(log.lines().size() - before), c.warnings);
  }
}

TEST(SceneDataRead, StructsTakeTheirOwnDefaultsAndColoursReadBothWays) {
  eng::LogCapture log;
  SceneData d(json{{"a", {{"speed", 7}, {"tint", "#FF000080"}}},
                   {"b", {{"size", {4, 5}}, {"tint", {0, 1, 0}}}},
                   {"c", {{"tint", "red"}}},
                   {"d", 3}});
  auto a = d.Get<Layout>("a");
  EXPECT_EQ(a.speed, 7);
  EXPECT_EQ(a.size, (eng::Vec2{2, 3}));
  // The last two hex digits are the alpha: 80 is 128, hence 128/255. Colours given as numbers run
  // from 0 to 1 instead, and with only three of them alpha is 1, as in "b".
  EXPECT_EQ(a.tint, (eng::Color{1, 0, 0, 128 / 255.0f}));
  auto b = d.Get<Layout>("b");
  EXPECT_EQ(b.size, (eng::Vec2{4, 5}));
  EXPECT_EQ(b.tint, (eng::Color{0, 1, 0, 1}));
  // Keys missing inside "a" and "b" are normal and log nothing.
  EXPECT_EQ(log.lines().size(), 0u);
  // A broken section falls back to the defaults as a whole, with a warning.
  EXPECT_EQ(d.Get<Layout>("c").tint, eng::Color::White());
  EXPECT_EQ(d.Get<Layout>("d").speed, 5);
  EXPECT_EQ(d.Get<Layout>("absent").speed, 5);
  // One warning for the unreadable tint in "c" and one for "d", which is a number where an object
  // belongs. The absent section adds none.
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST(SceneDataRead, TemplateOverridesAreReadOnceAndAppliedToEveryCopy) {
  eng::LogCapture log;
  Overrides<Tuned> tune(SceneData(json{{"speed", 20}, {"on", "yes"}}));
  // Each Field call reads and checks its key straight away, so the warning for "on" is already
  // logged before any copy is made. The absent offset is silent.
  tune.Field("speed", &Tuned::speed).Field("offset", &Tuned::offset).Field("on", &Tuned::on);
  EXPECT_EQ(log.lines().size(), 1u);  // the bad "on", once
  for (int i = 0; i < 3; ++i) {
    Tuned t;
    tune.ApplyTo(t);
    EXPECT_EQ(t.speed, 20);
    // A key that was absent or rejected leaves the copy's own value alone, rather than writing a
    // stored default over it.
    EXPECT_EQ(t.offset, (Tuned{}.offset));
    EXPECT_TRUE(t.on);
  }
  EXPECT_EQ(log.lines().size(), 1u);
}

// The pairs include letters that a fixed offset from small to capital would get wrong, such as ÿ
// to Ÿ. ß has no one-letter capital in common use and stays, while Chinese characters and digits
// pass through unchanged.
TEST(SceneDataText, CapitalsCoverTheShippedLanguagesLetters) {
  const std::pair<const char*, const char*> cases[] = {
      {"Score", "SCORE"},          {"Keine Züge mehr", "KEINE ZÜGE MEHR"}, {"défausser", "DÉFAUSSER"},
      {"puntuación", "PUNTUACIÓN"}, {"cœur ÿ łódź", "CŒUR Ÿ ŁÓDŹ"},       {"得分 2048", "得分 2048"},
      {"straße", "STRAßE"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(ui::UpperCase(in), out) << in;
}

// ---------------------------------------------------------------- scenes

class SceneBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook captures this fixture, so TearDown must remove it before the fixture is destroyed.
    SceneData::SetLoadHook([this](const std::string& name) { ++loads_[name]; });
  }
  void TearDown() override {
    // The game goes first, while the hook, assets folder and localization it ran with are still in
    // place. Those three are global and would otherwise carry over into the next test.
    driver_.reset();
    SceneData::SetLoadHook(nullptr);
    eng::resources::SetAssetsFolder("");
    eng::Localization::Set(nullptr);
  }
  // Called by the tests rather than by SetUp, so that a test can first change the environment or
  // the assets folder. It uses EXPECT because a fatal gtest assertion cannot be used in a function
  // that returns a value.
  Driver& Launch() {
    driver_ = std::make_unique<Driver>(dir_.path(), 3);
    EXPECT_TRUE(driver_->Start());
    return *driver_;
  }
  // The first interface node of that name, shown or not.
  eng::GameObject* Node(const std::string& name) {
    for (auto* rt : driver_->engine().FindObjectsOfType<eng::RectTransform>(true))
      if (rt->gameObject()->name == name) return rt->gameObject();
    // Records the failure and returns null. TextOf and Caption accept null and give an empty
    // string, so a missing node fails the test without crashing it.
    ADD_FAILURE() << "no node " << name;
    return nullptr;
  }
  std::string TextOf(eng::GameObject* go) {
    auto* t = go ? go->GetComponent<eng::Text>() : nullptr;
    return t ? t->text : "";
  }
  std::string Caption(const std::string& button) {
    auto* go = Node(button);
    auto* c = go ? go->transform().Find("Caption") : nullptr;
    return TextOf(c ? c->gameObject() : nullptr);
  }
  testsupport::QuietLog quiet_;
  testsupport::TempDir dir_{"cascade-scenes"};
  std::map<std::string, int> loads_;
  std::unique_ptr<Driver> driver_;
};

TEST_F(SceneBuild, EachSceneBuildReadsItsDataOnce) {
  Driver& d = Launch();
  // Both scenes have the challenge screens and the consent panel, and the game the advert's, laid out in data of
  // their own.
  EXPECT_EQ(loads_, (std::map<std::string, int>{{"advert", 1}, {"challenges", 1}, {"consent", 1}, {"game", 1}}));
  std::ostringstream out;
  ASSERT_TRUE(d.Exec("menu", out));
  EXPECT_EQ(loads_, (std::map<std::string, int>{
                        {"advert", 1}, {"challenges", 2}, {"consent", 2}, {"game", 1}, {"main_menu", 1}}));
  ASSERT_TRUE(d.Exec("start", out));
  EXPECT_EQ(loads_, (std::map<std::string, int>{
                        {"advert", 2}, {"challenges", 3}, {"consent", 3}, {"game", 2}, {"main_menu", 1}}));
}

// Every term the screens' data names, and every term on a built screen, has
// its text in all five languages, with the placeholders English has.
TEST_F(SceneBuild, EveryInterfaceTextIsATermInEveryLanguage) {
  std::vector<std::string> terms;
  std::vector<std::string> wordy;  // literal texts with letters: untranslatable
  // A std::function, since the lambda has to call itself by name to go down through nested nodes.
  std::function<void(const json&)> walk = [&](const json& j) {
    if (j.is_array())
      for (auto& v : j) walk(v);
    if (!j.is_object()) return;
    for (const char* key : {"term", "caption"})
      if (j.contains(key) && j[key].is_string()) terms.push_back(j[key]);
    if (j.value("kind", "") == "text" && j.contains("text")) {
      std::string text = j["text"];
      for (char c : text)
        if (std::isalpha(static_cast<unsigned char>(c))) {
          wordy.push_back(j.value("name", "?") + ": " + text);
          break;
        }
    }
    for (auto& [k, v] : j.items()) walk(v);
  };
  for (const char* scene : {"game", "main_menu", "challenges"}) walk(SceneData::Load(scene).json());
  // Guards against a walk that finds next to nothing, which would let the checks below pass
  // without testing much.
  EXPECT_GT(terms.size(), 30u);
  // The message is evaluated only on failure, so front() is never called on an empty list.
  EXPECT_TRUE(wordy.empty()) << wordy.front();

  Driver& d = Launch();
  // Sees only the scene now built, so it runs once for the game and again after the switch to the
  // menu.
  auto builtTerms = [&] {
    for (auto* l : d.engine().FindObjectsOfType<eng::LocalizedText>(true))
      if (!l->term().empty()) terms.push_back(l->term());
  };
  builtTerms();
  std::ostringstream out;
  ASSERT_TRUE(d.Exec("menu", out));
  builtTerms();

  auto& loc = eng::Localization::Get();
  for (const std::string& term : terms) {
    const std::string en = loc.TryGetTranslation(term, "en").value_or("");
    ASSERT_FALSE(en.empty()) << term;
    for (const std::string& code : loc.GetAllLanguagesCode()) {
      const std::string text = loc.TryGetTranslation(term, code).value_or("");
      EXPECT_FALSE(text.empty()) << code << " lacks " << term;
      // Takes each placeholder with its braces: in "Level {0}" the brace is at 6 and its end at 8,
      // so 3 characters, "{0}", are cut out. A translation may put it anywhere in its text.
      for (std::size_t at = en.find('{'); at != std::string::npos; at = en.find('{', at + 1)) {
        std::string mark = en.substr(at, en.find('}', at) - at + 1);
        EXPECT_NE(text.find(mark), std::string::npos) << code << " " << term << " loses " << mark;
      }
    }
  }
}

TEST_F(SceneBuild, ScreensShowTheDeviceLanguageInCapitalsWhereTheyAreDrawnSo) {
  testsupport::EnvVar all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", "de_DE.UTF-8");
  Driver& d = Launch();
  d.Frames(2);
  ASSERT_EQ(eng::Localization::Get().CurrentLanguage(), "German");
  EXPECT_EQ(TextOf(Node("ScoreCaption")), "PUNKTE");
  EXPECT_EQ(Caption("ResumeButton"), "WEITER");
  // The offer at a dead end, in the language of the moment it shows.
  std::string col = ",9,10,9,10,9,10,9,10,9,10", t = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
  ASSERT_TRUE(d.SetBoard({col, col, col, col}, {t, t, t, t}, ",6,5", ",-1,-1"));
  EXPECT_EQ(TextOf(Node("Title")), "KEINE ZÜGE MEHR");
  EXPECT_EQ(Caption("NoThanksButton"), "NEIN, DANKE");
  EXPECT_EQ(Caption("ThemesPlayButton"), "Spielen");  // the theme list keeps its own case
  EXPECT_EQ(TextOf(Node("LevelText")), "Level 1");
  auto* pile = d.engine().Find("Discard Pile");
  EXPECT_EQ(pile->transform().Find("Label")->gameObject()->GetComponent<eng::TextMesh>()->text, "ABLEGEN");

  std::ostringstream out;
  ASSERT_TRUE(d.Exec("menu", out));
  EXPECT_EQ(TextOf(Node("Best")), "BESTWERT 0");
  EXPECT_EQ(Caption("ChallengesButton"), "HERAUSFORDERUNGEN");
}

// With the scene's data gone the game still builds and plays on the
// components' own values; a value the data does give is the one used.
TEST_F(SceneBuild, MissingDataFallsBackToTheComponentsOwnValues) {
  // A scene built from no data has no HUD labels to compare.
  cascade::testsupport::ScreenUnchecked unchecked;
  namespace fs = std::filesystem;
  const fs::path real = eng::resources::AssetsFolder(), fake = dir_ / "assets";
  fs::create_directories(fake / "scenes");
  for (auto& entry : fs::directory_iterator(real))
    if (entry.path().filename() != "scenes") fs::create_symlink(entry.path(), fake / entry.path().filename());
  dir_.Write("assets/scenes/game.json", R"({"card": {"cardSpeed": 17.5}, "hud": {"root": []}})");
  eng::resources::SetAssetsFolder(fake.string());

  eng::LogCapture log;
  Driver& d = Launch();
  EXPECT_TRUE(log.Contains("Scene data: no node Score"));
  const Card own;
  auto* gm = d.game();
  ASSERT_NE(gm, nullptr);
  ASSERT_TRUE(d.SetBoard({",2", "", "", ""}, {",-1", "", "", ""}, ",2,3", ",-1,-1"));
  ASSERT_TRUE(d.Drag(0));
  ASSERT_TRUE(d.Settle());
  EXPECT_EQ(d.State()["columns"][0]["cards"][0]["face"], 8);
  for (auto* c : d.engine().FindObjectsOfType<Card>())
    if (c->value > 0) {
      EXPECT_EQ(c->cardSpeed, 17.5f);
      EXPECT_EQ(c->ExplosionDelay, own.ExplosionDelay);
      EXPECT_EQ(c->attachOffset, own.attachOffset);
    }
  EXPECT_EQ(gm->play.holdTime, PlayTuning{}.holdTime);
  EXPECT_EQ(gm->dealing.highCardsRange, DealTuning{}.highCardsRange);
}

}  // namespace

// The fault: a number past what its field holds (1e308 where an int is read)
// was converted regardless, which is undefined. Through the real program on a
// copy of the assets, each damaged number gives its default and a log line,
// and the game plays on (the sanitizer build would report the conversion).
TEST(DamagedAssetNumbers, EachGivesItsDefaultAndALogLineAndTheGamePlays) {
  struct Case {
    const char* file;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"scenes/game.json", "\"MaxColumnSize\": 10", "\"MaxColumnSize\": 1e308"},
      {"scenes/game.json", "\"MaxColumnSize\": 10", "\"MaxColumnSize\": 2147483648"},
      {"ChallengeSettings.json", "\"challengeRequirement\": ", "\"challengeRequirement\": -1e308"},
      {"ThemeSettings.json", "\"requirement\": 1", "\"requirement\": 1e300"},
      {"AspectRatioSettings.json", "\"cameraSize\": 11.7", "\"cameraSize\": 1e308"},
      {"MarloxSettings.json", "\"UserPercentPerCohort\": 100", "\"UserPercentPerCohort\": 1e308"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.to);
    testsupport::TempDir dir("cascade-asset-numbers");
    std::filesystem::copy(CASCADE_SOURCE_ASSETS, dir / "assets", std::filesystem::copy_options::recursive);
    std::string text = eng::files::ReadAll(dir / ("assets/" + std::string(c.file))).value_or("");
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    // A key alone ("key": ) stands for whatever number the catalogue has there.
    std::size_t length = std::string(c.from).size();
    if (c.from[length - 1] == ' ')
      while (at + length < text.size() && std::isdigit(static_cast<unsigned char>(text[at + length]))) ++length;
    text.replace(at, length, c.to);
    dir.Write("assets/" + std::string(c.file), text);
    dir.Write("s.txt", "start\ndrag 0\nsettle\nstate\nmenu\nstate\n");
    std::string out;
    int code = testsupport::RunCommand("CASCADE_ASSETS='" + (dir / "assets") + "' timeout 60 '" + CASCADE_BINARY +
                                           "' --headless --data '" + (dir / "data") + "' --script '" + (dir / "s.txt") +
                                           "' 2>&1",
                                       out);
    EXPECT_EQ(code, 0) << out.substr(0, 2000);
    EXPECT_NE(out.find("not a number in range"), std::string::npos) << "no log line";
    EXPECT_NE(out.find("\"columns\""), std::string::npos) << "the game played";
  }
}
