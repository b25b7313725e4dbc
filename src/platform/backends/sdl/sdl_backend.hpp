#pragma once
// The desktop (and later phone) window: an SDL2 window and renderer, its
// events turned into engine input and app-life calls, and frame pacing.
//
// Input: the left mouse button and the first SDL finger are touch 0, in
// drawable pixels with the origin at the bottom left. Escape (and a phone's
// back button) is the back key. A game controller (SDL's game-controller
// interface) arrives as pad buttons; its left stick as d-pad presses. Typed text arrives as codepoints.
// F11 and Alt+Enter switch fullscreen and reach the game as nothing.
// App life: closing the window, SIGINT or SIGTERM make PollEvents return false
// (Engine::Run then sends the quit); losing focus or being minimised sends
// pause(true), coming back pause(false).
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/backends/sdl/sdl_renderer.hpp"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace eng::sdl {

class SdlBackend : public Backend {
 public:
  struct Options {
    std::string title = "Cascade";
    int width = 0, height = 0;  // logical size; 0: the portrait reference fitted to the display
    bool vsync = true;
    bool hidden = false;        // for tests under a virtual display
    // Quit once the first frame is on screen, after printing when (start-up
    // measurements).
    bool exitAfterFirstFrame = false;
    // Starts filling the display (the desktop's own mode, no mode switch).
    bool fullscreen = false;
    // Told each time F11 or Alt+Enter switches fullscreen on or off.
    std::function<void(bool)> onFullscreen;
    // PNG files of the window's icon, the first that loads serving; read
    // after the first frame is on screen, so they do not hold up the start.
    std::vector<std::string> iconFiles;
  };

  SdlBackend();
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // glibc's heap settings for a window's process, set once before the GL
  // driver starts its threads (Open calls it).
  static void TuneHeap();
  static constexpr int kHeapArenas = 2;
  static constexpr std::size_t kHeapMmapBytes = std::size_t{256} << 10;
  static constexpr std::size_t kHeapTrimBytes = std::size_t{1} << 20;
  // Hands the heap's free pages back to the system, at most this often.
  static constexpr double kHeapTrimSeconds = 1;

  // False (logged) when no window can be made.
  bool Open(const Options& options);
  bool Open() { return Open(Options{}); }
  bool isOpen() const { return window_ != nullptr; }

  bool PollEvents(Engine& engine) override;
  float NextFrameTime(Engine& engine) override;
  void Draw(Engine& engine) override;

  // Turns one SDL event into engine input or app-life calls (PollEvents uses
  // it; tests feed it synthetic events).
  void HandleEvent(Engine& engine, const SDL_Event& ev);
  bool quitRequested() const { return quit_; }
  bool fullscreen() const { return fullscreen_; }
  // False (logged) when the window manager refuses; without a window it only
  // notes the wish.
  bool SetFullscreen(bool on);
  // The window's icon from the first of the PNG files that loads; false
  // (logged) when none does.
  bool SetIcon(const std::vector<std::string>& pngFiles);
  // Window size in points and drawable size in pixels, as read from the window
  // each frame; without a window (tests) set them here.
  void SetSizes(Vec2 window, Vec2 drawable) {
    windowSize_ = window;
    drawable_ = drawable;
  }

  SDL_Window* window() const { return window_; }
  Renderer* renderer() const { return renderer_.get(); }
  // How long the last drawn frame's present took (0: nothing presented).
  double lastPresentMs() const { return presentMs_; }

  // Whether a window can be opened here; *reason says why not.
  static bool DisplayAvailable(std::string* reason = nullptr);
  // SIGINT and SIGTERM set a flag that PollEvents reads (a second one ends the
  // process as usual). Open installs them.
  static void InstallQuitSignalHandlers();
  static bool QuitSignalled();
  static void ClearQuitSignal();
  // "first frame <microseconds since the epoch>" on standard error: the wall
  // clock, so a tool that started the process can tell how long it took.
  static void ReportFirstFrame();

 private:
  Vec2 ToScreen(float windowX, float windowY) const;
  void UpdateScreen(Engine& engine);
  void UpdatePause(Engine& engine);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  bool ownsVideo_ = false;
  bool vsync_ = false;
  double presentMs_ = 0;
  int refreshRate_ = 60;
  bool quit_ = false;
  bool exitAfterFirstFrame_ = false;
  bool drewFirstFrame_ = false;
  bool fullscreen_ = false;
  std::function<void(bool)> onFullscreen_;
  std::vector<std::string> iconFiles_;
  bool focused_ = true, minimized_ = false, paused_ = false;
  bool mouseDown_ = false;
  bool fingerDown_ = false;
  long long finger_ = 0;
  Vec2 lastTouch_;
  Vec2 drawable_{1, 1}, windowSize_{1, 1};
  unsigned long long lastTick_ = 0;
  unsigned long long lastTrim_ = 0;
  // Open game controllers by joystick instance id; the left stick's last
  // direction per axis (-1, 0, 1), so crossing the dead zone is one press.
  std::vector<std::pair<int, void*>> pads_;
  int stick_[2] = {0, 0};
  bool ownsPads_ = false;
};

}  // namespace eng::sdl
