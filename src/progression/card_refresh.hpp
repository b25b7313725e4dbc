#pragma once
// The card refresh button on the board: re-rolls the spawn deck from a small
// stock, and offers a rewarded advert for one more when the stock is empty.
#include <string>

#include "board/board_services.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace eng {
class SpriteRenderer;
class TextMesh;
class BoxCollider2D;
}  // namespace eng

namespace cascade {

class Theme;
class LevelSystem;

class CardRefresh : public BoardCardRefresh {
 public:
  eng::Ref<BoardTutorials> tutorialManager;
  eng::Ref<eng::SpriteRenderer> background;
  eng::Ref<eng::SpriteRenderer> cardRefreshIcon;
  eng::Ref<eng::SpriteRenderer> cardVideoIcon;
  eng::Ref<eng::TextMesh> cardRefreshCount;
  eng::Ref<eng::BoxCollider2D> boxCollider;
  eng::Ref<LevelSystem> levelSystem;
  float networkCheckTimer = 1;
  eng::Color activeBG{0.3f, 0.76f, 0.54f, 1};
  eng::Color inactiveBG{0.23f, 0.27f, 0.38f, 1};
  eng::Color AdIconBG{0.95f, 0.65f, 0.25f, 1};
  // Not saved: every load of the game scene starts with this.
  int refreshAvailable = 1;
  eng::RoutineId networkCheckRoutine{};
  bool enableCardRefresh = false;
  bool canWatchAdVideo = false;

  void Start() override;
  void OnDestroy() override;

  void OnRefreshClick() override;
  void WatchAdVideo();
  void UpdateUI();
  void UpdateTheme(const Theme& theme);
  void OnLevelUp();

 private:
  eng::Routine NetworkAdCheck();
  // The advert request threw: the button goes back to the refresh symbol.
  void AdvertFailed(const std::string& what);
};

}  // namespace cascade
