#include "scenes/game_assets.hpp"

#include "feedback/game_clips.hpp"
#include "themes/game_sprites.hpp"

namespace cascade {

// The sprite and clip libraries are app-wide; the engine parameter keeps the
// call's shape beside RegisterScenes.
void RegisterGameAssets(eng::Engine& /*e*/) {
  RegisterGameSprites();
  RegisterGameClips();
}

}  // namespace cascade
