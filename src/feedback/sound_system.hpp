/*
 * Turns game events into clip plays. Each event method passes Play its own name as the event, a
 * clip name held in a string field, and, for board sounds, the kBoard mark. Effects and music have
 * separate sources, and the journal keeps event and clip together for the driver's state and the
 * tests.
 */
#pragma once
// Music and sound effects, and whether they are on. Effects and music are
// switched together.
#include <string>

#include "feedback/feedback_log.hpp"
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
  // The defaults are names that RegisterGameClips registers, and they need not resemble the field:
  // menu plays "button", PowerUpIntro plays "popup".
  std::string noMerge = "no_merge", discard = "discard", mergeDefault = "merge", merge2048 = "2048",
              mergeWildCard = "merge_wild", outerGlow = "outer_glow", menu = "button", levelup = "levelup",
              gameOver = "game_over", Bomb = "bomb", PowerUpIntro = "popup", ThemeUnlock = "theme_unlock",
              refuse = "refuse";
  std::string SaveKey = "Sound";
  // What reached the sources since it was last taken.
  FeedbackJournal journal;

  void Start() override;
  void PlaySound(const std::string& clip) { Play("PlaySound", clip); }
  void NoMerge() { Play("NoMerge", noMerge, kBoard); }
  void Discard() { Play("Discard", discard); }
  void MergeDefault() { Play("MergeDefault", mergeDefault, kBoard); }
  void Merge2048() { Play("Merge2048", merge2048, kBoard); }
  void MergeWildCard() { Play("MergeWildCard", mergeWildCard, kBoard); }
  void OuterGlow() { Play("OuterGlow", outerGlow, kBoard); }
  void Menu() { Play("Menu", menu); }
  void LevelUp() { Play("LevelUp", levelup); }
  // Not marked kBoard, so a dead end found after a load or an undo is still heard.
  void GameOver() { Play("GameOver", gameOver); }
  void UnlockTheme() { Play("UnlockTheme", ThemeUnlock); }
  void BombSound() { Play("BombSound", Bomb, kBoard); }
  void IntroducePowerUp() { Play("IntroducePowerUp", PowerUpIntro); }
  void Refuse() { Play("Refuse", refuse, kBoard); }
  void RestartBGM();
  void ToggleSound();

 private:
  // The board's own sounds, silent while a board is rebuilt.
  static constexpr bool kBoard = true;
  // board defaults to false, so a new sound that placing cards can trigger must pass kBoard to
  // count as the board's own.
  void Play(const char* event, const std::string& clip, bool board = false);
};

}  // namespace cascade
