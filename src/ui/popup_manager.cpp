/*
 * Queues 2048 celebrations and popup panels so that they appear one after another. A Show call
 * starts its entry at once if idle() held beforehand; finished entries report through OnComplete
 * or OnHide, which remove them and let CheckQueue start the next. Waiting cards go before panels,
 * and panels go by type, not by arrival.
 */
#include "ui/popup_manager.hpp"

#include <algorithm>

#include "board/card.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

namespace cascade {

eng::Event<> PopupManager::OnPopupsCleared;

void PopupManager::ShowPowerupPanel(CardType type) {
  if (!PowerUpPanel) {
    eng::Log::Warning(eng::Str("No power-up panel in this scene for type ", ToInt(type)));
    return;
  }
  // Asked before the push, so the entry being added cannot affect the answer.
  bool wasIdle = idle();
  PendingPopups.push_back(PowerUpPanel);
  if (wasIdle) PowerUpPanel->Show();
}

void PopupManager::ShowVisual2048(Card* card) {
  if (!card) return;
  card->DeactivateBox();
  bool wasIdle = idle();
  PendingVisualization.push_back(card);
  if (wasIdle) card->Visualize2048();
}

void PopupManager::OnComplete(Card* card) {
  auto it = std::find_if(PendingVisualization.begin(), PendingVisualization.end(),
                         [&](const eng::Ref<Card>& c) { return c.get() == card; });
  // A card stays queued while it plays; left in, it would be celebrated again by CheckQueue.
  if (it != PendingVisualization.end()) PendingVisualization.erase(it);
  CheckQueue();
}

void PopupManager::OnHide(Popup* popup) {
  auto it = std::find_if(PendingPopups.begin(), PendingPopups.end(),
                         [&](const eng::Ref<Popup>& p) { return p.get() == popup; });
  if (it != PendingPopups.end()) {
    eng::Log::Info(eng::Str("Removing: ", popup->gameObject()->name));
    PendingPopups.erase(it);
  }
  CheckQueue();
}

void PopupManager::OnPause(bool paused) {
  IsPaused = paused;
  if (!paused) CheckQueue();
}

void PopupManager::ShowFirstOf(PopupType type) {
  for (auto& p : PendingPopups)
    if (p && p->Type == type) {
      p->Show();
      return;
    }
}

void PopupManager::CheckQueue() {
  // Celebrations whose card has gone in the meantime are dropped.
  std::erase_if(PendingVisualization, [](const eng::Ref<Card>& c) { return !c; });
  // has() below dereferences each entry, so emptied refs must go first.
  std::erase_if(PendingPopups, [](const eng::Ref<Popup>& p) { return !p; });
  if (!PendingVisualization.empty()) {
    PendingVisualization.front()->Visualize2048();
    return;
  }
  if (PendingPopups.empty()) {
    OnPopupsCleared.Invoke();
    return;
  }
  auto has = [&](PopupType t) {
    return std::any_of(PendingPopups.begin(), PendingPopups.end(), [&](auto& p) { return p->Type == t; });
  };
  // The order here is the priority: a level-up queued after a power-up is still shown before it.
  for (PopupType t : {PopupType::LevelUp, PopupType::ThemeUnlock, PopupType::PowerUP, PopupType::InteractiveTutorial})
    if (has(t)) {
      ShowFirstOf(t);
      return;
    }
}

}  // namespace cascade
