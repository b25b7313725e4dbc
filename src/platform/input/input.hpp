#pragma once
// Touches and keys as the game reads them. Screen positions are pixels with
// the origin at the bottom left, y up. Backends queue raw events; the engine
// turns them into one phase step per touch per frame.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

enum class Key { Unknown, Escape, Return, Space, Backspace, Tab, Up, Down, Left, Right, F1, F2, F3, F4, F5, A, B, C, D, E,
  F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z, Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8,
  Num9, Ctrl };
// Escape doubles as the phone's back key.
constexpr Key kBackKey = Key::Escape;

// A game controller's buttons (SDL's game-controller layout). The left stick
// arrives as d-pad presses. Each button also stands for a key, so the game
// reads one set of keys whatever the player holds.
enum class PadButton { A, B, X, Y, Start, Back, DpadUp, DpadDown, DpadLeft, DpadRight };
Key KeyOfPad(PadButton b);

// Names as a person types them ("1", "ctrl", "escape", "up"; "a", "start"),
// case-insensitive; nothing for an unknown name.
std::optional<Key> KeyNamed(std::string name);
std::optional<PadButton> PadButtonNamed(std::string name);

struct InputEvent {
  enum Type { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, Text, PadDown, PadUp } type;
  int fingerId = 0;
  Vec2 position;
  Key key = Key::Unknown;
  std::uint32_t codepoint = 0;
  PadButton pad = PadButton::A;
};

class Input {
 public:
  // Backends call this at any time; events apply at the next frame's input step.
  void Queue(const InputEvent& e) { queue_.push_back(e); }

  int touchCount() const { return static_cast<int>(touches_.size()); }
  Touch GetTouch(int i) const { return touches_.at(i); }
  bool GetKeyDown(Key k) const { return down_.count(k) > 0; }
  bool GetKey(Key k) const { return held_.count(k) > 0; }
  bool GetKeyUp(Key k) const { return up_.count(k) > 0; }
  // Went down this frame while Ctrl was held (Ctrl+Z).
  bool GetKeyDownWithCtrl(Key k) const { return ctrlDown_.count(k) > 0; }
  // A key a developer tool has taken: the game's own shortcut for it stands
  // aside while any holder keeps it.
  void Reserve(Key k) { ++reserved_[k]; }
  void Release(Key k) {
    if (auto it = reserved_.find(k); it != reserved_.end() && --it->second <= 0) reserved_.erase(it);
  }
  bool Reserved(Key k) const { return reserved_.count(k) > 0; }
  bool GetButtonDown(PadButton b) const { return padDown_.count(b) > 0; }
  bool GetButton(PadButton b) const { return padHeld_.count(b) > 0; }
  const std::vector<std::uint32_t>& typed() const { return typed_; }
  // Last known pointer position (for hover and editors).
  Vec2 pointer() const { return pointer_; }

  // The engine's input step.
  void BeginFrame();
  bool pending() const { return !queue_.empty(); }

 private:
  std::deque<InputEvent> queue_;
  std::vector<Touch> touches_;
  void Press(Key k);
  void Lift(Key k);

  std::set<Key> down_, held_, up_, ctrlDown_;
  std::set<PadButton> padDown_, padHeld_;
  std::map<Key, int> reserved_;
  std::vector<std::uint32_t> typed_;
  Vec2 pointer_;
};

}  // namespace eng
