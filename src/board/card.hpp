#pragma once
// A card: on the board, in a spawn deck, or the base of a column (value 0).
#include <string>
#include <vector>

#include "board/board_rules.hpp"
#include "board/card_type.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/prefab.hpp"
#include "platform/core/routine.hpp"
#include "platform/physics/physics2d.hpp"
#include "platform/tween/tween.hpp"

namespace eng {
class SpriteRenderer;
class TextMesh;
class Animator;
}  // namespace eng

namespace cascade {

class Deck;
class BoardCurrency;
struct BoardLook;

// How the board draws a card of a face in a theme (none: the template's
// names): what a picture of the card outside the board copies.
struct CardArt {
  std::string body;
  eng::Color bodyColor = eng::Color::White();
  std::string border;
  eng::Color borderColor = eng::Color::White();
  std::string number;  // one blank on a Wild card
  eng::Color numberColor = eng::Color::White();
  std::string icon;  // empty: no icon
};
CardArt ArtFor(const BoardLook* look, CardFace face);
// The numeral's ink on the deck's waiting card, whose body is faded to alpha
// over any of grounds: the card's own where it reads at 3:1 on all of them,
// else white or dark, whichever reads better on the worst.
eng::Color WaitingNumberColor(const CardArt& art, const std::vector<eng::Color>& grounds, float alpha);

class Card : public eng::Component {
 public:
  float cardSpeed = 12;
  int value = 1;
  CardType Type = CardType::Normal;
  eng::Vec3 attachOffset{0, -0.7f, 0};
  eng::Vec2 boxSize{2.1f, 2.8f};
  float animSpeedUp = 0.4f;
  float clearWaitTime = 0.5f;
  eng::ContactFilter2D collideLayers;
  int baseNumber = 2;
  int order = 0;
  int column = -1;
  int multiplier = 1;
  int Index = 0;
  eng::Ref<eng::SpriteRenderer> cardDropGlow;
  eng::PrefabRef cardBack;
  eng::Ref<eng::SpriteRenderer> PowerUpIcon;
  bool activated = false;
  eng::Ref<Card> cardAbove;
  eng::Ref<Deck> spawnDeck;
  eng::Ref<eng::SpriteRenderer> body;
  eng::Ref<eng::SpriteRenderer> border;
  eng::Ref<eng::TextMesh> text;
  CardType MergingCardType = CardType::Normal;
  eng::Ref<Card> passCard;
  eng::Vec3 defaultPosition;
  eng::Ref<eng::Animator> anim;
  bool isDragged = false;
  int Flips = 2;
  float FlipTime = 1;
  float ZoomScale = 2;
  float ExplosionDelay = 1;
  eng::Ref<BoardCurrency> m_currencyManager;
  // The drop box; not a declared field of the card but what "its drop box" means.
  eng::Ref<eng::BoxCollider2D> box;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnContactBegin2D(eng::Collider2D& other) override;
  void OnContactEnd2D(eng::Collider2D& other) override;

  // Values and faces.
  void InitValue(int v, Deck* d, CardType type);
  void SetValue(int v);
  void UpdateValue();
  void UpdateTheme(const BoardLook& look);
  int TrueValue() const;
  CardFace Face() const { return {value, Type}; }
  void ChangeOrder(int o);
  // The sorting order of the card's body as drawn; its parts sit just above.
  int DrawOrder() const;
  // A celebrating 2048 draws from at least here: over the board and the
  // decks, under the chain labels and the multiplier badge.
  static constexpr int kCelebrationOrder = 200;
  void SetColumnIndex(int index);

  // Board bookkeeping.
  void Activate();
  void Reset();
  void DeactivateBox();
  void ReactivateBox();
  void ReactivateAboveBox();
  void Translate(eng::Vec3 dir);
  Deck* GetSpawnDeck() const;
  void DisableGlow();
  bool IsColumnBase() const;

  // Spawn deck.
  void SpawnFlip();
  void ResetAnim();
  void SpawnDeckReset();
  void RefreshCard();
  // The deck's waiting card is drawn smaller and faded, so the front card
  // reads as the one to play; it grows into place as it moves up.
  void SetWaiting(bool waiting, float scale, float alpha, bool animate);
  bool Waiting() const { return waiting_; }
  float FaceAlpha() const { return faceAlpha_; }
  // A short wiggle: the answer of the front card to a touch on the waiting one.
  void Nudge();
  bool Nudging() const { return nudge_.active(); }
  // A shake side to side: the answer to a drop the board would not take.
  void Refuse();
  // The point lies on the card as drawn.
  bool Covers(eng::Vec2 world) const;

  // Merging and clearing.
  void CheckMergeCard(Card* card, bool animate);
  void StartMerge();
  void PassToCardAbove();
  void Meld();
  void FinishMerge();
  void IncrementValue();
  void CheckMergeAbove();
  void CheckFlip();
  void Visualize2048();
  void FlipCard2048();
  eng::Routine ClearRow();
  void StartFlipCard();
  // Flips the card away; a quiet one leaves the sound and pulse to what sent it
  // (a bomb sounds once for its whole column).
  void GameOver(bool quiet = false);
  void FlipCard();
  void RemoveCard(bool visual2048);

  // The column ending at this card, from the card on its base up to this one.
  std::vector<CardFace> ColumnFaces() const;
  // Saved-game text of the column ending at this card.
  std::string CollectColumn() const;
  std::string CollectColumnTypes() const;

 private:
  void MarkPowerUp(bool on);
  static constexpr eng::Color kPowerUpRim{1, 0.79f, 0.24f, 1};
  eng::Color themeBorder_ = eng::Color::White();
  eng::Routine Glide(eng::Vec3 target);
  void Attach(Card* target, bool animate);
  void Merge(Card* target);
  void SetBoxEnabled(bool on);
  void SetDrawOrder(int base);
  void PlayState(const std::string& state);
  eng::Color BodyColor() const;
  void ApplyDeckLook(float scale, float alpha);
  eng::RoutineId glide_ = 0;
  eng::Vec3 numberHome_;
  bool waiting_ = false;
  void InkNumber(float alpha);
  float faceAlpha_ = 1;
  eng::TweenHandle lookTween_;
  eng::TweenHandle nudge_;
  bool flipping_ = false;
  bool quietFlip_ = false;
  // Reached 2048 and left its column; its celebration has not begun.
  bool awaiting2048_ = false;
};

}  // namespace cascade
