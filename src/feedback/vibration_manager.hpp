#pragma once
// The haptic setting and the pulse chosen for each event.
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
             hVibrateOuterGlow = HapticKind::selection, hVibrateMenu = HapticKind::selection;
  HapticKind lVibrateNoMerge = HapticKind::selection, lVibrateDiscard = HapticKind::lightImpact,
             lVibrate2048 = HapticKind::mediumImpact, lVibrateMerge = HapticKind::lightImpact,
             lVibrateOuterGlow = HapticKind::none, lVibrateMenu = HapticKind::none;

  void Start() override;
  bool CanVibrate();
  bool IsVibrationHigh() const { return vibrationSetting == VibrationSetting::high; }
  void CycleVibration();
  void Vibrate(HapticKind kind);
  void VibrateNoMerge() { Pick(hVibrateNoMerge, lVibrateNoMerge); }
  void VibrateDiscard() { Pick(hVibrateDiscard, lVibrateDiscard); }
  void Vibrate2048() { Pick(hVibrate2048, lVibrate2048); }
  void VibrateMerge() { Pick(hVibrateMerge, lVibrateMerge); }
  void VibrateOuterGlow() { Pick(hVibrateOuterGlow, lVibrateOuterGlow); }
  void VibrateMenu() { Pick(hVibrateMenu, lVibrateMenu); }

 private:
  void Pick(HapticKind high, HapticKind low) { Vibrate(IsVibrationHigh() ? high : low); }
};

}  // namespace cascade
