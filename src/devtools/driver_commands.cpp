// The headless command language: one table, read by Exec, `help` and the
// README check.
#include <istream>
#include <ostream>
#include <sstream>

#include "board/main_save.hpp"
#include "devtools/driver.hpp"
#include "platform/core/log.hpp"
#include "scenes/scenes.hpp"

namespace cascade {

namespace {

bool RunDone(Driver&, std::istream&, std::ostream&) { return true; }

bool RunDeal(Driver& d, std::istream& in, std::ostream&) {
  std::vector<int> values, types;
  bool typed = false;
  for (std::string tok; in >> tok;) {
    auto colon = tok.find(':');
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
  d.SetDeals(values, typed ? types : std::vector<int>{});
  return true;
}

bool RunBoard(Driver& d, std::istream& in, std::ostream&) {
  std::vector<std::string> parts;
  for (std::string tok; in >> tok;) parts.push_back(tok == "-" ? "" : tok);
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
      for (std::size_t k = 1; k < SplitPieces(pieces).size(); ++k) t += ",-1";
      return t;
    };
    for (auto& c : cols) types.push_back(normals(c));
    deckTypes = normals(parts[4]);
  }
  return d.SetBoard(cols, types, parts[4], deckTypes);
}

bool RunDrag(Driver& d, std::istream& in, std::ostream&) {
  std::string target;
  in >> target;
  if (target == "discard") return d.Drag(-1);
  auto c = ParseInt(target);
  return c && d.Drag(*c);
}

bool RunTap(Driver& d, std::istream& in, std::ostream&) {
  std::string name;
  std::getline(in >> std::ws, name);
  if (name == "next") return d.TapDeckCard(1);
  return name.empty() || name == "front" ? d.TapFront() : d.TapObject(name);
}

bool RunSize(Driver& d, std::istream& in, std::ostream&) {
  std::string arg;
  in >> arg;
  float w = 0, h = 0;
  char sep = 0;
  std::istringstream parse(arg);
  if (!(parse >> w >> sep >> h) || w <= 0 || h <= 0 || (sep != 'x' && sep != ':')) {
    eng::Log::Error("Driver: size wants WxH or W:H, not " + arg);
    return false;
  }
  if (sep == ':') {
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
  return t && d.Introduce(static_cast<CardType>(*t));
}

bool RunHelp(Driver&, std::istream&, std::ostream& out) {
  for (auto& c : Driver::Commands()) out << c.usage << "\n    " << c.does << "\n";
  out.flush();
  return true;
}

template <class T>
T Arg(std::istream& in, T fallback) {
  T v = fallback;
  in >> v;
  return v;
}

}  // namespace

const std::vector<DriverCommand>& Driver::Commands() {
  static const std::vector<DriverCommand> table = {
      {"seed N", "reseed the random generator",
       [](Driver& d, std::istream& in, std::ostream&) { return d.Seed(Arg<std::uint64_t>(in, 1)), true; }},
      {"start [tutorial]",
       "load the game scene (a regular game), close the first game's tutorial as a new player would (with "
       "`tutorial`, leave it on screen) and wait until at rest",
       [](Driver& d, std::istream& in, std::ostream&) { return d.Start(Arg<std::string>(in, "") == "tutorial"); }},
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
      {"drag C", "drag the front card onto column C (0-3), or with `drag discard` onto the discard pile, through "
                 "real touches",
       RunDrag},
      {"tap [NAME]",
       "a short tap on the front card (with `next`, on the card waiting behind it), or a tap on the control or "
       "object called NAME",
       RunTap},
      {"frames N", "advance N frames of 1/120 s",
       [](Driver& d, std::istream& in, std::ostream&) { return d.Frames(Arg(in, 1)), true; }},
      {"seconds S", "advance S seconds",
       [](Driver& d, std::istream& in, std::ostream&) { return d.Seconds(Arg(in, 0.0f)), true; }},
      {"settle", "run until the board is at rest", [](Driver& d, std::istream&, std::ostream&) { return d.Settle(); }},
      {"close", "tap the close control of the popup on screen",
       [](Driver& d, std::istream&, std::ostream&) { return d.ClosePopup(); }},
      {"xp N", "add experience as a move would",
       [](Driver& d, std::istream& in, std::ostream&) { return d.AddExperience(Arg(in, 0.0)); }},
      {"introduce TYPE", "ask for the power-up introduction of a card type", RunIntroduce},
      {"tutorial NAME", "ask for a tutorial (FirstGame, ClassicSolitaire, Halloween, CardRefresh) as its trigger would",
       [](Driver& d, std::istream& in, std::ostream&) { return d.AskTutorial(Arg<std::string>(in, "")); }},
      {"theme UID", "select a theme, locked or not",
       [](Driver& d, std::istream& in, std::ostream&) { return d.SelectTheme(Arg<std::string>(in, "")); }},
      {"size WxH", "set the screen size in pixels, or with `size 9:19.5` an aspect 1080 pixels wide", RunSize},
      {"pause", "the app going to the background (it saves)",
       [](Driver& d, std::istream&, std::ostream&) { return d.Pause(true), true; }},
      {"resume", "the app coming back to the foreground",
       [](Driver& d, std::istream&, std::ostream&) { return d.Pause(false), true; }},
      {"relaunch [SEED]", "quit (saving) and start again on the same data folder",
       [](Driver& d, std::istream& in, std::ostream&) { return d.Relaunch(Arg<std::uint64_t>(in, 1)); }},
      {"state",
       "print the state as one line of JSON: columns, decks, score, locks, undo, discard, popups, theme, save files, "
       "the sounds and pulses and the log since the last print",
       [](Driver& d, std::istream&, std::ostream& out) {
         out << d.State().dump() << "\n";
         out.flush();
         return true;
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
  if (cmd.empty() || cmd[0] == '#') return true;
  for (auto& c : Commands())
    if (c.name() == cmd) return c.run(*this, in, out);
  eng::Log::Error("Driver: unknown command " + cmd + " (help lists them)");
  return false;
}

}  // namespace cascade
