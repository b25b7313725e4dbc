#include "platform/backends/sdl/sdl_backend.hpp"

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/backends/sdl/png_file.hpp"
#include "platform/core/heap.hpp"
#include "platform/core/log.hpp"
#include "platform/render/sprites.hpp"

namespace eng::sdl {

namespace {

volatile std::sig_atomic_t g_quitSignal = 0;

extern "C" void OnQuitSignal(int sig) {
  if (g_quitSignal) {
    // Asked twice: stop waiting for the game to wind down.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  g_quitSignal = 1;
}

Key MapKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<Key>(static_cast<int>(Key::Num1) + (k - SDLK_KP_1));
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_SPACE: return Key::Space;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_F1: return Key::F1;
    case SDLK_F2: return Key::F2;
    case SDLK_F3: return Key::F3;
    case SDLK_F4: return Key::F4;
    case SDLK_F5: return Key::F5;
    case SDLK_KP_0: return Key::Num0;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return Key::Ctrl;
    default: return Key::Unknown;
  }
}

std::optional<PadButton> MapPad(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
    default: return std::nullopt;
  }
}

void QueuePad(Engine& e, PadButton b, bool down) {
  InputEvent ev{down ? InputEvent::PadDown : InputEvent::PadUp};
  ev.pad = b;
  e.input().Queue(ev);
}

// Past half way the stick counts as pushed; back inside a quarter, as let go.
constexpr int kStickPush = 16000, kStickRest = 8000;

// F11, or Enter with Alt held: the desktop's fullscreen keys, the window's own.
bool SwitchesFullscreen(const SDL_Keysym& key) {
  if (key.sym == SDLK_F11) return true;
  return (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0;
}

// Keys that repeat while held, as a fresh press each time.
bool Repeats(Key k) { return k == Key::Backspace || k == Key::Left || k == Key::Right || k == Key::Up || k == Key::Down; }

void QueueText(Engine& e, const char* utf8) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  while (*s) {
    std::uint32_t cp = *s;
    int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    if (extra) cp &= (0x3Fu >> extra);
    ++s;
    for (int i = 0; i < extra && (*s & 0xC0) == 0x80; ++i, ++s) cp = (cp << 6) | (*s & 0x3Fu);
    InputEvent ev{InputEvent::Text};
    ev.codepoint = cp;
    e.input().Queue(ev);
  }
}

}  // namespace

// Video started by the display check, left running for the window to take
// over: starting SDL video costs tens of milliseconds, so it is done once.
namespace {
bool g_checkedVideo = false;
}  // namespace

SdlBackend::SdlBackend() = default;

SdlBackend::~SdlBackend() {
  renderer_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (window_) SDL_DestroyWindow(window_);
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  if (ownsPads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlBackend::InstallQuitSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

bool SdlBackend::QuitSignalled() { return g_quitSignal != 0; }
void SdlBackend::ClearQuitSignal() { g_quitSignal = 0; }

void SdlBackend::ReportFirstFrame() {
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
  std::fprintf(stderr, "first frame %lld\n", static_cast<long long>(us.count()));
  std::fflush(stderr);
}

bool SdlBackend::DisplayAvailable(std::string* reason) {
  auto fail = [&](std::string why) {
    if (reason) *reason = std::move(why);
    return false;
  };
#if defined(__linux__)
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  if ((!x || !*x) && (!wl || !*wl)) return fail("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
#endif
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(Str("no display: ", SDL_GetError()));
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver.empty() || driver == "dummy" || driver == "offscreen" || driver == "evdev") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(Str("no display: SDL video driver is '", driver, "'"));
  }
  g_checkedVideo = true;
  return true;
}

void SdlBackend::TuneHeap() {
#if defined(__GLIBC__)
  // OpenGL on the CPU starts a rasteriser thread a core, and glibc gives each
  // its own arena, kept for good: two arenas serve them as well. Fixed
  // thresholds keep glibc from raising them after each big free (a texture,
  // the kept frame), which would leave the next big blocks in the heap.
  static const bool once = [] {
    mallopt(M_ARENA_MAX, kHeapArenas);
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapMmapBytes));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapTrimBytes));
    return true;
  }();
  (void)once;
#endif
}

bool SdlBackend::Open(const Options& o) {
  if (window_) return true;
  TuneHeap();
  exitAfterFirstFrame_ = o.exitAfterFirstFrame;
  // We catch SIGINT and SIGTERM ourselves so they reach the quit handler the
  // same way in every mode.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (g_checkedVideo) {
    // Video brings events up with it; closing quits both, as an own start would.
    g_checkedVideo = false;
    ownsVideo_ = true;
  } else if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      Log::Error(Str("Window: cannot start SDL video: ", SDL_GetError()));
      return false;
    }
    ownsVideo_ = true;
  }
  InstallQuitSignalHandlers();
  // Controllers are a bonus: without them the game plays by touch and keys.
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
      ownsPads_ = true;
    else
      Log::Warning(Str("Window: no game controllers: ", SDL_GetError()));
  }

  int w = o.width, h = o.height;
  if (w <= 0 || h <= 0) {
    // The 1080 x 1920 reference at half size, smaller if the display is short.
    w = 540;
    h = 960;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h * 9 / 10 < h) {
      h = std::max(320, usable.h * 9 / 10);
      w = h * 9 / 16;
    }
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    Log::Error(Str("Window: cannot create: ", SDL_GetError()));
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 180, 320);
  onFullscreen_ = o.onFullscreen;
  iconFiles_ = o.iconFiles;
  if (o.fullscreen) SetFullscreen(true);
  sdl_ = CreateWindowRenderer(window_, o.vsync);
  if (!sdl_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(sdl_, &info) == 0) {
    // The software renderer's window surface waits for no vsync, whatever its flag says.
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    Log::Info(Str("Window: ", w, "x", h, " on ", SDL_GetCurrentVideoDriver(), ", renderer ", info.name,
                  vsync_ ? ", vsync" : ""));
  }
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) refreshRate_ = mode.refresh_rate;
  renderer_ = std::make_unique<Renderer>(sdl_);
  renderer_->SetPartialRedraw(true);
  lastTick_ = SDL_GetPerformanceCounter();
  return true;
}

bool SdlBackend::SetFullscreen(bool on) {
  if (window_ && SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(Str("Window: cannot switch fullscreen ", on ? "on" : "off", ": ", SDL_GetError()));
    return false;
  }
  fullscreen_ = on;
  if (renderer_) renderer_->Invalidate();
  Log::Info(Str("Window: fullscreen ", on ? "on" : "off"));
  return true;
}

bool SdlBackend::SetIcon(const std::vector<std::string>& pngFiles) {
  if (!window_) return false;
  for (const std::string& file : pngFiles) {
    SDL_Surface* icon = LoadPng(file);
    if (!icon) continue;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
    return true;
  }
  if (!pngFiles.empty()) Log::Warning(Str("Window: no icon in ", pngFiles.front(), " or the other ", pngFiles.size() - 1, " places"));
  return false;
}

Vec2 SdlBackend::ToScreen(float wx, float wy) const {
  float sx = drawable_.x / windowSize_.x, sy = drawable_.y / windowSize_.y;
  return {wx * sx, drawable_.y - wy * sy};
}

void SdlBackend::UpdateScreen(Engine& e) {
  if (!window_) return;
  int dw = 0, dh = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(sdl_, &dw, &dh);
  SDL_GetWindowSize(window_, &ww, &wh);
  if (dw > 0 && dh > 0) drawable_ = {static_cast<float>(dw), static_cast<float>(dh)};
  if (ww > 0 && wh > 0) windowSize_ = {static_cast<float>(ww), static_cast<float>(wh)};
  e.screenSize = drawable_;
  e.dpiScale = drawable_.x / windowSize_.x;
}

void SdlBackend::UpdatePause(Engine& e) {
  bool paused = minimized_ || !focused_;
  if (paused == paused_) return;
  paused_ = paused;
  e.SendApplicationPause(paused);
}

void SdlBackend::HandleEvent(Engine& e, const SDL_Event& ev) {
  auto touch = [&](InputEvent::Type type, Vec2 p) {
    lastTouch_ = p;
    e.input().Queue({type, 0, p});
  };
  switch (ev.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING: quit_ = true; break;
    case SDL_APP_WILLENTERBACKGROUND: minimized_ = true; UpdatePause(e); break;
    case SDL_APP_DIDENTERFOREGROUND: minimized_ = false; UpdatePause(e); break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused_ = false;
          // A drag in progress will not see its release.
          if (mouseDown_ || fingerDown_) touch(InputEvent::TouchUp, lastTouch_);
          mouseDown_ = fingerDown_ = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: minimized_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimized_ = false; break;
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // A new window surface holds nothing yet, even at the old size.
          if (renderer_) renderer_->Invalidate();
          UpdateScreen(e);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          if (renderer_) renderer_->Invalidate();
          break;
        default: break;
      }
      UpdatePause(e);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || fingerDown_) break;
      mouseDown_ = true;
      touch(InputEvent::TouchDown, ToScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      touch(InputEvent::TouchMove, ToScreen(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      touch(InputEvent::TouchUp, ToScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
      break;
    case SDL_FINGERDOWN:
      // Only the first finger plays; others are ignored until it lifts.
      if (fingerDown_ || mouseDown_) break;
      fingerDown_ = true;
      finger_ = ev.tfinger.fingerId;
      touch(InputEvent::TouchDown, {ev.tfinger.x * drawable_.x, (1 - ev.tfinger.y) * drawable_.y});
      break;
    case SDL_FINGERMOTION:
      if (!fingerDown_ || ev.tfinger.fingerId != finger_) break;
      touch(InputEvent::TouchMove, {ev.tfinger.x * drawable_.x, (1 - ev.tfinger.y) * drawable_.y});
      break;
    case SDL_FINGERUP:
      if (!fingerDown_ || ev.tfinger.fingerId != finger_) break;
      fingerDown_ = false;
      touch(InputEvent::TouchUp, {ev.tfinger.x * drawable_.x, (1 - ev.tfinger.y) * drawable_.y});
      break;
    case SDL_KEYDOWN: {
      if (SwitchesFullscreen(ev.key.keysym)) {
        if (!ev.key.repeat && SetFullscreen(!fullscreen_) && onFullscreen_) onFullscreen_(fullscreen_);
        break;
      }
      Key k = MapKey(ev.key.keysym.sym);
      if (k == Key::Unknown) break;
      if (ev.key.repeat) {
        if (!Repeats(k)) break;
        e.input().Queue({InputEvent::KeyUp, 0, {}, k});
      }
      e.input().Queue({InputEvent::KeyDown, 0, {}, k});
      break;
    }
    case SDL_KEYUP: {
      if (SwitchesFullscreen(ev.key.keysym)) break;
      Key k = MapKey(ev.key.keysym.sym);
      if (k != Key::Unknown) e.input().Queue({InputEvent::KeyUp, 0, {}, k});
      break;
    }
    case SDL_TEXTINPUT: QueueText(e, ev.text.text); break;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
        pads_.emplace_back(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)), pad);
        Log::Info(Str("Controller connected: ", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed"));
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      std::erase_if(pads_, [&](auto& p) {
        if (p.first != ev.cdevice.which) return false;
        SDL_GameControllerClose(static_cast<SDL_GameController*>(p.second));
        return true;
      });
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (auto b = MapPad(ev.cbutton.button)) QueuePad(e, *b, ev.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION: {
      int axis = ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY ? 1 : -1;
      if (axis < 0) break;
      int v = ev.caxis.value, was = stick_[axis];
      int now = v > kStickPush ? 1 : v < -kStickPush ? -1 : std::abs(v) < kStickRest ? 0 : was;
      if (now == was) break;
      // SDL's y axis points down: a negative value is up.
      auto button = [&](int dir) {
        return axis == 0 ? (dir > 0 ? PadButton::DpadRight : PadButton::DpadLeft)
                         : (dir > 0 ? PadButton::DpadDown : PadButton::DpadUp);
      };
      if (was != 0) QueuePad(e, button(was), false);
      if (now != 0) QueuePad(e, button(now), true);
      stick_[axis] = now;
      break;
    }
    default: break;
  }
}

bool SdlBackend::PollEvents(Engine& e) {
  UpdateScreen(e);
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) HandleEvent(e, ev);
  if (QuitSignalled()) quit_ = true;
  return !quit_;
}

float SdlBackend::NextFrameTime(Engine& e) {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  int target = e.targetFrameRate;
  if (target <= 0 && !vsync_) target = 60;
  // Vsync already holds the rate when the target is at least the display's.
  if (target > 0 && !(vsync_ && target >= refreshRate_)) {
    const double period = 1.0 / target;
    double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - lastTick_) / freq;
    if (elapsed < period) SDL_Delay(static_cast<Uint32>((period - elapsed) * 1000));
    while (static_cast<double>(SDL_GetPerformanceCounter() - lastTick_) / freq < period) {
    }
  }
  Uint64 now = SDL_GetPerformanceCounter();
  double dt = static_cast<double>(now - lastTick_) / freq;
  lastTick_ = now;
  // A stall (a dragged window, a breakpoint) must not jump the game ahead.
  return static_cast<float>(std::clamp(dt, 1e-4, 0.1));
}

void SdlBackend::Draw(Engine& e) {
  if (!renderer_) return;
  UpdateScreen(e);
  // A frame like the last one is not drawn again; the screen keeps it. With
  // vsync pacing the loop, wait out the frame the present would have.
  presentMs_ = 0;
  if (renderer_->DrawFrame(e)) {
    const auto start = std::chrono::steady_clock::now();
    renderer_->Present();
    presentMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  } else if (vsync_)
    SDL_Delay(static_cast<Uint32>(1000 / std::max(30, refreshRate_)));
  // Each theme played paints its own sprites: those not drawn lately go.
  SpriteLibrary::Instance().EndFrame();
  // The GL driver's binner takes a 64 KB block for each texture a frame
  // switches to and frees it a frame or two later: a busy frame's blocks
  // stay resident as holes in the heap until trimmed. Mapping each on its
  // own instead costs the draw a fault per page; a trim a second does not.
  // (Textures the renderer frees land there too.)
  const Uint64 now = SDL_GetPerformanceCounter();
  if (static_cast<double>(now - lastTrim_) >= kHeapTrimSeconds * static_cast<double>(SDL_GetPerformanceFrequency())) {
    lastTrim_ = now;
    ReleaseFreeHeap();
  }
  if (!drewFirstFrame_) {
    drewFirstFrame_ = true;
    if (!exitAfterFirstFrame_) SetIcon(iconFiles_);
    if (exitAfterFirstFrame_) {
      ReportFirstFrame();
      quit_ = true;
    }
  }
}

}  // namespace eng::sdl
