#include "board/card.hpp"

#include <cmath>

#include "app/global.hpp"
#include "app/singleton.hpp"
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
#include "progression/card_back.hpp"
#include "progression/currency_manager.hpp"
#include "progression/explosion.hpp"
#include "progression/level_system.hpp"
#include "themes/theme_selector.hpp"
#include "ui/popup_manager.hpp"

namespace cascade {

namespace {

constexpr int kBoardLayer = 8;

GameManager* GM() { return GameManager::instance.get(); }

const Theme* CurrentTheme() {
  if (Global::Themes()) return &Global::Themes()->GetCurrentTheme();
  return nullptr;
}

const Theme* DefaultTheme() {
  if (Global::Themes()) return &Global::Themes()->GetDefaultTheme();
  return nullptr;
}

// Per-value lists count only when they hold one entry per value.
bool PerValue(std::size_t n) { return n == static_cast<std::size_t>(Global::cardsInDeck); }

void MakeEffect(const std::string& name, eng::Vec3 at, eng::Color color) {
  auto tmpl = Templates::Find(name);
  if (!tmpl) return;
  auto* fx = eng::engine().Instantiate(tmpl, at);
  if (auto* e = fx->GetComponent<Explosion>()) e->Explode(color, false);
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void Card::Awake() {
  defaultPosition = transform().localPosition;
  anim = GetComponent<eng::Animator>();
  if (!box) box = GetComponent<eng::BoxCollider2D>();
}

void Card::Start() {
  m_currencyManager = Global::Currency();
  if (Global::Themes()) {
    Global::Themes()->OnThemeSet.Subscribe([this](const Theme& t) { UpdateTheme(t); }, this);
    UpdateTheme(Global::Themes()->GetCurrentTheme());
  }
  SetValue(value);
}

void Card::OnDestroy() {
  // A card destroyed while flipping (a scene change, an undo) ends its removal.
  if (flipping_)
    if (auto* gm = GM()) --gm->removalsRunning;
  flipping_ = false;
}

void Card::OnContactBegin2D(eng::Collider2D&) {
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

void Card::UpdateValue() {
  if (value < 1) return;  // column bases are not drawn
  const Theme* theme = CurrentTheme();
  if (Type == CardType::Wild) {
    if (body) {
      body->sprite = theme ? theme->WildIcon : "WildIcon";
      body->color = eng::Color::White();
    }
    if (text) text->text = " ";
  } else {
    std::size_t i = static_cast<std::size_t>(value - 1);
    if (body && theme) {
      if (i < theme->CardColors.size()) body->color = theme->CardColors[i];
      body->sprite = theme->CardBody;
      if (theme->UseCustomSprites && i < theme->CardSprites.size()) {
        body->sprite = theme->CardSprites[i];
        body->color = eng::Color::White();
      } else if (theme->UseCustomColors && i < theme->CardColors.size()) {
        body->color = theme->CardColors[i];
      }
    }
    if (text) {
      if (theme && theme->UseCustomFont && PerValue(theme->cardFontColor.size())) text->color = theme->cardFontColor[i];
      text->text = std::to_string(TrueValue());
    }
  }
  if (PowerUpIcon) {
    std::string icon;
    switch (Type) {
      case CardType::Normal: break;
      case CardType::Undo: icon = theme ? theme->UndoIcon : "UndoIcon"; break;
      case CardType::Rocky: icon = theme ? theme->RockyIcon : "RockyIcon"; break;
      case CardType::Bomby: icon = theme ? theme->BombyIcon : "BombyIcon"; break;
      case CardType::Diamond: icon = theme ? theme->DiamondIcon : "DiamondIcon"; break;
      case CardType::Wild: return;  // keeps whatever icon it had
    }
    PowerUpIcon->sprite = icon;
    PowerUpIcon->SetEnabled(!icon.empty());
  }
}

void Card::UpdateTheme(const Theme& theme) {
  if (border) {
    border->sprite = theme.CardBorderSprite;
    if (PerValue(theme.CardBorderColor.size()) && value > 0)
      border->color = theme.CardBorderColor[value - 1];
    else if (!theme.CardBorderColor.empty())
      border->color = theme.CardBorderColor[0];
  }
  if (text) {
    const Theme* source = theme.UseCustomFont ? &theme : DefaultTheme();
    if (!source) source = &theme;
    text->font = source->font;
    if (theme.UseCustomFont && PerValue(theme.cardFontColor.size()) && value > 0)
      text->color = theme.cardFontColor[value - 1];
    else if (!source->cardFontColor.empty())
      text->color = source->cardFontColor[0];
  }
  if (cardDropGlow) {
    cardDropGlow->color = theme.SecondaryColor;
    if (theme.UseCustomOuterglow) {
      bool slot = GetComponent<CardSlot>() != nullptr;
      cardDropGlow->color = slot ? theme.OpenSlotGlowColor : theme.CardGlowColor;
      const std::string& sprite = slot ? theme.OpenSlotGlowSprite : theme.CardGlowSprite;
      if (!sprite.empty()) cardDropGlow->sprite = sprite;
    }
  }
}

void Card::ChangeOrder(int o) {
  order = o + 3;
  if (body) body->sortingOrder = order;
  if (border) border->sortingOrder = order + 1;
  if (text) text->sortingOrder = order + 2;
  if (PowerUpIcon) PowerUpIcon->sortingOrder = order + 2;
  if (cardDropGlow) cardDropGlow->sortingOrder = order + 2;
}

void Card::SetColumnIndex(int index) {
  if (column < 0) return;
  Index = index;
  if (auto* gm = GM(); gm && column < GameManager::kColumns) gm->ColumnSize[column] = index;
}

// ---------------------------------------------------------------- board bookkeeping

void Card::Activate() {
  activated = true;
  gameObject()->layer = kBoardLayer;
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

void Card::ReactivateBox() {
  SetBoxEnabled(true);
  if (auto* gm = GM(); gm && column >= 0 && column < GameManager::kColumns) gm->slots[column] = this;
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

eng::Routine Card::Glide(eng::Vec3 target) {
  defaultPosition = target;
  for (;;) {
    if (eng::Vec3::Distance(transform().position(), defaultPosition) <= eng::kEpsilon) break;
    if (!isDragged) {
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

void Card::RefreshCard() {
  int v = value;
  for (int i = 0; i < 10 && v == value; ++i) v = GameManager::GetRandomCardValue();
  SetValue(v);
}

// ---------------------------------------------------------------- placing and merging

void Card::CheckMergeCard(Card* card, bool animate) {
  if (!card) return;
  bool merges = card->value == value || card->Type == CardType::Wild || (Type == CardType::Wild && card->value >= 1);
  if (merges)
    Merge(card);
  else
    Attach(card, animate);
}

void Card::Attach(Card* t, bool animate) {
  auto* gm = GM();
  ReactivateAboveBox();
  cardAbove = t;
  t->DeactivateBox();
  if (Global::instance) {
    if (auto* h = Haptics()) h->VibrateNoMerge();
    if (auto* s = Sound()) s->NoMerge();
  }
  ChangeOrder(t->order);
  column = t->column;
  SetColumnIndex(t->Index + 1);
  if (box) box->size = boxSize;
  if (gm && column >= 0 && column < GameManager::kColumns) gm->slots[column] = this;
  transform().SetPosition(t->transform().position() + t->attachOffset);
  defaultPosition = transform().position();
  multiplier = 1;
  if (gm) {
    if (column >= 0 && column < GameManager::kColumns) gm->lockCards[column] = false;
    gm->AnimationInProgress = false;
    gm->CheckGameOver();
  }
  if (animate && anim) anim->SetTrigger("Place");
}

void Card::Merge(Card* t) {
  auto* gm = GM();
  if (Global::instance) {
    if (auto* h = Haptics()) h->VibrateMerge();
    if (t->value == value) {
      if (auto* s = Sound()) s->MergeDefault();
      eng::Log::Info("Played Card");
    }
  }
  if (Type == CardType::Undo || t->Type == CardType::Undo) {
    if (auto* lvl = Singleton<LevelSystem>::instance()) lvl->UndoSpawned = false;
    if (gm) gm->AddUndo();
  }
  if (t->Type == CardType::Wild) t->value = value;
  bool wild = Type == CardType::Wild || t->Type == CardType::Wild;
  if (wild)
    if (auto* s = Sound()) s->MergeWildCard();
  if (Type == CardType::Diamond || t->Type == CardType::Diamond) {
    if (m_currencyManager) m_currencyManager->GainDiamonds(m_currencyManager->m_diamondsOnDiamondCard);
  }
  const Theme* theme = CurrentTheme();
  eng::Color fxColor = eng::Color::White();
  if (theme && value >= 1 && static_cast<std::size_t>(value - 1) < theme->CardColors.size())
    fxColor = theme->CardColors[value - 1];

  if (Type == CardType::Bomby || t->Type == CardType::Bomby) {
    if (column < 0) column = t->column;
    transform().SetPosition(t->transform().position());
    eng::Vec3 bombAt = (Type == CardType::Bomby ? transform().position() : t->transform().position()) +
                       eng::Vec3(0, 0, -40);
    if (gm && gm->PowerUpExplosions && theme) MakeEffect(theme->BombExplosion, bombAt, fxColor);
    if (auto* s = Sound()) s->BombSound();
    if (gm) gm->BombColumn(t->column);
  } else {
    passCard = t;
    ReactivateAboveBox();
    transform().SetPosition(t->transform().position());
    t->MergingCardType = Type;
    if (gm && gm->PowerUpExplosions && wild && theme) MakeEffect(theme->WildCardExplosion, transform().position(), fxColor);
    if (gm && gm->MergeExplosions && Type != CardType::Wild && Type != CardType::Bomby && theme)
      MakeEffect(theme->CardExplosion, transform().position(), fxColor);
    StartMerge();
  }
  defaultPosition = t->defaultPosition;
}

void Card::StartMerge() {
  if (auto* gm = GM()) gm->AnimationInProgress = true;
  if (anim && anim->HasState("Card Move Up"))
    anim->Play("Card Move Up");
  else
    PassToCardAbove();
}

void Card::PassToCardAbove() {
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
  auto* gm = GM();
  if (multiplier >= 2 && gm) gm->SpawnMultiplier(multiplier, transform().position());
  value += 1;
  if (value > 11) return;
  GameManager::CheckHighestValue(value);
  if (gm) gm->ChangeScore(TrueValue() * multiplier);
  if (Type == CardType::Undo || Type == CardType::Diamond || MergingCardType == CardType::Undo ||
      MergingCardType == CardType::Diamond)
    Type = CardType::Normal;
  else if (Type == CardType::Wild)
    Type = MergingCardType;
  UpdateValue();
  ReactivateBox();
}

void Card::CheckMergeAbove() {
  auto* gm = GM();
  if (Card* a = cardAbove.get()) {
    if (a->anim) a->anim->speed = (anim ? anim->speed : 1.0f) + animSpeedUp;
    a->multiplier = multiplier + 1;
    CheckMergeCard(a, false);
    multiplier = 1;
    if (anim) anim->speed = 1;
  } else if (gm) {
    if (column >= 0 && column < GameManager::kColumns) gm->lockCards[column] = false;
    gm->AnimationInProgress = false;
    gm->CheckGameOver();
  }
  CheckFlip();
}

// ---------------------------------------------------------------- 2048

void Card::CheckFlip() {
  if (value < 11) return;
  if (Card* a = cardAbove.get()) {
    a->ReactivateBox();
    a->DisableGlow();
  }
  clearWaitTime = 0;
  if (auto* popups = Singleton<PopupManager>::instance())
    popups->ShowVisual2048(this);
  else
    Visualize2048();
}

void Card::Visualize2048() {
  auto* gm = GM();
  if (Card* a = cardAbove.get()) a->StartRoutine(a->ClearRow());
  ChangeOrder(0);
  if (anim) anim->SetEnabled(false);
  if (gm && column >= 0 && column < GameManager::kColumns) gm->lockCards[column] = true;
  DeactivateBox();
  auto& tr = transform();
  eng::tween::Rotate(tr, {0, 360.0f * Flips, 0}, FlipTime, eng::RotateMode::FastBeyond360);
  eng::tween::Move(tr, {0, 0, 0}, FlipTime);
  float s = tr.localScale.x * ZoomScale;
  eng::tween::Scale(tr, {s, s, s}, FlipTime).OnComplete([this] {
    transform().SetPosition({0, 0, 0});
    transform().localRotation = {};
    eng::tween::ShakeScale(transform(), ExplosionDelay, 0.1f, 2, 0, true);
    Invoke("FlipCard2048", [this] { FlipCard2048(); }, ExplosionDelay);
  });
}

void Card::FlipCard2048() {
  auto* gm = GM();
  if (auto tmpl = cardBack) {
    auto* backObj = eng::engine().Instantiate(tmpl, transform().position());
    backObj->transform().localScale = transform().localScale;
    if (auto* back = backObj->GetComponent<CardBack>()) {
      back->SetExplodeColor(BodyColor());
      back->SetOrder(order);
      back->RemoveCard2048();
    }
  }
  if (Global::instance) {
    if (auto* h = Haptics()) h->Vibrate2048();
    if (auto* s = Sound()) s->Merge2048();
  }
  if (gm && value > 9 && !gm->endGame) {
    if (column >= 0 && column < GameManager::kColumns) gm->lockCards[column] = false;
    if (gm->VFX2048MergeWithScore) gm->IncrementMultiplier();
  }
  RemoveCard(true);
}

eng::Routine Card::ClearRow() {
  GameManager::RemovalGuard busy(GM());
  co_await eng::Seconds{clearWaitTime};
  if (anim) {
    StartFlipCard();
    if (Card* a = cardAbove.get()) a->StartRoutine(a->ClearRow());
  } else {
    ReactivateBox();
    DisableGlow();
    if (auto* gm = GM(); gm && column >= 0 && column < GameManager::kColumns) gm->ColumnSize[column] = 0;
  }
}

void Card::StartFlipCard() {
  if (auto* gm = GM()) ++gm->removalsRunning;  // until FlipCard takes the card away
  flipping_ = true;
  if (anim && anim->HasState("Card Flip"))
    anim->Play("Card Flip");
  else
    FlipCard();
}

void Card::GameOver() { StartFlipCard(); }

eng::Color Card::BodyColor() const { return body ? body->color : eng::Color::White(); }

void Card::FlipCard() {
  auto* gm = GM();
  if (flipping_ && gm) --gm->removalsRunning;
  flipping_ = false;
  if (auto tmpl = cardBack) {
    auto* backObj = eng::engine().Instantiate(tmpl, transform().position());
    backObj->transform().localScale = backObj->transform().localScale * ZoomScale;
    if (auto* back = backObj->GetComponent<CardBack>()) back->StartExplode(order, BodyColor());
  }
  if (Global::instance) {
    if (auto* h = Haptics()) h->Vibrate2048();
    if (auto* s = Sound()) s->Merge2048();
  }
  if (gm && value > 9 && !gm->endGame) {
    if (column >= 0 && column < GameManager::kColumns) gm->lockCards[column] = false;
    gm->IncrementMultiplier();
  }
  RemoveCard(false);
}

void Card::RemoveCard(bool visual2048) {
  if (visual2048)
    if (auto* popups = Singleton<PopupManager>::instance()) popups->OnComplete(this);
  eng::engine().Destroy(gameObject());
}

// ---------------------------------------------------------------- saved-game text

std::string Card::CollectColumn() const {
  if (!cardAbove) return "";
  return cardAbove->CollectColumn() + "," + std::to_string(value);
}

std::string Card::CollectColumnTypes() const {
  if (!cardAbove) return "";
  return cardAbove->CollectColumnTypes() + "," + std::to_string(ToInt(Type));
}

}  // namespace cascade
