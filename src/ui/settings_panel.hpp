#pragma once
// The settings a player reaches from the main menu (sound, vibration,
// language, privacy, the themes, a data wipe behind a question), and the
// consent panel the local publisher service asks with.
#include <functional>
#include <optional>
#include <string>

#include "platform/services/publisher.hpp"
#include "ui/menu_panel.hpp"

namespace cascade {

class SettingsPanel : public MenuPanel {
 public:
  eng::Ref<eng::GameObject> WipeQuestion;
  // Each row's value: what the setting is now.
  eng::Ref<eng::Text> SoundValue;
  eng::Ref<eng::Text> VibrationValue;
  eng::Ref<eng::Text> LanguageValue;
  // The scene's: the themes (in the game scene) and the screen after a wipe.
  std::function<void()> OpenThemes;
  std::function<void()> AfterWipe;

  void Start() override;
  void OnDestroy() override;
  void Show();
  void Hide();
  void ToggleSound();
  void CycleVibration();
  // The next of the shipped languages, kept as the player's choice.
  void NextLanguage();
  void OpenPrivacy();
  void AskWipe();
  void AnswerWipe(bool wipe);
  void Refresh();
};

class ConsentPanel : public eng::ConsentPresenter {
 public:
  eng::Ref<eng::GameObject> Container;

  void Awake() override;
  void Ask(std::function<void(std::optional<bool>)> answer) override;
  void Answer(std::optional<bool> allowed);
  void Dismiss() { Answer(std::nullopt); }  // closed with no answer

 private:
  std::function<void(std::optional<bool>)> answer_;
};

}  // namespace cascade
