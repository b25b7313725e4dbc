#include "ui/tutorial_panel.hpp"

#include <algorithm>
#include <cmath>

#include "app/singleton.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/i18n/localized_text.hpp"
#include "platform/render/camera.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/ui.hpp"

namespace cascade {

namespace {

// The fourth field is the preference key and must match the one TutorialManager reads, or the
// tutorial would keep being asked for. The last field tells whether the hand is shown.
constexpr TutorialInfo kTutorials[] = {
    {TutorialType::FirstGame, "FirstGame", "OneCardTutorial", "TutorialSeen", true},
    {TutorialType::ClassicSolitaire, "ClassicSolitaire", "ClassicSolitaire", "ClassicSolitaireSeen", false},
    {TutorialType::Halloween, "Halloween", "HalloweenPopup", "HalloweenSeen", false},
    {TutorialType::CardRefresh, "CardRefresh", "CardRefreshPopup", "CardRefreshSeen", false},
};

// Eases in and out: 0.25 gives about 0.16, 0.5 gives 0.5. The clamp lets callers pass times before
// or after the movement.
float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The column the front card would best go to: one it merges onto, else the
// emptiest, leftmost first; -1 when every column is full or busy.
int TargetColumn(const GameManager& gm, const BoardState& board, CardFace front) {
  int best = -1;
  std::size_t fewest = 0;
  for (int c = 0; c < GameManager::kColumns; ++c) {
    if (!gm.slots[c] || gm.GetLockCards()[c]) continue;
    const auto& column = board.columns[c];
    if (!column.empty() && EqualOrHeldWild(front, column.back())) return c;
    if (static_cast<int>(column.size()) >= gm.MaxColumnSize) continue;
    if (best < 0 || column.size() < fewest) {
      best = c;
      fewest = column.size();
    }
  }
  return best;
}

}  // namespace

const TutorialInfo* TutorialFor(TutorialType type) {
  for (const auto& t : kTutorials)
    if (t.type == type) return &t;
  return nullptr;
}

const TutorialInfo* TutorialNamed(std::string_view name) {
  for (const auto& t : kTutorials)
    if (name == t.name) return &t;
  return nullptr;
}

void InteractiveTutorialPanel::Awake() {
  if (!Container) Container = gameObject();
}

void InteractiveTutorialPanel::Set(::cascade::TutorialType type) {
  TutorialType = type;
  const TutorialInfo* info = TutorialFor(type);
  // An unlisted type is neither marked nor queued, but TutorialType already holds it for Show to
  // fall back on.
  if (!info) return;
  eng::PlayerPrefs::SetInt(info->key, 1);
  waiting_.push_back(type);
  // On screen already: it keeps its own text; this one shows when its turn comes.
  if (shown_) return;
  if (HandImage) HandImage->gameObject()->SetActive(info->hand);
  if (LocalizeText) LocalizeText->SetTerm(info->term);
}

void InteractiveTutorialPanel::Show() {
  if (!waiting_.empty()) {
    current_ = waiting_.front();
    waiting_.pop_front();
  } else {
    current_ = TutorialType;
  }
  const TutorialInfo* info = TutorialFor(current_);
  bool hand = info && info->hand;
  // Set again although Set did it already: a later request may have replaced the text while this
  // one waited.
  if (info && LocalizeText) LocalizeText->SetTerm(info->term);
  if (HandImage) HandImage->gameObject()->SetActive(hand);
  if (Window) Window->anchoredPosition = hand ? handWindowPosition : windowPosition;
  if (Dim) Dim->color = hand ? handDimColor : dimColor;
  shown_ = true;
  handTime_ = 0;
  if (Container) Container->SetActive(true);
  // Placed at once, so the first frame doesn't show the hand where it last stood.
  PlaceHand();
  if (auto* gm = GameManager::instance.get()) gm->BlockInput = true;
}

void InteractiveTutorialPanel::Hide() {
  shown_ = false;
  if (Container) Container->SetActive(false);
  if (auto* gm = GameManager::instance.get()) gm->BlockInput = false;
  ReportHidden();
}

void InteractiveTutorialPanel::Update() {
  if (!shown_) return;
  // Unscaled time keeps the hand moving even when game time is stopped.
  handTime_ += eng::time().unscaledDeltaTime;
  PlaceHand();
}

bool InteractiveTutorialPanel::HandPath(eng::Vec2& from, eng::Vec2& to) const {
  GameManager* gm = GameManager::instance.get();
  eng::Camera* cam = eng::Camera::main();
  if (!gm || !cam || gm->GetDecks().empty() || !gm->GetDecks()[0]) return false;
  Deck* deck = gm->GetDecks()[0].get();
  if (deck->cards.empty() || !deck->cards.front()) return false;
  Card* card = deck->cards.front().get();
  int column = TargetColumn(*gm, gm->Board(), card->Face());
  if (column < 0) return false;
  auto screen = [cam](eng::Vec3 world) {
    eng::Vec3 s = cam->WorldToScreenPoint(world);
    return eng::Vec2{s.x, s.y};
  };
  // Where the front card rests, not where its deal animation has it now (nor
  // the deck's own place, which is the waiting card's).
  from = screen(card->defaultPosition);
  to = screen(gm->slots[column]->transform().position());
  return true;
}

// Rests on the card, presses, drags to the column, lets go and fades, then again.
void InteractiveTutorialPanel::PlaceHand() {
  if (!HandImage || !HandImage->gameObject()->activeSelf()) return;
  auto* rt = HandImage->rectTransform();
  // The hand fades through a group of its own, which takes no touches.
  auto* group = HandImage->GetComponent<eng::CanvasGroup>();
  if (!group) {
    group = &HandImage->gameObject()->AddComponent<eng::CanvasGroup>();
    group->blocksRaycasts = false;
  }
  eng::Vec2 from, to;
  if (!rt || !HandPath(from, to)) {
    // Made transparent rather than inactive: an inactive hand would stop at the first check above
    // and not come back when a path appears.
    if (group) group->alpha = 0;
    return;
  }
  // The lower bound keeps a zero or negative period out of the division.
  float period = std::max(handPeriod, 0.1f);
  float t = std::fmod(handTime_, period) / period;
  // The drag fills the middle half of the cycle: 0 up to t = 0.25, halfway at 0.5, 1 from 0.75 on.
  float travel = Smooth((t - 0.25f) / 0.5f);
  // Fully pressed before the drag starts at 0.25 and released only after it ends at 0.75; at t =
  // 0.2 the press is half done.
  float press = t < 0.15f ? 0 : t < 0.25f ? (t - 0.15f) / 0.1f : t < 0.75f ? 1 : 1 - std::clamp((t - 0.75f) / 0.1f, 0.0f, 1.0f);
  // Invisible at both ends of the cycle, which hides the jump back from the column to the card.
  float alpha = t < 0.12f ? t / 0.12f : t > 0.85f ? std::max(0.0f, 1 - (t - 0.85f) / 0.15f) : 1;
  eng::Vec2 tip = from + (to - from) * travel;

  // The fingertip onto the point: the hand's anchor point in its parent's
  // screen rect, and the parent's pixels per reference unit.
  eng::Vec2 anchor{0, 0}, scale{1, 1};
  if (auto* parent = rt->parentRect()) {
    eng::Rect2 r = parent->ScreenRect();
    anchor = r.min + eng::Vec2{(r.max.x - r.min.x) * rt->anchorMin.x, (r.max.y - r.min.y) * rt->anchorMin.y};
    scale = parent->ScreenScale();
  } else if (auto* canvas = rt->canvas()) {
    // With no parent rect the anchor stays at the screen's origin and the canvas gives the scale.
    float f = canvas->scaleFactor();
    scale = {f, f};
  }
  float s = 1 - 0.12f * press;
  eng::Vec2 size = rt->size();
  // Pixels to reference units: 300 pixels from the anchor at scale 1.5 is 200. The tiny minimum
  // guards against a zero scale.
  eng::Vec2 local{(tip.x - anchor.x) / std::max(scale.x, 1e-4f), (tip.y - anchor.y) / std::max(scale.y, 1e-4f)};
  // The tip's offset shrinks with the hand, so the tip stays on the point during a press. With
  // width 100 and handTip.x 0.25 it is 25 at rest and 22 at the full press scale of 0.88.
  rt->anchoredPosition = {local.x - handTip.x * size.x * s, local.y - handTip.y * size.y * s};
  rt->transform().localScale = {s, s, 1};
  if (group) group->alpha = alpha;
}

}  // namespace cascade
