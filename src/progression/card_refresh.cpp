/*
 * Runs the button from a stock count: a press spends one refresh, or requests a rewarded advert
 * once the stock is zero. UpdateUI derives colours, icons and the advert flag from that count and
 * the global availability flag. Presses and theme changes call it directly, while stock gained
 * from a level-up or an advert appears when the timed routine next calls it.
 */
#include "progression/card_refresh.hpp"

#include <exception>
#include <string>

#include "app/global.hpp"
#include "board/game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/physics2d.hpp"
#include "platform/render/renderers.hpp"
#include "platform/services/publisher.hpp"
#include "progression/level_system.hpp"
#include "themes/theme_selector.hpp"

namespace cascade {

namespace {

template <class C>
void Show(const eng::Ref<C>& part, bool on) {
  if (part) part->gameObject()->SetActive(on);
}

}  // namespace

void CardRefresh::Start() {
  enableCardRefresh = true;
  Show(background, true);
  Show(boxCollider, true);
  networkCheckRoutine = StartRoutine(NetworkAdCheck());
  if (levelSystem) levelSystem->onLevelUp.Subscribe([this] { OnLevelUp(); }, this);
  if (auto* themes = Global::Themes()) {
    themes->OnThemeSet.Subscribe([this](const Theme& t) { UpdateTheme(t); }, this);
    UpdateTheme(themes->GetCurrentTheme());
  } else {
    UpdateUI();
  }
}

void CardRefresh::OnDestroy() {
  StopRoutine(networkCheckRoutine);
  // These handlers capture this, so they must go before the component does.
  if (auto* themes = Global::Themes()) themes->OnThemeSet.UnsubscribeOwner(this);
  if (levelSystem) levelSystem->onLevelUp.UnsubscribeOwner(this);
}

// Advert availability raises no event here, so it is polled every networkCheckTimer seconds.
eng::Routine CardRefresh::NetworkAdCheck() {
  for (;;) {
    co_await eng::Seconds{networkCheckTimer};
    UpdateUI();
  }
}

void CardRefresh::OnRefreshClick() {
  // The tutorial queues behind whatever is showing; the press goes on.
  if (tutorialManager && !tutorialManager->CardRefreshTutorialSeen()) tutorialManager->ShowCardRefreshTutorial();
  // Stock goes before adverts: with 1 left, this press refreshes and leaves 0, and only the next
  // one can reach the advert.
  if (refreshAvailable > 0) {
    if (auto* gm = GameManager::instance.get()) gm->RefreshCard();
    --refreshAvailable;
    UpdateUI();
    return;
  }
  if (!canWatchAdVideo) return;
  try {
    WatchAdVideo();
  } catch (const std::exception& e) {
    AdvertFailed(e.what());
  } catch (...) {
    AdvertFailed("unknown");
  }
}

void CardRefresh::AdvertFailed(const std::string& what) {
  eng::Log::Error("Error : " + what);
  // This look lasts until the next UpdateUI, which chooses the icons afresh.
  Show(cardRefreshIcon, true);
  Show(cardVideoIcon, false);
}

void CardRefresh::WatchAdVideo() {
  if (!canWatchAdVideo) return;
  // The advert may outlive the scene; its answer then has no button to reach.
  eng::Ref<CardRefresh> self(this);
  eng::PublisherSdk::Get().ShowRewardedVideo([self](bool completed) {
    CardRefresh* button = self.get();
    if (!completed) {
      eng::Log::Info("Player closed the Undo RV before it was completed");
      return;
    }
    // Adds to the stock rather than setting it: a level-up during the advert makes it 1, and the
    // reward then makes it 2.
    if (button) ++button->refreshAvailable;
  });
  // The new refresh shows at the next display refresh, not here.
  UpdateUI();
}

void CardRefresh::UpdateUI() {
  if (cardRefreshCount) cardRefreshCount->text = std::to_string(refreshAvailable);
  bool advert = false;
  if (refreshAvailable > 0) {
    if (background) background->color = activeBG;
  } else {
    // Updated only with an empty stock; a stale value does no harm in OnRefreshClick, which tests
    // the stock first.
    canWatchAdVideo = Global::MarloxAdAvailable;
    advert = canWatchAdVideo;
    if (background) background->color = advert ? AdIconBG : inactiveBG;
  }
  Show(cardRefreshIcon, !advert);
  Show(cardRefreshCount, !advert);
  Show(cardVideoIcon, advert);
}

void CardRefresh::UpdateTheme(const Theme& theme) {
  // A colour the theme leaves clear keeps the button's own.
  auto take = [](eng::Color& field, const eng::Color& c) {
    if (!IsClear(c)) field = c;
  };
  // The three backgrounds must be stored before UpdateUI below paints one of them.
  take(activeBG, theme.RefreshActiveBG);
  take(inactiveBG, theme.RefreshInactiveBG);
  take(AdIconBG, theme.RefreshAdIconBG);
  if (!IsClear(theme.RefreshUIColor)) {
    if (cardRefreshCount) cardRefreshCount->color = theme.RefreshUIColor;
    if (cardVideoIcon) cardVideoIcon->color = theme.RefreshUIColor;
    if (cardRefreshIcon) cardRefreshIcon->color = theme.RefreshUIColor;
  }
  UpdateUI();
}

void CardRefresh::OnLevelUp() {
  // Tops up an empty stock only: 0 becomes 1, while 1 or 2 stays as it is, so unused refreshes
  // don't pile up over levels.
  if (refreshAvailable == 0) refreshAvailable = 1;
}

}  // namespace cascade
