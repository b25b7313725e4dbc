#pragma once
// Tweens of transforms and plain values: move, rotate, scale, shake; delay,
// easing, completion calls and sequences. A tween dies with its target object
// (without its completion call).
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace eng {

class Transform;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InBack, OutBack, OutElastic, OutBounce };
float Evaluate(Ease ease, float t);

// Fast takes the short way round; FastBeyond360 spins the full difference
// (a spin of 720 degrees turns twice).
enum class RotateMode { Fast, FastBeyond360 };

struct TweenCore;  // defined in tween.cpp

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::shared_ptr<TweenCore> core) : core_(std::move(core)) {}

  TweenHandle& SetDelay(float seconds);
  TweenHandle& SetEase(Ease ease);
  TweenHandle& OnComplete(std::function<void()> fn);
  TweenHandle& SetLoops(int loops);  // -1 loops for ever
  // Kill stops the tween; with complete = true it jumps to the end and calls completion.
  void Kill(bool complete = false);
  bool active() const;  // not finished, not killed
  float duration() const;
  const std::shared_ptr<TweenCore>& core() const { return core_; }

 private:
  std::shared_ptr<TweenCore> core_;
};

class SequenceHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(std::shared_ptr<TweenCore> core) : core_(std::move(core)) {}
  // The tweens given here are taken out of the manager and run by the sequence.
  SequenceHandle& Append(TweenHandle t);
  SequenceHandle& Join(TweenHandle t);  // starts with the previously appended one
  SequenceHandle& Insert(float at, TweenHandle t);
  SequenceHandle& AppendInterval(float seconds);
  SequenceHandle& AppendCallback(std::function<void()> fn);
  SequenceHandle& OnComplete(std::function<void()> fn);
  SequenceHandle& SetDelay(float seconds);
  void Kill(bool complete = false);
  bool active() const;
  float duration() const;

 private:
  std::shared_ptr<TweenCore> core_;
};

namespace tween {
// Start values are read when the tween starts (after its delay).
TweenHandle Move(Transform& t, Vec3 to, float duration);       // world position
TweenHandle MoveLocal(Transform& t, Vec3 to, float duration);  // local position
TweenHandle Rotate(Transform& t, Vec3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
TweenHandle Scale(Transform& t, Vec3 to, float duration);
// Shakes around the start value and returns to it; vibrato oscillations over
// the duration; randomness in degrees (0 = along one axis); fadeOut damps it.
TweenHandle ShakeScale(Transform& t, float duration, float strength, int vibrato = 10, float randomness = 90,
                       bool fadeOut = true);
TweenHandle ShakePosition(Transform& t, float duration, float strength, int vibrato = 10, float randomness = 90,
                          bool fadeOut = true);
TweenHandle ShakeRotation(Transform& t, float duration, float strength, int vibrato = 10, float randomness = 90,
                          bool fadeOut = true);
// A plain value; owner (may be null) kills it when the owner dies.
TweenHandle Float(const Object* owner, float from, float to, float duration, std::function<void(float)> set);
TweenHandle ColorTo(const Object* owner, Color from, Color to, float duration, std::function<void(Color)> set);
SequenceHandle Sequence(const Object* owner = nullptr);
// Every tween on that object (by target), without completion calls.
void KillAll(const Object* target);
}  // namespace tween

class TweenManager {
 public:
  void Add(std::shared_ptr<TweenCore> core);
  void Remove(const std::shared_ptr<TweenCore>& core);
  void Step(float dt);
  void KillTarget(const Object* target);
  int activeCount() const;
  void Clear();

 private:
  std::vector<std::shared_ptr<TweenCore>> list_;
};

}  // namespace eng
