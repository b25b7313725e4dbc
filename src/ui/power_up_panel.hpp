#pragma once
// The introduction of a power-up card (Undo, Wild and Bomby have one), shown
// the first time it is dealt; it counts as seen once closed.
#include <string>

#include "board/card_type.hpp"
#include "platform/core/object.hpp"
#include "popups/popup.hpp"

namespace eng {
class GameObject;
class Image;
class Text;
class LocalizedText;
}  // namespace eng

namespace cascade {

class PowerUpPanel : public CardPopup {
 public:
  eng::Ref<eng::GameObject> Container;
  eng::Ref<eng::LocalizedText> TitleLocalize;
  eng::Ref<eng::LocalizedText> BodyLocalize;
  eng::Ref<eng::Image> PowerUpImage;
  // Taken from the current theme at each showing, so the art is the card as
  // the board draws it: the type icon, or the Wild card's whole face.
  std::string UndoSprite = "UndoIcon";
  std::string WildSprite = "WildIcon";
  std::string BombSprite = "BombyIcon";
  // The picture of the card the icon sits on.
  eng::Ref<eng::Image> CardBody;
  eng::Ref<eng::Image> CardBorder;
  eng::Ref<eng::Text> CardNumber;
  // The value the pictured card shows (an exponent).
  int CardValue = 3;
  eng::Ref<eng::Image> BodyFill;
  eng::Ref<eng::Text> BodyText;
  eng::Ref<eng::Image> BodyOutline;
  eng::Ref<eng::Image> TitleFill;
  eng::Ref<eng::Text> TitleText;
  eng::Ref<eng::Image> TitleOutline;
  eng::Ref<eng::Image> CloseOutline;
  eng::Ref<eng::Image> CloseFill;
  eng::Ref<eng::Image> CloseIcon;  // drawn like the texts, so it shows on a light fill
  CardType PowerUpType = CardType::Normal;
  CardType currentType = CardType::Normal;

  // The type's introduction has been seen.
  static bool Introduced(CardType type);
  static bool UndoIntroduced() { return Introduced(CardType::Undo); }
  static bool WildIntroduced() { return Introduced(CardType::Wild); }
  static bool BombIntroduced() { return Introduced(CardType::Bomby); }

  void Start() override;
  void OnDestroy() override;

  void Set(CardType cardType) { PowerUpType = cardType; }
  void SetCard(CardType type, bool) override { Set(type); }
  void Show() override;
  void Hide() override;
  void ThemeUpdate(const Theme& theme);

 private:
  void DrawCard();
};

}  // namespace cascade
