#include "feedback/vibration_manager.hpp"

#include "app/global.hpp"
#include "platform/core/log.hpp"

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

void VibrationManager::CycleVibration() {
  static const char* names[] = {"high", "low", "off"};
  vibrationSetting = vibrationSetting == VibrationSetting::high  ? VibrationSetting::low
                     : vibrationSetting == VibrationSetting::low ? VibrationSetting::off
                                                                 : VibrationSetting::high;
  eng::Log::Info(names[static_cast<int>(vibrationSetting)]);
  Vibrate(HapticKind::mediumImpact);  // a sample of the new setting
}

}  // namespace cascade
