#include "popups/popup_manager.hpp"

#include <algorithm>

#include "app/global.hpp"
#include "board/card.hpp"
#include "board/game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

namespace cascade {

eng::Event<> PopupManager::OnPopupsCleared;

void PopupManager::Awake() {
  Popup::OnHidden.Subscribe([this](Popup* popup) { OnHide(popup); }, this);
  // A game that opens on the theme list holds its tutorials from the start:
  // the controller asks for the first one before the HUD shows the list.
  tutorialsHeld_ = Global::instance && Global::instance->startGameWithThemeUI;
  if (LevelUpPanel) LevelUpPanel->Type = PopupType::LevelUp;
  if (PowerUpPanel) PowerUpPanel->Type = PopupType::PowerUP;
  if (ThemeUnlockPanel) ThemeUnlockPanel->Type = PopupType::ThemeUnlock;
  // Whatever the scene gave it, the result must be reachable from the queue.
  if (ChallengePopupPanel) ChallengePopupPanel->Type = PopupType::ChallengeResult;
}

void PopupManager::OnEnable() {
  if (!pauseSub_) pauseSub_ = BoardHud::OnPause.Subscribe([this](bool paused) { OnPause(paused); }, this);
}

void PopupManager::OnDisable() {
  if (pauseSub_) BoardHud::OnPause.Unsubscribe(pauseSub_);
  pauseSub_ = 0;
}

void PopupManager::Present(Popup* popup) {
  onScreen_ = popup;
  popup->Show();
}

void PopupManager::Celebrate(Card* card) {
  celebrating_ = card;
  card->Visualize2048();
}

void PopupManager::ShowLevelUpPanel(CardType type, bool showAdAfter) {
  if (!EnableLevelUpPopups) return;
  if (!LevelUpPanel) {
    eng::Log::Warning("No level-up panel in this scene; the level-up is not shown");
    return;
  }
  LevelUpPanel->SetCard(type, showAdAfter);
  Request(LevelUpPanel.get());
}

void PopupManager::ShowPowerupPanel(CardType type) {
  if (!PowerUpPanel) {
    eng::Log::Warning(eng::Str("No power-up panel in this scene for type ", ToInt(type)));
    return;
  }
  PowerUpPanel->SetCard(type, false);
  Request(PowerUpPanel.get());
}

void PopupManager::ShowVisual2048(Card* card) {
  if (!card) return;
  card->DeactivateBox();
  bool wasIdle = idle();
  PendingVisualization.push_back(card);
  if (wasIdle) Celebrate(card);
}

void PopupManager::ShowThemeUnlockPanel(const Theme& theme) {
  if (!ThemeUnlockPanel) {
    eng::Log::Warning("No theme unlock panel in this scene; the theme unlock is not shown");
    return;
  }
  ThemeUnlockPanel->Set(theme);
  PendingThemes.push_back(&theme);
  Request(ThemeUnlockPanel.get());
}

void PopupManager::ShowChallengePanel(Challenge* challenge) {
  if (!ChallengePopupPanel) {
    eng::Log::Warning("No challenge result popup in this scene");
    return;
  }
  // A time challenge asks on every frame while it is over: one request is
  // enough, whether the popup is waiting or already on screen.
  Popup* panel = ChallengePopupPanel.get();
  if (OnScreen() == panel || std::find(PendingPopups.begin(), PendingPopups.end(), panel) != PendingPopups.end())
    return;
  ChallengePopupPanel->SetChallenge(challenge);
  // Shown at once it stays out of the list, so the pause menu may still open.
  if (idle() && !BoardMoving())
    Present(ChallengePopupPanel.get());
  else
    PendingPopups.push_back(ChallengePopupPanel.get());
}

void PopupManager::ShowInteractiveTutorial(TutorialType type) {
  if (!InteractiveTutorialPanel) {
    eng::Log::Warning(eng::Str("No tutorial panel in this scene for tutorial ", static_cast<int>(type)));
    return;
  }
  InteractiveTutorialPanel->Set(type);
  bool wasIdle = idle();
  PendingPopups.push_back(InteractiveTutorialPanel.get());
  if (wasIdle && !IsPaused && !tutorialsHeld_ && !BoardMoving()) Present(InteractiveTutorialPanel.get());
}

void PopupManager::OnComplete(Card* card) {
  auto it = std::find_if(PendingVisualization.begin(), PendingVisualization.end(),
                         [&](const eng::Ref<Card>& c) { return c.get() == card; });
  if (it != PendingVisualization.end()) PendingVisualization.erase(it);
  if (celebrating_.get() == card) celebrating_.reset();
  CheckQueue();
}

void PopupManager::OnHide(Popup* popup) {
  auto it = std::find_if(PendingPopups.begin(), PendingPopups.end(),
                         [&](const eng::Ref<Popup>& p) { return p.get() == popup; });
  if (it != PendingPopups.end()) {
    eng::Log::Info(eng::Str("Removing: ", popup->gameObject()->name));
    PendingPopups.erase(it);
  }
  if (onScreen_.get() == popup) onScreen_.reset();
  CheckQueue();
}

void PopupManager::HoldTutorials(bool hold) {
  tutorialsHeld_ = hold;
  if (!hold) CheckQueue();
}

void PopupManager::OnPause(bool paused) {
  IsPaused = paused;
  if (!paused) CheckQueue();
}

Popup* PopupManager::PanelFor(PopupType type) const {
  Popup* panel = nullptr;
  switch (type) {
    case PopupType::LevelUp: panel = LevelUpPanel.get(); break;
    case PopupType::ThemeUnlock: panel = ThemeUnlockPanel.get(); break;
    case PopupType::PowerUP: panel = PowerUpPanel.get(); break;
    case PopupType::InteractiveTutorial: panel = InteractiveTutorialPanel.get(); break;
    case PopupType::ChallengeResult: panel = ChallengePopupPanel.get(); break;
    case PopupType::Visual2048: break;
  }
  if (panel) return panel;
  // A panel the scene did not wire into the manager is still shown by its entry.
  for (auto& p : PendingPopups)
    if (p && p->Type == type) return p.get();
  return nullptr;
}

void PopupManager::CheckQueue() {
  // Entries whose card or panel has gone in the meantime are dropped.
  std::erase_if(PendingVisualization, [](const eng::Ref<Card>& c) { return !c; });
  std::erase_if(PendingPopups, [](const eng::Ref<Popup>& p) { return !p; });
  std::erase(PendingThemes, nullptr);
  // What is already on screen is never started a second time (the end of a
  // pause during a celebration, say); its own end advances the queue.
  if (onScreen_) return;
  if (!PendingVisualization.empty()) {
    Card* first = PendingVisualization.front().get();
    if (celebrating_.get() != first) Celebrate(first);
    return;
  }
  if (PendingPopups.empty()) {
    OnPopupsCleared.Invoke();
    return;
  }
  if (BoardMoving()) return;  // Update presents it once the board rests
  Popup* next = NextPanel();
  if (!next) return;
  if (next->Type == PopupType::ThemeUnlock && ThemeUnlockPanel && !PendingThemes.empty())
    ThemeUnlockPanel->Set(*PendingThemes.front());
  Present(next);
}

Popup* PopupManager::NextPanel() const {
  auto has = [&](PopupType t) {
    return std::any_of(PendingPopups.begin(), PendingPopups.end(), [&](auto& p) { return p && p->Type == t; });
  };
  for (PopupType t : {PopupType::LevelUp, PopupType::ThemeUnlock, PopupType::PowerUP, PopupType::InteractiveTutorial,
                      PopupType::ChallengeResult}) {
    if (!has(t) || (t == PopupType::InteractiveTutorial && tutorialsHeld_)) continue;
    return PanelFor(t);
  }
  return nullptr;
}

bool PopupManager::BoardMoving() {
  GameManager* gm = GameManager::instance.get();
  return gm && (gm->IsAnimationInProgress() || !gm->BoardAtRest() || gm->Multiplier2048Running());
}

void PopupManager::Request(Popup* panel) {
  bool wasIdle = idle();
  PendingPopups.push_back(panel);
  if (wasIdle && !BoardMoving()) Present(panel);
}

void PopupManager::Update() {
  // A celebration goes first even past a panel waiting for the board; a panel
  // a move raised comes up once its chain and celebration have played.
  if (onScreen_ || celebrating_) return;
  if (!PendingVisualization.empty() || (PanelWaiting() && !BoardMoving())) CheckQueue();
}

}  // namespace cascade
