/*
 * Zeroes the stored score and high score when the component starts, unless the build is for
 * Android or iOS.
 */
#include "board/save_wipe.hpp"

#include "services/player_prefs_manager.hpp"

namespace cascade {

namespace {
constexpr bool kDesktop =
#if defined(__ANDROID__) || defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
    false;
#else
    true;
#endif
}  // namespace

void SaveWipe::Start() {
  if (!kDesktop) return;
  PlayerPrefsManager::SetScore(0);
  PlayerPrefsManager::SetHighScore(0);
}

}  // namespace cascade
