#pragma once
// The controller's tuning: a struct for each section of the game scene's data
// ("dealing", "play"), each naming its keys once, beside its fields, so the
// scene builder reads a section whole over the built-in values.
#include <array>

namespace cascade {

// How the spawn deck deals.
struct DealTuning {
  std::array<int, 11> spawnChances{};
  int spawnEqual = -1;
  bool spawnHighCards = false;
  int highCardsTrigger = 4;
  std::array<int, 2> highCardsRange{7, 10};
  bool spawnCards = false;
  bool EnablePowerUpPopups = false;

  // read(key, field) for each field, as the data names it.
  template <class Read>
  void Fields(Read&& read) {
    read("spawnChances", spawnChances);
    read("spawnEqual", spawnEqual);
    read("spawnHighCards", spawnHighCards);
    read("highCardsTrigger", highCardsTrigger);
    read("highCardsRange", highCardsRange);
    read("spawnCards", spawnCards);
    read("EnablePowerUpPopups", EnablePowerUpPopups);
  }
};

// How a turn feels and a game ends: the touch, the lose flips, undo, the
// save file's version, the merge effects.
struct PlayTuning {
  static constexpr int kSaveFileVersion = 1;
  float holdTime = 0.1f;
  float pointerOffset = 2;
  bool moveCards = false;
  std::array<float, 2> timeRange{0, 0};
  float waitTime = 2;
  // However full the board, its cards flip away within about this long; 0 keeps timeRange's own pace.
  float loseFlipSeconds = 0;
  int secondChanceDestroyNo = 3;
  int MaxUndo = 2;
  int SaveFileVersion = kSaveFileVersion;
  bool MergeExplosions = true;
  bool PowerUpExplosions = true;
  bool VFX2048MergeWithScore = false;

  template <class Read>
  void Fields(Read&& read) {
    read("holdTime", holdTime);
    read("pointerOffset", pointerOffset);
    read("moveCards", moveCards);
    read("timeRange", timeRange);
    read("waitTime", waitTime);
    read("loseFlipSeconds", loseFlipSeconds);
    read("secondChanceDestroyNo", secondChanceDestroyNo);
    read("MaxUndo", MaxUndo);
    read("SaveFileVersion", SaveFileVersion);
    read("MergeExplosions", MergeExplosions);
    read("PowerUpExplosions", PowerUpExplosions);
    read("VFX2048MergeWithScore", VFX2048MergeWithScore);
  }
};

}  // namespace cascade
