// The headless command language: one table, read by Exec, `help` and the
// documentation check.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <chrono>
#include <limits>
#include <thread>
#include <ostream>
#include <sstream>

#include "board/main_save.hpp"
#include "devtools/driver.hpp"
#include "devtools/screen_check.hpp"
#include "devtools/stored_figures.hpp"
#include "platform/core/log.hpp"
#include "platform/services/publisher.hpp"
#include "platform/services/remote_settings.hpp"
#include "platform/ui/ui.hpp"
#include "scenes/scenes.hpp"

namespace cascade {

namespace {

// Lets quit stand in the table and in help; the stopping itself is done by RunScript.
bool RunDone(Driver&, std::istream&, std::ostream&) { return true; }

// Collects every value and type before SetDeals is called, so one bad word refuses the whole line
// and leaves the earlier deals in place.
bool RunDeal(Driver& d, std::istream& in, std::ostream&) {
  std::vector<int> values, types;
  bool typed = false;
  for (std::string tok; in >> tok;) {
    auto colon = tok.find(':');
    // With no colon, find gives npos and substr returns the whole word, so `4` and `4:wild` both
    // read their value here.
    auto v = ParseInt(tok.substr(0, colon));
    std::optional<int> t =
        colon == std::string::npos ? std::optional<int>(-1) : Driver::TypeFromName(tok.substr(colon + 1));
    if (!v || !t) {
      eng::Log::Error("Driver: bad deal " + tok);
      return false;
    }
    typed = typed || colon != std::string::npos;
    values.push_back(*v);
    types.push_back(*t);
  }
  // One typed word is enough to send the types, with -1 for the untyped ones: `3 4 5:wild` sends
  // -1, -1 and wild. When no word has a type, the list goes empty and SetDeals passes none.
  d.SetDeals(values, typed ? types : std::vector<int>{});
  return true;
}

bool RunBoard(Driver& d, std::istream& in, std::ostream&) {
  std::vector<std::string> parts;
  // Reading by words can never give an empty one, so `-` stands for an empty column or deck.
  for (std::string tok; in >> tok;) parts.push_back(tok == "-" ? "" : tok);
  // Five words are four columns and a deck; ten add a type string for each of those, in the same
  // order.
  if (parts.size() != 5 && parts.size() != 10) {
    eng::Log::Error("Driver: board wants 4 columns and a deck, optionally followed by their type strings");
    return false;
  }
  std::vector<std::string> cols(parts.begin(), parts.begin() + 4), types;
  std::string deckTypes;
  if (parts.size() == 10) {
    types.assign(parts.begin() + 5, parts.begin() + 9);
    deckTypes = parts[9];
  } else {
    // Untyped boards are all normal cards.
    auto normals = [](const std::string& pieces) {
      std::string t;
      // Counting starts at 1 because these strings open with a comma, which leaves an empty piece
      // in front: `,5,4` has two cards and gives `,-1,-1`.
      for (std::size_t k = 1; k < SplitPieces(pieces).size(); ++k) t += ",-1";
      return t;
    };
    for (auto& c : cols) types.push_back(normals(c));
    deckTypes = normals(parts[4]);
  }
  return d.SetBoard(cols, types, parts[4], deckTypes);
}

bool RunDrag(Driver& d, std::istream& in, std::ostream&) {
  std::string target, how;
  in >> target >> how;
  // The discard pile travels as -1, the number DragPath reads for it. A column past the last one
  // passes here and is refused there.
  auto c = target == "discard" ? std::optional<int>(-1) : ParseInt(target);
  // A second word other than hold is refused, so a misspelt hold does not turn into a full drag.
  if (!c || (!how.empty() && how != "hold")) {
    eng::Log::Error("Driver: drag wants a column 0-3 or discard, optionally followed by hold");
    return false;
  }
  return how == "hold" ? d.Hold(*c) : d.Drag(*c);
}

bool RunTap(Driver& d, std::istream& in, std::ostream&) {
  std::string name;
  // Takes the rest of the line, so an object's name may contain spaces.
  std::getline(in >> std::ws, name);
  // The words next and front stand for deck cards and are not looked up as object names.
  if (name == "next") return d.TapDeckCard(1);
  return name.empty() || name == "front" ? d.TapFront() : d.TapObject(name);
}

bool RunSize(Driver& d, std::istream& in, std::ostream&) {
  std::string arg;
  in >> arg;
  float w = 0, h = 0;
  char sep = 0;
  std::istringstream parse(arg);
  // A window's worth either way: a picture of 1e30 pixels is no screen.
  constexpr float kMaxSide = 16384;
  // The width is known to be above zero before it divides. For an aspect the scaled height is held
  // to the limit too: `1:16` passes as two small numbers but would be 17280 pixels high, so it is
  // refused.
  if (!(parse >> w >> sep >> h) || !(w > 0 && w <= kMaxSide) || !(h > 0 && h <= kMaxSide) ||
      (sep != 'x' && sep != ':') || (sep == ':' && 1080 * h / w > kMaxSide)) {
    eng::Log::Error("Driver: size wants WxH or W:H, not " + arg);
    return false;
  }
  if (sep == ':') {
    // The height is scaled first, while w still holds the ratio's first number: `9:19.5` gives
    // 1080 * 19.5 / 9 = 2340, then the width becomes 1080.
    h = 1080 * h / w;
    w = 1080;
  }
  d.SetScreenSize(static_cast<int>(w + 0.5f), static_cast<int>(h + 0.5f));
  return true;
}

bool RunIntroduce(Driver& d, std::istream& in, std::ostream&) {
  std::string name;
  in >> name;
  auto t = Driver::TypeFromName(name);
  // The && keeps the type from being read when the word named none.
  return t && d.Introduce(static_cast<CardType>(*t));
}

bool RunRemote(Driver& d, std::istream& in, std::ostream&) {
  std::string path;
  std::getline(in >> std::ws, path);
  // Only the local service can read a file; with another one installed the cast gives null and the
  // command is refused.
  auto* local = dynamic_cast<eng::LocalRemoteSettings*>(&eng::RemoteSettings::Get());
  if (path.empty() || !local) {
    eng::Log::Error(path.empty() ? "Driver: remote wants a file" : "Driver: remote needs the local remote-settings service");
    return false;
  }
  bool fetched = local->FetchFrom(path);
  d.Frames(1);  // the update arrives on the next engine step
  return fetched;
}

// Mode and publisher are both checked before anything is set, so a wrong name leaves the current
// mode as it was.
bool RunAds(Driver&, std::istream& in, std::ostream&) {
  std::string name;
  in >> name;
  auto mode = eng::AdsModeNamed(name);
  eng::LocalPublisher* local = eng::LocalPublisher::Current();
  if (!mode || !local) {
    eng::Log::Error(local ? "Driver: unknown advert mode '" + name + "' (" + eng::AdsModeNames() + "); unchanged"
                          : std::string("Driver: the installed publisher has no advert modes"));
    return false;
  }
  local->SetMode(*mode);
  return true;
}

bool RunCohort(Driver&, std::istream& in, std::ostream&) {
  std::string name;
  // The rest of the line is the name, spaces included; an empty one is passed on as it is.
  std::getline(in >> std::ws, name);
  eng::LocalPublisher* local = eng::LocalPublisher::Current();
  if (!local) {
    eng::Log::Error("Driver: the installed publisher has no cohort to set");
    return false;
  }
  local->SetCohort(name);
  return true;
}

// The advert's close control when one shows, else the popup's.
bool RunClose(Driver& d, std::istream&, std::ostream&) {
  eng::LocalPublisher* local = eng::LocalPublisher::Current();
  // The advert goes first, and one close handles one thing: a popup open at the same time needs a
  // second close.
  if (!local || !local->AdvertShowing()) return d.ClosePopup();
  // With a presenter registered the advert is closed by tapping its control; without one it is
  // closed directly at the publisher.
  if (eng::AdvertPresenter::Registered()) return d.TapObject("AdvertClose");
  local->CloseAdvert();
  return true;
}

// The developer panel, opened and closed through its controls as a developer would.
bool RunDev(Driver& d, std::istream& in, std::ostream&) {
  std::string what;
  in >> what;
  // The two words pick the control to tap; anything else leaves null and is refused below.
  const char* control = what == "open" ? "DevButton" : what == "close" ? "DevPanelClose" : nullptr;
  if (!control) {
    eng::Log::Error("Driver: dev wants open or close, not " + what);
    return false;
  }
  eng::GameObject* go = d.engine().Find(control);
  // TapObject does not ask whether an object is active, so a hidden control is refused here
  // instead of a touch landing on whatever is at its place.
  if (!go || !go->activeInHierarchy()) {
    eng::Log::Error(std::string("Driver: no ") + control + " on screen (the panel needs debug mode)");
    return false;
  }
  if (!d.TapObject(control)) return false;
  d.Frames(1);  // the fields show what the panel filled in
  return true;
}

// The codepoints of UTF-8 text; a broken sequence stands for itself byte by byte.
std::vector<std::uint32_t> Codepoints(const std::string& s) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The first byte tells the length: 0xE2 lies from 0xE0 up to 0xEF and starts three bytes.
    // Bytes below 0xC0 count as one.
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // Single bytes, and a sequence cut off by the end of the text, are passed on one byte at a
    // time, so the read below never runs past the end.
    if (len == 1 || i + len > s.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    std::uint32_t cp = c & (0x7Fu >> len);
    // Each further byte adds six bits. E2 82 AC starts as 2, becomes 0x82, then 0x20AC, the euro
    // sign.
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    out.push_back(cp);
    i += len;
  }
  return out;
}

// Taps the field, clears it, types the text and presses Return, a frame per key.
bool RunType(Driver& d, std::istream& in, std::ostream&) {
  std::string name, text;
  in >> name;
  std::getline(in, text);
  // Only the one space that parts the name from the text is dropped; further leading spaces are
  // typed.
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  eng::GameObject* go = d.engine().Find(name);
  auto* field = go ? go->GetComponent<eng::InputField>() : nullptr;
  if (!field || !go->activeInHierarchy()) {
    eng::Log::Error("Driver: no text field " + name + " on screen");
    return false;
  }
  d.TapObject(name);
  // Something in front may have taken the tap, and the keys would then go elsewhere, so the field
  // must have the focus before typing starts.
  if (!field->isFocused()) {
    eng::Log::Error("Driver: the field " + name + " did not take the tap (covered or off screen)");
    return false;
  }
  // The guard is the text's length at the start, so the loop ends even if the field does not
  // shrink. Bytes are at least as many as characters, so it leaves enough presses.
  for (std::size_t guard = field->text.size(); !field->text.empty() && guard > 0; --guard) {
    eng::HeadlessBackend::KeyDown(d.engine(), eng::Key::Backspace);
    d.Frames(1);
  }
  // The whole text is queued for one frame and Return follows in a later one, so the field holds
  // all of it before it is submitted.
  for (std::uint32_t cp : Codepoints(text)) d.engine().input().Queue({eng::InputEvent::Text, 0, {}, {}, cp});
  d.Frames(1);
  eng::HeadlessBackend::KeyDown(d.engine(), eng::Key::Return);
  d.Frames(1);
  return true;
}

// `key ctrl+z`: a key with Ctrl held; otherwise one key, pressed and let go.
bool RunKey(Driver& d, std::istream& in, std::ostream&) {
  std::string name;
  in >> name;
  // More than five characters are needed, so that a key name follows the prefix: `ctrl+z` looks up
  // `z`, while a bare `ctrl+` is looked up as a key name itself.
  bool ctrl = name.size() > 5 && (name.substr(0, 5) == "ctrl+" || name.substr(0, 5) == "Ctrl+");
  auto key = eng::KeyNamed(ctrl ? name.substr(5) : name);
  if (!key) {
    eng::Log::Error("Driver: unknown key '" + name + "'");
    return false;
  }
  if (ctrl)
    eng::HeadlessBackend::CtrlKeyDown(d.engine(), *key);
  else
    eng::HeadlessBackend::KeyDown(d.engine(), *key);
  // The frame lets the game read the key before the next script line runs.
  d.Frames(1);
  return true;
}

bool RunPad(Driver& d, std::istream& in, std::ostream&) {
  std::string name;
  in >> name;
  // The name is looked up first, so an unknown button sends nothing and runs no frame.
  auto button = eng::PadButtonNamed(name);
  if (!button) {
    eng::Log::Error("Driver: unknown controller button '" + name + "' (a, b, x, y, start, back, up, down, left, right)");
    return false;
  }
  eng::HeadlessBackend::PadPress(d.engine(), *button);
  d.Frames(1);
  return true;
}

// `touch X Y [X2 Y2]`: a touch anywhere, in fractions of the screen from its
// bottom left, held a moment and, with a second point, dragged there.
bool RunTouch(Driver& d, std::istream& in, std::ostream&) {
  // A coordinate missing from the line stays at -1 and fails the range test below.
  float x = -1, y = -1;
  in >> x >> y;
  // The second point starts as a copy of the first, so without one the finger stays where it is;
  // with only X2 given, the drag is level.
  float x2 = x, y2 = y;
  in >> x2 >> y2;
  auto inside = [](float v) { return v >= 0 && v <= 1; };
  if (!inside(x) || !inside(y) || !inside(x2) || !inside(y2)) {
    eng::Log::Error("Driver: touch wants points as fractions of the screen, 0 to 1");
    return false;
  }
  eng::Vec2 s = d.engine().screenSize;
  // Fractions become pixels of the current size: 0.5 on a screen 1080 wide is 540.
  d.TouchAt({x * s.x, y * s.y}, {x2 * s.x, y2 * s.y}, 0.2f);
  return true;
}

bool RunHelp(Driver&, std::istream&, std::ostream& out) {
  for (auto& c : Driver::Commands()) out << c.usage << "\n    " << c.does << "\n";
  out.flush();
  return true;
}

// When the line has no more words, the read leaves the fallback in place.
template <class T>
T Arg(std::istream& in, T fallback) {
  T v = fallback;
  in >> v;
  return v;
}

// The next word as a number in [lo, hi], or fallback when the line has no more.
std::optional<double> NumberArg(std::istream& in, double fallback, double lo, double hi, const std::string& what) {
  std::string word;
  // A missing word gives the fallback, which is not checked against the range; a word that is
  // there but wrong gives nothing, so handlers can tell the two apart.
  if (!(in >> word)) return fallback;
  return BoundedNumber(word, lo, hi, what);
}
// The same for whole numbers: the fallback for a missing word, nothing for a bad one.
std::optional<long long> IntArg(std::istream& in, long long fallback, long long lo, long long hi,
                                const std::string& what) {
  std::string word;
  if (!(in >> word)) return fallback;
  return BoundedInt(word, lo, hi, what);
}

// About 120, worked out from kFrame so that the limit on frames follows the step: an hour is about
// 432000 of them.
constexpr double kFramesPerSecond = 1 / Driver::kFrame;
// Seeds are read as signed numbers and handed on as unsigned ones, so this is the largest a script
// can ask for.
constexpr long long kMaxSeed = std::numeric_limits<long long>::max();

bool RunFrames(Driver& d, std::istream& in, std::ostream&) {
  // With no number it runs one frame. The upper limit is far inside int, so the cast below loses
  // nothing.
  auto n = IntArg(in, 1, 0, static_cast<long long>(kMaxWaitSeconds * kFramesPerSecond), "frames");
  if (n) d.Frames(static_cast<int>(*n));
  return n.has_value();
}

bool RunIdle(Driver&, std::istream& in, std::ostream&) {
  auto s = NumberArg(in, 0, 0, 60, "idle");
  // The thread sleeps and no frame runs, so game time stands still. With real time on, the frames
  // after it are overdue and run without sleeping until they catch up.
  if (s) std::this_thread::sleep_for(std::chrono::duration<double>(*s));
  return s.has_value();
}

bool RunSeconds(Driver& d, std::istream& in, std::ostream&) {
  auto s = NumberArg(in, 0, 0, kMaxWaitSeconds, "seconds");
  // Driver::Seconds rounds to whole frames, so a very short time may run none.
  if (s) d.Seconds(static_cast<float>(*s));
  return s.has_value();
}

}  // namespace

std::optional<double> BoundedNumber(const std::string& word, double lo, double hi, const std::string& what) {
  const char* begin = word.c_str();
  char* end = nullptr;
  // strtod sets errno on failure but does not clear it on success, so an old error would make a
  // good number look bad.
  errno = 0;
  const double v = std::strtod(begin, &end);
  // The end must be the word's end, so `12abc` is refused, and an empty word needs its own test
  // because nothing is left over in it. strtod also reads `inf` and `nan`; nan would slip past
  // both range comparisons, which is why isfinite is asked.
  if (word.empty() || end != begin + word.size() || errno == ERANGE || !std::isfinite(v) || v < lo || v > hi) {
    eng::Log::Error(eng::Str("Driver: ", what, " wants a number from ", lo, " to ", hi, ", not ", word));
    return std::nullopt;
  }
  return v;
}

std::optional<long long> BoundedInt(const std::string& word, long long lo, long long hi, const std::string& what) {
  const char* begin = word.c_str();
  char* end = nullptr;
  errno = 0;
  // Base 10 only: `0x10` stops at the x, and `3.5` or `1e3` stop early too, so the end test below
  // refuses them.
  const long long v = std::strtoll(begin, &end, 10);
  // A number too large comes back clamped to the largest long long with errno set. Without the
  // ERANGE test, an oversized seed would pass as kMaxSeed.
  if (word.empty() || end != begin + word.size() || errno == ERANGE || v < lo || v > hi) {
    eng::Log::Error(eng::Str("Driver: ", what, " wants a whole number from ", lo, " to ", hi, ", not ", word));
    return std::nullopt;
  }
  return v;
}

// Built on the first call and kept for the rest of the run, so the reference stays valid. A
// command's name is the first word of its usage, and Exec takes the first match, so no two entries
// may share one.
const std::vector<DriverCommand>& Driver::Commands() {
  static const std::vector<DriverCommand> table = {
      {"seed N", "reseed the random generator",
       [](Driver& d, std::istream& in, std::ostream&) {
         auto seed = IntArg(in, 1, 0, kMaxSeed, "seed");
         // A refused seed leaves the generator alone; `seed` with no number means 1, the
         // constructor's default.
         if (seed) d.Seed(static_cast<std::uint64_t>(*seed));
         return seed.has_value();
       }},
      {"start [tutorial] [themes]",
       "load the game scene (a regular game), close the first game's tutorial as a new player would (with "
       "`tutorial`, leave it on screen) and wait until at rest; with `themes` it opens under the theme list, as "
       "the main menu's Play opens it",
       [](Driver& d, std::istream& in, std::ostream&) {
         // The two words are read in order. `tutorial` counts only as the first, `themes` in
         // either place, so both together are written `start tutorial themes`.
         const std::string first = Arg<std::string>(in, ""), second = Arg<std::string>(in, "");
         return d.Start(first == "tutorial", true, first == "themes" || second == "themes");
       }},
      {"daily", "start today's daily deal with the main menu's Daily button, close the first game's tutorial if it "
                "shows, and wait until at rest",
       [](Driver& d, std::istream&, std::ostream&) { return d.Daily(); }},
      {"menu", "load the main menu and wait until at rest",
       [](Driver& d, std::istream&, std::ostream&) { return d.Menu(); }},
      {"challenge UID", "start the challenge with that UID from the main menu's list, close the first game's "
                        "tutorial if it shows, and wait until at rest",
       [](Driver& d, std::istream& in, std::ostream&) { return d.StartChallenge(Arg<std::string>(in, "")); }},
      {"deal V[:TYPE] ...",
       "the next deals, as value exponents (1 = 2, 11 = 2048) with optional types: `deal 3 4 5:wild 2:bomby`", RunDeal},
      {"board C0 C1 C2 C3 DECK [T0 T1 T2 T3 DECKTYPES]",
       "set the board from column strings (`,5,4` is 32 then 16 from the base; `-` is empty) and a deck string "
       "(front card first)",
       RunBoard},
      {"drag C [hold]", "drag the front card onto column C (0-3), or with `drag discard` onto the discard pile, "
                        "through real touches; with `hold` the finger stays down over the target (then `drop` or "
                        "`cancel`)",
       RunDrag},
      {"drop", "let go the card that `drag C hold` holds, over its target",
       [](Driver& d, std::istream&, std::ostream&) { return d.Drop(); }},
      {"cancel", "carry the card that `drag C hold` holds back over its deck and let go there",
       [](Driver& d, std::istream&, std::ostream&) { return d.CancelDrag(); }},
      {"tap [NAME]",
       "a short tap on the front card (with `next`, on the card waiting behind it), or a tap on the control or "
       "object called NAME",
       RunTap},
      {"touch X Y [X2 Y2]",
       "a touch anywhere, at fractions of the screen from its bottom left (`touch 0.5 0.5`), dragged to the "
       "second point when one is given",
       RunTouch},
      {"key NAME", "press and let go a key as the window would (`key 1`, `key d`, `key space`, `key enter`, `key up`, "
                   "`key escape`, `key ctrl+z`)",
       RunKey},
      {"pad BUTTON", "press and let go a game-controller button (`a`, `b`, `x`, `y`, `start`, `back`, `up`, `down`, "
                     "`left`, `right`; the left stick arrives as the d-pad)",
       RunPad},
      {"frames N", "advance N frames of 1/120 s", RunFrames},
      {"seconds S", "advance S seconds", RunSeconds},
      {"idle S", "wait S seconds (up to 60) of real time with no frame, as an app in the background gets none",
       RunIdle},
      {"settle", "run until the board is at rest", [](Driver& d, std::istream&, std::ostream&) { return d.Settle(); }},
      {"close", "tap the close control of the advert or popup on screen", RunClose},
      {"ads MODE", "adverts from now on: `available`, `unavailable` (none to show), `offline` (no internet) or "
                   "`failing` (showing one throws)",
       RunAds},
      {"cohort NAME", "the cohort the publisher puts the player in from now on (the state's `cohort` counts the "
                      "game's queries for it)",
       RunCohort},
      {"xp N", "add experience as a move would",
       [](Driver& d, std::istream& in, std::ostream&) {
         auto xp = NumberArg(in, 0, 0, 1e9, "xp");
         // A refused number ends here; otherwise the result is AddExperience's, which is false
         // with no game running.
         return xp && d.AddExperience(*xp);
       }},
      {"introduce TYPE", "ask for the power-up introduction of a card type", RunIntroduce},
      {"tutorial NAME", "ask for a tutorial (FirstGame, ClassicSolitaire, Halloween, CardRefresh) as its trigger would",
       [](Driver& d, std::istream& in, std::ostream&) { return d.AskTutorial(Arg<std::string>(in, "")); }},
      {"theme UID", "select a theme, locked or not",
       [](Driver& d, std::istream& in, std::ostream&) { return d.SelectTheme(Arg<std::string>(in, "")); }},
      {"dev open",
       "open the developer panel with its HUD button (debug mode only); `dev close` closes it with its close control",
       RunDev},
      {"type FIELD TEXT", "tap the text field called FIELD, clear it, type TEXT (the rest of the line) and press Return",
       RunType},
      {"size WxH", "set the screen size in pixels, or with `size 9:19.5` an aspect 1080 pixels wide", RunSize},
      {"pause", "the app going to the background (it saves)",
       [](Driver& d, std::istream&, std::ostream&) { return d.Pause(true), true; }},
      {"resume", "the app coming back to the foreground",
       [](Driver& d, std::istream&, std::ostream&) { return d.Pause(false), true; }},
      {"remote FILE", "fetch remote settings from a JSON file of key -> number and raise their update", RunRemote},
      {"relaunch [SEED]", "quit (saving) and start again on the same data folder",
       [](Driver& d, std::istream& in, std::ostream&) {
         auto seed = IntArg(in, 1, 0, kMaxSeed, "relaunch");
         // A bad seed is refused before anything quits, so the running game goes on.
         return seed && d.Relaunch(static_cast<std::uint64_t>(*seed));
       }},
      {"state",
       "print the state as one line of JSON: everything a player sees (board, HUD, popups, panels, effects, theme, "
       "diamonds), what the drawn frame shows (`drawn`: every text, bar, image and sprite with the node that draws "
       "it), the save files, the services' state, the sounds and pulses and the log since the last print",
       [](Driver& d, std::istream&, std::ostream& out) {
         // Bytes that are not UTF-8 (a junk script line in the log, a damaged
         // stored string) would stop the dump: they print as U+FFFD instead.
         out << d.State().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
         // Flushed, so a program reading through a pipe gets the line now and not when the buffer
         // fills.
         out.flush();
         return true;
       }},
      {"stored",
       "print as one line of JSON the figures a relaunch would load (board, score, level, total, best, balance); "
       "after a `pause`, what the pause made durable",
       [](Driver& d, std::istream&, std::ostream& out) {
         // The word `stored` precedes the JSON and must be cut off before parsing, unlike the line
         // `state` prints.
         out << "stored " << FiguresOfApp(d.game()).dump() << "\n";
         out.flush();
         return true;
       }},
      {"check",
       "hold what the screen shows against the model: `check: ok`, or `check:` and each mismatch (the HUD's score, "
       "best, level, undo count, discard slots and multiplier badge, the lose screen's score and best, a challenge's cards left and clock; at rest, each column's count, no card "
       "outside the columns, a popup's focus, a dead end's game-over offer), joined by `; `",
       [](Driver& d, std::istream&, std::ostream& out) {
         // Uses Snapshot, not State, so a check in the middle of a script takes no log lines,
         // sounds or pulses from the next state.
         std::vector<std::string> found = CheckState(d.Snapshot());
         out << CheckLine(found) << "\n";
         out.flush();
         // A mismatch makes the line fail, so RunScript counts it among its failures.
         return found.empty();
       }},
      {"help", "list these commands", RunHelp},
      {"quit", "stop reading", RunDone},
  };
  return table;
}

bool Driver::Exec(const std::string& line, std::ostream& out) {
  std::istringstream in(line);
  std::string cmd;
  in >> cmd;
  // Blank lines and lines starting with # do nothing and succeed, so a script can be spaced and
  // commented.
  if (cmd.empty() || cmd[0] == '#') return true;
  // The name must match in full. The handler gets the stream just past the command word and reads
  // its own arguments from there; its result becomes the line's.
  for (auto& c : Commands())
    if (c.name() == cmd) return c.run(*this, in, out);
  eng::Log::Error("Driver: unknown command " + cmd + " (help lists them)");
  return false;
}

}  // namespace cascade
