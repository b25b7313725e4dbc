// Replays: a game as the player played it, written down and played back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "board/game_manager.hpp"
#include "devtools/driver.hpp"
#include "devtools/replay.hpp"
#include "test_support.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

std::vector<std::string> Replays(const std::string& data) {
  std::vector<std::string> out;
  std::error_code ec;
  eng::files::Flush();
  for (auto& e : std::filesystem::directory_iterator(eng::files::Join(data, "replays"), ec))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A player's turns: drags round the columns (now and then onto the discard
// pile), closing whatever popup comes up with its close control.
void PlayTurns(Driver& d, int turns) {
  for (int t = 0; t < turns && d.game() && !d.game()->IsDeadEnd; ++t) {
    if (d.PopupOnScreen()) d.ClosePopup();
    d.Drag(t % 7 == 6 ? -1 : (t * 3) % 4);
    d.Settle();
  }
}

struct Verdict {
  int code = -1;
  std::string line;
};

Verdict Check(const std::string& file) {
  std::ostringstream out;
  ReplayOptions options;
  options.file = file;
  options.check = true;
  Verdict v;
  v.code = PlayReplay(options, out);
  v.line = out.str();
  return v;
}

std::string ReadText(const std::string& path) { return eng::files::ReadAll(path).value_or(""); }

// Two games in one data folder: a fresh one the player quits, and the same
// game resumed at the next launch, undo and all, then left for the menu.
class RecordedGames : public ::testing::Test {
 protected:
  void SetUp() override {
    Driver d(dir.path(), 21);
    ReplayRecorder recorder;
    ASSERT_TRUE(d.Start());
    PlayTurns(d, 10);
    // The refresh's first tap brings its tutorial; the second lands on the
    // tutorial's dim, whose centre lies under the panel.
    d.TapObject("CardRefresh");
    d.Settle();
    d.TapObject("CardRefresh");
    PlayTurns(d, 30);
    ASSERT_TRUE(d.Relaunch(22));
    PlayTurns(d, 12);
    d.TapObject("UndoButton");
    PlayTurns(d, 6);
    d.Menu();
    files = Replays(dir.path());
  }
  std::string File(std::size_t i) const { return eng::files::Join(dir / "replays", files.at(i)); }
  testsupport::QuietLog quiet;
  testsupport::TempDir dir{"cascade-replay"};
  std::vector<std::string> files;
};

TEST_F(RecordedGames, EachReplaysHeadlessToTheRecordedEnd) {
  ASSERT_EQ(files.size(), 2u);
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string text = ReadText(File(i));
    EXPECT_NE(text.find("\nseed "), std::string::npos) << text;
    EXPECT_NE(text.find("\ndrag "), std::string::npos) << text;
    EXPECT_NE(text.find("\n# expect score="), std::string::npos) << text;
    Verdict v = Check(File(i));
    EXPECT_EQ(v.code, 0) << v.line;
    EXPECT_NE(v.line.find("matches the recording"), std::string::npos) << v.line;
  }
  EXPECT_NE(ReadText(File(0)).find("\ntap TutorialDim\n"), std::string::npos);
  // The second game resumed the first's saved board.
  EXPECT_NE(ReadText(File(1)).find("\nboard "), std::string::npos);
}

TEST_F(RecordedGames, ATamperedReplayFailsTheCheck) {
  ASSERT_EQ(files.size(), 2u);
  std::string text = ReadText(File(0));
  struct Tamper {
    const char* what;
    std::regex from;
    std::string to;
  };
  const Tamper tampers[] = {
      {"the recorded score", std::regex("# expect score=[0-9]+"), "# expect score=999999"},
      {"the seed", std::regex("\nseed [0-9]+"), "\nseed 12345"},
      {"a drag's column", std::regex("\ndrag 0\n"), "\ndrag 2\n"},
  };
  for (const Tamper& t : tampers) {
    std::string changed = std::regex_replace(text, t.from, t.to, std::regex_constants::format_first_only);
    ASSERT_NE(changed, text) << t.what;
    dir.Write("tampered.txt", changed);
    Verdict v = Check(dir / "tampered.txt");
    EXPECT_EQ(v.code, 1) << t.what << ": " << v.line;
    EXPECT_NE(v.line.find("differs from the recording"), std::string::npos) << t.what << ": " << v.line;
  }
  EXPECT_EQ(Check(dir / "no-such-replay.txt").code, 2);
}

TEST(ReplayRecorder, KeepsTheNewestTwenty) {
  testsupport::QuietLog quiet;
  testsupport::TempDir dir("cascade-replay-keep");
  ASSERT_TRUE(eng::files::MakeDirs(dir / "replays"));
  for (int i = 1; i <= 24; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "replays/2001-01-01-%04d.txt", i);
    dir.Write(name, "# an older game\n");
  }
  {
    Driver d(dir.path(), 4);
    ReplayRecorder recorder;
    ASSERT_TRUE(d.Start());
    PlayTurns(d, 3);
    d.Menu();
    ASSERT_FALSE(recorder.lastFile().empty());
  }
  std::vector<std::string> kept = Replays(dir.path());
  ASSERT_EQ(kept.size(), 20u);
  // The five oldest went; the new game is the last by name.
  EXPECT_EQ(kept.front(), "2001-01-01-0006.txt");
  EXPECT_NE(ReadText(eng::files::Join(dir / "replays", kept.back())).find("# expect"), std::string::npos);
}

// Through the built program: the same seed gives the same game in two
// processes, and the game a headless run recorded checks out.
TEST(ReplayProgram, SeparateProcessesPlayTheSameGameAndItsReplayChecks) {
  testsupport::TempDir dir("cascade-replay-proc");
  std::string script = "start\n";
  for (int t = 0; t < 30; ++t) script += "drag " + std::to_string((t * 3) % 4) + "\nsettle\n";
  script += "state\n";
  dir.Write("s.txt", script);
  auto play = [&](const std::string& data) {
    std::string out;
    int code = testsupport::RunCommand(std::string("'") + CASCADE_BINARY + "' --headless --seed 9 --data '" +
                                           (dir / data) + "' --script '" + (dir / "s.txt") + "' 2>/dev/null",
                                       out);
    EXPECT_EQ(code, 0) << out;
    json s = json::parse(out.substr(0, out.find('\n')), nullptr, false);
    EXPECT_FALSE(s.is_discarded()) << out;
    return json{{"columns", s["columns"]}, {"decks", s["decks"]},          {"score", s["score"]},
                {"level", s["level"]},     {"multiplier", s["multiplier"]}, {"highestValue", s["highestValue"]}};
  };
  json first = play("a"), second = play("b");
  EXPECT_EQ(first, second);
  std::vector<std::string> recorded = Replays(dir / "a");
  ASSERT_EQ(recorded.size(), 1u);
  std::string out;
  int code = testsupport::RunCommand(std::string("'") + CASCADE_BINARY + "' --replay '" +
                                         eng::files::Join(dir / "a/replays", recorded[0]) + "' --check 2>&1",
                                     out);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("matches the recording"), std::string::npos) << out;
}

// The fault: a bare `tap` aborted the reader (exit 134), `frames 2147483647`
// never ended and `seconds 1e30` was undefined. Every number is bounded: a
// replay with a bad one is refused whole (2), a script's bad line fails on
// its own (1); either names the line.
TEST(ReplayProgram, DamagedLinesAreRefusedByTheirNumberAndNothingHangs) {
  testsupport::TempDir dir("cascade-replay-bad");
  auto run = [&](const std::string& args, std::string& out) {
    return testsupport::RunCommand("timeout 60 '" + std::string(CASCADE_BINARY) + "' " + args + " 2>&1", out);
  };
  struct Case {
    const char* line;
    int replayCode;  // -1: plays, to whichever verdict
    int scriptCode;
  };
  const Case cases[] = {
      {"tap", -1, 0},
      {"frames 2147483647", 2, 1},
      {"frames -3", 2, 1},
      {"seconds 1e30", 2, 1},
      {"seconds nan", 2, 1},
      {"seconds 2x", 2, 1},
      {"seed 99999999999999999999999", 2, 1},
      {"size 1e30x5", -1, 1},
      {"xp 1e308", -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    dir.Write("r.txt", std::string("# start new\nseed 3\nstart\n") + c.line + "\ndrag 0\n# expect score=0 moves=1\n");
    std::string out;
    int code = run("--replay '" + (dir / "r.txt") + "' --check", out);
    if (c.replayCode < 0) {
      EXPECT_TRUE(code == 0 || code == 1) << code << ": " << out;
    } else {
      EXPECT_EQ(code, c.replayCode) << out;
      EXPECT_NE(out.find("line 4: "), std::string::npos) << out;
    }
    dir.Write("s.txt", std::string("start\n") + c.line + "\nstate\n");
    out.clear();
    code = run("--headless --data '" + (dir / "data") + "' --script '" + (dir / "s.txt") + "'", out);
    EXPECT_EQ(code, c.scriptCode) << out;
    if (c.scriptCode != 0) {
      EXPECT_NE(out.find("line 2 did not run"), std::string::npos) << out;
    }
    EXPECT_NE(out.find("{\"AnimationInProgress\""), std::string::npos) << "the script read on";
  }
}

}  // namespace
