/*
 * Shows the undo charges and decides what a press does: spend a charge, or play a rewarded advert
 * that earns one. UpdateUI is where the count, the refill offer and the advert flag become icons,
 * colour and interactability; Start, the theme callback and the timer in Update all go through it
 * with the last known count. UseUndo leaves the count alone and hands the work to the GameManager.
 */
#include "board/undo_button.hpp"

#include "app/global.hpp"
#include "board/board_services.hpp"
#include "board/game_manager.hpp"
#include <exception>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/services/publisher.hpp"
#include "platform/ui/ui.hpp"

namespace cascade {

void UndoButton::Start() {
  if (auto* themes = BoardThemes::registered.get()) {
    themes->OnLookSet([this](const BoardLook& look) { UpdateTheme(look); }, this);
    UpdateTheme(themes->CurrentLook());
  }
  if (undoButton) undoButton->onClick.Subscribe([this] { UseUndo(); }, this);
  UpdateUI(undoAvailable);
}

void UndoButton::Update() {
  networkCheckTimer -= eng::time().deltaTime;
  // The advert flag can change while the count stands still, so the display is worked out afresh
  // at intervals.
  if (networkCheckTimer <= 0) {
    networkCheckTimer = _networkCheckTimer;
    UpdateUI(undoAvailable);
  }
}

void UndoButton::SetBackground(eng::Color c) {
  if (undoButton)
    if (auto* bg = undoButton->gameObject()->GetComponent<eng::Image>()) bg->color = c;
}

void UndoButton::UpdateTheme(const BoardLook& look) {
  // A clear colour in the look means it sets none, so the present one stays. The same goes for the
  // three backgrounds below.
  for (eng::Graphic* g : {static_cast<eng::Graphic*>(videoIcon.get()), static_cast<eng::Graphic*>(undoIcon.get()),
                          static_cast<eng::Graphic*>(Count.get())})
    if (g && !IsClear(look.UndoUIColor)) g->color = look.UndoUIColor;
  if (!IsClear(look.ActiveBG)) activeBG = look.ActiveBG;
  if (!IsClear(look.InactiveBG)) inactiveBG = look.InactiveBG;
  if (!IsClear(look.AdIconBG)) AdIconBG = look.AdIconBG;
  SetBackground(activeBG);
  UpdateUI(undoAvailable);
}

void UndoButton::UpdateUI(int count) {
  undoAvailable = count;
  refilling_ = count <= 0 && refillOffered && Global::MarloxAdAvailable;
  const bool refill = refilling_;
  if (Count) {
    Count->text = std::to_string(count);
    Count->SetEnabled(!refill);  // the advert earns one; "0" on it read as none to have
  }
  bool usable = count > 0 || refill;
  if (videoIcon) videoIcon->gameObject()->SetActive(refill);
  if (undoIcon) undoIcon->gameObject()->SetActive(!refill);
  if (undoButton) undoButton->interactable = usable;
  // With 2 charges the background is activeBG; with 0 it is AdIconBG if an advert is on offer,
  // otherwise inactiveBG and the button is dead.
  SetBackground(count > 0 ? activeBG : refill ? AdIconBG : inactiveBG);
}

void UndoButton::UseUndo() {
  auto* gm = GameManager::instance.get();
  if (!gm) return;
  if (undoAvailable > 0) {
    gm->Undo();
    return;
  }
  if (!refillOffered) return;
  // No charge left: the refill is a rewarded advert, the charge its reward.
  try {
    eng::PublisherSdk::Get().ShowRewardedVideo([](bool watched) {
      if (!watched) {
        eng::Log::Info("Player closed the Undo RV before it was completed");
        return;
      }
      // The manager is looked up again because the one that was there at the press may be gone
      // when the advert ends.
      if (auto* game = GameManager::instance.get()) game->AddUndo();
    });
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Error : ") + e.what());
    // After a throw the plain undo icon shows, disabled, until the next UpdateUI works the state
    // out again.
    if (undoIcon) undoIcon->gameObject()->SetActive(true);
    if (videoIcon) videoIcon->gameObject()->SetActive(false);
    if (undoButton) undoButton->interactable = false;
  }
}

}  // namespace cascade
