#pragma once
// Shows one popup at a time: every waiting 2048 celebration first, in the
// order the cards reached 2048, then the panels by priority.
#include <vector>

#include "board/card_type.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "ui/popup.hpp"

namespace cascade {

class Card;

class PopupManager : public eng::Component {
 public:
  eng::Ref<Popup> PowerUpPanel;
  bool EnableLevelUpPopups = true;
  bool IsPaused = false;
  std::vector<eng::Ref<Popup>> PendingPopups;
  std::vector<eng::Ref<Card>> PendingVisualization;
  static eng::Event<> OnPopupsCleared;

  bool CanPause() const { return PendingPopups.empty(); }
  bool idle() const { return PendingPopups.empty() && PendingVisualization.empty(); }
  void ShowPowerupPanel(CardType type);
  void ShowVisual2048(Card* card);
  void OnComplete(Card* card);
  void OnHide(Popup* popup);
  void OnPause(bool paused);
  void CheckQueue();

 private:
  void ShowFirstOf(PopupType type);
};

}  // namespace cascade
