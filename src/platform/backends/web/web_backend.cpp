#include "platform/backends/web/web_backend.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>

#include "platform/backends/web/web_storage.hpp"
#include "platform/core/log.hpp"
#include "platform/i18n/localization.hpp"

namespace eng::web {

namespace {

// The page's back navigation: a history entry of our own is kept on top, so
// going back lands on it, counts as a back press and puts the entry back.
EM_JS(void, InstallBackHandler, (), {
  Module.cascadeBackPresses = 0;
  if (!window.history || !history.pushState) return;
  history.pushState({cascade : 1}, "");
  window.addEventListener("popstate", function() {
    Module.cascadeBackPresses++;
    history.pushState({cascade : 1}, "");
  });
});

EM_JS(int, TakeBackPresses, (), {
  var n = Module.cascadeBackPresses | 0;
  Module.cascadeBackPresses = 0;
  return n;
});

// The game's language is the page's: screen readers, translation offers and
// hyphenation go by <html lang>.
EM_JS(void, SetPageLanguage, (const char* code), { document.documentElement.lang = UTF8ToString(code); });

// The buttons held on every game controller (the Gamepad API's standard
// layout), one bit per PadButton; the left stick arrives as the d-pad, with
// the window's dead zone: pushed past half way, let go inside a quarter.
EM_JS(int, PadButtonsHeld, (), {
  if (!navigator.getGamepads) return 0;
  var pads;
  try {
    pads = navigator.getGamepads();
  } catch (e) {
    return 0;
  }
  // PadButton's order: A B X Y Start Back Up Down Left Right.
  var index = [ 0, 1, 2, 3, 9, 8, 12, 13, 14, 15 ];
  var stick = Module.cascadePadStick || (Module.cascadePadStick = [ 0, 0 ]);
  var held = 0, axes = [ 0, 0 ];
  for (var p = 0; p < (pads ? pads.length : 0); p++) {
    var pad = pads[p];
    if (!pad || !pad.connected) continue;
    for (var b = 0; b < index.length; b++) {
      var button = pad.buttons[index[b]];
      if (button && (button.pressed || button.value > 0.5)) held |= 1 << b;
    }
    for (var a = 0; a < 2; a++)
      if (pad.axes && Math.abs(pad.axes[a] || 0) > Math.abs(axes[a])) axes[a] = pad.axes[a];
  }
  for (var a = 0; a < 2; a++) {
    var v = axes[a];
    stick[a] = v > 0.49 ? 1 : v < -0.49 ? -1 : Math.abs(v) < 0.25 ? 0 : stick[a];
  }
  // The stick's y points down, as the window's.
  if (stick[0] > 0) held |= 1 << 9;
  if (stick[0] < 0) held |= 1 << 8;
  if (stick[1] > 0) held |= 1 << 7;
  if (stick[1] < 0) held |= 1 << 6;
  return held;
});

EM_JS(void, MarkFirstFrame, (), {
  if (Module.firstFrameAt) return;
  Module.firstFrameAt = performance.now();
  if (Module.onFirstFrame) Module.onFirstFrame();
});

// Frame samples for the budget tool, only while the page collects them.
EM_JS(void, RecordFrame, (double at, double drawMs, int drew, int drawCalls, double pixels, double redrawn), {
  if (Module.frameLog) Module.frameLog.push([ at, drawMs, drew, drawCalls, pixels, redrawn ]);
});

// Keys as the window maps them: letters and digits by the character they
// type, the rest by their DOM names.
Key MapKey(const char* k) {
  const std::size_t n = std::strlen(k);
  if (n == 1) {
    char c = k[0];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
    if (c == ' ') return Key::Space;
    return Key::Unknown;
  }
  static const std::pair<const char*, Key> named[] = {
      {"Escape", Key::Escape}, {"GoBack", Key::Escape}, {"BrowserBack", Key::Escape}, {"Enter", Key::Return},
      {"Backspace", Key::Backspace}, {"Tab", Key::Tab}, {"ArrowUp", Key::Up}, {"ArrowDown", Key::Down},
      {"ArrowLeft", Key::Left}, {"ArrowRight", Key::Right}, {"F1", Key::F1}, {"F2", Key::F2}, {"F3", Key::F3},
      {"F4", Key::F4}, {"F5", Key::F5}, {"Control", Key::Ctrl}};
  for (auto& [name, key] : named)
    if (std::strcmp(k, name) == 0) return key;
  return Key::Unknown;
}

// Keys that repeat while held, as a fresh press each time.
bool Repeats(Key k) { return k == Key::Backspace || k == Key::Left || k == Key::Right || k == Key::Up || k == Key::Down; }

// One typed character: the key's name when it is a single code point.
std::uint32_t TypedCodepoint(const char* k) {
  const auto* s = reinterpret_cast<const unsigned char*>(k);
  if (!*s) return 0;
  std::uint32_t cp = *s;
  int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
  if (extra) cp &= (0x3Fu >> extra);
  ++s;
  for (int i = 0; i < extra; ++i, ++s) {
    if ((*s & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (*s & 0x3Fu);
  }
  return *s || cp < 0x20 ? 0 : cp;
}

WebBackend* Self(void* user) { return static_cast<WebBackend*>(user); }

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return false;
  InputEvent::Type t = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? InputEvent::TouchDown
                       : type == EMSCRIPTEN_EVENT_MOUSEUP ? InputEvent::TouchUp
                                                          : InputEvent::TouchMove;
  Self(user)->OnPointer(t, static_cast<float>(e->targetX), static_cast<float>(e->targetY), false, 0);
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  InputEvent::Type t = type == EMSCRIPTEN_EVENT_TOUCHSTART ? InputEvent::TouchDown
                       : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? InputEvent::TouchMove
                                                            : InputEvent::TouchUp;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& p = e->touches[i];
    if (p.isChanged)
      Self(user)->OnPointer(t, static_cast<float>(p.targetX), static_cast<float>(p.targetY), true, p.identifier);
  }
  // Handled here: no scrolling, zooming or mouse events made up from the touch.
  return true;
}

EM_BOOL OnKeyEvent(int type, const EmscriptenKeyboardEvent* e, void* user) {
  return Self(user)->OnKey(type == EMSCRIPTEN_EVENT_KEYDOWN, e->key, e->repeat, e->ctrlKey, e->metaKey || e->altKey);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  Self(user)->OnHidden(e->hidden);
  return false;
}

const char* OnUnload(int, const void*, void* user) {
  // The page is going: what pausing saves goes now, as far as the browser lets it.
  Self(user)->OnHidden(true);
  return nullptr;
}

EM_BOOL OnAnimationFrame(double time, void* user) {
  auto* self = Self(user);
  return self->Tick(time) ? EM_TRUE : EM_FALSE;
}

}  // namespace

bool WebBackend::Open(const std::string& canvasSelector) {
  canvas_ = canvasSelector;
  const char* c = canvas_.c_str();
  emscripten_set_mousedown_callback(c, this, true, OnMouse);
  // Moves and the release follow a drag that leaves the canvas.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnMouse);
  emscripten_set_touchstart_callback(c, this, true, OnTouch);
  emscripten_set_touchmove_callback(c, this, true, OnTouch);
  emscripten_set_touchend_callback(c, this, true, OnTouch);
  emscripten_set_touchcancel_callback(c, this, true, OnTouch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKeyEvent);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKeyEvent);
  emscripten_set_visibilitychange_callback(this, false, OnVisibility);
  emscripten_set_beforeunload_callback(this, OnUnload);
  InstallBackHandler();
  SyncCanvas(nullptr);
  if (!renderer_.Init(c)) return false;
  Log::Info(Str("Page: canvas ", drawable_.x, "x", drawable_.y, " at ", emscripten_get_device_pixel_ratio(), " pixels per point"));
  return true;
}

Vec2 WebBackend::SyncCanvas(Engine* e) {
  double cw = 0, ch = 0;
  emscripten_get_element_css_size(canvas_.c_str(), &cw, &ch);
  const double ratio = std::max(0.25, emscripten_get_device_pixel_ratio());
  if (cw >= 1 && ch >= 1) {
    css_ = {static_cast<float>(cw), static_cast<float>(ch)};
    const int w = std::max(1, static_cast<int>(cw * ratio + 0.5)), h = std::max(1, static_cast<int>(ch * ratio + 0.5));
    if (w != static_cast<int>(drawable_.x) || h != static_cast<int>(drawable_.y)) {
      emscripten_set_canvas_element_size(canvas_.c_str(), w, h);
      drawable_ = {static_cast<float>(w), static_cast<float>(h)};
      renderer_.Invalidate();
    }
  }
  if (e) {
    e->screenSize = drawable_;
    e->dpiScale = drawable_.x / css_.x;
  }
  return drawable_;
}

Vec2 WebBackend::ToScreen(float cssX, float cssY) const {
  return {cssX * drawable_.x / css_.x, drawable_.y - cssY * drawable_.y / css_.y};
}

void WebBackend::Touch(InputEvent::Type type, Vec2 p) {
  lastTouch_ = p;
  if (engine_) engine_->input().Queue({type, 0, p});
}

void WebBackend::OnPointer(InputEvent::Type type, float cssX, float cssY, bool finger, long id) {
  const Vec2 p = ToScreen(cssX, cssY);
  if (finger) {
    // Only the first finger plays; others are ignored until it lifts.
    if (type == InputEvent::TouchDown) {
      if (fingerDown_ || mouseDown_) return;
      fingerDown_ = true;
      finger_ = id;
    } else if (!fingerDown_ || id != finger_) {
      return;
    } else if (type == InputEvent::TouchUp) {
      fingerDown_ = false;
    }
  } else {
    if (type == InputEvent::TouchDown) {
      if (fingerDown_ || mouseDown_) return;
      mouseDown_ = true;
    } else if (!mouseDown_) {
      return;
    } else if (type == InputEvent::TouchUp) {
      mouseDown_ = false;
    }
  }
  Touch(type, p);
}

bool WebBackend::OnKey(bool down, const char* key, bool repeat, bool ctrl, bool otherModifier) {
  Key k = MapKey(key);
  // The browser's own shortcuts (Ctrl+R, Alt+Left) stay the browser's.
  if (otherModifier || (ctrl && k != Key::Z && k != Key::Ctrl)) return false;
  if (!engine_) return false;
  if (down && !ctrl)
    if (std::uint32_t cp = TypedCodepoint(key)) {
      InputEvent ev{InputEvent::Text};
      ev.codepoint = cp;
      engine_->input().Queue(ev);
    }
  if (k == Key::Unknown) return false;
  if (!down) {
    engine_->input().Queue({InputEvent::KeyUp, 0, {}, k});
    return true;
  }
  if (repeat) {
    if (!Repeats(k)) return true;
    engine_->input().Queue({InputEvent::KeyUp, 0, {}, k});
  }
  engine_->input().Queue({InputEvent::KeyDown, 0, {}, k});
  // F5 still reloads the page: the developer keys must not take the browser's.
  return k != Key::F5;
}

void WebBackend::OnHidden(bool hidden) {
  if (hidden == paused_) return;
  paused_ = hidden;
  if (hidden && (mouseDown_ || fingerDown_)) {
    // A drag in progress will not see its release.
    Touch(InputEvent::TouchUp, lastTouch_);
    mouseDown_ = fingerDown_ = false;
  }
  if (engine_) engine_->SendApplicationPause(hidden);
  // Animation frames stop while hidden: what the pause saved is flushed now.
  if (hidden) Storage::Flush();
  renderer_.Invalidate();
}

bool WebBackend::PollEvents(Engine& e) {
  SyncCanvas(&e);
  for (int n = TakeBackPresses(); n > 0; --n) {
    e.input().Queue({InputEvent::KeyDown, 0, {}, kBackKey});
    e.input().Queue({InputEvent::KeyUp, 0, {}, kBackKey});
  }
  // Pads are read, not told: each frame's buttons against the last frame's.
  const int held = PadButtonsHeld();
  for (int b = 0; b <= static_cast<int>(PadButton::DpadRight); ++b) {
    const int bit = 1 << b;
    if ((held & bit) == (padsHeld_ & bit)) continue;
    InputEvent ev{(held & bit) ? InputEvent::PadDown : InputEvent::PadUp};
    ev.pad = static_cast<PadButton>(b);
    e.input().Queue(ev);
  }
  padsHeld_ = held;
  return true;
}

float WebBackend::NextFrameTime(Engine&) {
  double dt = last_ > 0 ? (now_ - last_) / 1000.0 : 1.0 / 60.0;
  last_ = now_;
  // A stall (a tab in the background, a breakpoint) must not jump the game ahead.
  return static_cast<float>(std::clamp(dt, 1e-4, 0.1));
}

bool WebBackend::DrawOnly(Engine& e) {
  const double start = emscripten_get_now();
  const bool drew = renderer_.DrawFrame(e);
  RecordFrame(now_, emscripten_get_now() - start, drew ? 1 : 0, drew ? renderer_.lastCost().drawCalls : 0,
              drew ? renderer_.lastCost().pixels : 0, drew ? renderer_.lastCost().redrawn : 0);
  if (drew && !drewFirstFrame_) {
    drewFirstFrame_ = true;
    MarkFirstFrame();
  }
  return drew;
}

void WebBackend::Draw(Engine& e) { DrawOnly(e); }

void WebBackend::Loop(std::function<bool()> tick) {
  tick_ = std::move(tick);
  emscripten_request_animation_frame_loop(OnAnimationFrame, this);
}

bool WebBackend::Tick(double timeMs) {
  now_ = timeMs;
  const bool more = tick_ && tick_();
  // At most one sync of the data folder a frame, whatever was written in it.
  Storage::FlushIfChanged();
  if (const std::string& code = Localization::Get().CurrentLanguageCode(); code != pageLanguage_) {
    pageLanguage_ = code;
    SetPageLanguage(code.c_str());
  }
  return more;
}

}  // namespace eng::web
