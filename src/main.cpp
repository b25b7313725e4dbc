// The command line: play in a window, the headless driver, autoplay, screenshot.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>

#include "challenges/challenge_manager.hpp"
#include "devtools/autoplay.hpp"
#include "devtools/driver.hpp"
#include "devtools/random_play.hpp"
#include "devtools/replay.hpp"
#include "devtools/stored_figures.hpp"
#include "platform/audio/audio.hpp"
#include "platform/backends/sdl/offscreen.hpp"
#include "platform/backends/sdl/sdl_audio.hpp"
#include "platform/backends/sdl/sdl_backend.hpp"
#include "platform/backends/sdl/sdl_haptics.hpp"
#include "platform/services/publisher.hpp"
#include "platform/services/remote_settings.hpp"
#include "platform/services/score_server.hpp"
#include "platform/store/player_prefs.hpp"
#include "scenes/game_assets.hpp"
#include "services/player_prefs_manager.hpp"
#include "scenes/scenes.hpp"
#include "ui/dev_panel.hpp"
#include "board/save_game_system.hpp"
#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/files/resources.hpp"
#include "platform/store/preference_store.hpp"

namespace cascade {

namespace {

// Turns the argument list into one Options value, runs a single mode from it and gives that mode's
// result back as the process exit status. Parse keeps the first fault instead of printing it, and
// RunApp tells it before any mode starts. Two options, --data and --dev, change global state while
// parsing is still going on. RunApp then applies the leaderboard, remote settings and ads choices
// before a Driver or Engine exists, and tests the modes in a fixed order, so the earlier test wins
// when two are asked for. Modes that install an SDL audio device put the silent one back before
// they end.
struct Options {
  bool headless = false;
  bool audio = false;
  // Zero stands for "not asked for". Parse refuses counts of zero or less, so RunApp can choose
  // the mode with a plain > 0 test; randomPlay works the same way.
  int autoplay = 0;
  int randomPlay = 0;
  int steps = 160;
  bool window = false;
  bool shrink = true;
  std::string challenge;
  std::string script;
  std::string screenshot;
  std::string remote;
  std::string leaderboard;
  int width = 1080, height = 1920;
  // Tells a given size from the defaults above. Without it RunScreenshot ignores width and height
  // and takes the engine's screen size.
  bool sized = false;
  std::uint64_t seed = 0;
  // Kept apart from seed because 0 is a valid seed. When false, each mode picks its own start: 1
  // for the repeatable ones, a random number for the window.
  bool seeded = false;
  bool help = false;
  bool exitAfterFirstFrame = false;
  bool fullscreen = false;
  bool version = false;
  std::string checkData;
  // Empty leaves the publisher in whatever mode it already has.
  std::optional<eng::AdsMode> ads;
  // Replays and the balance tool.
  std::string replay;
  bool dataGiven = false;
  bool check = false;
  std::string policy = "simple";
  std::string report;
  std::string error;
};

// The whole text as a number of type T, or nothing: no sign on an unsigned,
// nothing after the digits, nothing out of range (strtoull took "abc" as 0
// and "-1" as 2^64-1).
template <class T>
std::optional<T> NumberFrom(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use and still reports success, so "12x"
  // gives 12 with at short of end; comparing the two is what turns it away. A leading blank or
  // plus sign already fails inside from_chars.
  if (ec != std::errc() || at != end || text.empty()) return std::nullopt;
  return value;
}

// Reads left to right, so a repeated option overwrites the earlier one. A fault does not end the
// loop: a --help further along still counts, and the fallback values stored after a fault are
// never used, because RunApp returns before starting a mode.
Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves the loop's own i, so the value is consumed and not read as the next option. Whatever
    // follows is taken, even if it starts with dashes. With nothing left it records the error at
    // once, so in "cascade --seed" the caller's later complaint about '' is dropped in favour of
    // "missing value after --seed".
    auto next = [&]() -> std::string {
      if (i + 1 < argc) return argv[++i];
      if (o.error.empty()) o.error = "missing value after " + a;
      return "";
    };
    // The first fault is the one told.
    auto fail = [&](std::string why) {
      if (o.error.empty()) o.error = std::move(why);
    };
    if (a == "--data") {
      // Takes effect during parsing, so the folder is in place before any mode opens a save or the
      // preferences.
      eng::files::SetDataFolder(next());
      o.dataGiven = true;
    } else if (a == "--remote") {
      o.remote = next();
    } else if (a == "--leaderboard") {
      o.leaderboard = next();
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--audio") {
      o.audio = true;
    } else if (a == "--autoplay") {
      const std::string n = next();
      auto games = NumberFrom<int>(n);
      // The empty test has to come first, since reading *games without a value is undefined. "abc"
      // gives no value and falls back to 0 below; "-3" parses well and is refused by the range
      // test.
      if (!games || *games <= 0) fail("--autoplay wants a number of games, not '" + n + "'");
      o.autoplay = games.value_or(0);
    } else if (a == "--random-play") {
      const std::string n = next();
      auto games = NumberFrom<int>(n);
      if (!games || *games <= 0) fail("--random-play wants a number of games, not '" + n + "'");
      o.randomPlay = games.value_or(0);
    } else if (a == "--steps") {
      const std::string n = next();
      auto steps = NumberFrom<int>(n);
      if (!steps || *steps <= 0) fail("--steps wants a number, not '" + n + "'");
      o.steps = steps.value_or(160);
    } else if (a == "--window") {
      o.window = true;
    } else if (a == "--no-shrink") {
      o.shrink = false;
    } else if (a == "--challenge") {
      o.challenge = next();
    } else if (a == "--script") {
      o.script = next();
    } else if (a == "--seed") {
      const std::string n = next();
      auto seed = NumberFrom<std::uint64_t>(n);
      // Only the missing value is tested, as 0 is allowed. 18446744073709551616, one past the top,
      // overflows in from_chars and comes back empty.
      if (!seed) fail("--seed wants a whole number from 0 to 18446744073709551615, not '" + n + "'");
      o.seed = seed.value_or(0);
      o.seeded = true;
    } else if (a == "--screenshot") {
      o.screenshot = next();
    } else if (a == "--size") {
      const std::string s = next();
      const std::size_t x = s.find('x');
      // For "1080x1920" x is 4, so the halves are "1080" and "1920". With no x the first substr
      // takes the whole text and the height is forced to "", which never parses. In "10x20x30" the
      // second half is "20x30", refused for its trailing characters.
      auto w = NumberFrom<int>(s.substr(0, x)), h = NumberFrom<int>(x == std::string::npos ? "" : s.substr(x + 1));
      if (!w || !h || *w <= 0 || *h <= 0) fail("bad --size '" + s + "' (want WxH, as 1080x1920)");
      o.width = w.value_or(o.width);
      o.height = h.value_or(o.height);
      o.sized = true;
    } else if (a == "--ads") {
      std::string m = next();
      o.ads = eng::AdsModeNamed(m);
      if (!o.ads) fail("unknown --ads mode " + m + " (want " + eng::AdsModeNames() + ")");
    } else if (a == "--replay") {
      o.replay = next();
    } else if (a == "--check") {
      o.check = true;
    } else if (a == "--policy") {
      o.policy = next();
      if (!AutoplayPolicyNamed(o.policy)) fail("unknown --policy " + o.policy + " (want simple or lookahead)");
    } else if (a == "--report") {
      o.report = next();
    } else if (a == "--dev") {
      // Goes straight to the panel's static flag, so it has no field in Options and holds for
      // whichever mode runs.
      DevPanel::developerBuild = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--exit-after-first-frame") {
      o.exitAfterFirstFrame = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--check-data") {
      o.checkData = next();
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else {
      // Bare arguments end here too: a file name has to follow the option that wants it.
      fail("unknown option " + a);
    }
  }
  return o;
}

// About how long a player takes over a move in a timed challenge.
constexpr float kPlayerThinkSeconds = 1.2f;

// Printed on stdout for --help and on stderr after a fault. Nothing ties this text to Parse, so a
// new option has to be added in both places.
const char* kUsage =
    "usage: cascade [--data DIR] [--seed S] [--remote FILE] [--leaderboard URL] [--ads available|unavailable|offline|failing] [--dev]\n"
    "               [--fullscreen]        (--dev: the developer panel and key tests; F11 or Alt+Enter\n"
    "                                     switch fullscreen, remembered for the next start)\n"
    "       cascade --headless [--script FILE] [--audio]  play from commands on stdin or a file; with\n"
    "                                     --audio, at the clock's own pace through the audio device\n"
    "       cascade --autoplay N [--seed S] [--policy simple|lookahead] [--report FILE]\n"
    "                                     play N games (seeds S, S+1, ...) and tell their spread\n"
    "       cascade --replay FILE [--headless] [--check]  play a recorded game back; --check tells\n"
    "                                     whether it ends as recorded (exit 0 or 1)\n"
    "       cascade --autoplay N --challenge UID|all  play a challenge N times, or each one, and tell the wins\n"
    "       cascade --random-play N [--seed S] [--steps K] [--window] [--no-shrink]  N seeded sessions of\n"
    "                                     mixed input under invariants; a failure is shrunk to a script\n"
    "       cascade --random-play 1 --seed S --script FILE  that script as session S, under the same checks\n"
    "       cascade --screenshot FILE [--size WxH] [--script FILE]\n"
    "       cascade [--headless] --exit-after-first-frame  start, draw the main menu once, print\n"
    "                                     \"first frame <epoch microseconds>\" on stderr, and quit\n"
    "       cascade --check-data DIR             load each save file and the preferences in DIR\n"
    "       cascade --version\n";

void PrintVersion() {
  const std::string commit = CASCADE_GIT_COMMIT;
  // The joined string is a temporary that lives until the whole printf call is done, so its
  // c_str() stays valid while it is printed. An empty commit leaves just the version.
  std::printf("cascade %s%s\n", CASCADE_VERSION, commit.empty() ? "" : (" (" + commit + ")").c_str());
}

// A folder of copies for --check-data, removed afterwards.
class ScratchFolder {
 public:
  // mkdtemp fills in the X characters in place, so it needs a writable buffer, and path_ must be
  // taken after the call. If it fails path_ stays empty, which makes Copy return false and the
  // destructor do nothing.
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cascade-check-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    // The error_code form reports a failed removal here instead of throwing, which in a destructor
    // would end the program.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // Two objects with one path would both remove the folder, the first while the other still needs
  // it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // A store file and its journals, as they stand; copy is the copy's path.
  bool Copy(const std::string& file, std::string& copy) {
    if (path_.empty() || !eng::files::IsRegularFile(file)) return false;
    copy = eng::files::Join(path_, std::filesystem::path(file).filename().string());
    // SQLite finds its side files by name beside the database, so the suffixes are kept on the
    // copy. Leaving out a -wal file could lose committed changes not yet moved into the main file.
    // An absent side file is normal and skipped.
    for (const char* suffix : {"", "-wal", "-journal"}) {
      const std::string from = file + suffix;
      if (!eng::files::Exists(from)) continue;
      auto bytes = eng::files::ReadAll(from);
      if (!bytes || !eng::files::AtomicWrite(copy + suffix, *bytes, eng::files::Durability::Unsynced)) return false;
    }
    return true;
  }

 private:
  std::string path_;
};

// Loads what the next launch would from DIR, one line per file: each save file
// is absent or a whole record, the preference store opens as it stands; then
// the figures that load (the driver's `stored` line). 1 when any fails. DIR is
// only read: no temporaries swept, and the store is opened on a copy (opening
// recovers its journal and would set a damaged file aside).
int CheckData(const std::string& dir) {
  eng::Log::SetConsole(false);
  std::error_code ec;
  // With an error_code this returns false instead of throwing, so a missing path and an unreadable
  // one both get the message below.
  if (!std::filesystem::is_directory(dir, ec)) {
    std::printf("%s: not a folder\n", dir.c_str());
    return 1;
  }
  eng::files::SetDataFolder(dir, eng::files::Sweep::No);
  int failed = 0;
  std::optional<MainSave> main;
  for (const char* name : {"MainSave", "FirstUndo", "SecondUndo"}) {
    std::string file = std::string(name) + ".sav";
    // Asked before loading because an empty result from LoadGame counts as damage here, while a
    // save that was never written is no failure.
    if (!SaveGameSystem::DoesSaveGameExist(name)) {
      std::printf("%s: absent\n", file.c_str());
    } else if (auto save = SaveGameSystem::LoadGame(name)) {
      std::printf("%s: ok (score %d, level %d)\n", file.c_str(), save->score, save->CurrentLevel);
      // The undo saves are checked for being whole, but only the main one goes into the figures at
      // the end.
      if (std::string(name) == "MainSave") main = save;
    } else {
      std::printf("%s: FAILED, not a whole saved game\n", file.c_str());
      ++failed;
    }
  }
  // Declared ahead of loaded, so it is destroyed after it: the store that may still be open on a
  // copy goes first, and then the folder under it is removed.
  ScratchFolder scratch;
  eng::PreferenceStore loaded;
  // Either store's file; the one this build would open is reported when absent.
  for (auto format : {eng::PreferenceStore::Format::Sqlite, eng::PreferenceStore::Format::File}) {
    const char* name = eng::PreferenceStore::FileName(format);
    const std::string prefs = eng::files::Join(dir, name);
    if (!eng::files::Exists(prefs)) {
      if (format == eng::PreferenceStore::DefaultFormat()) std::printf("%s: absent\n", name);
      continue;
    }
    std::string copy;
    if (!scratch.Copy(prefs, copy)) {
      std::printf("%s: FAILED, could not be read\n", name);
      ++failed;
      continue;
    }
    // Made before Open so that it catches what opening logs, and made anew for each format so one
    // store's messages are not blamed on the other.
    eng::LogCapture log;
    eng::PreferenceStore store;
    bool opened = store.Open(copy, format);
    // A true result from Open is not enough, because a store can open after finding its file
    // damaged. The log is searched as well, so this text has to stay the same as the message the
    // store writes.
    if (opened && !log.Contains("Preference store unreadable")) {
      std::printf("%s: ok\n", name);
      // Moved out so that it outlives this pass of the loop. If the default store is absent or
      // fails, loaded stays as constructed.
      if (format == eng::PreferenceStore::DefaultFormat()) loaded = std::move(store);
    } else {
      std::printf("%s: FAILED, %s\n", name, log.lines().empty() ? "could not be opened" : log.lines().front().text.c_str());
      ++failed;
    }
  }
  // Printed even after failures, with whatever did load.
  std::printf("loads %s\n", FiguresOnDisk(main, loaded).dump().c_str());
  return failed == 0 ? 0 : 1;
}

// Runs the script file, or standard input when there is none; -1 when the file cannot be read.
int RunScriptOf(const Options& o, Driver& driver, bool stdinWhenNone) {
  // Without a script, headless play reads standard input while the other callers run nothing and
  // get 0. The -1 is no count, so callers have to test for a negative result before treating it as
  // a number of failures.
  if (o.script.empty()) return stdinWhenNone ? driver.RunScript(std::cin, std::cout) : 0;
  std::ifstream in(o.script);
  if (!in) {
    std::fprintf(stderr, "cascade: cannot read script %s\n", o.script.c_str());
    return -1;
  }
  return driver.RunScript(in, std::cout);
}

int RunHeadless(const Options& o) {
  eng::Log::SetConsole(false);
  // Installed before the driver exists, so the device is there for the first sound.
  if (o.audio) eng::Audio::Set(std::make_unique<eng::sdl::SdlAudioDevice>());
  int failures = 0;
  {
    // The enclosing block destroys the recorder and then the driver before the audio device is
    // replaced below. The fixed default seed of 1 makes unseeded runs repeat.
    Driver driver("", o.seeded ? o.seed : 1);
    ReplayRecorder recorder;
    driver.SetRealTime(o.audio);
    // Takes the place of the script: neither the file nor standard input is read. No backend loop
    // runs here to report the frame, so that is called by hand once the single frame is done.
    if (o.exitAfterFirstFrame) {
      driver.engine().LoadSceneNow(kMainMenuScene);
      driver.Frames(1);
      eng::sdl::SdlBackend::ReportFirstFrame();
    } else {
      failures = RunScriptOf(o, driver, true);
    }
  }
  eng::Audio::Set(nullptr);
  // The count is folded into three codes: -1 gives 2, 0 gives 0, and 5 gives 1. Returned raw, 256
  // failures would look like success, as a POSIX exit status keeps only the low eight bits.
  return failures < 0 ? 2 : failures == 0 ? 0 : 1;
}

int RunScreenshot(const Options& o) {
  eng::Log::SetConsole(false);
  Driver driver("", o.seeded ? o.seed : 1);
  // The layout follows the screen from the first scene on, as on a device.
  if (o.sized) driver.SetScreenSize(o.width, o.height);
  int failures = RunScriptOf(o, driver, false);
  if (failures < 0) return 2;
  // With a script the picture shows where the script left the game. Without one no scene has been
  // loaded by this function, so the menu is loaded and run for half a second first.
  if (o.script.empty()) {
    driver.engine().LoadSceneNow(kMainMenuScene);
    driver.Seconds(0.5f);
  }
  // Without --size, a script's own "size" line decides the picture's size.
  eng::Vec2 screen = driver.engine().screenSize;
  // With --size 540x960 the picture is 540 by 960 whatever the script did to the screen; otherwise
  // the float screen size is cut to whole pixels.
  int w = o.sized ? o.width : static_cast<int>(screen.x), h = o.sized ? o.height : static_cast<int>(screen.y);
  if (!eng::sdl::RenderToPng(driver.engine(), o.screenshot, w, h)) {
    std::fprintf(stderr, "cascade: could not write %s\n", o.screenshot.c_str());
    return 1;
  }
  // Failed script steps do not stop the picture from being written, but they still show in the
  // exit status.
  return failures == 0 ? 0 : 1;
}

// The driver's script played in the window: its frames are drawn there and
// its events read, so the window's own presenters and input run under it.
int RunScriptInWindow(const Options& o) {
  eng::Log::SetConsole(false);
  // Lives outside the block below, because the driver holds a pointer to it and has to be gone
  // first.
  eng::sdl::SdlBackend backend;
  if (!backend.Open()) return 1;
  int failures = 0;
  {
    Driver driver("", o.seeded ? o.seed : 1);
    ReplayRecorder recorder;
    driver.SetWindow(&backend);
    failures = RunScriptOf(o, driver, false);
    // Detached while both objects are alive, so the driver's teardown has no window to reach for.
    driver.SetWindow(nullptr);
  }
  return failures < 0 ? 2 : failures == 0 ? 0 : 1;
}

// The order of setup matters: the window has to open before the SDL audio and haptics are
// installed, and the scenes have to be registered before one is loaded by name. An early return
// therefore leaves the default services in place.
int RunWindow(const Options& o) {
  std::string reason;
  if (!eng::sdl::SdlBackend::DisplayAvailable(&reason)) {
    std::fprintf(stderr,
                 "cascade: no display here (%s). Play headless with `cascade --headless`, or take a picture "
                 "with `cascade --screenshot FILE`.\n",
                 reason.c_str());
    return 1;
  }
  if (!o.script.empty()) return RunScriptInWindow(o);
  // Declared before the backend and the recorder, so it is destroyed after both.
  eng::Engine engine;
  // Each launch deals new games; --seed repeats one.
  engine.Seed(o.seeded ? o.seed : std::random_device{}());
  eng::sdl::SdlBackend backend;
  eng::sdl::SdlBackend::Options bo;
  bo.exitAfterFirstFrame = o.exitAfterFirstFrame;
  // The window comes back as the player left it.
  bo.fullscreen = o.fullscreen || eng::PlayerPrefs::GetInt(PlayerPrefsManager::fullscreenKey, 0) != 0;
  // Saved at the moment of the switch, so the choice does not depend on the game closing normally.
  bo.onFullscreen = [](bool on) {
    eng::PlayerPrefs::SetInt(PlayerPrefsManager::fullscreenKey, on ? 1 : 0);
    eng::PlayerPrefs::Save();
  };
  // Where the desktop does not match the installed entry (a build run in
  // place, an unpacked tree) it would show a generic icon.
  bo.iconFiles = eng::resources::IconFiles(128);
  if (!backend.Open(bo)) return 1;
  eng::Audio::Set(std::make_unique<eng::sdl::SdlAudioDevice>());
  eng::HapticsService::Set(std::make_unique<eng::sdl::SdlHaptics>());
  RegisterGameAssets(engine);
  RegisterScenes(engine);
  // In place before the first scene loads. No method is called on it here, so its lifetime is what
  // counts.
  ReplayRecorder recorder;
  engine.LoadSceneNow(kMainMenuScene);
  // Holds control until play ends; everything below is teardown.
  engine.Run(backend);
  eng::Audio::Set(nullptr);
  eng::HapticsService::Reset();
  // Comes after Run, since the fullscreen callback writes preferences while the loop is going.
  eng::PlayerPrefs::Close();
  return 0;
}

int RunRandomPlay(const Options& o) {
  eng::Log::SetConsole(false);
  RandomPlayOptions ro;
  ro.games = o.randomPlay;
  ro.seed = o.seeded ? o.seed : 1;
  ro.steps = o.steps;
  ro.shrink = o.shrink;
  if (!o.script.empty()) {
    std::ifstream in(o.script);
    if (!in) {
      std::fprintf(stderr, "cascade: cannot read script %s\n", o.script.c_str());
      return 1;
    }
    // Blank lines are dropped, so a file with nothing else leaves ro.script empty, the same as
    // giving no script.
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) ro.script.push_back(line);
  }
  // An optional, so no backend is built unless --window asks for one. It is declared outside the
  // if because ro.window points into it for the whole of RandomPlay.
  std::optional<eng::sdl::SdlBackend> window;
  if (o.window) {
    std::string reason;
    if (!eng::sdl::SdlBackend::DisplayAvailable(&reason)) {
      std::fprintf(stderr, "cascade: no display here (%s) for --window\n", reason.c_str());
      return 1;
    }
    window.emplace();
    if (!window->Open()) return 1;
    ro.window = &*window;
  }
  RandomPlayReport report = RandomPlay(ro, std::cout);
  PrintRandomPlayReport(report, std::cout);
  // The exit status is 1 as soon as there is one finding, however many sessions passed.
  return report.findings.empty() ? 0 : 1;
}

int RunReplay(const Options& o) {
  eng::Log::SetConsole(false);
  ReplayOptions ro;
  ro.file = o.replay;
  ro.check = o.check;
  std::optional<eng::sdl::SdlBackend> window;
  // Either option keeps the replay off the screen: no window is opened, no SDL audio is installed,
  // and ro.window keeps its default. That lets a check run on a machine without a display.
  if (!o.headless && !o.check) {
    std::string reason;
    if (!eng::sdl::SdlBackend::DisplayAvailable(&reason)) {
      std::fprintf(stderr, "cascade: no display here (%s); play it with --headless or --check.\n", reason.c_str());
      return 1;
    }
    window.emplace();
    if (!window->Open()) return 1;
    eng::Audio::Set(std::make_unique<eng::sdl::SdlAudioDevice>());
    ro.window = &*window;
  }
  int result = PlayReplay(ro, std::cout);
  eng::Audio::Set(nullptr);
  return result;
}

int RunApp(int argc, char** argv) {
  Options o = Parse(argc, argv);
  // Tested before the error, so a command line with both an unknown option and --help prints the
  // usage on stdout and exits with 0.
  if (o.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!o.error.empty()) {
    std::fprintf(stderr, "cascade: %s\n%s", o.error.c_str(), kUsage);
    // A bad command line gives 2, which sets it apart from the 1 of a run that started and failed.
    return 2;
  }
  if (o.version) {
    PrintVersion();
    return 0;
  }
  if (!o.checkData.empty()) return CheckData(o.checkData);
  // Every other mode builds scenes from the assets: say plainly when there are none.
  if (std::string missing = eng::resources::AssetsMissing(); !missing.empty()) {
    std::fprintf(stderr, "cascade: %s\n", missing.c_str());
    return 1;
  }
  if (!o.leaderboard.empty()) eng::ScoreServer::Get().Configure(o.leaderboard);
  // Named at launch, the values are there before the first scene starts, as
  // a fetch that finished early leaves them; the app root's fetch follows.
  if (!o.remote.empty())
    if (auto* local = dynamic_cast<eng::LocalRemoteSettings*>(&eng::RemoteSettings::Get())) {
      // Reached only when the service in use is the local one, as the cast gives null for any
      // other kind.
      local->SetSource(o.remote);
      local->FetchFrom(o.remote);
    }
  if (o.ads)
    if (eng::LocalPublisher* local = eng::LocalPublisher::Current()) local->SetMode(*o.ads);
  // Replay is tested before headless because --headless is also an option of a replay. Tested the
  // other way round, "--replay FILE --headless" would wait for commands on standard input.
  if (!o.replay.empty()) return RunReplay(o);
  if (o.randomPlay > 0) return RunRandomPlay(o);
  if (o.headless) return RunHeadless(o);
  if (o.autoplay > 0) {
    eng::Log::SetConsole(false);
    AutoplayOptions ao;
    ao.games = o.autoplay;
    ao.seed = o.seeded ? o.seed : 1;
    ao.policy = o.policy;
    // Without --data the player's own saves stay untouched: each game is a new
    // player's in a scratch folder.
    ao.newPlayerEachGame = !o.dataGiven;
    // An empty name goes this way too and plays ordinary games; a UID plays that one challenge.
    if (o.challenge != "all") {
      ao.challenge = o.challenge;
      // With --report, Autoplay gets no stream and the results go to WriteAutoplayReport instead,
      // whose success decides the exit status.
      auto games = Autoplay(ao, o.report.empty() ? &std::cout : nullptr);
      if (o.report.empty()) return 0;
      return WriteAutoplayReport(games, o.policy, o.report, std::cout) ? 0 : 1;
    }
    ChallengeManager catalogue;
    catalogue.LoadCatalogue();
    // The same ao serves each challenge, so a setting that differs between them has to be assigned
    // on each pass. The seed is left alone, so the challenges all start from the same one.
    for (const Challenge& c : catalogue.challenges) {
      ao.challenge = c.UID;
      // Against the clock the policy moves at a player's pace, not the driver's.
      ao.thinkSeconds = c.challengeType == Challenge::ChallengeType::time ? kPlayerThinkSeconds : 0;
      auto games = Autoplay(ao, nullptr);
      int won = 0;
      std::vector<int> scores;
      for (auto& g : games) {
        won += g.won ? 1 : 0;
        scores.push_back(g.score);
      }
      std::sort(scores.begin(), scores.end());
      // Picks from the sorted scores by rounding the position down: with 10 games the median is
      // 0.5 * 9 = 4.5, so index 4, and p25 is 2.25, so index 2. The empty test is needed because
      // size() - 1 is unsigned and would wrap to a huge number.
      auto at = [&](double q) { return scores.empty() ? 0 : scores[static_cast<std::size_t>(q * (scores.size() - 1))]; };
      std::printf("%-18s %-5s target %7d: won %3d of %3zu; scores p10 %d, p25 %d, median %d, p75 %d\n",
                  c.challengeName.c_str(), c.challengeType == Challenge::ChallengeType::time ? "time" : "score",
                  c.challengeRequirement, won, games.size(), at(0.1), at(0.25), at(0.5), at(0.75));
    }
    // The wins are a measurement, not a test, so losing every game still exits with 0.
    return 0;
  }
  if (!o.screenshot.empty()) return RunScreenshot(o);
  return RunWindow(o);
}

}  // namespace
}  // namespace cascade

int main(int argc, char** argv) { return cascade::RunApp(argc, argv); }
