/*
 * Turns each haptic kind into a length in milliseconds and passes it to the browser's
 * navigator.vibrate, while the two plain vibrations use fixed lengths.
 */
#include "platform/backends/web/web_haptics.hpp"

#include <emscripten.h>

namespace eng::web {

namespace {

EM_JS(int, CanVibrate, (), { return (navigator.vibrate ? 1 : 0); });

// Tests for the function itself, so callers need not ask Supported first.
EM_JS(void, VibrateFor, (int ms), {
  if (navigator.vibrate) navigator.vibrate(ms);
});

}  // namespace

// As long as the window's controller rumble for the same kind.
unsigned VibrationMs(HapticKind kind) {
  switch (kind) {
    case HapticKind::none: return 0;
    case HapticKind::selection: return 12;
    case HapticKind::defaultKind: return 60;
    case HapticKind::success: return 45;
    case HapticKind::warning: return 70;
    case HapticKind::failure: return 110;
    case HapticKind::lightImpact: return 20;
    case HapticKind::mediumImpact: return 35;
    case HapticKind::heavyImpact: return 55;
  }
  // Reached only by a value outside the enum's listed kinds.
  return 0;
}

bool WebHaptics::Supported() const { return CanVibrate() != 0; }

void WebHaptics::Play(HapticKind kind) {
  // Zero stops here, because navigator.vibrate(0) would cancel a vibration still running.
  if (unsigned ms = VibrationMs(kind)) VibrateFor(static_cast<int>(ms));
}

void WebHaptics::Vibrate() { VibrateFor(250); }

void WebHaptics::DeviceVibrate() { VibrateFor(400); }

}  // namespace eng::web
