#pragma once
// Haptic pulses. The local service follows the device: a desktop has no
// haptics, so it only records what the game asked for.
#include <memory>
#include <vector>

#include "platform/services/service_slot.hpp"

namespace eng {

enum class HapticKind : int { none = 0, selection = 1, defaultKind = 2, success = 3, warning = 4, failure = 5,
  lightImpact = 6, mediumImpact = 7, heavyImpact = 8 };

class LocalHaptics;

class HapticsService : public ServiceSlot<HapticsService, LocalHaptics> {
 public:
  virtual ~HapticsService() = default;
  virtual bool Supported() const = 0;
  virtual void Play(HapticKind kind) = 0;
  virtual void Vibrate() = 0;
};

class LocalHaptics : public HapticsService {
 public:
  explicit LocalHaptics(bool supported = false) : supported_(supported) {}
  bool Supported() const override { return supported_; }
  void Play(HapticKind kind) override { played.push_back(kind); }
  void Vibrate() override { played.push_back(HapticKind::defaultKind); }
  std::vector<HapticKind> played;

 private:
  bool supported_;
};

}  // namespace eng
