#pragma once
// Shows one popup at a time: every waiting 2048 celebration first, in the
// order the cards reached 2048, then the panels by priority: level-ups,
// theme unlocks, power-up introductions, tutorials, a challenge result.
#include <vector>

#include "board/board_services.hpp"
#include "board/card_type.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "popups/popup.hpp"

namespace cascade {

class Card;
class Theme;

class PopupManager : public BoardPopups {
 public:
  // One panel per PopupType, known by what the queue hands it.
  eng::Ref<CardPopup> LevelUpPanel;
  eng::Ref<ThemePopup> ThemeUnlockPanel;
  eng::Ref<CardPopup> PowerUpPanel;
  eng::Ref<TutorialPopup> InteractiveTutorialPanel;
  eng::Ref<ChallengePopup> ChallengePopupPanel;
  bool EnableDefaultThemePopups = false;
  bool EnableLevelUpPopups = true;
  bool IsPaused = false;
  // Tutorials wait while the theme list covers the board they point at.
  void HoldTutorials(bool hold);
  bool TutorialsHeld() const { return tutorialsHeld_; }
  // Waiting popups and the one on screen; one entry per request.
  std::vector<eng::Ref<Popup>> PendingPopups;
  std::vector<eng::Ref<Card>> PendingVisualization;
  // Catalogue records, which outlive the queue.
  std::vector<const Theme*> PendingThemes;
  static eng::Event<> OnPopupsCleared;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  bool CanPause() const { return PendingPopups.empty(); }
  bool idle() const { return PendingPopups.empty() && PendingVisualization.empty(); }
  // The popup the queue last showed and that has not reported its Hide yet.
  Popup* OnScreen() const { return onScreen_.get(); }
  // The card whose celebration is running.
  Card* Celebrating() const { return celebrating_.get(); }

  void ShowLevelUpPanel(CardType type, bool showAdAfter);
  void ShowPowerupPanel(CardType type) override;
  void ShowVisual2048(Card* card) override;
  void ShowThemeUnlockPanel(const Theme& theme);
  void ShowChallengePanel(Challenge* challenge);
  void ShowInteractiveTutorial(TutorialType type);
  void OnComplete(Card* card) override;
  bool CelebrationsPending() const override { return !PendingVisualization.empty(); }
  bool PanelWaiting() const override {
    return !onScreen_ && !IsPaused && PendingVisualization.empty() && NextPanel();
  }
  void Update() override;
  void OnHide(Popup* popup);
  void OnPause(bool paused);
  void CheckQueue();

 private:
  bool tutorialsHeld_ = false;
  void Present(Popup* popup);
  void Celebrate(Card* card);
  Popup* PanelFor(PopupType type) const;
  // The panel whose turn it is, by priority; none while only held tutorials wait.
  Popup* NextPanel() const;
  // A move's chain or a 2048's celebration is still playing: panels wait for it.
  static bool BoardMoving();
  // Shows the panel now when nothing else is due or moving; it waits in the list otherwise.
  void Request(Popup* panel);
  eng::Ref<Popup> onScreen_;
  eng::Ref<Card> celebrating_;
  int pauseSub_ = 0;
};

}  // namespace cascade
