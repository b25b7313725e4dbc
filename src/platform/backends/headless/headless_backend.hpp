#pragma once
// No window: a fixed clock, input that comes from a script or a test, and the
// screen as a draw list instead of pixels, so tests can ask what is on it.
#include <cstdint>

#include "platform/core/engine.hpp"
#include "platform/render/draw_list.hpp"

namespace eng {

class HeadlessBackend : public Backend {
 public:
  float frameTime = 1.0f / 120.0f;
  bool stop = false;

  bool PollEvents(Engine&) override { return !stop; }
  float NextFrameTime(Engine&) override { return frameTime; }
  void Draw(Engine&) override { ++frames_; }

  // What the screen shows after the last frame, as a draw list: built when
  // first asked for after each frame, not every frame (the clock here runs far
  // faster than anyone looks). Lays text out; paints and rasterises nothing.
  const FrameRecord& Screen(Engine& e);

  // Scripted touches, in screen pixels (origin bottom left).
  static void TouchDown(Engine& e, Vec2 p, int finger = 0) { e.input().Queue({InputEvent::TouchDown, finger, p}); }
  static void TouchMove(Engine& e, Vec2 p, int finger = 0) { e.input().Queue({InputEvent::TouchMove, finger, p}); }
  static void TouchUp(Engine& e, Vec2 p, int finger = 0) { e.input().Queue({InputEvent::TouchUp, finger, p}); }
  static void KeyDown(Engine& e, Key k) {
    e.input().Queue({InputEvent::KeyDown, 0, {}, k});
    e.input().Queue({InputEvent::KeyUp, 0, {}, k});
  }
  // A key pressed and let go while Ctrl is held (Ctrl+Z).
  static void CtrlKeyDown(Engine& e, Key k) {
    e.input().Queue({InputEvent::KeyDown, 0, {}, Key::Ctrl});
    KeyDown(e, k);
    e.input().Queue({InputEvent::KeyUp, 0, {}, Key::Ctrl});
  }
  // A controller button pressed and let go, as the window's controller events queue it.
  static void PadPress(Engine& e, PadButton b) {
    InputEvent down{InputEvent::PadDown};
    down.pad = b;
    InputEvent up = down;
    up.type = InputEvent::PadUp;
    e.input().Queue(down);
    e.input().Queue(up);
  }

 private:
  FrameRecord screen_;
  std::uint64_t frames_ = 0;   // frames drawn through this backend
  std::uint64_t builtAt_ = ~0ull;
};

}  // namespace eng
