/*
 * Moves transform fields and caller-supplied values from a start to an end over time. A maker
 * builds a shared TweenCore out of a start and an apply hook and hands it to the engine's
 * TweenManager, whose Step advances it by dt until it is finished or killed. Handles share that
 * core, so a setting changed through a handle acts on the tween already registered. Adding a tween
 * to a sequence takes it off the manager's list, and from then on the sequence's clock places it.
 * Hooks run only while the target's Life says it is alive.
 */
#include "platform/tween/tween.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979323846f;
// Frame times summed in float drift by a few ulps; a tween this close to its
// end counts as ended.
constexpr float kEndSlack = 1e-5f;

// Runs caller-supplied code so that a throw is logged and goes no further; the other tweens of the
// same step still get their turn.
template <class F>
void Guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(Str("Tween: ", what, " failed: ", e.what()));
  } catch (...) {
    Log::Error(Str("Tween: ", what, " failed"));
  }
}

// Unclamped, so easings that overshoot do; lands exactly on b at the end.
float LerpU(float a, float b, float e) { return e == 1.0f ? b : a + (b - a) * e; }
Vec3 LerpU(Vec3 a, Vec3 b, float e) { return e == 1.0f ? b : a + (b - a) * e; }
Color LerpC(Color a, Color b, float e) { return e == 1.0f ? b : Color::Lerp(a, b, e); }

// Weights for e outside 0..1 extrapolate along the same arc, so an easing that overshoots turns
// past b and comes back.
Quat Slerp(Quat a, Quat b, float e) {
  if (e == 1.0f) return b;
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // A quaternion and its negation are the same rotation, so flipping b on a negative dot keeps the
  // turn at 180 degrees or less.
  if (dot < 0) {  // the short way round
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  float wa, wb;
  // Below about 1.8 degrees between the quaternions sin(theta) nears zero and the division loses
  // precision; plain linear weights are close enough there, and the normalising below corrects
  // their length.
  if (dot > 0.9995f) {
    wa = 1 - e;
    wb = e;
  } else {
    float theta = std::acos(std::min(dot, 1.0f));
    float s = std::sin(theta);
    wa = std::sin((1 - e) * theta) / s;
    wb = std::sin(e * theta) / s;
  }
  Quat q{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (len > 0) q = {q.x / len, q.y / len, q.z / len, q.w / len};
  return q;
}

// Four parabolas that meet at height 1, where t is 1/2.75, 2/2.75 and 2.5/2.75, with low points of
// 0.75, 0.9375 and 0.984375 between them. For t = 0.5 the second applies: t becomes -0.0455 and
// the result is about 0.766.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
}  // namespace

// The ends are exactly 0 and 1, which the hooks' e == 1 tests rely on. Between them the back and
// elastic curves leave 0..1: InBack at 0.5 gives about -0.088, OutBack about 1.088.
float Evaluate(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  constexpr float c1 = 1.70158f, c3 = c1 + 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::OutElastic: return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::OutBounce: return OutBounce(t);
  }
  return t;
}

// One tween or sequence. Plain tweens are a pair of hooks: `start` reads the
// start values (after the delay), `apply` writes eased progress (exactly 1 at
// the end). A sequence drives its items by its own clock.
struct TweenCore {
  struct Item {
    // The item's own delay is already added in, because Goto never looks at delay; changing an
    // item's delay after it has joined a sequence has no effect.
    float at;  // sequence time the item starts
    std::shared_ptr<TweenCore> core;
  };

  bool isSequence = false;
  // One loop's length for a plain tween; for a sequence, its whole length, which grows as items
  // and intervals are added.
  float duration = 0;
  float delay = 0;
  Ease ease = Ease::Linear;
  int loops = 1;
  std::function<void()> onComplete;
  // Kept only to compare addresses when killing by target; whether the object still exists is
  // asked of targetLife.
  const Object* target = nullptr;
  std::shared_ptr<Life> targetLife;  // null: lives until it ends

  std::function<void(TweenCore&)> start;
  std::function<void(TweenCore&, float)> apply;

  // Captured at start.
  Vec3 from, to;
  Quat qFrom, qTo;
  std::vector<Vec3> dirs;  // shake direction of each oscillation

  float elapsed = 0;  // since it was created, delay included
  // Killing with completion sets both finished and killed; a plain kill sets only killed.
  bool started = false, finished = false, killed = false, inSequence = false;

  std::vector<Item> items;  // by start time; equal times keep their order
  float lastAt = 0;         // where Join puts the next item

  bool TargetAlive() const { return !targetLife || targetLife->alive; }
  bool Active() const { return !finished && !killed && TargetAlive(); }
  float Total() const {
    if (loops < 0) return std::numeric_limits<float>::infinity();
    return duration * static_cast<float>(std::max(loops, 1));
  }

  void Step(float dt) {
    elapsed += dt;
    // The slack lets a sum just short of the delay count: 0.499995 against 0.5 starts now, and the
    // max below turns the tiny negative time into 0.
    if (elapsed + kEndSlack < delay) return;
    Goto(std::max(0.0f, elapsed - delay));
  }

  // Moves to `t` seconds after the delay.
  void Goto(float t) {
    if (isSequence) {
      GotoSequence(t);
      return;
    }
    // Start values are read on the first move, not at creation, so a delayed tween begins from
    // wherever its target is by then.
    if (!started) {
      started = true;
      if (start) start(*this);
      // The start hook can call a caller's setter, which may kill this tween or its target.
      if (!Active()) return;
    }
    // A zero length finishes here even with endless loops, which also keeps the divisions below
    // from dividing by zero.
    if (duration <= 0 || (loops >= 0 && t + kEndSlack >= Total())) {
      Finish();
      return;
    }
    // With a duration of 0.5 and 3 loops, Total is 1.5; t = 1.2 leaves 0.2 here, so the easing
    // gets 0.4.
    float local = loops == 1 ? t : std::fmod(t, duration);  // loops restart from the start value
    if (apply) apply(*this, Evaluate(ease, std::clamp(local / duration, 0.0f, 1.0f)));
  }

  void GotoSequence(float t) {
    started = true;
    const bool ending = t + kEndSlack >= duration;
    auto batch = items;  // callbacks may add to or kill the sequence
    for (auto& item : batch) {
      if (killed) return;
      TweenCore& c = *item.core;
      if (c.finished || c.killed) continue;
      // An item whose own target died is dropped without its completion call, while the rest of
      // the sequence goes on.
      if (!c.TargetAlive()) {
        c.killed = true;
        continue;
      }
      // A long step can reach the end with items unstarted or half done; each is completed here in
      // start order, so no end value or callback is skipped.
      if (ending) {
        c.Kill(true);  // jumps to its end, completion included
        continue;
      }
      float local = t - item.at;
      if (local + kEndSlack < 0) continue;
      c.Goto(std::max(local, 0.0f));
    }
    if (!killed && ending) Finish();
  }

  void Finish() {
    if (finished) return;
    if (apply && TargetAlive()) apply(*this, 1.0f);
    // Set before the completion call, so a Kill made inside that call returns early instead of
    // completing the tween twice.
    finished = true;
    if (onComplete) {
      auto fn = onComplete;  // the call may replace it
      Guarded("completion call", fn);
    }
  }

  // Without complete the values stay where they are and no completion call is made. With it, any
  // remaining delay and loops are skipped.
  void Kill(bool complete) {
    if (finished || killed) return;
    if (complete && TargetAlive()) {
      if (isSequence) {
        GotoSequence(duration);
      } else {
        // A tween still in its delay has captured nothing, and a shake's end value is its captured
        // start, so start must run before Finish.
        if (!started) {
          started = true;
          if (start) start(*this);
        }
        Finish();
      }
    }
    killed = true;
  }

  void AddItem(float at, std::shared_ptr<TweenCore> c) {
    auto pos = std::upper_bound(items.begin(), items.end(), at, [](float v, const Item& i) { return v < i.at; });
    items.insert(pos, Item{at, c});
    // An item of 0.5 at 0.3 stretches a length of 0.6 to 0.8; one that ends earlier leaves it
    // alone. The item's total is read here, so loops set on it later do not lengthen the sequence.
    duration = std::max(duration, at + c->Total());
  }
};

namespace {
// The tween is registered at once, with no separate start call; settings chained on the handle
// before the manager's next step apply from the beginning. With a null target it has no life to
// check.
std::shared_ptr<TweenCore> NewCore(const Object* target, float duration) {
  auto c = std::make_shared<TweenCore>();
  c->duration = std::max(duration, 0.0f);
  if (target) {
    c->target = target;
    c->targetLife = target->life();
  }
  if (Engine::Exists())
    Engine::Get().tweens().Add(c);
  else
    Log::Warning("Tween: no engine; the tween will not run");
  return c;
}

const Object* ObjectOf(Transform& t) { return t.gameObject(); }

// The tween leaves the manager and is run by the sequence from now on.
std::shared_ptr<TweenCore> Adopt(const std::shared_ptr<TweenCore>& seq, const TweenHandle& t) {
  auto& c = t.core();
  // Refuses empty handles, sequences and tweens that already belong to one; the callers then leave
  // their sequence unchanged.
  if (!seq || !c || c == seq || c->isSequence || c->inSequence) return nullptr;
  if (Engine::Exists()) Engine::Get().tweens().Remove(c);
  // The manager may be walking a copy of its list, so this flag, besides the removal, stops it
  // from stepping the item as well.
  c->inSequence = true;
  if (c->loops < 0) c->loops = 1;  // an endless item would never let the sequence end
  return c;
}

enum class ShakeKind { Position, Scale, Rotation };

TweenHandle Shake(Transform& t, ShakeKind kind, float duration, float strength, int vibrato, float randomness,
                  bool fadeOut) {
  auto c = NewCore(ObjectOf(t), duration);
  Transform* tr = &t;
  // At least one oscillation, so dirs is never empty and the clamp in apply has a valid range.
  vibrato = std::max(vibrato, 1);
  c->start = [tr, kind, vibrato, randomness](TweenCore& core) {
    switch (kind) {
      case ShakeKind::Position: core.from = tr->localPosition; break;
      case ShakeKind::Scale: core.from = tr->localScale; break;
      case ShakeKind::Rotation:
        // Kept in both forms: the shake offsets the Euler angles, and the quaternion restores the
        // exact orientation at the end.
        core.qFrom = tr->localRotation;
        core.from = tr->localEulerAngles();
        break;
    }
    // Each oscillation swings along a base axis turned by up to `randomness`
    // degrees toward a second axis: position in the x/y plane, scale between
    // uniform and squash-and-stretch, rotation mostly about z.
    Vec3 base, side;
    switch (kind) {
      case ShakeKind::Position: base = {1, 0, 0}, side = {0, 1, 0}; break;
      case ShakeKind::Scale: base = {1, 1, 1}, side = {1, -1, 0}; break;
      case ShakeKind::Rotation: base = {0, 0, 1}, side = {1, 0, 0}; break;
    }
    core.dirs.assign(static_cast<std::size_t>(vibrato), base);
    if (randomness > 0) {
      auto& rng = Engine::Get().effectsRandom();
      for (auto& d : core.dirs) {
        // With a randomness of 90, position directions range from straight down through right to
        // straight up; the sine swings both ways along them, so the whole plane is covered.
        float a = rng.Range(-randomness, randomness) * kPi / 180;
        d = base * std::cos(a) + side * std::sin(a);
      }
    }
  };
  c->apply = [tr, kind, strength, vibrato, fadeOut](TweenCore& core, float e) {
    Vec3 v = core.from;
    if (e != 1.0f) {
      // Picks the current oscillation: e = 0.5 of 10 gives index 5. The clamp matters for easings
      // that overshoot, where e = 1.05 would give 10, past the last entry.
      int k = std::clamp(static_cast<int>(e * vibrato), 0, vibrato - 1);
      float amp = strength * (fadeOut ? 1 - e : 1);
      // The sine is zero at each multiple of 1/vibrato, just where the index changes, so switching
      // direction causes no jump.
      v = core.from + core.dirs[static_cast<std::size_t>(k)] * (amp * std::sin(2 * kPi * vibrato * e));
    }
    switch (kind) {
      case ShakeKind::Position: tr->localPosition = v; break;
      case ShakeKind::Scale: tr->localScale = v; break;
      case ShakeKind::Rotation:
        if (e == 1.0f)
          tr->localRotation = core.qFrom;
        else
          tr->SetLocalEulerAngles(v);
        break;
    }
  };
  return TweenHandle(c);
}
}  // namespace

// ---------------------------------------------------------------- handles

TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (core_) core_->delay = std::max(seconds, 0.0f);
  return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (core_) core_->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (core_) core_->onComplete = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops) {
  // Every negative count is stored as -1, endless, and 0 becomes 1. Sequences ignore the call.
  if (core_ && !core_->isSequence) core_->loops = loops < 0 ? -1 : std::max(loops, 1);
  return *this;
}

void TweenHandle::Kill(bool complete) {
  if (core_) core_->Kill(complete);
}

bool TweenHandle::active() const { return core_ && core_->Active(); }

float TweenHandle::duration() const { return core_ ? core_->duration : 0; }

SequenceHandle& SequenceHandle::Append(TweenHandle t) {
  if (auto c = Adopt(core_, t)) {
    // On a length of 0.6, a tween of 0.5 with a delay of 0.1 starts at 0.7 and the sequence grows
    // to 1.2. lastAt stays 0.6, so a Join lines up with the slot, not with the delayed start.
    float at = core_->duration;
    core_->lastAt = at;
    core_->AddItem(at + c->delay, c);
  }
  return *this;
}

SequenceHandle& SequenceHandle::Join(TweenHandle t) {
  // Leaves lastAt alone, so several joins in a row share one start; intervals and callbacks do not
  // move it either.
  if (auto c = Adopt(core_, t)) core_->AddItem(core_->lastAt + c->delay, c);
  return *this;
}

SequenceHandle& SequenceHandle::Insert(float at, TweenHandle t) {
  if (auto c = Adopt(core_, t)) {
    at = std::max(at, 0.0f);
    core_->lastAt = at;
    core_->AddItem(at + c->delay, c);
  }
  return *this;
}

SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
  // The empty time pushes back the next Append or, at the tail, the sequence's own completion.
  if (core_) core_->duration += std::max(seconds, 0.0f);
  return *this;
}

SequenceHandle& SequenceHandle::AppendCallback(std::function<void()> fn) {
  if (!core_) return *this;
  // Built without NewCore so the manager never sees it; the first Goto at or after its time takes
  // the zero-length path straight to Finish.
  auto c = std::make_shared<TweenCore>();  // a zero-length item whose completion is the call
  c->inSequence = true;
  c->onComplete = std::move(fn);
  core_->AddItem(core_->duration, c);
  return *this;
}

SequenceHandle& SequenceHandle::OnComplete(std::function<void()> fn) {
  if (core_) core_->onComplete = std::move(fn);
  return *this;
}

SequenceHandle& SequenceHandle::SetDelay(float seconds) {
  if (core_) core_->delay = std::max(seconds, 0.0f);
  return *this;
}

void SequenceHandle::Kill(bool complete) {
  if (core_) core_->Kill(complete);
}

bool SequenceHandle::active() const { return core_ && core_->Active(); }

float SequenceHandle::duration() const { return core_ ? core_->duration : 0; }

// ---------------------------------------------------------------- makers

namespace tween {

TweenHandle Move(Transform& t, Vec3 to, float duration) {
  auto c = NewCore(ObjectOf(t), duration);
  Transform* tr = &t;
  c->to = to;
  c->start = [tr](TweenCore& core) { core.from = tr->position(); };
  c->apply = [tr](TweenCore& core, float e) { tr->SetPosition(LerpU(core.from, core.to, e)); };
  return TweenHandle(c);
}

TweenHandle MoveLocal(Transform& t, Vec3 to, float duration) {
  auto c = NewCore(ObjectOf(t), duration);
  Transform* tr = &t;
  c->to = to;
  c->start = [tr](TweenCore& core) { core.from = tr->localPosition; };
  c->apply = [tr](TweenCore& core, float e) { tr->localPosition = LerpU(core.from, core.to, e); };
  return TweenHandle(c);
}

TweenHandle Rotate(Transform& t, Vec3 eulerTo, float duration, RotateMode mode) {
  auto c = NewCore(ObjectOf(t), duration);
  Transform* tr = &t;
  c->to = eulerTo;
  c->qTo = Quat::Euler(eulerTo);
  // From 0 to 350 degrees about one axis, Fast turns 10 degrees backwards, while the other mode
  // goes 350 forwards.
  if (mode == RotateMode::Fast) {
    c->start = [tr](TweenCore& core) { core.qFrom = tr->rotation(); };
    c->apply = [tr](TweenCore& core, float e) { tr->SetRotation(Slerp(core.qFrom, core.qTo, e)); };
  } else {
    // Angles, not orientations: a spin to 720 turns twice.
    c->start = [tr](TweenCore& core) { core.from = tr->rotation().ToEuler(); };
    c->apply = [tr](TweenCore& core, float e) {
      tr->SetRotation(e == 1.0f ? core.qTo : Quat::Euler(LerpU(core.from, core.to, e)));
    };
  }
  return TweenHandle(c);
}

TweenHandle Scale(Transform& t, Vec3 to, float duration) {
  auto c = NewCore(ObjectOf(t), duration);
  Transform* tr = &t;
  c->to = to;
  c->start = [tr](TweenCore& core) { core.from = tr->localScale; };
  c->apply = [tr](TweenCore& core, float e) { tr->localScale = LerpU(core.from, core.to, e); };
  return TweenHandle(c);
}

TweenHandle ShakeScale(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  return Shake(t, ShakeKind::Scale, duration, strength, vibrato, randomness, fadeOut);
}

TweenHandle ShakePosition(Transform& t, float duration, float strength, int vibrato, float randomness,
                          bool fadeOut) {
  return Shake(t, ShakeKind::Position, duration, strength, vibrato, randomness, fadeOut);
}

TweenHandle ShakeRotation(Transform& t, float duration, float strength, int vibrato, float randomness,
                          bool fadeOut) {
  return Shake(t, ShakeKind::Rotation, duration, strength, vibrato, randomness, fadeOut);
}

TweenHandle Float(const Object* owner, float from, float to, float duration, std::function<void(float)> set) {
  auto c = NewCore(owner, duration);
  c->apply = [set = std::move(set), from, to](TweenCore&, float e) {
    if (set) Guarded("value setter", [&] { set(LerpU(from, to, e)); });
  };
  // The same step then applies its own eased progress, so the setter is called twice in it.
  c->start = [](TweenCore& core) { core.apply(core, 0); };  // the setter sees `from` first
  return TweenHandle(c);
}

TweenHandle ColorTo(const Object* owner, Color from, Color to, float duration, std::function<void(Color)> set) {
  auto c = NewCore(owner, duration);
  c->apply = [set = std::move(set), from, to](TweenCore&, float e) {
    if (set) Guarded("colour setter", [&] { set(LerpC(from, to, e)); });
  };
  c->start = [](TweenCore& core) { core.apply(core, 0); };
  return TweenHandle(c);
}

SequenceHandle Sequence(const Object* owner) {
  // The length starts at 0, so a sequence still empty on its first step past the delay finishes
  // there; add its items before that.
  auto c = NewCore(owner, 0);
  c->isSequence = true;
  return SequenceHandle(c);
}

void KillAll(const Object* target) {
  if (target && Engine::Exists()) Engine::Get().tweens().KillTarget(target);
}

}  // namespace tween

// ---------------------------------------------------------------- manager

void TweenManager::Add(std::shared_ptr<TweenCore> core) {
  if (core) list_.push_back(std::move(core));
}

void TweenManager::Remove(const std::shared_ptr<TweenCore>& core) { std::erase(list_, core); }

void TweenManager::Step(float dt) {
  // Completion calls may start or kill tweens; step the ones present now.
  auto batch = list_;
  for (auto& c : batch) {
    // Checked again for each tween, since a callback earlier in this step may have killed it or
    // moved it into a sequence.
    if (c->finished || c->killed || c->inSequence) continue;
    if (!c->TargetAlive()) {
      c->killed = true;  // died with its object: no completion call
      continue;
    }
    c->Step(dt);
  }
  std::erase_if(list_, [](const std::shared_ptr<TweenCore>& c) { return c->finished || c->killed || c->inSequence; });
}

namespace {
void KillIn(TweenCore& c, const Object* target) {
  if (c.target == target) c.killed = true;
  // Looks inside sequences too, so an item aimed at this target stops even when the sequence
  // belongs to another object or to none.
  for (auto& item : c.items) KillIn(*item.core, target);
}
}  // namespace

void TweenManager::KillTarget(const Object* target) {
  if (!target) return;
  // Only sets flags and leaves the list as it is, so it can be called from a completion call; the
  // next Step removes the killed ones.
  for (auto& c : list_) KillIn(*c, target);
}

// A sequence counts as one however many items it holds, and tweens waiting out their delay are
// included.
int TweenManager::activeCount() const {
  int n = 0;
  for (auto& c : list_)
    if (!c->inSequence && c->Active()) ++n;
  return n;
}

void TweenManager::Clear() {
  // Flagged before the list is emptied, because handles or a Step in progress may still hold these
  // cores.
  for (auto& c : list_) c->killed = true;
  list_.clear();
}

}  // namespace eng
