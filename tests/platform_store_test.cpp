#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/store/preference_store.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace eng;

namespace {

using Format = PreferenceStore::Format;

std::string FormatName(const ::testing::TestParamInfo<Format>& info) {
  return info.param == Format::Sqlite ? "Sqlite" : "File";
}

// Every store behaviour holds for both formats: the desktop's SQLite file
// and the web build's JSON file.
class PreferenceStoreTest : public ::testing::TestWithParam<Format> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "cascade_store_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    path = files::Join(dir, PreferenceStore::FileName(GetParam()));
    PreferenceStore::SetFormat(GetParam());
  }
  void TearDown() override {
    files::SetPersistHook(nullptr);
    PreferenceStore::ClearFormat();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string dir, path;
  cascade::testsupport::QuietLog quiet;
  LogCapture log;
};

INSTANTIATE_TEST_SUITE_P(Formats, PreferenceStoreTest, ::testing::Values(Format::Sqlite, Format::File), FormatName);

TEST_P(PreferenceStoreTest, SecondRunSeesWhatTheFirstSetEvenAfterACrash) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The first run sets values and dies without closing or saving.
    PreferenceStore first;
    if (!first.Open(path)) ::_exit(2);
    first.SetInt("HighScore", 4096);
    first.SetFloat("Volume", 0.7f);
    first.SetString("Theme", "Halloween");
    first.SetInt("HighScore", 8192);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  PreferenceStore second;
  ASSERT_TRUE(second.Open(path));
  EXPECT_EQ(second.GetInt("HighScore"), 8192);
  EXPECT_EQ(second.GetFloat("Volume"), 0.7f);
  EXPECT_EQ(second.GetString("Theme"), "Halloween");
  second.Save();
  EXPECT_EQ(log.lines().size(), 0u);
}

TEST_P(PreferenceStoreTest, AbsentKeysAndOtherTypesReadAsTheDefault) {
  PreferenceStore store;
  ASSERT_TRUE(store.Open(path));
  EXPECT_EQ(store.GetInt("Level", 1), 1);
  EXPECT_EQ(store.GetInt("Level"), 0);
  EXPECT_EQ(store.GetFloat("Volume", 0.5f), 0.5f);
  EXPECT_EQ(store.GetString("Theme", "Default"), "Default");
  EXPECT_FALSE(store.HasKey("Level"));

  store.SetInt("asInt", 12);
  store.SetFloat("asFloat", 12.0f);
  store.SetString("asString", "12");
  EXPECT_EQ(store.GetFloat("asInt", -1), -1);
  EXPECT_EQ(store.GetString("asInt", "d"), "d");
  EXPECT_EQ(store.GetInt("asFloat", -1), -1);
  EXPECT_EQ(store.GetString("asFloat", "d"), "d");
  EXPECT_EQ(store.GetInt("asString", -1), -1);
  EXPECT_EQ(store.GetFloat("asString", -1), -1);

  // Setting with another type replaces the value.
  store.SetString("asInt", "now text");
  EXPECT_EQ(store.GetInt("asInt", -1), -1);
  EXPECT_EQ(store.GetString("asInt"), "now text");
  store.SetInt("asInt", std::numeric_limits<int>::min());
  EXPECT_EQ(store.GetInt("asInt"), std::numeric_limits<int>::min());
  EXPECT_EQ(store.GetString("asInt", "d"), "d");
}

TEST_P(PreferenceStoreTest, FloatsAndAwkwardStringsSurviveAReopen) {
  const float floats[] = {0.1f, -0.0f, 1.0f / 3.0f, std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  const std::string strings[] = {
      "'; DROP TABLE prefs; --", "Robert\"); DELETE FROM prefs; --", "%_\\*?[]", "it's \"quoted\"",
      std::string("nul\0inside", 10), "ünïcödé ✓", "", "?1 :a @b $c",
      "\xff\xfe not UTF-8 \xc0\x80", "\xed\xa0\x80 a lone surrogate", "cut short \xe2\x9c",
  };
  {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(path));
    for (size_t i = 0; i < std::size(floats); ++i) store.SetFloat(Str("f", i), floats[i]);
    for (auto& s : strings) store.SetString(s, s);  // as keys too: keys come from player text
  }
  PreferenceStore store;
  ASSERT_TRUE(store.Open(path));
  for (size_t i = 0; i < std::size(floats); ++i) {
    float got = store.GetFloat(Str("f", i), 42.0f);
    EXPECT_EQ(std::memcmp(&got, &floats[i], sizeof got), 0) << i << ": " << got;
  }
  for (auto& s : strings) {
    EXPECT_TRUE(store.HasKey(s)) << s;
    EXPECT_EQ(store.GetString(s, "default"), s);
  }
  EXPECT_EQ(store.GetString("nul"), "");  // the key with a NUL is not cut short
}

TEST_P(PreferenceStoreTest, DeleteKeyAndDeleteAllLastAcrossRuns) {
  {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(path));
    store.SetInt("Sound", 1);
    store.SetInt("sound", 2);  // keys are case-sensitive
    store.SetString("Theme", "Neon");
    store.DeleteKey("Sound");
    store.DeleteKey("NeverSet");
    EXPECT_FALSE(store.HasKey("Sound"));
    EXPECT_EQ(store.GetInt("sound"), 2);
  }
  PreferenceStore store;
  ASSERT_TRUE(store.Open(path));
  EXPECT_FALSE(store.HasKey("Sound"));
  EXPECT_TRUE(store.HasKey("sound"));
  EXPECT_TRUE(store.HasKey("Theme"));
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("sound"));
  EXPECT_FALSE(store.HasKey("Theme"));
  store.Close();
  ASSERT_TRUE(store.Open(path));
  EXPECT_FALSE(store.HasKey("Theme"));
  store.SetInt("Level", 3);
  EXPECT_EQ(store.GetInt("Level"), 3);
}

TEST_P(PreferenceStoreTest, UnreadableFileIsKeptAsideAndAFreshStoreStarts) {
  // Plain junk, then a file whose header claims to be a database.
  const std::string garbage[] = {std::string(4096, 'Z'),
                                 std::string("SQLite format 3\0", 16) + std::string(8192, '\1')};
  const std::string keptAs[] = {path + ".broken", path + ".broken.1"};  // a second one does not overwrite the first
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(files::AtomicWrite(path, garbage[i]));
    log.Clear();
    PreferenceStore store;
    EXPECT_TRUE(store.Open(path));
    EXPECT_TRUE(log.Contains("Preference store unreadable, starting fresh: " + path));
    EXPECT_EQ(files::ReadAll(keptAs[i]), garbage[i]);
    store.SetInt("HighScore", 100 + i);
    store.Close();
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("HighScore"), 100 + i);
  }
}

TEST_P(PreferenceStoreTest, UnusableLocationOrNoOpenKeepsPlayGoingInMemory) {
  files::MakeDirs(files::Join(dir, "folder"));
  const std::string paths[] = {files::Join(dir, "missing/prefs.db"), files::Join(dir, "folder")};
  for (auto& bad : paths) {
    log.Clear();
    PreferenceStore store;
    EXPECT_FALSE(store.Open(bad));
    EXPECT_TRUE(log.Contains("keeping preferences in memory")) << bad;
    store.SetString("Theme", "Neon");
    EXPECT_EQ(store.GetString("Theme"), "Neon");
  }
  EXPECT_TRUE(fs::is_directory(files::Join(dir, "folder")));

  PreferenceStore never;
  EXPECT_EQ(never.GetInt("Level", 1), 1);
  never.SetInt("Level", 5);
  EXPECT_EQ(never.GetInt("Level", 1), 5);
  never.Save();
}

// With an engine running, a frame's writes land together at its end: another
// reader (the next launch after a crash) sees all of them or none, and the
// persist hook runs once for them, not once per write.
TEST_P(PreferenceStoreTest, AFramesWritesLandTogetherAtItsEnd) {
  int persisted = 0;
  files::SetPersistHook([&] { ++persisted; });
  auto engine = std::make_unique<Engine>();
  PreferenceStore store;
  ASSERT_TRUE(store.Open(path));
  persisted = 0;
  store.SetInt("Score", 10);
  store.SetString("Board", "2,4,8");
  store.DeleteKey("Board");
  store.SetString("Board", "2,4,8");
  EXPECT_EQ(store.GetInt("Score"), 10) << "the writer reads its own writes at once";
  {
    PreferenceStore reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_FALSE(reader.HasKey("Score"));
  }
  EXPECT_EQ(persisted, 0);
  engine->Frame(1.0f / 60);
  // The file store writes its file behind the game thread; a save waits for it.
  store.Save();
  EXPECT_EQ(persisted, 1);
  {
    PreferenceStore reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.GetInt("Score"), 10);
    EXPECT_EQ(reader.GetString("Board"), "2,4,8");
  }
  // Writes the frame never ended on still land when the store closes.
  store.SetInt("Score", 20);
  store.Close();
  EXPECT_EQ(persisted, 2);
  {
    PreferenceStore reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.GetInt("Score"), 20);
  }
  // With no engine each write lands, and is persisted, by itself.
  engine.reset();
  ASSERT_TRUE(store.Open(path));
  persisted = 0;
  store.SetInt("Score", 30);
  store.SetInt("Level", 2);
  EXPECT_EQ(persisted, 2);
}

// ":memory:" keeps everything for the run and leaves nothing on disk.
TEST_P(PreferenceStoreTest, MemoryStoreLastsTheRunOnly) {
  PreferenceStore store;
  ASSERT_TRUE(store.Open(":memory:"));
  store.SetInt("Level", 4);
  store.SetString("Theme", "Neon");
  store.Save();
  EXPECT_EQ(store.GetInt("Level"), 4);
  store.Close();
  ASSERT_TRUE(store.Open(":memory:"));
  EXPECT_FALSE(store.HasKey("Level"));
  EXPECT_FALSE(files::Exists(":memory:"));
  EXPECT_TRUE(fs::is_empty(dir));
}

// The file store's own format: a person can read and edit it, and anything
// not a whole store is set aside as a damaged database is.
TEST(PreferenceFileStore, AHandWrittenFileLoadsAndAMalformedOneIsSetAside) {
  cascade::testsupport::TempDir dir("cascade-prefs-file");
  const std::string path = dir / "prefs.json";
  ASSERT_TRUE(files::AtomicWrite(path, R"({"prefs": [
      {"key": "HighScore", "type": "int", "value": 8192},
      {"key": "Volume", "type": "float", "value": 0.7},
      {"key": "Odd", "type": "float", "value": {"bits": 2143289344}},
      {"key": {"hex": "ff00"}, "type": "string", "value": "Neon"}]})"));
  {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(path, PreferenceStore::Format::File));
    EXPECT_EQ(store.GetInt("HighScore"), 8192);
    EXPECT_EQ(store.GetFloat("Volume"), 0.7f);
    EXPECT_TRUE(std::isnan(store.GetFloat("Odd")));
    EXPECT_EQ(store.GetString(std::string("\xff\0", 2)), "Neon");
  }
  const std::string malformed[] = {
      "",
      R"({"prefs": [{"key": "Level", "type": "int", "value": 3})",
      R"({"prefs": [{"key": "Level", "type": "int", "value": 1.5}]})",
      R"({"prefs": [{"key": "Level", "type": "int", "value": 4294967296}]})",
      R"({"prefs": [{"key": "Level", "type": "colour", "value": 3}]})",
      R"({"prefs": [{"key": "Level", "type": "string", "value": {"hex": "f"}}]})",
      R"({"prefs": [{"key": "Level", "type": "int"}]})",
      R"({"preferences": []})",
      R"([1, 2, 3])",
  };
  for (const std::string& text : malformed) {
    ASSERT_TRUE(files::AtomicWrite(path, text));
    files::Remove(path + ".broken");
    LogCapture log;
    PreferenceStore store;
    EXPECT_TRUE(store.Open(path, PreferenceStore::Format::File)) << text;
    ASSERT_EQ(log.lines().size(), 1u) << text;
    EXPECT_NE(log.lines()[0].text.find("Preference store unreadable, starting fresh: " + path), std::string::npos);
    EXPECT_NE(log.lines()[0].text.find("kept as " + path + ".broken"), std::string::npos);
    EXPECT_EQ(files::ReadAll(path + ".broken"), text);
    EXPECT_FALSE(store.HasKey("Level")) << text;
  }
}

}  // namespace

// Checkpoints run on the store's worker, or inside SQLite's commits where
// there are no threads: a journal grown past the checkpoint size while Save is
// asked for again and again loses nothing, and Close leaves the main file
// whole with no journal beside it.
TEST(PreferenceStoreCheckpoints, AGrownJournalIsFoldedInWithoutLosingAWrite) {
  for (bool threads : {true, false}) {
    SCOPED_TRACE(threads ? "worker" : "no threads");
    std::optional<cascade::testsupport::NoThreads> noThreads;
    if (!threads) noThreads.emplace();
    cascade::testsupport::TempDir dir("cascade-ckpt");
    const std::string path = dir / "prefs.db";
    const std::string big(2000, 'x');
    {
      PreferenceStore store;
      ASSERT_TRUE(store.Open(path, PreferenceStore::Format::Sqlite));
      for (int i = 0; i < 3000; ++i) {
        store.SetString("k" + std::to_string(i % 500), big + std::to_string(i));
        if (i % 100 == 0) store.Save();
      }
      // Folded into the main file while it is still open, not only at the
      // end: a session that never closes cleanly must not keep it all in the
      // journal (the main file holds 500 keys of 2 KB once it is).
      bool folded = false;
      for (int wait = 0; wait < 500 && !folded; ++wait) {
        folded = std::filesystem::file_size(path) > 500 * big.size();
        if (!folded) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_TRUE(folded) << "the main file is " << std::filesystem::file_size(path) << " bytes";
    }
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    PreferenceStore again;
    ASSERT_TRUE(again.Open(path, PreferenceStore::Format::Sqlite));
    for (int k = 0; k < 500; ++k) EXPECT_EQ(again.GetString("k" + std::to_string(k)), big + std::to_string(2500 + k));
  }
}
