/*
 * Exercises eng::files and eng::resources against a real temporary folder and a captured log, so a
 * test can judge the disk, the returned value and the log lines together. The file tests cover
 * path joining, atomic writes made at once or queued behind, failures that must keep the old
 * content, and where the data folder is found. The resource tests put files under an assets folder
 * and load them by name as text, JSON or shared JSON. The data folder, the assets folder and the
 * persist hook are process-wide settings, so a test that sets one takes it back before it ends.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/files/resources.hpp"

namespace fs = std::filesystem;
using namespace eng;

namespace {

using cascade::testsupport::EnvVar;
using TempDir = cascade::testsupport::TempDir;


class FilesTest : public ::testing::Test {
 protected:
  TempDir dir;
  LogCapture log;
};

TEST(FilesJoin, JoinsWithOneSeparator) {
  // Slashes at the seam collapse to one, so "a//" and "//b" still give "a/b". An empty side adds
  // no separator, so "b" stays relative, while a lone "/" keeps its slash as the root.
  struct Case {
    const char* a;
    const char* b;
    const char* joined;
  } cases[] = {
      {"a", "b", "a/b"},     {"a/", "b", "a/b"}, {"a//", "//b", "a/b"}, {"", "b", "b"},
      {"a", "", "a"},        {"/", "b", "/b"},   {"/x/y", "z/w.sav", "/x/y/z/w.sav"},
  };
  for (auto& c : cases) EXPECT_EQ(files::Join(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST_F(FilesTest, AtomicWriteReplacesContentAndLeavesOnlyTheTarget) {
  std::string path = dir / "MainSave.sav";
  ASSERT_TRUE(files::AtomicWrite(path, "old"));
  // The length is given because the text holds a zero byte: 3 + 1 + 6 + 1 = 11. Built from the
  // literal alone, the string would end at "new".
  std::string bytes("new\0binary\xff", 11);
  ASSERT_TRUE(files::AtomicWrite(path, bytes));
  EXPECT_EQ(files::ReadAll(path), bytes);
  // The whole folder is compared, so a temporary file left by either write would show up as a
  // second entry.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"MainSave.sav"});
  ASSERT_TRUE(files::AtomicWrite(path, ""));
  EXPECT_EQ(files::ReadAll(path), "");
}

// Writes and removals behind, mixed with ones at once: at every step the
// reads answer what the disk holds once the writer has caught up, and the
// folder gets them in the order asked for.
TEST_F(FilesTest, WritesBehindReadAsLandedAndLandInOrder) {
  const std::string a = dir / "a.sav", b = dir / "b.sav";
  // b must exist before anything is queued, so that the queued removal has a file to hide from the
  // reads.
  ASSERT_TRUE(files::AtomicWrite(b, "old b"));
  using Model = std::map<std::string, std::string>;
  // Each step starts from the state the one before it left, so their order matters; after is the
  // whole expected folder, not just the file touched.
  struct Step {
    const char* what;
    std::function<bool()> run;
    Model after;
  } steps[] = {
      {"write a behind", [&] { return files::AtomicWriteBehind(a, "1"); }, {{"a.sav", "1"}, {"b.sav", "old b"}}},
      {"again", [&] { return files::AtomicWriteBehind(a, "2"); }, {{"a.sav", "2"}, {"b.sav", "old b"}}},
      {"remove b behind", [&] { return files::RemoveBehind(b); }, {{"a.sav", "2"}}},
      {"write b behind", [&] { return files::AtomicWriteBehind(b, "3"); }, {{"a.sav", "2"}, {"b.sav", "3"}}},
      {"remove a at once", [&] { return files::Remove(a); }, {{"b.sav", "3"}}},
      {"write a behind", [&] { return files::AtomicWriteBehind(a, "4"); }, {{"a.sav", "4"}, {"b.sav", "3"}}},
      {"write b at once", [&] { return files::AtomicWrite(b, "5"); }, {{"a.sav", "4"}, {"b.sav", "5"}}},
  };
  // Reads the same two names either through eng::files, which must account for queued work, or
  // with a plain ifstream, which sees just what is on the disk.
  const auto read = [&](bool throughFiles) {
    Model m;
    for (const std::string& name : {std::string("a.sav"), std::string("b.sav")}) {
      const std::string path = dir / name;
      if (throughFiles) {
        // Exists and ReadAll must give the same answer for a queued write or removal, or a caller
        // that checks first would act on a stale state.
        EXPECT_EQ(files::Exists(path), files::ReadAll(path).has_value()) << name;
        if (auto text = files::ReadAll(path)) m[name] = *text;
      } else if (std::ifstream in(path, std::ios::binary); in) {
        m[name] = std::string(std::istreambuf_iterator<char>(in), {});
      }
    }
    return m;
  };
  // No flush is made between the steps, so the reads and the listing may run while earlier writes
  // are still queued.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(step.run());
    EXPECT_EQ(read(true), step.after);
    std::vector<std::string> names;
    // The map yields its keys in ascending order, so List has to return sorted names, with queued
    // files in and queued removals out.
    for (const auto& [name, text] : step.after) names.push_back(name);
    EXPECT_EQ(files::List(dir.path()), names);
  }
  // The plain read below knows nothing of the queue and could run too early without this wait.
  files::Flush();
  EXPECT_EQ(read(false), steps[std::size(steps) - 1].after) << "the disk, once landed";
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.sav", "b.sav"})) << "no temporaries left";
  EXPECT_EQ(log.lines().size(), 0u);
}

// The writer makes the temporary itself, so a write behind that cannot be
// made (its folder is a file) fails there: the old state stays, the next
// call logs why, and what is queued after it still lands.
TEST_F(FilesTest, AWriteBehindThatFailsOnTheWriterIsLoggedAndTheNextLands) {
  ASSERT_TRUE(files::AtomicWrite(dir / "blocker", "a file, not a folder"));
  const std::string bad = dir / "blocker/x.sav", good = dir / "good.sav";
  // True here means the write was accepted, not that it landed; the failure shows up later, in the
  // log.
  EXPECT_TRUE(files::AtomicWriteBehind(bad, "lost"));
  EXPECT_TRUE(files::AtomicWriteBehind(good, "kept"));
  files::Flush();
  EXPECT_EQ(files::ReadAll(bad), std::nullopt);
  EXPECT_EQ(files::ReadAll(good), "kept");
  EXPECT_TRUE(log.Contains("Could not write " + bad + ": create temporary"));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"blocker", "good.sav"}));
}

TEST_F(FilesTest, AtomicWriteThatCannotFinishKeepsTheOldFile) {
  std::string path = dir / "MainSave.sav";
  ASSERT_TRUE(files::AtomicWrite(path, "the old save"));

  // A file size limit makes the write fail halfway, as a full disk would; works as root too.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // The default action of SIGXFSZ ends the process. Ignoring it makes the oversized write return
  // an error instead, so this must come before the limit is lowered.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowering just the soft limit leaves the hard one alone, so the old value can be put back
  // without privileges. Of the 65536 bytes written below, no more than 4096 fit.
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The result is kept and checked after the limit is restored, because the limit covers any file
  // this process writes, including redirected test output.
  bool ok = files::AtomicWrite(path, std::string(64 * 1024, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  EXPECT_EQ(files::ReadAll(path), "the old save");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"MainSave.sav"});
  EXPECT_TRUE(log.Contains("Could not write " + path));
}

// A failed write is also not persisted: the hook runs only for what landed.
TEST_F(FilesTest, AtomicWriteFailsCleanlyOnBadTargets) {
  int persisted = 0;
  // The hook holds a reference to a local, so it must be removed before this test returns.
  files::SetPersistHook([&] { ++persisted; });
  files::MakeDirs(dir / "folder/inner");
  ASSERT_TRUE(files::AtomicWrite(dir / "plain", "x"));
  EXPECT_EQ(persisted, 1);
  const std::string targets[] = {
      dir / "folder",         // the target is a folder
      dir / "missing/a.sav",  // no such folder
      dir / "plain/a.sav",    // the "folder" is a file
  };
  for (auto& target : targets) {
    // Clearing here ties the message checked below to this target and not to an earlier one.
    log.Clear();
    EXPECT_FALSE(files::AtomicWrite(target, "data")) << target;
    EXPECT_TRUE(log.Contains("Could not write " + target)) << target;
  }
  // Renaming or clearing the target folder on failure would lose what is inside it, so the inner
  // folder is checked too.
  EXPECT_TRUE(fs::is_directory(dir / "folder/inner"));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"folder", "plain"}));
  EXPECT_EQ(persisted, 1);
  files::SetPersistHook(nullptr);
  // This write lands like the first, but with the hook gone the count stays at 1.
  EXPECT_TRUE(files::AtomicWrite(dir / "plain", "y"));
  EXPECT_EQ(persisted, 1);
}

TEST_F(FilesTest, ReadExistsAndRemove) {
  std::string path = dir / "a.txt";
  EXPECT_FALSE(files::Exists(path));
  EXPECT_EQ(files::ReadAll(path), std::nullopt);
  EXPECT_EQ(files::ReadAll(dir.path()), std::nullopt);  // a folder is not a file
  ASSERT_TRUE(files::AtomicWrite(path, "hello"));
  EXPECT_TRUE(files::Exists(path));
  EXPECT_TRUE(files::Remove(path));
  EXPECT_FALSE(files::Exists(path));
  EXPECT_TRUE(files::Remove(path));  // already gone counts as removed
  EXPECT_TRUE(files::MakeDirs(dir / "x/y/z"));
  EXPECT_TRUE(fs::is_directory(dir / "x/y/z"));
}

TEST_F(FilesTest, DataFolderFollowsOverrideThenXdgThenHome) {
  EnvVar xdg("XDG_DATA_HOME", (dir / "xdg").c_str());
  EnvVar home("HOME", (dir / "home").c_str());

  files::SetDataFolder(dir / "flag");
  // An override is used exactly as given; the two fallbacks below add a "cascade" folder of their
  // own, so dir/xdg becomes dir/xdg/cascade.
  EXPECT_EQ(files::DataFolder(), dir / "flag");
  EXPECT_TRUE(fs::is_directory(dir / "flag"));

  files::SetDataFolder("");
  EXPECT_EQ(files::DataFolder(), dir / "xdg/cascade");
  EXPECT_TRUE(fs::is_directory(dir / "xdg/cascade"));

  // With XDG_DATA_HOME unset the lookup moves on to HOME, under .local/share.
  EnvVar noXdg("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(files::DataFolder(), dir / "home/.local/share/cascade");
  EXPECT_TRUE(fs::is_directory(dir / "home/.local/share/cascade"));
  EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(FilesTest, DataFolderThatCannotBeMadeWarnsOnce) {
  ASSERT_TRUE(files::AtomicWrite(dir / "file", "x"));
  // The parent is a plain file, so creating this folder has to fail. The path is still returned,
  // and the second call must not repeat the warning.
  files::SetDataFolder(dir / "file/data");
  EXPECT_EQ(files::DataFolder(), dir / "file/data");
  files::DataFolder();
  files::SetDataFolder("");
  EXPECT_EQ(log.Count("Could not create the data folder " + (dir / "file/data")), 1);
}

// Gives each test an assets folder inside its own temporary folder. TearDown drops the override,
// as it would otherwise outlive the folder it points to.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::MakeDirs(assets);
    resources::SetAssetsFolder(assets);
  }
  void TearDown() override { resources::SetAssetsFolder(""); }
  // Names are relative to the temporary folder, not to assets, so a test can also place files
  // outside assets. Parent folders are made first because AtomicWrite does not make them. A failed
  // ASSERT leaves this helper but not the calling test.
  void Put(const std::string& name, const std::string& text) {
    files::MakeDirs(fs::path(dir / name).parent_path().string());
    ASSERT_TRUE(files::AtomicWrite(dir / name, text));
  }
  TempDir dir;
  // Built from dir, so it must stay declared after it: members are initialised in declaration
  // order.
  std::string assets = dir / "assets";
  LogCapture log;
};

TEST_F(ResourcesTest, LoadsTextAndJsonByName) {
  Put("assets/scenes/game.json", R"({"spawn": [1, 2, 4]})");
  EXPECT_EQ(resources::LoadText("scenes/game.json"), R"({"spawn": [1, 2, 4]})");
  auto json = resources::LoadJson("scenes/game.json");
  ASSERT_TRUE(json);
  EXPECT_EQ((*json)["spawn"][2], 4);
  EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(ResourcesTest, AbsentNameWarns) {
  EXPECT_EQ(resources::LoadText("ThemeSettings.json"), std::nullopt);
  EXPECT_EQ(resources::LoadJson("ThemeSettings.json"), std::nullopt);
  // A missing resource warns on each load, once for the text and once for the JSON.
  EXPECT_EQ(log.Count("Resource not found: ThemeSettings.json"), 2);
}

TEST_F(ResourcesTest, NamesOutsideTheAssetsFolderAreRefused) {
  Put("outside.txt", "secret");  // real files, so only the check can stop them
  Put("assets/a/b.txt", "fine");
  // From assets/a, two steps up reach the temporary folder, where outside.txt really exists.
  // "a/.." stays inside but names the assets folder itself, and the last entry is the full path of
  // a real file.
  const std::string names[] = {"../outside.txt", "a/../../outside.txt", "a/..", "..", "", dir / "outside.txt"};
  for (auto& name : names) {
    log.Clear();
    EXPECT_EQ(resources::LoadText(name), std::nullopt) << name;
    ASSERT_EQ(log.lines().size(), 1u) << name;
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning) << name;
  }
  // A "." part does not leave the folder, so it is accepted and reaches a/b.txt.
  EXPECT_EQ(resources::LoadText("a/./b.txt"), "fine");
  EXPECT_EQ(resources::LoadText("a/..b.txt"), std::nullopt);  // ".." only as a whole part is refused
  EXPECT_TRUE(log.Contains("Resource not found: a/..b.txt"));
}

TEST_F(ResourcesTest, BadJsonLogsTheParserMessage) {
  Put("assets/broken.json", "{\"a\": [1, 2");
  std::optional<nlohmann::json> json;
  // The JSON library throws on bad input by default, so LoadJson has to turn that into a log line
  // and an empty result.
  EXPECT_NO_THROW(json = resources::LoadJson("broken.json"));
  EXPECT_EQ(json, std::nullopt);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_NE(log.lines()[0].text.find("broken.json"), std::string::npos);
  EXPECT_NE(log.lines()[0].text.find("parse error"), std::string::npos);
}

// Kept parsed while the text is the same, read afresh once it changes, even
// within the file system's clock tick and at the same size; a broken file
// logs and gives nothing, and its mending is seen.
TEST_F(ResourcesTest, SharedJsonIsParsedOnceWhileTheFileHoldsTheSameText) {
  Put("assets/scenes/game.json", R"({"a": 1})");
  auto first = resources::SharedJson("scenes/game.json");
  ASSERT_TRUE(first);
  // Compares the handles and not the trees, so an equal but freshly parsed tree would fail.
  EXPECT_EQ(resources::SharedJson("scenes/game.json"), first);
  Put("assets/scenes/game.json", R"({"a": 2})");
  auto second = resources::SharedJson("scenes/game.json");
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)["a"], 2);
  EXPECT_EQ((*first)["a"], 1) << "a tree handed out stays as it was";
  Put("assets/scenes/game.json", R"({"a": )");
  EXPECT_EQ(resources::SharedJson("scenes/game.json"), nullptr);
  EXPECT_EQ(log.Count("not valid JSON"), 1);
  // The same text as second had, after a failed load: the failure must not be remembered against
  // it.
  Put("assets/scenes/game.json", R"({"a": 2})");
  ASSERT_TRUE(resources::SharedJson("scenes/game.json"));
  EXPECT_EQ((*resources::SharedJson("scenes/game.json"))["a"], 2);
}

TEST_F(ResourcesTest, AssetsFolderFollowsOverrideThenEnvThenTheBuild) {
  files::MakeDirs(dir / "env/scenes");
  EnvVar env("CASCADE_ASSETS", (dir / "env").c_str());
  // The variable is already set here, yet the explicit override wins until it is dropped.
  EXPECT_EQ(resources::AssetsFolder(), assets);
  resources::SetAssetsFolder("");
  EXPECT_EQ(resources::AssetsFolder(), dir / "env");
  EXPECT_TRUE(log.Contains("Assets from " + (dir / "env") + " (CASCADE_ASSETS)"));
  EXPECT_EQ(resources::AssetsMissing(), "");
  EnvVar noEnv("CASCADE_ASSETS", nullptr);
  // The test binary sits in build/<preset>/, with no assets beside it: the source tree's serve.
  std::error_code ec;
  // Compares the folders themselves, so a different spelling of the path passes. With the error
  // code, a path that does not exist gives false instead of throwing.
  EXPECT_TRUE(fs::equivalent(resources::AssetsFolder(), CASCADE_SOURCE_ASSETS, ec)) << resources::AssetsFolder();
}

// bin/cascade beside assets/, under <prefix>/share/cascade, or in a build tree.
TEST(AssetsLookup, FirstPlaceHoldingSceneDataWins) {
  TempDir root;
  const std::string env = root / "env", bin = root / "prefix/bin", beside = root / "prefix/bin/assets",
                    share = root / "prefix/share/cascade", source = root / "src/assets";
  // The order is the priority: environment, beside the executable, share, source tree. The
  // relative share path starts at bin, so prefix/bin plus ../share/cascade gives
  // prefix/share/cascade.
  auto places = resources::AssetsPlaces(env, bin, source, "../share/cascade");
  ASSERT_EQ(places.size(), 4u);
  EXPECT_EQ(places[1].dir, beside);
  EXPECT_EQ(places[2].dir, share);  // normalised: no "bin/.." in the log
  EXPECT_EQ(resources::AssetsPlaces("", bin, source, "../share/cascade").front().where, "beside the executable");
  // Debian's games layout: games/cascade finds share/games/cascade.
  EXPECT_EQ(resources::AssetsPlaces("", root / "usr/games", source, "../share/games/cascade")[1].dir,
            root / "usr/share/games/cascade");

  struct Case {
    std::vector<std::string> made;  // folders given a "scenes" folder
    std::vector<std::string> bare;  // folders that exist but hold no scene data
    std::optional<std::string> found;
  } cases[] = {
      {{env, beside, share, source}, {}, env},
      {{beside, share, source}, {env}, beside},
      {{share, source}, {beside}, share},
      {{source}, {}, source},
      {{}, {env, beside, share, source}, std::nullopt},
  };
  // The places are computed once while the folders change per case, so the choice must look at the
  // disk on each call. An existing folder without "scenes" is passed over: a bare env with a
  // filled beside gives beside.
  for (const auto& c : cases) {
    fs::remove_all(root.path());
    fs::create_directories(root.path());
    for (const auto& d : c.made) fs::create_directories(fs::path(d) / "scenes");
    for (const auto& d : c.bare) fs::create_directories(d);
    auto found = resources::FirstAssetsPlace(places);
    EXPECT_EQ(found ? std::optional(found->dir) : std::nullopt, c.found) << c.made.size() << " made";
  }
}

TEST_F(ResourcesTest, AnEnvPointingNowhereFallsBackToTheNextPlace) {
  resources::SetAssetsFolder("");
  files::MakeDirs(dir / "env/scenes");
  EnvVar env("CASCADE_ASSETS", (dir / "env").c_str());
  // Settles on the env folder first, so that the move to the missing one is a change worth
  // logging. The second lookup after the move must add no further line.
  resources::AssetsFolder();
  EnvVar nowhere("CASCADE_ASSETS", (dir / "nowhere").c_str());
  log.Clear();
  std::error_code ec;
  EXPECT_TRUE(fs::equivalent(resources::AssetsFolder(), CASCADE_SOURCE_ASSETS, ec));
  resources::AssetsFolder();
  EXPECT_EQ(log.Count("Assets from "), 1);  // said on the change, not per load
  EXPECT_TRUE(log.Contains("(the source tree)"));
}

}  // namespace
