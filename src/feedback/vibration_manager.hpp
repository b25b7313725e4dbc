#pragma once
// The haptic setting (high, low, off; held for the run only) and the pulse
// chosen for each event at each setting.
#include "feedback/feedback_log.hpp"
#include "platform/core/component.hpp"
#include "platform/services/haptics.hpp"

namespace cascade {

class VibrationManager : public eng::Component {
 public:
  enum class VibrationSetting : int { high = 0, low = 1, off = 2 };
  using HapticKind = eng::HapticKind;

  VibrationSetting vibrationSetting = VibrationSetting::high;
  HapticKind hVibrateNoMerge = HapticKind::lightImpact, hVibrateDiscard = HapticKind::mediumImpact,
             hVibrate2048 = HapticKind::heavyImpact, hVibrateMerge = HapticKind::mediumImpact,
             hVibrateOuterGlow = HapticKind::selection, hVibrateMenu = HapticKind::selection,
             hVibrateRefuse = HapticKind::lightImpact;
  HapticKind lVibrateNoMerge = HapticKind::selection, lVibrateDiscard = HapticKind::lightImpact,
             lVibrate2048 = HapticKind::mediumImpact, lVibrateMerge = HapticKind::lightImpact,
             lVibrateOuterGlow = HapticKind::none, lVibrateMenu = HapticKind::none,
             lVibrateRefuse = HapticKind::selection;
  // The pulses that reached the haptics package since it was last taken.
  FeedbackJournal journal;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // False on a device without haptics, which also turns the setting off.
  bool CanVibrate();
  bool IsVibrationHigh() const { return vibrationSetting == VibrationSetting::high; }
  // high, low, off, high ...; the new setting pulses once as a sample.
  void CycleVibration();
  void Vibrate(HapticKind vibrateType) { Pulse("Vibrate", vibrateType); }
  // The board's pulses (silent while a board is rebuilt), then the menu's.
  void VibrateNoMerge() { Pick("VibrateNoMerge", hVibrateNoMerge, lVibrateNoMerge); }
  void VibrateDiscard() { Pick("VibrateDiscard", hVibrateDiscard, lVibrateDiscard); }
  void Vibrate2048() { Pick("Vibrate2048", hVibrate2048, lVibrate2048); }
  void VibrateMerge() { Pick("VibrateMerge", hVibrateMerge, lVibrateMerge); }
  void VibrateOuterGlow() { Pick("VibrateOuterGlow", hVibrateOuterGlow, lVibrateOuterGlow); }
  void VibrateRefuse() { Pick("VibrateRefuse", hVibrateRefuse, lVibrateRefuse); }
  void VibrateMenu() { Pulse("VibrateMenu", IsVibrationHigh() ? hVibrateMenu : lVibrateMenu); }

  // For the scene data's buttons; no game code calls these.
  void TriggerSelection() { Pulse("TriggerSelection", HapticKind::selection); }
  void TriggerSuccess() { Pulse("TriggerSuccess", HapticKind::success); }
  void TriggerWarning() { Pulse("TriggerWarning", HapticKind::warning); }
  void TriggerFailure() { Pulse("TriggerFailure", HapticKind::failure); }
  void TriggerLightImpact() { Pulse("TriggerLightImpact", HapticKind::lightImpact); }
  void TriggerMediumImpact() { Pulse("TriggerMediumImpact", HapticKind::mediumImpact); }
  void TriggerHeavyImpact() { Pulse("TriggerHeavyImpact", HapticKind::heavyImpact); }
  void TriggerVibrate();
  void TriggerDefault();

 private:
  void Pick(const char* event, HapticKind high, HapticKind low) {
    if (!QuietPlacements::active()) Pulse(event, IsVibrationHigh() ? high : low);
  }
  void Pulse(const char* event, HapticKind kind);
  bool Silent() const { return vibrationSetting == VibrationSetting::off; }
  bool started_ = false;
};

}  // namespace cascade
