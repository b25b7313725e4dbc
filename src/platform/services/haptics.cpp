#include "platform/services/haptics.hpp"

namespace eng {

namespace {
std::unique_ptr<HapticsService>& Slot() {
  static std::unique_ptr<HapticsService> s = std::make_unique<LocalHaptics>();
  return s;
}
}  // namespace

HapticsService& HapticsService::Get() { return *Slot(); }
void HapticsService::Set(std::unique_ptr<HapticsService> service) {
  Slot() = service ? std::move(service) : std::make_unique<LocalHaptics>();
}

}  // namespace eng
