#pragma once
// The discard pile: a fixed number of slots, one used per discarded card.
#include <string>
#include <vector>

#include "board/board_services.hpp"
#include "platform/core/math.hpp"

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace eng {
class SpriteRenderer;
class TextMesh;
class BoxCollider2D;
class Transform;
}  // namespace eng

namespace cascade {

class Theme;

class DiscardButton : public BoardDiscardPile {
 public:
  std::vector<eng::Ref<eng::SpriteRenderer>> sR;
  std::vector<eng::Ref<eng::SpriteRenderer>> sRIcons;
  eng::Ref<eng::SpriteRenderer> border;
  eng::Ref<eng::SpriteRenderer> cardDropGlow;
  eng::Ref<eng::TextMesh> discardText;
  float discardTime = 1;
  bool clickable = false;
  int count = 0;
  int limit = 0;
  bool discardable = true;
  eng::Ref<eng::BoxCollider2D> box;
  std::string xSprite = "Close";
  std::string videoSprite = "Advert";
  float networkCheckTimer = 1;
  float _networkCheckTimer = 1;
  bool limitRewardVideo = true;
  int rewardAdWatchLimit = 0;
  int rewardAdWatched = 0;
  std::string rewardAdWatchedID = "DiscardCount";
  // How the pile shows its states (the rules only pick the slot icons'
  // sprites): a free slot is an empty socket with a faint icon, a used one a
  // chip under a clear icon, and a full pile swaps its big icon for a lock.
  std::vector<eng::Ref<eng::SpriteRenderer>> sockets;
  eng::Ref<eng::SpriteRenderer> pileIcon;
  std::string pileSprite = "DiscardIcon";
  std::string fullSprite = "DiscardFull";
  float freeIconAlpha = 0.3f;
  float pileIconAlpha = 0.8f;
  float fullIconAlpha = 0.55f;

  void Awake() override;
  void Start() override;
  void Update() override;

  bool IsClickable() const override { return clickable; }
  bool Discard(eng::Transform& trans) override;
  bool IsDeplete() const override { return count >= limit; }
  bool Takes() const override { return discardable && !IsDeplete(); }
  bool Deplete();
  void Replenish() override;
  void FullReplenish() override;
  void LoadIn(int c) override;
  int GetCount() const override { return count; }
  bool CanWatchAdVideo() const override;
  void WatchRewardVideo() override;
  void OnAdComplete();
  void DisplayDiscardSlot(int slot, bool status);
  void RewardLimitCheck();
  void RewardVideoSpriteCheck();
  // "free", "used" or "refill" (used, and its icon says a refill restores it).
  std::string SlotState(int slot) const;
  void UpdatePileLook();
  void UpdateTheme(const Theme& theme);
  static void UpdateListColor(std::vector<eng::Ref<eng::SpriteRenderer>>& srList, eng::Color color);
  void OnLevelUp();
  void OnGameReset();

  void OnContactBegin2D(eng::Collider2D& other) override;
  void OnContactEnd2D(eng::Collider2D& other) override;

 private:
  eng::Routine Cooldown();
};

}  // namespace cascade
