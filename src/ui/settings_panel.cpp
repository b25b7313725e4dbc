/*
 * Runs the settings screen and the consent question. The sound, vibration and language actions
 * change a service and then call Refresh, which reads the values back, so the panel keeps no copy
 * that could drift. A wipe takes two steps: AskWipe puts the question up and AnswerWipe acts on
 * the reply. The consent panel stands apart: it registers itself in Awake, holds one callback from
 * Ask and hands the choice over in Answer.
 */
#include "ui/settings_panel.hpp"

#include "app/global.hpp"
#include "board/game_manager.hpp"
#include "feedback/sound_system.hpp"
#include "feedback/vibration_manager.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/i18n/localization.hpp"
#include "platform/ui/ui.hpp"
#include "services/language_manager.hpp"

namespace cascade {

namespace {
std::string Term(const char* term) { return eng::Localization::Get().GetTranslation(term); }
}  // namespace

void SettingsPanel::Start() {
  // Value texts are terms of the language shown: a new language rewrites them.
  eng::Localization::LanguageChanged().Subscribe([this] { Refresh(); }, this);
  Refresh();
}

void SettingsPanel::OnDestroy() { eng::Localization::LanguageChanged().UnsubscribeOwner(this); }

void SettingsPanel::Show() {
  Refresh();
  if (WipeQuestion) WipeQuestion->SetActive(false);
  SetShown(true);
}

void SettingsPanel::Hide() {
  if (WipeQuestion) WipeQuestion->SetActive(false);
  SetShown(false);
}

void SettingsPanel::ToggleSound() {
  if (auto* s = Global::Sounds()) s->ToggleSound();
  Refresh();
}

void SettingsPanel::CycleVibration() {
  if (auto* v = Global::Vibrations()) v->CycleVibration();
  Refresh();
}

void SettingsPanel::NextLanguage() {
  auto& loc = eng::Localization::Get();
  const auto& list = loc.languages();
  if (list.empty()) return;
  // Stays 0 when no code matches the current one, which makes the second language next. The modulo
  // below wraps the end: from the last of three, (2 + 1) % 3 gives 0.
  std::size_t at = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].code == loc.CurrentLanguageCode()) at = i;
  LanguageManager::SetPreferred(list[(at + 1) % list.size()].code);
  Refresh();
}

void SettingsPanel::OpenPrivacy() { eng::PublisherSdk::Get().OpenConsentSettings(nullptr); }

void SettingsPanel::AskWipe() {
  if (WipeQuestion) WipeQuestion->SetActive(true);
}

void SettingsPanel::AnswerWipe(bool wipe) {
  if (WipeQuestion) WipeQuestion->SetActive(false);
  if (!wipe) return;
  eng::Log::Info("Settings: all data wiped at the player's request");
  GameManager::WipeAllData(PlayTuning::kSaveFileVersion);
  // A "no" has already returned and left the settings open. After a wipe the panel closes before
  // AfterWipe runs, so the screen that brings up does not find it showing.
  Hide();
  if (AfterWipe) AfterWipe();
}

void SettingsPanel::Refresh() {
  if (SoundValue) {
    // A missing sound system reads as on, and a missing vibration manager below as high.
    const bool on = !Global::Sounds() || Global::Sounds()->playSFX;
    SoundValue->text = Term(on ? "SettingOn" : "SettingOff");
  }
  if (VibrationValue) {
    using V = VibrationManager::VibrationSetting;
    const V v = Global::Vibrations() ? Global::Vibrations()->vibrationSetting : V::high;
    VibrationValue->text = Term(v == V::high ? "VibrationStrong" : v == V::low ? "VibrationLight" : "SettingOff");
  }
  // Each language by its own name, so a player who cannot read this one finds theirs.
  if (LanguageValue) {
    auto& loc = eng::Localization::Get();
    LanguageValue->text = loc.TryGetTranslation("LanguageName").value_or(loc.CurrentLanguage());
  }
}

void ConsentPanel::Awake() { eng::ConsentPresenter::Register(this); }

void ConsentPanel::Ask(std::function<void(std::optional<bool>)> answer) {
  answer_ = std::move(answer);
  if (Container) Container->SetActive(true);
}

void ConsentPanel::Answer(std::optional<bool> allowed) {
  if (Container) Container->SetActive(false);
  // Moved out and cleared before the call, so a second Answer finds nothing to run, and a callback
  // that asks again does not have its new question erased.
  auto answer = std::move(answer_);
  answer_ = nullptr;
  if (answer) answer(allowed);
}

}  // namespace cascade
