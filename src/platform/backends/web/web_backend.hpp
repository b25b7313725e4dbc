#pragma once
// The browser page: the canvas, its events turned into engine input and
// app-life calls, and the loop on the browser's animation frames.
//
// Input: the left mouse button and the first finger on the canvas are touch 0,
// in canvas pixels with the origin at the bottom left, as the window has them.
// Keys map as the window maps them; the page's back navigation is the back key
// (Escape), and never leaves the page. Game controllers (the Gamepad API) play
// as the window's do. <html lang> follows the game's language. App life: the
// page hidden sends pause(true), shown again
// pause(false), and the data folder is flushed to the browser's store.
// The canvas keeps to its CSS box times devicePixelRatio; the engine's screen
// size follows it.
#include <functional>
#include <string>

#include "platform/backends/web/web_renderer.hpp"
#include "platform/core/engine.hpp"

namespace eng::web {

class WebBackend : public Backend {
 public:
  WebBackend() = default;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  // Hooks the canvas's events and makes the renderer; false (logged) when the
  // canvas has no WebGL 2.
  bool Open(const std::string& canvasSelector = "#canvas");

  // The engine input and pause go to; null sends them nowhere (the page then
  // only shows an engine that something else drives).
  void Attach(Engine* engine) { engine_ = engine; }

  bool PollEvents(Engine& engine) override;
  float NextFrameTime(Engine& engine) override;
  void Draw(Engine& engine) override;
  // Draws an engine this backend does not run (true when it drew).
  bool DrawOnly(Engine& engine);

  // Calls tick on every animation frame until it returns false; the data
  // folder is flushed after each frame that changed it.
  void Loop(std::function<bool()> tick);
  // One animation frame (the loop's callback); timeMs is the frame's time.
  bool Tick(double timeMs);

  // The canvas to its CSS box times the device pixel ratio; the engine's
  // screen size and dpi scale follow. Returns the drawable size.
  Vec2 SyncCanvas(Engine* engine);
  Vec2 drawable() const { return drawable_; }
  WebRenderer& renderer() { return renderer_; }
  bool paused() const { return paused_; }

  // Event entry points (the html5 callbacks call them).
  void OnPointer(InputEvent::Type type, float cssX, float cssY, bool finger, long id);
  bool OnKey(bool down, const char* key, bool repeat, bool ctrl, bool otherModifier);
  void OnHidden(bool hidden);

 private:
  void Touch(InputEvent::Type type, Vec2 p);
  Vec2 ToScreen(float cssX, float cssY) const;

  std::string canvas_;
  WebRenderer renderer_;
  Engine* engine_ = nullptr;
  std::function<bool()> tick_;
  Vec2 drawable_{1, 1}, css_{1, 1};
  double now_ = 0, last_ = 0;
  bool paused_ = false;
  bool mouseDown_ = false, fingerDown_ = false;
  long finger_ = 0;
  Vec2 lastTouch_;
  bool drewFirstFrame_ = false;
  int padsHeld_ = 0;  // PadButton bits held at the last poll
  std::string pageLanguage_;
};

}  // namespace eng::web
