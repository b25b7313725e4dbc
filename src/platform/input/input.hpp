#pragma once
// Touches and keys as the game reads them. Screen positions are pixels with
// the origin at the bottom left, y up. Backends queue raw events; the engine
// turns them into one phase step per touch per frame.
#include <cstdint>
#include <deque>
#include <set>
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
  Num9 };
// Escape doubles as the phone's back key.
constexpr Key kBackKey = Key::Escape;

struct InputEvent {
  enum Type { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, Text } type;
  int fingerId = 0;
  Vec2 position;
  Key key = Key::Unknown;
  std::uint32_t codepoint = 0;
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
  const std::vector<std::uint32_t>& typed() const { return typed_; }
  // Last known pointer position (for hover and editors).
  Vec2 pointer() const { return pointer_; }

  // The engine's input step.
  void BeginFrame();
  bool pending() const { return !queue_.empty(); }

 private:
  std::deque<InputEvent> queue_;
  std::vector<Touch> touches_;
  std::set<Key> down_, held_, up_;
  std::vector<std::uint32_t> typed_;
  Vec2 pointer_;
};

}  // namespace eng
