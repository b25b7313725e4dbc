/*
 * Plays a haptic kind as a rumble, a strength for each of two motors and a duration, on one
 * device. The device is looked for on first use, whichever public call comes first, and a game
 * controller that can rumble wins over a plain haptic device. The outcome, even a failure, is kept
 * until Release, after which the next use searches again. With no device, sends do nothing.
 */
#include "platform/backends/sdl/sdl_haptics.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"

namespace eng::sdl {

namespace {
constexpr Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC;

// Clamped first so the cast can't wrap; 0.25 becomes 16384.
Uint16 Motor(float strength) { return static_cast<Uint16>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF)); }
}  // namespace

// Light taps are short and high, impacts longer and lower; the notices sit between.
Rumble RumbleFor(HapticKind kind) {
  switch (kind) {
    case HapticKind::none: return {};
    case HapticKind::selection: return {0.0f, 0.25f, 12};
    case HapticKind::defaultKind: return {0.45f, 0.45f, 60};
    case HapticKind::success: return {0.25f, 0.55f, 45};
    case HapticKind::warning: return {0.45f, 0.5f, 70};
    case HapticKind::failure: return {0.7f, 0.4f, 110};
    case HapticKind::lightImpact: return {0.15f, 0.35f, 20};
    case HapticKind::mediumImpact: return {0.35f, 0.6f, 35};
    case HapticKind::heavyImpact: return {0.8f, 0.9f, 55};
  }
  // Reached only by a value outside the listed kinds.
  return {};
}

SdlHaptics::~SdlHaptics() { Release(); }

void SdlHaptics::Open() const {
  if (opened_) return;
  opened_ = true;
  // SDL counts subsystem starts, so Release undoes only a start made here and leaves other users
  // of the controllers running.
  if (SDL_WasInit(kSubsystems) != kSubsystems) {
    if (SDL_InitSubSystem(kSubsystems) != 0) {
      Log::Warning(Str("Haptics: none (", SDL_GetError(), ")"));
      return;
    }
    ownsSubsystems_ = true;
  }
  for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i) {
    if (!SDL_IsGameController(i)) continue;
    if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
      if (SDL_GameControllerHasRumble(pad)) {
        pad_ = pad;
        const char* n = SDL_GameControllerName(pad);
        name_ = n ? n : "game controller";
      } else {
        SDL_GameControllerClose(pad);
      }
    }
  }
  // Tried only when no controller was kept. SDL needs the rumble set up before it can be played.
  for (int i = 0; i < SDL_NumHaptics() && !pad_ && !haptic_; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (!h) continue;
    if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      haptic_ = h;
      const char* n = SDL_HapticName(i);
      name_ = n ? n : "haptic device";
    } else {
      SDL_HapticClose(h);
    }
  }
  if (name_.empty())
    Log::Info("Haptics: no device that can rumble");
  else
    Log::Info("Haptics: rumble on " + name_);
}

void SdlHaptics::Prepare() { Open(); }

void SdlHaptics::Release() {
  if (!opened_) return;
  // Devices are closed before their subsystems stop.
  if (pad_) SDL_GameControllerClose(pad_);
  if (haptic_) SDL_HapticClose(haptic_);
  pad_ = nullptr;
  haptic_ = nullptr;
  name_.clear();
  if (ownsSubsystems_) SDL_QuitSubSystem(kSubsystems);
  ownsSubsystems_ = false;
  opened_ = false;
}

bool SdlHaptics::Supported() const {
  Open();
  return pad_ || haptic_;
}

void SdlHaptics::Send(Rumble r) {
  Open();
  if (r.ms == 0) return;
  // A plain haptic device takes a single strength, so it gets the stronger motor's: a light impact
  // of 0.15 and 0.35 plays at 0.35.
  if (pad_)
    SDL_GameControllerRumble(pad_, Motor(r.low), Motor(r.high), r.ms);
  else if (haptic_)
    SDL_HapticRumblePlay(haptic_, std::max(r.low, r.high), r.ms);
}

void SdlHaptics::Play(HapticKind kind) { Send(RumbleFor(kind)); }

void SdlHaptics::Vibrate() { Send({0.6f, 0.6f, 250}); }

void SdlHaptics::DeviceVibrate() { Send({0.7f, 0.7f, 400}); }

}  // namespace eng::sdl
