#pragma once
// The sound system and vibration manager, when the app root has them.
#include "app/global.hpp"
#include "feedback/sound_system.hpp"
#include "feedback/vibration_manager.hpp"

namespace cascade {

inline SoundSystem* Sound() { return Global::Sounds(); }
inline VibrationManager* Haptics() { return Global::Vibrations(); }

}  // namespace cascade
