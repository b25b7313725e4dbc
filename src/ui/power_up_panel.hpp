#pragma once
// The introduction of the Undo, Wild and Bomby cards, shown the first time
// each is dealt; it counts as seen once closed.
#include <string>

#include "board/card_type.hpp"
#include "platform/core/object.hpp"
#include "ui/popup.hpp"

namespace eng {
class GameObject;
class Image;
class Text;
class LocalizedText;
}  // namespace eng

namespace cascade {

class PowerUpPanel : public Popup {
 public:
  eng::Ref<eng::GameObject> Container;
  eng::Ref<eng::LocalizedText> TitleLocalize;
  eng::Ref<eng::LocalizedText> BodyLocalize;
  eng::Ref<eng::Image> PowerUpImage;
  std::string UndoSprite = "UndoIcon";
  std::string WildSprite = "WildIcon";
  std::string BombSprite = "BombyIcon";
  eng::Ref<eng::Image> BodyFill;
  eng::Ref<eng::Text> BodyText;
  eng::Ref<eng::Image> BodyOutline;
  eng::Ref<eng::Image> TitleFill;
  eng::Ref<eng::Text> TitleText;
  eng::Ref<eng::Image> TitleOutline;
  eng::Ref<eng::Image> CloseOutline;
  eng::Ref<eng::Image> CloseFill;
  CardType PowerUpType = CardType::Normal;
  CardType currentType = CardType::Normal;

  static bool UndoIntroduced();
  static bool WildIntroduced();
  static bool BombIntroduced();

  void Start() override;
  void OnDestroy() override;

  void Set(CardType cardType) { PowerUpType = cardType; }
  void Show() override;
  void Hide() override;
  void ThemeUpdate(const Theme& theme);
};

}  // namespace cascade
