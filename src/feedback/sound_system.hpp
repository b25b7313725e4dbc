#pragma once
// Music and sound effects, and whether each is on.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace eng {
class AudioSource;
}

namespace cascade {

class SoundSystem : public eng::Component {
 public:
  bool playBGM = true;
  bool playSFX = true;
  eng::Ref<eng::AudioSource> sfxSource;
  eng::Ref<eng::AudioSource> bgmSource;
  std::string bgm = "music";
  std::string noMerge = "no_merge", discard = "discard", mergeDefault = "merge", merge2048 = "2048",
              mergeWildCard = "merge_wild", outerGlow = "outer_glow", menu = "button", levelup = "levelup",
              gameOver = "game_over", Bomb = "bomb", PowerUpIntro = "popup", ThemeUnlock = "theme_unlock";
  std::string SaveKey = "Sound";

  void Start() override;
  void PlaySound(const std::string& clip);
  void NoMerge() { PlaySound(noMerge); }
  void Discard() { PlaySound(discard); }
  void MergeDefault() { PlaySound(mergeDefault); }
  void Merge2048() { PlaySound(merge2048); }
  void MergeWildCard() { PlaySound(mergeWildCard); }
  void OuterGlow() { PlaySound(outerGlow); }
  void Menu() { PlaySound(menu); }
  void LevelUp() { PlaySound(levelup); }
  void GameOver() { PlaySound(gameOver); }
  void UnlockTheme() { PlaySound(ThemeUnlock); }
  void BombSound() { PlaySound(Bomb); }
  void IntroducePowerUp() { PlaySound(PowerUpIntro); }
  void RestartBGM();
  void ToggleSound();
};

}  // namespace cascade
