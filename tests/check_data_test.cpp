// `cascade --check-data DIR`: the soak's judge of what a kill left behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/files/files.hpp"
#include "test_support.hpp"

namespace cascade {
namespace {

// prefs: the store CASCADE_PREFS picks; empty leaves the environment's.
// before: a command the binary runs under (a timeout).
int Cascade(const std::string& args, std::string& out, const std::string& prefs = "", const std::string& before = "") {
  const std::string env = prefs.empty() ? "" : "CASCADE_PREFS=" + prefs + " ";
  return testsupport::RunCommand(env + before + "'" + CASCADE_BINARY + "' " + args + " 2>&1", out);
}

TEST(CheckData, PassesWhatAGameSavedAndFailsAnythingCutShort) {
  testsupport::TempDir dir{"cascade-check-data"};
  const std::string data = dir / "data";
  dir.Write("script.txt", "start\ndrag 0\nsettle\ndrag 1\nsettle\npause\nquit\n");
  std::string out;
  ASSERT_EQ(Cascade("--headless --data '" + data + "' --script '" + (dir / "script.txt") + "'", out), 0) << out;

  out.clear();
  EXPECT_EQ(Cascade("--check-data '" + data + "'", out), 0) << out;
  EXPECT_NE(out.find("MainSave.sav: ok"), std::string::npos) << out;
  EXPECT_NE(out.find("FirstUndo.sav: ok"), std::string::npos) << out;
  EXPECT_NE(out.find("prefs.db: ok"), std::string::npos) << out;

  // A save cut off part way, as a write without the rename would leave it.
  auto whole = eng::files::ReadAll(data + "/MainSave.sav");
  ASSERT_TRUE(whole && whole->size() > 20);
  ASSERT_TRUE(eng::files::AtomicWrite(data + "/SecondUndo.sav", whole->substr(0, whole->size() / 2)));
  out.clear();
  EXPECT_EQ(Cascade("--check-data '" + data + "'", out), 1) << out;
  EXPECT_NE(out.find("SecondUndo.sav: FAILED"), std::string::npos) << out;
  EXPECT_NE(out.find("MainSave.sav: ok"), std::string::npos) << out;

  out.clear();
  EXPECT_EQ(Cascade("--check-data '" + (dir / "nowhere") + "'", out), 1);
  EXPECT_NE(out.find("not a folder"), std::string::npos) << out;
}

// The file store (CASCADE_PREFS=file, as the web build keeps its preferences)
// is checked as prefs.db is.
TEST(CheckData, ReadsTheFileStoreToo) {
  testsupport::TempDir dir{"cascade-check-file"};
  const std::string data = dir / "data";
  dir.Write("script.txt", "start\ndrag 0\nsettle\npause\nquit\n");
  std::string out;
  ASSERT_EQ(Cascade("--headless --data '" + data + "' --script '" + (dir / "script.txt") + "'", out, "file"), 0) << out;
  EXPECT_TRUE(eng::files::Exists(data + "/prefs.json"));
  EXPECT_FALSE(eng::files::Exists(data + "/prefs.db"));

  out.clear();
  EXPECT_EQ(Cascade("--check-data '" + data + "'", out), 0) << out;
  EXPECT_NE(out.find("prefs.json: ok"), std::string::npos) << out;
  EXPECT_NE(out.find("MainSave.sav: ok"), std::string::npos) << out;

  ASSERT_TRUE(eng::files::AtomicWrite(data + "/prefs.json", "{\"prefs\": ["));
  out.clear();
  EXPECT_EQ(Cascade("--check-data '" + data + "'", out), 1) << out;
  EXPECT_NE(out.find("prefs.json: FAILED, Preference store unreadable"), std::string::npos) << out;
}

// Every file's name and bytes, to hold a folder against what it was.
std::map<std::string, std::string> Snapshot(const testsupport::TempDir& dir, const std::string& sub) {
  std::map<std::string, std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir / sub))
    out[e.path().filename().string()] = eng::files::ReadAll(e.path().string()).value_or("<not a file>");
  return out;
}

// The fault: the check moved a broken store aside and swept temporaries, so
// it changed what it was judging. It only reads; and what it says loads is
// what the game reported it stored at its last pause.
TEST(CheckData, ReadsTheFolderWithoutChangingItAndTellsWhatLoads) {
  testsupport::TempDir dir{"cascade-check-readonly"};
  const std::string data = dir / "data";
  dir.Write("script.txt", "seed 4\nstart\ndrag 0\nsettle\ndrag 0\nsettle\ndrag 1\nsettle\npause\nstored\nquit\n");
  std::string played;
  ASSERT_EQ(Cascade("--headless --data '" + data + "' --script '" + (dir / "script.txt") + "'", played), 0) << played;
  const std::size_t at = played.rfind("stored ");
  ASSERT_NE(at, std::string::npos) << played;
  const std::string stored = played.substr(at + 7, played.find('\n', at) - at - 7);

  std::string out;
  ASSERT_EQ(Cascade("--check-data '" + data + "'", out), 0) << out;
  EXPECT_NE(out.find("loads " + stored + "\n"), std::string::npos) << out << "\nstored: " << stored;

  // A killed write's temporary and a damaged store: reported, left where they are.
  dir.Write("data/.MainSave.sav.cascade-tmp1-1", "half a save");
  ASSERT_TRUE(eng::files::AtomicWrite(data + "/prefs.db", "not a database at all, but long enough to look at"));
  const auto before = Snapshot(dir, "data");
  out.clear();
  EXPECT_EQ(Cascade("--check-data '" + data + "'", out), 1) << out;
  EXPECT_NE(out.find("prefs.db: FAILED"), std::string::npos) << out;
  EXPECT_EQ(Snapshot(dir, "data"), before);
}

// The fault: a FIFO where a save, the store or the remote settings belong
// held the start for ever. Each is passed over (logged) and play begins.
TEST(CheckData, AFifoWhereAFileBelongsNeitherHangsTheStartNorTheCheck) {
  testsupport::TempDir dir{"cascade-fifo"};
  for (const char* name : {"MainSave.sav", "FirstUndo.sav", "prefs.db", "remote_settings.json", "leaderboard.json"})
    ASSERT_EQ(::mkfifo((dir / name).c_str(), 0644), 0) << name;
  dir.Write("script.txt", "start\ndrag 0\nsettle\npause\nstored\nquit\n");
  std::string out;
  EXPECT_EQ(Cascade("--headless --data '" + dir.path() + "' --script '" + (dir / "script.txt") + "'", out,
                    "", "timeout 30 "),
            0)
      << out;
  EXPECT_NE(out.find("stored {"), std::string::npos) << out;
  out.clear();
  EXPECT_EQ(Cascade("--check-data '" + dir.path() + "'", out, "", "timeout 30 "), 0) << out;
  EXPECT_NE(out.find("MainSave.sav: ok"), std::string::npos) << out << "the quit's save replaced the FIFO";
}

}  // namespace
}  // namespace cascade
