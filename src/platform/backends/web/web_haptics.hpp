#pragma once
// Haptics in the browser: navigator.vibrate where the browser has it (phones);
// each pulse kind is a vibration of its own length. Without it, haptics are
// unsupported and pulses do nothing.
#include "platform/services/haptics.hpp"

namespace eng::web {

// How long a pulse of a kind vibrates, milliseconds (0: none).
unsigned VibrationMs(HapticKind kind);

class WebHaptics : public HapticsService {
 public:
  bool Supported() const override;
  void Play(HapticKind kind) override;
  void Vibrate() override;
  void DeviceVibrate() override;
};

}  // namespace eng::web
