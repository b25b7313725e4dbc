#pragma once
// The sound system and vibration manager, when the app root has them.
#include "app/global.hpp"
#include "feedback/sound_system.hpp"
#include "feedback/vibration_manager.hpp"

namespace cascade {

inline SoundSystem* Sound() { return Global::instance ? Global::instance->sound.get() : nullptr; }
inline VibrationManager* Haptics() { return Global::instance ? Global::instance->vibration.get() : nullptr; }

}  // namespace cascade
