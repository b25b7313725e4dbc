#include "board/card.hpp"

#include <algorithm>
#include <cmath>

#include "app/global.hpp"
#include "app/singleton.hpp"
#include "board/board_services.hpp"
#include "board/card_slot.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "board/templates.hpp"
#include "feedback/feedback.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/renderers.hpp"
#include "platform/tween/tween.hpp"

namespace cascade {

namespace {

GameManager* GM() { return GameManager::instance.get(); }

// Null without a theme selector; cards then draw with the template's names.
const BoardLook* CurrentLook() {
  if (auto* themes = BoardThemes::registered.get()) return &themes->CurrentLook();
  return nullptr;
}

// Per-value lists count only when they hold one entry per value.
bool PerValue(std::size_t n) { return n == static_cast<std::size_t>(Global::cardsInDeck); }

void MakeEffect(const std::string& name, eng::Vec3 at, eng::Color color) {
  auto tmpl = Templates::Find(name);
  if (!tmpl) return;
  auto* fx = eng::engine().Instantiate(tmpl, at);
  if (auto* e = fx->GetComponent<BoardExplosion>()) e->Explode(color, false);
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void Card::Awake() {
  defaultPosition = transform().localPosition;
  anim = GetComponent<eng::Animator>();
  if (!box) box = GetComponent<eng::BoxCollider2D>();
  // UpdateValue measures its sideways shift from this spot each time, so repeated updates do not
  // add up.
  if (text) numberHome_ = text->transform().localPosition;
}

void Card::Start() {
  m_currencyManager = BoardCurrency::registered;
  if (auto* themes = BoardThemes::registered.get()) {
    // The subscription reports later theme changes only, so the current look is applied by hand
    // right after.
    themes->OnLookSet([this](const BoardLook& look) { UpdateTheme(look); }, this);
    UpdateTheme(themes->CurrentLook());
  }
  SetValue(value);
}

void Card::OnDestroy() {
  // A card destroyed while flipping (a scene change, an undo) ends its removal.
  if (flipping_)
    if (auto* gm = GM()) gm->RemovalEnded();
  flipping_ = false;
  // A 2048 gone before its celebration began will never clear its column.
  if (awaiting2048_)
    if (auto* gm = GM()) gm->SetColumnBusy(column, false);
  awaiting2048_ = false;
}

void Card::OnContactBegin2D(eng::Collider2D&) {
  // A card that belongs to no column has column -1 and does not light up.
  if (column == -1) return;
  if (cardDropGlow) cardDropGlow->SetEnabled(true);
  if (auto* s = Sound()) s->OuterGlow();
  if (auto* h = Haptics()) h->VibrateOuterGlow();
}

void Card::OnContactEnd2D(eng::Collider2D&) { DisableGlow(); }

// ---------------------------------------------------------------- values and faces

void Card::InitValue(int v, Deck* d, CardType type) {
  gameObject()->name = eng::Str("Card ", static_cast<long long>(std::pow(2.0, v)));
  anim = GetComponent<eng::Animator>();
  // The type goes in before SetValue, whose redraw picks the face by it.
  Type = type;
  SetValue(v);
  spawnDeck = d;
}

void Card::SetValue(int v) {
  value = v;
  UpdateValue();
}

int Card::TrueValue() const {
  return static_cast<int>(std::pow(static_cast<float>(baseNumber), static_cast<float>(value)));
}

CardArt ArtFor(const BoardLook* look, CardFace face) {
  CardArt a;
  const CardTypeInfo* info = InfoOf(face.type);
  const std::string icon = !info ? std::string()
                           : look ? look->TypeIcons[*PowerUpIndex(face.type)]
                                  : std::string(info->name) + "Icon";
  if (info && info->wholeFace) {
    a.body = icon;
    a.number = " ";
  } else {
    a.icon = icon;
    a.number = std::to_string(FaceValue(face.value));
    a.body = look ? look->CardBody : "CardBody";
  }
  if (!look || face.value < 1) return a;
  std::size_t i = static_cast<std::size_t>(face.value - 1);
  if (face.type != CardType::Wild && i < look->CardColors.size()) a.bodyColor = look->CardColors[i];
  if (face.type != CardType::Wild && look->UseCustomSprites && i < look->CardSprites.size()) {
    a.body = look->CardSprites[i];
    a.bodyColor = eng::Color::White();
  }
  a.border = look->CardBorderSprite;
  if (PerValue(look->CardBorderColor.size()))
    a.borderColor = look->CardBorderColor[i];
  else if (!look->CardBorderColor.empty())
    a.borderColor = look->CardBorderColor[0];
  if (look->UseCustomFont && PerValue(look->cardFontColor.size()))
    a.numberColor = look->cardFontColor[i];
  else if (!look->cardFontColor.empty())
    a.numberColor = look->cardFontColor[0];
  return a;
}

eng::Color WaitingNumberColor(const CardArt& art, const std::vector<eng::Color>& grounds, float alpha) {
  auto worst = [&](eng::Color ink) {
    float low = 21;
    for (eng::Color g : grounds) low = std::min(low, eng::Contrast(ink, eng::Color::Lerp(g, art.bodyColor, alpha)));
    return low;
  };
  if (worst(art.numberColor) >= 3) return art.numberColor;
  const eng::Color white = eng::Color::White(), dark{0.1f, 0.12f, 0.18f, 1};
  return worst(white) >= worst(dark) ? white : dark;
}

void Card::UpdateValue() {
  if (value < 1) return;  // column bases are not drawn
  const BoardLook* look = CurrentLook();
  const CardArt art = ArtFor(look, Face());
  if (Type == CardType::Wild) {
    if (body) {
      body->sprite = art.body;
      body->color = eng::Color::White();
    }
    if (text) text->text = art.number;
  } else {
    std::size_t i = static_cast<std::size_t>(value - 1);
    if (body && look) {
      // A colour list too short for the value leaves the colour as it was.
      if (i < look->CardColors.size() || (look->UseCustomSprites && i < look->CardSprites.size()))
        body->color = art.bodyColor;
      body->sprite = art.body;
    }
    if (text) {
      if (look && look->UseCustomFont && PerValue(look->cardFontColor.size())) text->color = art.numberColor;
      text->text = std::to_string(TrueValue());
      if (waiting_) InkNumber(faceAlpha_);
    }
  }
  if (PowerUpIcon) {
    if (Type == CardType::Wild) return;  // keeps whatever icon it had
    PowerUpIcon->sprite = art.icon;
    PowerUpIcon->SetEnabled(!art.icon.empty());
    MarkPowerUp(!art.icon.empty());
    if (text) {
      // Numbers of two digits and more step aside for the (enlarged) badge in the corner.
      int digits = static_cast<int>(text->text.size());
      float aside = art.icon.empty() ? 0 : 0.16f * static_cast<float>(std::max(0, digits - 1));
      text->transform().localPosition = numberHome_ - eng::Vec3(aside, 0, 0);
    }
  }
}

void Card::UpdateTheme(const BoardLook& look) {
  if (border) {
    border->sprite = look.CardBorderSprite;
    if (PerValue(look.CardBorderColor.size()) && value > 0)
      border->color = look.CardBorderColor[value - 1];
    else if (!look.CardBorderColor.empty())
      border->color = look.CardBorderColor[0];
    themeBorder_ = border->color;
  }
  MarkPowerUp(PowerUpIcon && PowerUpIcon->enabled());
  if (text) {
    // Without a custom font the look already carries the default theme's.
    text->font = look.font;
    if (look.UseCustomFont && PerValue(look.cardFontColor.size()) && value > 0)
      text->color = look.cardFontColor[value - 1];
    else if (!look.cardFontColor.empty())
      text->color = look.cardFontColor[0];
    if (waiting_) InkNumber(faceAlpha_);
  }
  if (cardDropGlow) {
    cardDropGlow->color = look.SecondaryColor;
    if (look.UseCustomOuterglow) {
      bool slot = GetComponent<CardSlot>() != nullptr;
      cardDropGlow->color = slot ? look.OpenSlotGlowColor : look.CardGlowColor;
      const std::string& sprite = slot ? look.OpenSlotGlowSprite : look.CardGlowSprite;
      if (!sprite.empty()) cardDropGlow->sprite = sprite;
    }
  }
}

// A power-up card wears a gold rim and a larger badge: on a column only a
// card's top strip shows, and the corner badge alone was easy to miss.
void Card::MarkPowerUp(bool on) {
  if (border) border->color = on ? kPowerUpRim : themeBorder_;
  if (PowerUpIcon) {
    auto& tr = PowerUpIcon->transform();
    tr.localScale = on ? eng::Vec3{1.3f, 1.3f, 1} : eng::Vec3{1, 1, 1};
  }
}

void Card::ChangeOrder(int o) {
  // Each card takes three layers for body, border and number, hence the step of 3: on a card of
  // order 3 (layers 3 to 5) the next one gets 6 to 8.
  order = o + 3;
  SetDrawOrder(order);
}

void Card::SetDrawOrder(int base) {
  if (body) body->sortingOrder = base;
  if (border) border->sortingOrder = base + 1;
  if (text) text->sortingOrder = base + 2;
  if (PowerUpIcon) PowerUpIcon->sortingOrder = base + 2;
  // The glow is a halo round the card, never a wash over its number: a card
  // lit while it merges keeps its number readable.
  if (cardDropGlow) cardDropGlow->sortingOrder = base - 1;
}

// Reads the body's live order because a celebration raises the drawing order and leaves order low.
int Card::DrawOrder() const { return body ? body->sortingOrder : order; }

// The index given to a column's last card is also the column's size, so both are set together; a
// card with no column changes neither.
void Card::SetColumnIndex(int index) {
  if (column < 0) return;
  Index = index;
  if (auto* gm = GM()) gm->SetColumnSize(column, index);
}

// ---------------------------------------------------------------- board bookkeeping

void Card::Activate() {
  activated = true;
  gameObject()->layer = GameManager::kBoardLayer;
}

void Card::Reset() {
  transform().SetPosition(defaultPosition);
  activated = false;
  DisableGlow();
  if (cardAbove) {
    cardAbove->SetBoxEnabled(false);
    cardAbove->DisableGlow();
  }
}

void Card::SetBoxEnabled(bool on) {
  if (box) box->SetEnabled(on);
}

void Card::DeactivateBox() {
  SetBoxEnabled(false);
  if (box) box->size = boxSize;
}

// Besides taking contacts again, the card becomes its column's last card, so call this only when
// nothing lies on it any more.
void Card::ReactivateBox() {
  SetBoxEnabled(true);
  if (auto* gm = GM()) gm->SetColumnLast(column, this);
}

void Card::ReactivateAboveBox() {
  if (cardAbove) cardAbove->ReactivateBox();
}

bool Card::IsColumnBase() const { return value <= 0; }

void Card::Translate(eng::Vec3 dir) {
  eng::Vec3 target = transform().position() + dir;
  if (glide_) StopRoutine(glide_);
  glide_ = StartRoutine(Glide(target));
  defaultPosition = defaultPosition + dir;
}

// Reads defaultPosition afresh each frame, so a new resting place set on the way redirects the
// glide. While the card is dragged it only waits, then carries on from wherever the card was let
// go.
eng::Routine Card::Glide(eng::Vec3 target) {
  defaultPosition = target;
  for (;;) {
    if (eng::Vec3::Distance(transform().position(), defaultPosition) <= eng::kEpsilon) break;
    if (!isDragged) {
      // The share of the remaining distance covered in one frame: a speed of 10 at 0.02 seconds
      // gives a fifth, so the card slows as it nears its place.
      float t = eng::time().deltaTime * cardSpeed;
      eng::Vec3 p = transform().position();
      // The last step lands exactly, so the glide always ends.
      transform().SetPosition(t >= 1 || eng::Vec3::Distance(p, defaultPosition) < 1e-4f
                                  ? defaultPosition
                                  : eng::Vec3::Lerp(p, defaultPosition, t));
    }
    co_await eng::EndOfFrame{};
  }
}

Deck* Card::GetSpawnDeck() const { return spawnDeck.get(); }

void Card::DisableGlow() {
  if (cardDropGlow) cardDropGlow->SetEnabled(false);
}

// ---------------------------------------------------------------- spawn deck

void Card::PlayState(const std::string& state) {
  if (anim) anim->Play(state);
}

void Card::SpawnFlip() {
  // Brings the parked card into view at its deck as it flips in.
  if (spawnDeck) transform().SetPosition(spawnDeck->transform().position());
  if (anim && anim->HasState("Card Flip Spawn"))
    anim->Play("Card Flip Spawn");
  else
    SpawnDeckReset();
}

void Card::ResetAnim() { PlayState("Card Idle"); }

void Card::SpawnDeckReset() {
  ResetAnim();
  if (spawnDeck) spawnDeck->Reset();
}

// Draws until the value differs, but at most ten times so that it cannot loop for ever; after ten
// equal draws the card keeps its value.
void Card::RefreshCard() {
  int v = value;
  for (int i = 0; i < 10 && v == value; ++i) v = GameManager::GetRandomCardValue();
  SetValue(v);
}

void Card::SetWaiting(bool waiting, float scale, float alpha, bool animate) {
  if (waiting == waiting_ && !animate) return;
  waiting_ = waiting;
  const float toScale = waiting ? scale : 1, toAlpha = waiting ? alpha : 1;
  lookTween_.Kill();
  // Starting from the look as it stands now lets a change of state halfway through a fade go on
  // without a jump.
  const float fromScale = transform().localScale.x, fromAlpha = faceAlpha_;
  if (!animate || (fromScale == toScale && fromAlpha == toAlpha)) {
    ApplyDeckLook(toScale, toAlpha);
    return;
  }
  constexpr float kSeconds = 0.16f;  // about the glide from the back to the front
  lookTween_ = eng::tween::Float(this, 0, 1, kSeconds, [=, this](float t) {
    ApplyDeckLook(fromScale + (toScale - fromScale) * t, fromAlpha + (toAlpha - fromAlpha) * t);
  });
}

void Card::ApplyDeckLook(float scale, float alpha) {
  transform().localScale = {scale, scale, 1};
  faceAlpha_ = alpha;
  // The parts carry no animator of their own, so their pose alpha is free for the fade.
  eng::Component* parts[] = {body.get(), border.get(), PowerUpIcon.get()};
  for (eng::Component* part : parts)
    if (part) part->transform().visual.alpha = alpha;
  InkNumber(alpha);
}

// The numeral stays whole on a faded card, in an ink that reads on its body.
void Card::InkNumber(float alpha) {
  if (!text) return;
  const BoardLook* look = CurrentLook();
  if (!look || value < 1 || Type == CardType::Wild || look->cardFontColor.empty()) {
    text->transform().visual.alpha = alpha;
    return;
  }
  const CardArt art = ArtFor(look, Face());
  text->transform().visual.alpha = 1;
  text->color = alpha < 1 ? WaitingNumberColor(art, look->BackgroundColors, alpha) : art.numberColor;
}

void Card::Nudge() {
  if (nudge_.active()) return;
  constexpr float kDegrees = 7, kSeconds = 0.32f;
  // Two swings that die away and end exactly upright; no random draw, so play stays the same.
  nudge_ = eng::tween::Float(this, 0, 1, kSeconds, [this](float t) {
    // The sine makes two full swings while the factor 1 - t shrinks them: at t = 0.125 the angle
    // is 7 * 0.875, about 6.1 degrees.
    float angle = t >= 1 ? 0 : kDegrees * std::sin(t * 4 * 3.14159265f) * (1 - t);
    transform().SetLocalEulerAngles({0, 0, angle});
  });
}

void Card::Refuse() {
  nudge_.Kill();
  transform().SetLocalEulerAngles({0, 0, 0});
  constexpr float kReach = 0.2f, kSeconds = 0.3f;
  const eng::Vec3 home = transform().position();
  // Three swings that die away and end where they began; no random draw, so
  // play stays the same. A card picked up again is the finger's.
  nudge_ = eng::tween::Float(this, 0, 1, kSeconds, [this, home](float t) {
    if (isDragged || activated) return;
    float dx = t >= 1 ? 0 : kReach * std::sin(t * 6 * 3.14159265f) * (1 - t);
    transform().SetPosition(home + eng::Vec3(dx, 0, 0));
  });
}

bool Card::Covers(eng::Vec2 world) const {
  if (!body) return false;
  // Half the drawn size on each side of the centre: a body 2 wide at scale 0.5 reaches 0.5 each
  // way, edges included.
  eng::Vec2 half = body->size * (0.5f * transform().localScale.x);
  eng::Vec3 at = transform().position();
  return std::abs(world.x - at.x) <= half.x && std::abs(world.y - at.y) <= half.y;
}

// ---------------------------------------------------------------- placing and merging

void Card::CheckMergeCard(Card* card, bool animate) {
  if (!card) return;
  if (EqualOrWildOnCard(Face(), card->Face()))
    Merge(card);
  else
    Attach(card, animate);
}

void Card::Attach(Card* t, bool animate) {
  auto* gm = GM();
  // Must come before cardAbove changes, as it frees the card this one lay on until now. At the end
  // of a chain that card is t itself, so DeactivateBox and SetColumnLast further down have to
  // follow and take it back.
  ReactivateAboveBox();
  cardAbove = t;
  t->DeactivateBox();
  if (Global::instance) {
    if (auto* h = Haptics()) h->VibrateNoMerge();
    if (auto* s = Sound()) s->NoMerge();
  }
  ChangeOrder(t->order);
  // The column is set first because SetColumnIndex ignores a card without one.
  column = t->column;
  SetColumnIndex(t->Index + 1);
  if (box) box->size = boxSize;
  if (gm) gm->SetColumnLast(column, this);
  transform().SetPosition(t->transform().position() + t->attachOffset);
  defaultPosition = transform().position();
  multiplier = 1;
  if (gm) gm->SettleColumn(column);
  if (animate && anim) anim->SetTrigger("Place");
}

void Card::Merge(Card* t) {
  auto* gm = GM();
  const MergeOutcome outcome = MergeOf({value, Type}, {t->value, t->Type});
  if (Global::instance) {
    if (auto* h = Haptics()) h->VibrateMerge();
    if (outcome.sameValue) {
      if (auto* s = Sound()) s->MergeDefault();
      eng::Log::Info("Played Card");
    }
  }
  if (t->Type == CardType::Wild) t->value = value;
  if (outcome.wild)
    if (auto* s = Sound()) s->MergeWildCard();
  if (outcome.paysDiamonds) {
    // A card made before the scene's currency manager started took no reference.
    if (!m_currencyManager) m_currencyManager = BoardCurrency::registered;
    if (m_currencyManager) m_currencyManager->PayDiamondCard(transform().position());
  }
  const BoardLook* look = CurrentLook();
  const PlayTuning* tuning = gm ? &gm->play : nullptr;
  eng::Color fxColor = eng::Color::White();
  if (look && value >= 1 && static_cast<std::size_t>(value - 1) < look->CardColors.size())
    fxColor = look->CardColors[value - 1];

  if (outcome.bomb) {
    if (column < 0) column = t->column;
    transform().SetPosition(t->transform().position());
    eng::Vec3 bombAt = (Type == CardType::Bomby ? transform().position() : t->transform().position()) +
                       eng::Vec3(0, 0, -40);
    if (tuning && tuning->PowerUpExplosions && look) MakeEffect(look->BombExplosion, bombAt, fxColor);
    if (auto* s = Sound()) s->BombSound();
  } else {
    passCard = t;
    ReactivateAboveBox();
    transform().SetPosition(t->transform().position());
    t->MergingCardType = Type;
    if (tuning && tuning->PowerUpExplosions && outcome.wild && look)
      MakeEffect(look->WildCardExplosion, transform().position(), fxColor);
    if (tuning && tuning->MergeExplosions && outcome.mergeBurst && look)
      MakeEffect(look->CardExplosion, transform().position(), fxColor);
  }
  // The board's part of the step, in one call: an undo charge, the paid
  // Diamonds, the bombed column or the chain that now runs.
  if (gm) gm->MergeStep(*this, *t, outcome);
  if (!outcome.bomb) StartMerge();
  defaultPosition = t->defaultPosition;
}

void Card::StartMerge() {
  if (anim && anim->HasState("Card Move Up"))
    anim->Play("Card Move Up");
  else
    PassToCardAbove();
}

void Card::PassToCardAbove() {
  // Meld goes first: without animations it runs the rest of the chain within this call, and only
  // then is this card destroyed.
  if (passCard) passCard->Meld();
  RemoveCard(false);
}

void Card::Meld() {
  if (anim && anim->HasState("Card Shrink"))
    anim->Play("Card Shrink");
  else
    FinishMerge();
}

void Card::FinishMerge() {
  IncrementValue();
  if (anim && anim->HasState("Card Grow"))
    anim->Play("Card Grow");
  else
    CheckMergeAbove();
}

void Card::IncrementValue() {
  value += 1;
  // The chain's label, the highest card and the points, in one call.
  if (auto* gm = GM()) gm->MergeGrew(*this);
  if (value > kTopValue) return;
  Type = MergedType(Type, MergingCardType);
  UpdateValue();
  ReactivateBox();
}

void Card::CheckMergeAbove() {
  auto* gm = GM();
  if (Card* a = cardAbove.get()) {
    if (a->anim) a->anim->speed = (anim ? anim->speed : 1.0f) + animSpeedUp;
    // Handed on before the test below, since IncrementValue on the neighbour scores with it.
    a->multiplier = multiplier + 1;
    CheckMergeCard(a, false);
    multiplier = 1;
    if (anim) anim->speed = 1;
  } else if (gm) {
    gm->SettleColumn(column);
  }
  CheckFlip();
}

// ---------------------------------------------------------------- saved-game text

std::vector<CardFace> Card::ColumnFaces() const {
  // Only the column base (or a card whose link is gone) has nothing above it.
  std::vector<CardFace> faces;
  // Called on the last card, this walks to the base, leaves the base out and then reverses: an 8
  // on the base with a 4 on it gives values 3 and 2, and the text ",3,2".
  for (const Card* k = this; k->cardAbove; k = k->cardAbove.get()) faces.push_back(k->Face());
  return {faces.rbegin(), faces.rend()};
}

std::string Card::CollectColumn() const { return ColumnText(ColumnFaces()); }

std::string Card::CollectColumnTypes() const { return ColumnTypeText(ColumnFaces()); }

}  // namespace cascade
