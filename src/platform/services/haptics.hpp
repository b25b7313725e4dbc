#pragma once
// Haptic pulses. The local service follows the device: a desktop has no
// haptics, so it only records what the game asked for. backends/sdl drives a
// gamepad's rumble where there is one.
#include <memory>
#include <vector>

#include "platform/services/service_slot.hpp"

namespace eng {

enum class HapticKind : int { none = 0, selection = 1, defaultKind = 2, success = 3, warning = 4, failure = 5,
  lightImpact = 6, mediumImpact = 7, heavyImpact = 8 };

// "lightImpact" and so on, as the kinds are declared.
const char* HapticKindName(HapticKind kind);

class LocalHaptics;

class HapticsService : public ServiceSlot<HapticsService, LocalHaptics> {
 public:
  virtual ~HapticsService() = default;
  // Ready the haptic engine; release it when the game no longer pulses.
  virtual void Prepare() {}
  virtual void Release() {}
  virtual bool Supported() const = 0;
  virtual void Play(HapticKind kind) = 0;
  // The package's own plain vibration.
  virtual void Vibrate() = 0;
  // The device's plain vibration, outside the package.
  virtual void DeviceVibrate() { Vibrate(); }
};

class LocalHaptics : public HapticsService {
 public:
  explicit LocalHaptics(bool supported = false) : supported_(supported) {}
  void Prepare() override { prepared = true; }
  void Release() override { prepared = false; }
  bool Supported() const override { return supported_; }
  void Play(HapticKind kind) override { played.push_back(kind); }
  void Vibrate() override { played.push_back(HapticKind::defaultKind); }
  void DeviceVibrate() override { ++deviceVibrations; }
  std::vector<HapticKind> played;
  int deviceVibrations = 0;
  bool prepared = false;

 private:
  bool supported_;
};

}  // namespace eng
