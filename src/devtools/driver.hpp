#pragma once
// Drives the real game with no window: a fixed clock, touches at the objects'
// screen positions, and the state as JSON. Scenario tests, tools and the
// `--headless` command line all go through it.
#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/backends/headless/headless_backend.hpp"
#include "platform/core/engine.hpp"
#include "board/card_type.hpp"
#include "platform/core/log.hpp"

namespace cascade {

class GameManager;
class Card;

class Driver;

// A number read whole from one word of a command or replay line: finite,
// within [lo, hi], and for the integer form a whole number. Nothing (logged,
// naming what wanted it) for anything else: scripts and replays come from
// outside, and 1e30 frames or 2147483647 of them would never end.
std::optional<double> BoundedNumber(const std::string& word, double lo, double hi, const std::string& what);
std::optional<long long> BoundedInt(const std::string& word, long long lo, long long hi, const std::string& what);
// The longest wait one line may ask for: an hour of play.
constexpr double kMaxWaitSeconds = 3600;

// One line of the command language: the usage as docs/driver.md shows it (its
// first word is the command), what it does, and its handler, which reads the
// rest of the line.
struct DriverCommand {
  std::string usage;
  std::string does;
  std::function<bool(Driver&, std::istream& args, std::ostream& out)> run;
  std::string name() const { return usage.substr(0, usage.find(' ')); }
};

class Driver {
 public:
  static constexpr float kFrame = 1.0f / 120.0f;

  // dataFolder empty keeps the current one.
  explicit Driver(const std::string& dataFolder = "", std::uint64_t seed = 1);
  ~Driver();

  eng::Engine& engine() { return *engine_; }
  GameManager* game() const;

  // Commands; each returns false (and logs why) when it cannot be done.
  void Seed(std::uint64_t seed);
  // A new install's first game opens with its tutorial: it is closed as a
  // player would, unless keepFirstTutorial. Without settle it returns once
  // the game has its board, mid-deal (a replay times its first action from there).
  // With themeList it opens under the theme list, as the menu's Play opens it.
  bool Start(bool keepFirstTutorial = false, bool settle = true, bool themeList = false);
  bool Menu();
  // Today's daily deal from the main menu's Daily button, as a player starts it.
  bool Daily();
  // Starts the catalogue's challenge with that UID from the main menu's list,
  // as a player would.
  bool StartChallenge(const std::string& uid, bool keepFirstTutorial = false);
  void SetDeals(const std::vector<int>& values, const std::vector<int>& types);
  bool SetBoard(const std::vector<std::string>& columns, const std::vector<std::string>& columnTypes,
                const std::string& deck, const std::string& deckTypes);
  // Drags the front card of deck 0 onto column 0..3, or the discard pile (-1).
  bool Drag(int column);
  // The same drag stopped over its target with the finger still down; Drop
  // lets go there, CancelDrag carries the card back over its deck first.
  bool Hold(int column);
  bool Drop();
  bool CancelDrag();
  bool Holding() const { return held_.has_value(); }
  // A touch on the front card shorter than the hold time.
  bool TapFront() { return TapDeckCard(0); }
  // A short tap on card i of the play deck (0 the front card, 1 the one behind it).
  bool TapDeckCard(std::size_t i);
  // Touches the object with that name at its screen position.
  bool TapObject(const std::string& name);
  // A touch at screen pixels, moved to `to` over holdSeconds and let go.
  void TouchAt(eng::Vec2 from, eng::Vec2 to, float holdSeconds) { Touch(from, to, holdSeconds); }
  // Experience as a move would add it.
  bool AddExperience(double points);
  // The power-up introduction of a type, as the first such card would ask for it.
  bool Introduce(CardType type);
  // A tutorial by name ("CardRefresh"), asked for as its trigger would.
  bool AskTutorial(const std::string& name);
  bool PopupOnScreen() const;
  // Taps the close control of the popup on screen.
  bool ClosePopup();
  // Selects the catalogue theme with that UID, locked or not, and waits for
  // its theme-set event; false when no theme has it.
  bool SelectTheme(const std::string& uid);
  // The screen in pixels; the HUD reads its aspect when the game scene starts.
  void SetScreenSize(int width, int height);
  // With real time on, frames keep to the wall clock (1/120 s each), so a
  // real audio device hears the game at its own pace.
  void SetRealTime(bool on);
  // Plays through this window as well: each frame reads its events and is
  // drawn on it, so its presenters and input paths run; null goes back to
  // headless only. The state still reads the headless frame.
  void SetWindow(eng::Backend* window);
  // False once the window was closed.
  bool windowOpen() const { return tee_.open; }
  void Frames(int n);
  void Seconds(float s);
  // Runs until the board is at rest (at most maxSeconds); false if it never was.
  bool Settle(float maxSeconds = 30);
  // The app going to the background (true) and back.
  void Pause(bool paused);
  // Quits (saving as the app does) and starts again on the same data folder.
  bool Relaunch(std::uint64_t seed = 1);
  bool AtRest() const;

  // What `state` prints, without taking the log, sounds and pulses since the
  // last print: for checks that must not change what a later print shows.
  nlohmann::json Snapshot();
  nlohmann::json State();
  // Called each time Settle finds the board at rest (tests hold the screen
  // against the model there); none by default.
  static inline std::function<void(Driver&)> onRest;
  // The command language, in the order `help` lists it.
  static const std::vector<DriverCommand>& Commands();
  // A card type by name ("wild") or number ("1").
  static std::optional<int> TypeFromName(std::string s);
  // Runs one script line; output (state prints) goes to out.
  bool Exec(const std::string& line, std::ostream& out);
  // Runs every line of a script; stops at "quit".
  int RunScript(std::istream& in, std::ostream& out);

 private:
  void Boot(std::uint64_t seed);
  void Shutdown();
  eng::Vec2 ScreenOf(eng::Vec3 world) const;
  void CloseFirstTutorial();
  void Touch(eng::Vec2 from, eng::Vec2 to, float holdSeconds);
  // A finger (put down when press) moved from from to to over holdSeconds, still down.
  void Carry(eng::Vec2 from, eng::Vec2 to, float holdSeconds, bool press);
  // Where a drag of the front card onto column (-1 the discard pile) starts and ends.
  bool DragPath(int column, eng::Vec2& from, eng::Vec2& to) const;
  struct Held {
    eng::Vec2 from, at;
  };
  std::optional<Held> held_;
  std::unique_ptr<eng::Engine> engine_;
  eng::HeadlessBackend backend_;
  // The headless frame and, when one is set, the window's.
  struct Tee : eng::Backend {
    eng::HeadlessBackend* headless = nullptr;
    eng::Backend* window = nullptr;
    bool open = true;
    bool PollEvents(eng::Engine& e) override {
      if (window && open) open = window->PollEvents(e);
      return headless->PollEvents(e);
    }
    float NextFrameTime(eng::Engine& e) override { return headless->NextFrameTime(e); }
    void Draw(eng::Engine& e) override {
      headless->Draw(e);
      if (window && open) window->Draw(e);
    }
  } tee_;
  static constexpr std::size_t kMaxLogLines = 4096;
  std::vector<eng::LogLine> logs_;
  int sink_ = 0;
  bool realTime_ = false;
  std::chrono::steady_clock::time_point clock_;
  long long paced_ = 0;  // frames run since the clock was set
};

}  // namespace cascade
