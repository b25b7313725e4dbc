/*
 * Turns queued raw events into the state the game reads during one frame. BeginFrame clears what
 * lasted a single frame, then applies events in order through Press and Lift for keys and directly
 * for touches. Controller buttons are recorded as buttons and also passed on as keys. The queue
 * may be left partly full, so that each touch shows its phases in separate frames.
 */
#include "platform/input/input.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace eng {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Several names may share a key; names are lower case to suit the lowered input.
const std::pair<const char*, Key> kKeyNames[] = {
    {"escape", Key::Escape}, {"esc", Key::Escape}, {"back", Key::Escape}, {"return", Key::Return},
    {"enter", Key::Return}, {"space", Key::Space}, {"backspace", Key::Backspace}, {"tab", Key::Tab},
    {"up", Key::Up}, {"down", Key::Down}, {"left", Key::Left}, {"right", Key::Right}, {"ctrl", Key::Ctrl},
    {"f1", Key::F1}, {"f2", Key::F2}, {"f3", Key::F3}, {"f4", Key::F4}, {"f5", Key::F5},
};

const std::pair<const char*, PadButton> kPadNames[] = {
    {"a", PadButton::A}, {"b", PadButton::B}, {"x", PadButton::X}, {"y", PadButton::Y},
    {"start", PadButton::Start}, {"back", PadButton::Back}, {"up", PadButton::DpadUp},
    {"down", PadButton::DpadDown}, {"left", PadButton::DpadLeft}, {"right", PadButton::DpadRight},
};

}  // namespace

Key KeyOfPad(PadButton b) {
  switch (b) {
    case PadButton::A: return Key::Return;
    case PadButton::B: return kBackKey;
    case PadButton::X: return Key::D;
    case PadButton::Y: return Key::U;
    case PadButton::Start: return Key::P;
    // Unknown is ignored by Press and Lift, so this button is readable only as a button.
    case PadButton::Back: return Key::Unknown;
    case PadButton::DpadUp: return Key::Up;
    case PadButton::DpadDown: return Key::Down;
    case PadButton::DpadLeft: return Key::Left;
    case PadButton::DpadRight: return Key::Right;
  }
  return Key::Unknown;
}

std::optional<Key> KeyNamed(std::string name) {
  name = Lower(name);
  // Letters and digits are computed as offsets, which needs A to Z and Num0 to Num9 to stay
  // consecutive in Key: "c" is Key::A plus 2, Key::C.
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
    return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'a'));
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Num0) + (name[0] - '0'));
  for (auto& [n, k] : kKeyNames)
    if (name == n) return k;
  return std::nullopt;
}

std::optional<PadButton> PadButtonNamed(std::string name) {
  name = Lower(name);
  for (auto& [n, b] : kPadNames)
    if (name == n) return b;
  return std::nullopt;
}

void Input::Press(Key k) {
  if (k == Key::Unknown) return;
  // A repeated KeyDown for a held key is not a new press, so GetKeyDown stays true for one frame
  // only.
  if (!held_.count(k)) {
    down_.insert(k);
    // Ctrl enters held_ as soon as its event is applied, so Ctrl and then Z within one frame
    // counts, while Z before Ctrl does not.
    if (held_.count(Key::Ctrl)) ctrlDown_.insert(k);
  }
  held_.insert(k);
}

// down_ is left alone: a key pressed and released within one frame reports both GetKeyDown and
// GetKeyUp, but not GetKey.
void Input::Lift(Key k) {
  if (k == Key::Unknown) return;
  held_.erase(k);
  up_.insert(k);
}

void Input::BeginFrame() {
  // Touches that ended last frame are gone; the rest stand still until moved.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  // held_ and padHeld_ are not cleared, as they last until the matching release.
  down_.clear();
  up_.clear();
  ctrlDown_.clear();
  padDown_.clear();
  typed_.clear();

  // A touch changes phase at most once per frame, so a press and release in
  // one burst still shows as Began, then Ended the next frame.
  std::set<int> stepped;
  while (!queue_.empty()) {
    InputEvent e = queue_.front();
    if (e.type == InputEvent::KeyDown) {
      Press(e.key);
    } else if (e.type == InputEvent::KeyUp) {
      Lift(e.key);
    } else if (e.type == InputEvent::PadDown) {
      if (!padHeld_.count(e.pad)) padDown_.insert(e.pad);
      padHeld_.insert(e.pad);
      Press(KeyOfPad(e.pad));
    } else if (e.type == InputEvent::PadUp) {
      padHeld_.erase(e.pad);
      Lift(KeyOfPad(e.pad));
    } else if (e.type == InputEvent::Text) {
      typed_.push_back(e.codepoint);
    } else {
      auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.fingerId; });
      if (e.type == InputEvent::TouchDown) {
        // This leaves the whole loop with the event still queued, and everything behind it waits
        // too, which keeps the order. Down, up, down from one finger takes three frames: Began,
        // Ended, then Began again.
        if (stepped.count(e.fingerId)) break;
        if (it == touches_.end()) touches_.push_back({e.fingerId, e.position, {}, TouchPhase::Began});
        stepped.insert(e.fingerId);
      } else if (e.type == InputEvent::TouchMove) {
        if (it != touches_.end() && it->phase != TouchPhase::Ended) {
          // Moves within a frame add up: from x 10 to 13 to 18 gives a delta of 8.
          it->deltaPosition = it->deltaPosition + (e.position - it->position);
          it->position = e.position;
          // A touch that began this frame stays Began even if it moved, so the game does not miss
          // its start.
          if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
        }
      } else if (e.type == InputEvent::TouchUp) {
        if (stepped.count(e.fingerId)) break;
        if (it != touches_.end()) {
          it->deltaPosition = it->deltaPosition + (e.position - it->position);
          it->position = e.position;
          it->phase = TouchPhase::Ended;
        }
        stepped.insert(e.fingerId);
      }
      // Set even when no touch matches the event, so a move with nothing pressed still updates the
      // hover position.
      pointer_ = e.position;
    }
    // Removed only once applied; the breaks above rely on this to keep their event.
    queue_.pop_front();
  }
}

}  // namespace eng
