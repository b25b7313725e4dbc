#pragma once
// No window: a fixed clock and input that comes from a script or a test.
#include "platform/core/engine.hpp"

namespace eng {

class HeadlessBackend : public Backend {
 public:
  float frameTime = 1.0f / 120.0f;
  bool stop = false;

  bool PollEvents(Engine&) override { return !stop; }
  float NextFrameTime(Engine&) override { return frameTime; }

  // Scripted touches, in screen pixels (origin bottom left).
  static void TouchDown(Engine& e, Vec2 p, int finger = 0) { e.input().Queue({InputEvent::TouchDown, finger, p}); }
  static void TouchMove(Engine& e, Vec2 p, int finger = 0) { e.input().Queue({InputEvent::TouchMove, finger, p}); }
  static void TouchUp(Engine& e, Vec2 p, int finger = 0) { e.input().Queue({InputEvent::TouchUp, finger, p}); }
  static void KeyDown(Engine& e, Key k) {
    e.input().Queue({InputEvent::KeyDown, 0, {}, k});
    e.input().Queue({InputEvent::KeyUp, 0, {}, k});
  }
};

}  // namespace eng
