#include "devtools/replay.hpp"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>

#include "app/global.hpp"
#include "board/game_manager.hpp"
#include "board/save_game_system.hpp"
#include "devtools/driver.hpp"
#include "devtools/replay_records.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/backends/headless/headless_backend.hpp"
#include "platform/services/publisher.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/event_system.hpp"
#include "services/daily_deal.hpp"
#include "services/social_man.hpp"
#include "ui/gui_man.hpp"

namespace cascade {

namespace {

// The preferences that decide which tutorials and introductions a game shows,
// so the replay meets the same popups the player closed.
const char* const kCarriedPrefs[] = {"TutorialSeen", "CardRefreshSeen", "UndoIntroduced", "WildIntroduced",
                                     "BombIntroduced"};

// An empty word would vanish when the line is split on spaces and shift the words after it. The
// `board` command turns the dash back into an empty string.
std::string Dash(const std::string& s) { return s.empty() ? "-" : s; }

// The board as the driver's `board` line takes it: columns, deck, then their types.
std::string BoardWords(const BoardState& b) {
  // Each value is followed by a space and each type is preceded by one, so the deck fits between
  // the two runs. Four columns give the ten words that the typed form of `board` expects.
  std::string values, types;
  for (const auto& c : b.columns) {
    values += Dash(ColumnText(c)) + " ";
    types += " " + Dash(ColumnTypeText(c));
  }
  // A named empty deck lets the reference below bind to a real object when there is no deck.
  const std::vector<CardFace> none;
  const auto& deck = b.decks.empty() ? none : b.decks[0];
  return values + DeckText(deck) + types + " " + DeckTypeText(deck);
}

// Does the same for a saved record, where a column text of a lone comma counts as empty and is
// written as `-`. A record without a deck gets `1` with the types `,-1,-1`.
std::string RecordBoardWords(const MainSave& s) {
  std::string values, types;
  for (int i = 0; i < 4; ++i) {
    std::string v = s.slots[i].value_or(""), t = s.SlotsCardTypes[i].value_or("");
    values += Dash(v == "," ? "" : v) + " ";
    types += " " + Dash(t == "," ? "" : t);
  }
  return values + s.spawn[0].value_or("1") + types + " " + s.SpawnCardTypes.value_or(",-1,-1");
}

// The search starts and ends at position 0, so only the beginning of the text is tested. `drag
// discard` matches too and counts as a move. Recorder and listener share this test, which keeps
// their move counts comparable.
bool IsDrag(const std::string& action) { return action.rfind("drag ", 0) == 0; }

// Uses UTC, so file names and their order do not depend on the machine's time zone. The buffer
// must hold the longest format passed in, which comes to 20 characters and the terminator.
std::string Today(const char* format) {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

std::vector<std::filesystem::path> ReplayFiles() {
  std::vector<std::filesystem::path> out;
  const std::string folder = ReplayFolder();
  // With the last games' files that have not landed yet, so a number is never
  // given twice. Names are the date then a zero-padded count: their order
  // (List's) is the games' order.
  for (const std::string& name : eng::files::List(folder))
    if (std::filesystem::path(name).extension() == ".txt") out.push_back(std::filesystem::path(folder) / name);
  return out;
}

}  // namespace

// The board must stay last: it contains spaces, and Parse takes everything behind `board=` as the
// board.
std::string ReplayFigures::Text() const {
  return "score=" + std::to_string(score) + " moves=" + std::to_string(moves) + " highest=" + std::to_string(highest) +
         " board=" + board;
}

std::optional<ReplayFigures> ReplayFigures::Parse(const std::string& text) {
  // The board holds spaces: it runs from "board=" to the end of the line.
  auto at = text.find("board=");
  if (at == std::string::npos) return std::nullopt;
  auto w = RecordWords(text.substr(0, at));
  ReplayFigures f;
  auto score = ParseInt(w["score"]), moves = ParseInt(w["moves"]), highest = ParseInt(w["highest"]);
  if (!score || !moves || !highest) return std::nullopt;
  f.score = *score;
  f.moves = *moves;
  f.highest = *highest;
  f.board = text.substr(at + 6);
  while (!f.board.empty() && (f.board.back() == ' ' || f.board.back() == '\r')) f.board.pop_back();
  return f;
}

// Leaves the move count at its default, because the game manager is not asked for it. The recorder
// and the listener each fill in their own count. Without a game manager there are no figures.
std::optional<ReplayFigures> CurrentFigures() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return std::nullopt;
  ReplayFigures f;
  f.score = gm->GetScore();
  f.highest = FaceValue(GameManager::highestValue);
  f.board = BoardWords(gm->Board());
  return f;
}

std::string StartRecordsOf(const MainSave& start) { return "# start " + RecordText(start) + "\n"; }

std::string StartRecords() {
  std::optional<MainSave> start = SaveGameSystem::LoadGame("MainSave");
  std::string out = "# start " + (start ? RecordText(*start) : std::string("new")) + "\n";
  if (auto undo = SaveGameSystem::LoadGame("FirstUndo")) out += "# undo1 " + RecordText(*undo) + "\n";
  if (auto undo = SaveGameSystem::LoadGame("SecondUndo")) out += "# undo2 " + RecordText(*undo) + "\n";
  return out;
}

// The menu's Play opens the game under the theme list; it is open, or about to be.
bool OpensUnderThemeList() {
  if (Global::instance && Global::instance->startGameWithThemeUI) return true;
  GUIMan* hud = Global::Hud();
  return hud && hud->ThemesContainer && hud->ThemesContainer->activeInHierarchy();
}

std::string ReplayFolder() { return eng::files::Join(eng::files::DataFolder(), "replays"); }

// ---------------------------------------------------------------- recording

ReplayRecorder::ReplayRecorder(int kept) : kept_(kept) {
  BoardRecorder::registered = this;
  // A control the player clicks mid-game (a popup's close, undo, the second
  // chance) is an action the replay must repeat.
  eng::EventSystem::onClicked = [this](eng::Selectable& control) {
    if (recording_ && control.gameObject()) Played("tap " + control.gameObject()->name);
  };
  // Whether an advert can be had decides what a control does (undo with none
  // left offers one): the replay meets the same network when it did.
  eng::LocalPublisher::onModeSet = [this](eng::AdsMode mode) { Played(std::string("ads ") + eng::AdsModeName(mode)); };
}

ReplayRecorder::~ReplayRecorder() {
  if (recording_) GameEnded();
  if (BoardRecorder::registered == this) BoardRecorder::registered = nullptr;
  eng::EventSystem::onClicked = nullptr;
  eng::LocalPublisher::onModeSet = nullptr;
}

void ReplayRecorder::GameBegun() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  if (recording_) GameEnded();
  // The game's own seed, drawn from the generator so a seeded run records the
  // same games every time.
  std::uint64_t seed = static_cast<std::uint64_t>(eng::rng().Range(0, INT_MAX)) << 31 |
                       static_cast<std::uint64_t>(eng::rng().Range(0, INT_MAX));
  // The day's deal is everyone's: its seed comes from the date alone.
  if (!DailyDeal::day.empty()) seed = DailySeed(DailyDeal::day);
  eng::rng().Seed(seed);
  std::string prefs;
  for (const char* key : kCarriedPrefs)
    prefs += std::string(" ") + key + "=" + std::to_string(eng::PlayerPrefs::GetInt(key, 0));
  lines_ = {
      "# Cascade replay of a regular game, recorded " + Today("%Y-%m-%d %H:%M UTC") + ".",
      "# Play it back with `cascade --replay FILE` (add --headless, or --check for a verdict).",
  };
  if (!DailyDeal::day.empty()) lines_.push_back("# daily " + DailyDeal::day);
  // The records the game is about to load, as they stand: a replay starts
  // from the same ones (none: a fresh deal).
  const std::string startRecords = StartRecords();
  fromDailyStart_ = !DailyDeal::day.empty() && startRecords == StartRecordsOf(MainSave::GetDailyStart());
  std::istringstream records(startRecords);
  for (std::string line; std::getline(records, line);) lines_.push_back(line);
  std::optional<MainSave> start = SaveGameSystem::LoadGame("MainSave");
  lines_.push_back("# prefs" + prefs);
  lines_.push_back("seed " + std::to_string(seed));
  if (eng::LocalPublisher* local = eng::LocalPublisher::Current())
    lines_.push_back(std::string("ads ") + eng::AdsModeName(local->mode()));
  // Opened under the theme list, the board's controls wait hidden, their
  // timers unstarted, until the list closes: the replay opens the same way.
  lines_.push_back(OpensUnderThemeList() ? "start tutorial themes" : "start tutorial");
  // For reading the file as a plain script: the saved board it resumes.
  if (start) lines_.push_back("board " + RecordBoardWords(*start));
  moves_ = 0;
  lastAction_ = eng::engine().time().unscaledTime;
  recording_ = true;
}

// Every action becomes two lines. With the last action at 12.5 and this one at 14.25, `drag 2` is
// stored as `seconds 1.750` and then `drag 2`.
void ReplayRecorder::Played(const std::string& action) {
  if (!recording_) return;
  double now = eng::engine().time().unscaledTime;
  char wait[32];
  std::snprintf(wait, sizeof wait, "seconds %.3f", now - lastAction_);
  lastAction_ = now;
  lines_.push_back(wait);
  lines_.push_back(action);
  if (IsDrag(action)) ++moves_;
}

void ReplayRecorder::GameEnded() {
  if (!recording_) return;
  recording_ = false;
  std::optional<ReplayFigures> f = CurrentFigures();
  if (!f) return;
  f->moves = moves_;
  GameManager* gm = GameManager::instance.get();
  over_ = gm && gm->GameEnded();
  // Ended mid-move (the app quit while a chain ran): the figures are those of
  // that moment, so the replay stops as long after the last action instead
  // of letting the board come to rest.
  if (gm && !gm->AtRest()) {
    char wait[32];
    std::snprintf(wait, sizeof wait, "seconds %.3f", eng::engine().time().unscaledTime - lastAction_);
    lines_.push_back(wait);
  }
  lines_.push_back("# expect " + f->Text());
  Write();
}

void ReplayRecorder::Write() {
  std::string folder = ReplayFolder();
  eng::files::MakeDirs(folder);
  std::string day = Today("%Y-%m-%d");
  int n = 0;
  for (auto& p : ReplayFiles()) {
    std::string stem = p.stem().string();
    if (stem.rfind(day + "-", 0) == 0) n = std::max(n, ParseInt(stem.substr(day.size() + 1)).value_or(0));
  }
  char name[64];
  std::snprintf(name, sizeof name, "%s-%04d.txt", day.c_str(), n + 1);
  std::string text;
  for (auto& l : lines_) text += l + "\n";
  std::string path = eng::files::Join(folder, name);
  if (!eng::files::AtomicWriteBehind(path, text)) {
    eng::Log::Error("Replay: could not write " + path);
    return;
  }
  lastFile_ = path;
  if (SocialMan* social = Global::Social()) social->ReportReplay({text, DailyDeal::day, fromDailyStart_, over_});
  auto files = ReplayFiles();
  for (std::size_t i = 0; i + kept_ < files.size(); ++i) eng::files::Remove(files[i].string());
}

ScratchFolder::ScratchFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer. On
  // failure the path stays empty, which PlayReplay tests for.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  eng::files::Flush();  // nothing lands in the folder once it is gone
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

// ---------------------------------------------------------------- playing back

namespace {

// Stands in for the recorder while a replay plays: applies the recorded seed
// where the recorder drew it and notes the figures where the recording did.
class ReplayListener : public BoardRecorder {
 public:
  explicit ReplayListener(std::uint64_t seed) : seed_(seed), previous_(BoardRecorder::registered) {
    BoardRecorder::registered = this;
  }
  ~ReplayListener() override { BoardRecorder::registered = previous_; }
  void GameBegun() override {
    eng::rng().Seed(seed_);
    begun_ = true;
    begunAt_ = eng::engine().time().unscaledTime;
  }
  // When the game had its board: the recording times its first action from there.
  std::optional<double> begunAt() const { return begun_ ? std::optional<double>(begunAt_) : std::nullopt; }
  void Played(const std::string& action) override {
    if (IsDrag(action) && !ended_) ++moves_;
  }
  void GameEnded() override {
    if (!begun_ || ended_) return;
    ended_ = true;
    end_ = CurrentFigures();
  }
  bool over() const { return ended_; }
  std::optional<ReplayFigures> Figures() const {
    std::optional<ReplayFigures> f = ended_ ? end_ : CurrentFigures();
    if (f) f->moves = moves_;
    return f;
  }

 private:
  std::uint64_t seed_;
  BoardRecorder* previous_;
  bool begun_ = false, ended_ = false;
  double begunAt_ = 0;
  int moves_ = 0;
  std::optional<ReplayFigures> end_;
};

struct ReplayFile {
  std::vector<std::string> commands;
  bool hasStart = false;
  std::optional<MainSave> start, undo1, undo2;
  std::vector<std::pair<std::string, int>> prefs;
  std::uint64_t seed = 1;
  std::string day;
  std::optional<ReplayFigures> expect;
};

// What a recording holds past its head: the advert network the player met
// (before the start and as it changed), the start once, then waits and the
// player's actions. Any other driver command (a deal, experience, the
// developer panel, a file read) would make the game a sender wants.
bool Recordable(const std::string& cmd, bool started) {
  if (cmd == "ads") return true;
  if (!started) return cmd == "start";
  return cmd == "seconds" || cmd == "drag" || cmd == "tap" || cmd == "board";
}

// `recordedOnly`: refuses what a recording never holds (a replay from outside).
std::optional<ReplayFile> ReadReplay(const std::string& path, std::string& error, bool recordedOnly) {
  // Through the file helpers: one written a moment ago may not have landed.
  const std::optional<std::string> text = eng::files::ReadAll(path);
  if (!text) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::istringstream in(*text);
  ReplayFile r;
  auto tail = [](const std::string& line, const std::string& head) {
    return line.rfind(head, 0) == 0 ? std::optional<std::string>(line.substr(head.size())) : std::nullopt;
  };
  int number = 0;
  bool started = false;
  auto bad = [&](const std::string& line, const std::string& why) {
    error = eng::Str(path, ": line ", number, ": ", why, ": ", line);
    return std::nullopt;
  };
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (auto t = tail(line, "# start ")) {
      r.hasStart = *t == "new" || (r.start = ParseRecord(*t));
    } else if (auto t = tail(line, "# undo1 ")) {
      r.undo1 = ParseRecord(*t);
    } else if (auto t = tail(line, "# undo2 ")) {
      r.undo2 = ParseRecord(*t);
    } else if (auto t = tail(line, "# prefs ")) {
      for (auto& [k, v] : RecordWords(*t)) r.prefs.emplace_back(k, ParseInt(v).value_or(0));
    } else if (auto t = tail(line, "# daily ")) {
      r.day = *t;
    } else if (auto t = tail(line, "# expect ")) {
      r.expect = ReplayFigures::Parse(*t);
    } else if (auto t = tail(line, "seed ")) {
      auto seed = BoundedInt(*t, 0, std::numeric_limits<long long>::max(), "seed");
      if (!seed) return bad(line, "not a seed");
      r.seed = static_cast<std::uint64_t>(*seed);
    } else if (!line.empty() && line[0] != '#') {
      // Every wait is read here, before anything plays: a replay either reads whole or not at all.
      std::istringstream words(line);
      std::string cmd, arg;
      words >> cmd >> arg;
      if (cmd == "seconds" && !BoundedNumber(arg, 0, kMaxWaitSeconds, "seconds")) return bad(line, "not a wait");
      if (cmd == "frames" && !BoundedInt(arg, 0, static_cast<long long>(kMaxWaitSeconds / Driver::kFrame), "frames"))
        return bad(line, "not a number of frames");
      if (recordedOnly && !Recordable(cmd, started)) return bad(line, "not a line a recording holds");
      started = started || cmd == "start";
      r.commands.push_back(line);
    }
  }
  if (!r.hasStart) error = path + " has no start record (# start)";
  return r.hasStart ? std::optional<ReplayFile>(std::move(r)) : std::nullopt;
}

// Waits as the player did, drawing and reading the window's events; false
// when the window is closed.
bool WaitInWindow(Driver& driver, eng::Backend& window, double seconds) {
  // Rounds to the nearest whole frame. At the 1/120 s that the help gives for a frame, half a
  // second is 60 frames.
  int frames = static_cast<int>(seconds / Driver::kFrame + 0.5);
  for (int i = 0; i < frames; ++i) {
    if (!window.PollEvents(driver.engine()) || driver.engine().quitRequested()) return false;
    driver.Frames(1);
  }
  return true;
}

// Walks from the graphic that was hit up through its parents, so a hit on a label inside a button
// counts as the button. No hit gives false.
bool Shows(const eng::GameObject* control, const eng::Graphic* hit) {
  for (const eng::Transform* t = hit ? &hit->gameObject()->transform() : nullptr; t; t = t->parent())
    if (t->gameObject() == control) return true;
  return false;
}

// A recorded tap on a control. A large one (a popup's dim) may lie under a
// panel at its centre, where `tap NAME` would touch: touch it where it shows.
bool TapControl(Driver& driver, const std::string& line) {
  // A bare `tap` is the front card's, as in a script.
  std::string name = line.size() > 4 ? line.substr(4) : std::string();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  eng::GameObject* go = driver.engine().Find(name);
  auto* rect = go ? go->GetComponent<eng::RectTransform>() : nullptr;
  auto* events = eng::EventSystem::current();
  if (!rect || !events || !go->activeInHierarchy()) return false;
  eng::Rect2 r = rect->ScreenRect();
  constexpr int kSteps = 8;
  for (int i = 0; i <= kSteps * kSteps; ++i) {
    // The centre first, then a grid over the rect.
    eng::Vec2 p = i == 0 ? r.Center()
                         : eng::Vec2{r.min.x + (r.max.x - r.min.x) * ((i - 1) % kSteps + 0.5f) / kSteps,
                                     r.min.y + (r.max.y - r.min.y) * ((i - 1) / kSteps + 0.5f) / kSteps};
    if (!Shows(go, events->Raycast(p))) continue;
    eng::HeadlessBackend::TouchDown(driver.engine(), p);
    driver.Frames(1);
    eng::HeadlessBackend::TouchUp(driver.engine(), p);
    driver.Frames(1);
    return true;
  }
  return false;
}

}  // namespace

namespace {

// Plays a read replay in a scratch data folder; false when there is none to
// be had. `ended` hears how it ended; with a window, it then stays on the
// last frame until the window is closed. `end` gets the records the player's
// next game would start from, `over` whether the game ended.
// Frames from playing an action to the frame that takes it: a drop is played
// as its key and a control is pressed in the next frame's update, as the
// touch or key that made them was taken within its frame.
int ActionFrames(const std::string& line) { return line.rfind("drag", 0) == 0 || line.rfind("tap ", 0) == 0 ? 1 : 0; }

// A recorded drop or control played the instant it was taken, whatever made
// it (a drag's hold or a tap's lift would land it later, mid-move a different
// moment): a drop as its key, a control pressed as a key presses it. False
// when that cannot be done here; the line then plays as it reads.
bool ActNow(Driver& driver, const std::string& line) {
  std::istringstream words(line);
  std::string cmd, arg;
  words >> cmd;
  std::getline(words >> std::ws, arg);
  if (cmd == "drag") {
    GameManager* gm = driver.game();
    auto column = ParseInt(arg);
    bool discard = arg == "discard";
    if (!gm || (!discard && (!column || *column < 0 || *column >= GameManager::kColumns))) return false;
    eng::HeadlessBackend::KeyDown(driver.engine(),
                                  discard ? eng::Key::D : static_cast<eng::Key>(static_cast<int>(eng::Key::Num1) + *column));
    driver.Frames(1);
    return true;
  }
  if (cmd != "tap") return false;
  eng::GameObject* go = driver.engine().Find(arg);
  auto* events = eng::EventSystem::current();
  auto* control = go && go->activeInHierarchy() ? go->GetComponent<eng::Selectable>() : nullptr;
  if (!control || !events || !events->Reachable(control)) return false;
  // Pressed in the frame's own update: what it starts (a routine that waits
  // for the frame's end) runs in the frame it did when played.
  events->PressInNextUpdate(control);
  driver.Frames(1);
  return true;
}

bool PlayBack(const ReplayFile& file, eng::Backend* window, const std::function<void(std::optional<ReplayFigures>)>& ended,
              std::string* end, bool* over) {
  ScratchFolder scratch("cascade-replay");
  if (scratch.path().empty()) return false;
  std::string previousFolder = eng::files::DataFolder();
  // Adverts as the app starts with them unless the recording says otherwise
  // (one from before it wrote its "ads" lines); the caller's mode comes back after.
  eng::LocalPublisher* publisher = eng::LocalPublisher::Current();
  const eng::AdsMode previousMode = publisher ? publisher->mode() : eng::AdsMode::available;
  if (publisher) publisher->SetMode(eng::AdsMode::available);
  {
    Driver driver(scratch.path(), 1);
    // The game as it stood when the recording began: its saved record, its
    // undo snapshots and the preferences that decide its popups.
    if (file.start) SaveGameSystem::SaveGame(*file.start, "MainSave");
    if (file.undo1) SaveGameSystem::SaveGame(*file.undo1, "FirstUndo");
    if (file.undo2) SaveGameSystem::SaveGame(*file.undo2, "SecondUndo");
    for (auto& [key, value] : file.prefs) eng::PlayerPrefs::SetInt(key, value);
    if (window) {
      driver.engine().SetBackend(window);
      driver.SetRealTime(true);
    }
    ReplayListener listener(file.seed);
    bool open = true;
    double wait = 0;  // since the action before, as recorded
    // When the action before was taken (the game's start for the first), as
    // the recorder's clock read it: a wait runs from there, not from the end
    // of whatever the line before played.
    auto now = [&] { return static_cast<double>(driver.engine().time().unscaledTime); };
    double mark = now();
    for (const std::string& line : file.commands) {
      std::istringstream words(line);
      std::string cmd;
      words >> cmd;
      // The saved record already holds the board.
      if (cmd == "board") continue;
      if (cmd == "seconds") {
        words >> wait;  // in range: read when the file was
        continue;
      }
      if (cmd != "start" || wait > 0) {
        // Each action lands as long after the one before as it did when
        // played, even mid-move (a card dropped while the last one still
        // merges): the touch that makes it starts that much earlier.
        double s = std::max(0.0, mark + wait - now() - ActionFrames(line) * static_cast<double>(Driver::kFrame));
        // Headless the wait costs only frames: a timer the player waited out
        // (an advert's countdown) runs out in the replay too.
        if (!window) driver.Seconds(static_cast<float>(s));
        else if (!(open = WaitInWindow(driver, *window, s))) break;
        wait = 0;
      }
      std::ostringstream ignored;
      if (cmd == "start") {
        // Not left to come to rest: the recording's first wait runs from the
        // moment the game had its board, and the player may act mid-deal.
        std::string arg, list;
        words >> arg >> list;
        if (!driver.Start(arg == "tutorial", false, list == "themes")) eng::Log::Warning("Replay: the line '" + line + "' did not play");
        mark = listener.begunAt().value_or(now());
        continue;
      }
      if (!ActNow(driver, line) && !(cmd == "tap" && TapControl(driver, line)) && !driver.Exec(line, ignored))
        eng::Log::Warning("Replay: the line '" + line + "' did not play");
      mark = now();
    }
    // A recording that ends on a wait ended mid-move, and is held there.
    const bool endsOnWait = !file.commands.empty() && file.commands.back().rfind("seconds", 0) == 0;
    if (endsOnWait && open) {
      const double s = std::max(0.0, mark + wait - now());
      if (!window) driver.Seconds(static_cast<float>(s));
      else open = WaitInWindow(driver, *window, s);
    }
    if (open && !endsOnWait) driver.Settle();
    ended(listener.Figures());
    if (over) *over = listener.over();
    if (end) {
      // As the app going to the background would leave them.
      std::ostringstream ignored;
      driver.Exec("pause", ignored);
      *end = StartRecords();
    }
    if (window) {
      while (open && WaitInWindow(driver, *window, 0.5)) {
      }
      driver.engine().SetBackend(nullptr);
    }
  }
  if (publisher) publisher->SetMode(previousMode);
  eng::files::SetDataFolder(previousFolder);
  return true;
}

std::string RecordsText(const ReplayFile& file) {
  std::string out = "# start " + (file.start ? RecordText(*file.start) : std::string("new")) + "\n";
  if (file.undo1) out += "# undo1 " + RecordText(*file.undo1) + "\n";
  if (file.undo2) out += "# undo2 " + RecordText(*file.undo2) + "\n";
  return out;
}

}  // namespace

int PlayReplay(const ReplayOptions& options, std::ostream& out) {
  std::string error;
  std::optional<ReplayFile> file = ReadReplay(options.file, error, false);
  int result = 0;
  auto verdict = [&](std::optional<ReplayFigures> got) {
    if (options.check) {
      if (!file->expect) {
        out << "replay " << options.file << ": no recorded end (# expect) to check against\n";
        result = 1;
      } else if (got && *got == *file->expect) {
        out << "replay " << options.file << ": matches the recording (" << got->Text() << ")\n";
      } else {
        out << "replay " << options.file << ": differs from the recording: got "
            << (got ? got->Text() : std::string("no game")) << "; recorded " << file->expect->Text() << "\n";
        result = 1;
      }
    } else if (got) {
      out << "replay " << options.file << ": ended at " << got->Text() << "\n";
    }
    out.flush();
  };
  if (file && !PlayBack(*file, options.window, verdict, nullptr, nullptr)) {
    error = "no scratch folder for the replay";
    file.reset();
  }
  if (!file) {
    out << "replay: " << error << "\n";
    return 2;
  }
  return result;
}

ReplayVerdict VerifyReplay(const std::string& path) {
  ReplayVerdict v;
  std::optional<ReplayFile> file = ReadReplay(path, v.error, true);
  if (!file) return v;
  v.seed = file->seed;
  v.day = file->day;
  v.start = RecordsText(*file);
  v.expect = file->expect;
  auto ended = [&](std::optional<ReplayFigures> got) { v.got = std::move(got); };
  if (!PlayBack(*file, nullptr, ended, &v.end, &v.over)) v.error = "no scratch folder for the replay";
  return v;
}

}  // namespace cascade
