#pragma once
// Haptics on SDL: the rumble of the first game controller that has one, else
// of the first haptic device that can rumble. Each pulse kind is a short
// rumble of its own strength and length. Without such a device it says so
// once and reports haptics unsupported; pulses then do nothing.
#include <string>

#include "platform/services/haptics.hpp"

struct _SDL_GameController;
struct _SDL_Haptic;

namespace eng::sdl {

// One pulse as a rumble: motor strengths 0..1 and milliseconds.
struct Rumble {
  float low = 0, high = 0;
  unsigned ms = 0;
};
Rumble RumbleFor(HapticKind kind);

class SdlHaptics : public HapticsService {
 public:
  SdlHaptics() = default;
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  void Prepare() override;
  void Release() override;
  bool Supported() const override;
  void Play(HapticKind kind) override;
  void Vibrate() override;
  void DeviceVibrate() override;
  // The device pulses go to; empty when there is none.
  const std::string& device() const { return name_; }

 private:
  void Open() const;
  void Send(Rumble r);
  // Opened on first need, so asking whether haptics exist works before Prepare.
  mutable bool opened_ = false;
  mutable bool ownsSubsystems_ = false;
  mutable _SDL_GameController* pad_ = nullptr;
  mutable _SDL_Haptic* haptic_ = nullptr;
  mutable std::string name_;
};

}  // namespace eng::sdl
