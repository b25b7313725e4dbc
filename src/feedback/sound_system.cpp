/*
 * One switch covers effects and music: Start reads it from the preferences before the first
 * RestartBGM, so a muted game never begins its music, and ToggleSound saves it and restarts or
 * stops the music.
 */
#include "feedback/sound_system.hpp"

#include "app/global.hpp"
#include "platform/audio/audio.hpp"
#include "platform/store/player_prefs.hpp"

namespace cascade {

void SoundSystem::Start() {
  if (Global::instance) Global::instance->sound = this;
  if (eng::PlayerPrefs::HasKey(SaveKey)) {
    bool on = eng::PlayerPrefs::GetInt(SaveKey) == 1;
    playSFX = on;
    playBGM = on;
  }
  RestartBGM();
}

void SoundSystem::Play(const char* event, const std::string& clip, bool board) {
  // The journal gets an entry only when the source accepts the clip.
  if (!playSFX || clip.empty() || !sfxSource || (board && QuietPlacements::active())) return;
  if (sfxSource->PlayOneShot(clip)) journal.Add(event, clip);
}

void SoundSystem::RestartBGM() {
  if (!bgmSource) return;
  bgmSource->Stop();
  if (!playBGM) return;
  bgmSource->clip = bgm;
  bgmSource->loop = true;
  bgmSource->Play();
  if (bgmSource->isPlaying()) journal.Add("RestartBGM", bgm);
}

void SoundSystem::ToggleSound() {
  bool on = !playSFX;
  playSFX = on;
  playBGM = on;
  eng::PlayerPrefs::SetInt(SaveKey, on ? 1 : 0);
  RestartBGM();
}

}  // namespace cascade
