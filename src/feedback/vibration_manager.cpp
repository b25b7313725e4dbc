#include "feedback/vibration_manager.hpp"

#include "app/global.hpp"

namespace cascade {

void VibrationManager::Start() {
  if (Global::instance) Global::instance->vibration = this;
}

bool VibrationManager::CanVibrate() {
  bool ok = eng::HapticsService::Get().Supported();
  if (!ok) vibrationSetting = VibrationSetting::off;
  return ok;
}

void VibrationManager::Vibrate(HapticKind kind) {
  if (kind == HapticKind::none || vibrationSetting == VibrationSetting::off) return;
  eng::HapticsService::Get().Play(kind);
}

}  // namespace cascade
