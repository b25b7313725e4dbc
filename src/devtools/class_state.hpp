#pragma once
// Class-wide state outlives a scene on purpose (the game mode, the deal list,
// the finished-games count); a new run of the app must not inherit it.

namespace cascade {

// What a fresh process starts with. The driver calls it before each boot and
// test fixtures before each case.
void ResetClassState();

}  // namespace cascade
