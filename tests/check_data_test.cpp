// `cascade --check-data DIR`: the soak's judge of what a kill left behind.
#include <gtest/gtest.h>

#include <string>

#include "platform/files/files.hpp"
#include "test_support.hpp"

namespace cascade {
namespace {

// prefs: the store CASCADE_PREFS picks; empty leaves the environment's.
int Cascade(const std::string& args, std::string& out, const std::string& prefs = "") {
  const std::string env = prefs.empty() ? "" : "CASCADE_PREFS=" + prefs + " ";
  return testsupport::RunCommand(env + "'" + CASCADE_BINARY + "' " + args + " 2>&1", out);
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

}  // namespace
}  // namespace cascade
