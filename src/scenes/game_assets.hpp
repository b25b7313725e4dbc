#pragma once
// The game's sprites and sounds, registered with the engine by name before
// any scene is built. The window and the headless driver both call it.

namespace eng {
class Engine;
}

namespace cascade {

// Safe to call again (a relaunch does).
void RegisterGameAssets(eng::Engine& e);

}  // namespace cascade
