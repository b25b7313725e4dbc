/*
 * Turns game events into haptic pulses: the header picks a kind by setting, and Pulse drops it
 * when the setting is off or the kind is none, then plays and journals it. The haptics service is
 * prepared in Start and follows the component's enabling from then on.
 */
#include "feedback/vibration_manager.hpp"

#include "app/global.hpp"
#include "platform/core/log.hpp"

namespace cascade {

void VibrationManager::Start() {
  if (Global::instance) Global::instance->vibration = this;
  eng::HapticsService::Get().Prepare();
  started_ = true;
}

// Enabled again after a disable: the engine was released then.
void VibrationManager::OnEnable() {
  // Before Start has run this does nothing, which leaves the first Prepare to Start.
  if (started_) eng::HapticsService::Get().Prepare();
}

void VibrationManager::OnDisable() {
  if (started_) eng::HapticsService::Get().Release();
}

bool VibrationManager::CanVibrate() {
  bool ok = eng::HapticsService::Get().Supported();
  if (!ok) vibrationSetting = VibrationSetting::off;
  return ok;
}

void VibrationManager::Pulse(const char* event, HapticKind kind) {
  if (kind == HapticKind::none || Silent()) return;
  eng::HapticsService::Get().Play(kind);
  journal.Add(event, eng::HapticKindName(kind));
}

void VibrationManager::TriggerVibrate() {
  if (Silent()) return;
  eng::HapticsService::Get().Vibrate();
  journal.Add("TriggerVibrate", "vibrate");
}

void VibrationManager::TriggerDefault() {
  if (Silent()) return;
  eng::HapticsService::Get().DeviceVibrate();
  journal.Add("TriggerDefault", "device");
}

void VibrationManager::CycleVibration() {
  // Indexed by the enum's value, so the order must match VibrationSetting.
  static const char* names[] = {"high", "low", "off"};
  vibrationSetting = vibrationSetting == VibrationSetting::high  ? VibrationSetting::low
                     : vibrationSetting == VibrationSetting::low ? VibrationSetting::off
                                                                 : VibrationSetting::high;
  eng::Log::Info(names[static_cast<int>(vibrationSetting)]);
  // Going from low to off gives no sample, since Pulse then finds the setting silent.
  Pulse("CycleVibration", HapticKind::mediumImpact);  // a sample of the new setting
}

}  // namespace cascade
