/*
 * Maps each haptic kind to a string literal, so the returned pointer stays valid for the whole
 * run; a number cast to the enum from outside its declared values yields "none".
 */
#include "platform/services/haptics.hpp"

namespace eng {

const char* HapticKindName(HapticKind kind) {
  switch (kind) {
    case HapticKind::none: return "none";
    case HapticKind::selection: return "selection";
    case HapticKind::defaultKind: return "default";
    case HapticKind::success: return "success";
    case HapticKind::warning: return "warning";
    case HapticKind::failure: return "failure";
    case HapticKind::lightImpact: return "lightImpact";
    case HapticKind::mediumImpact: return "mediumImpact";
    case HapticKind::heavyImpact: return "heavyImpact";
  }
  return "none";
}

}  // namespace eng
