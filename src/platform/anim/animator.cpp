#include "platform/anim/animator.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

namespace eng {

namespace {
// Frame times summed in float drift by a few ulps; a state this close to its
// end counts as ended, so 30 frames of 1/120 s end a 0.25 s state.
constexpr float kEndSlack = 1e-5f;

// The value that leaves a pose unchanged: 1 for factors and alpha, 0 for offsets and angles.
float IdentityOf(AnimChannel c) {
  switch (c) {
    case AnimChannel::Scale:
    case AnimChannel::ScaleX:
    case AnimChannel::ScaleY:
    case AnimChannel::Alpha: return 1;
    default: return 0;
  }
}

// Logs whatever the call throws, so one failing callback does not stop the other animators in the
// step.
void CallEnd(const std::function<void()>& fn, const std::string& state) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(Str("Animator: end call of ", state, " failed: ", e.what()));
  } catch (...) {
    Log::Error(Str("Animator: end call of ", state, " failed"));
  }
}
}  // namespace

float AnimTrack::Evaluate(float t) const {
  if (keys.empty()) return IdentityOf(channel);
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Finds the first key later than t. The two returns above guarantee a key on either side, at
  // different times, so the division is never by zero. Keys (0, 1) and (0.2, 3) at t = 0.05 give f
  // = 0.25 and the value 1.5.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  auto lo = hi - 1;
  float f = (t - lo->time) / (hi->time - lo->time);
  return lo->value + (hi->value - lo->value) * f;
}

Animator::Animator() {
  if (Engine::Exists()) Engine::Get().animators().Add(this);
}

Animator::~Animator() {
  if (Engine::Exists()) Engine::Get().animators().Remove(this);
}

void Animator::AddState(AnimClip clip) {
  for (auto& track : clip.tracks)
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  std::string name = clip.name;
  states_[name] = std::move(clip);
  poseStale_ = true;  // the state on now may be the one replaced
}

bool Animator::HasState(const std::string& state) const { return states_.count(state) > 0; }

void Animator::SetDefaultState(const std::string& state) { default_ = state; }

void Animator::AddTrigger(const std::string& trigger, const std::string& state) { triggers_[trigger] = state; }

void Animator::AddBoolTransition(const std::string& name, bool value, const std::string& state) {
  auto& list = boolTransitions_[name];
  // Keeps one state for each value of the bool; a second call replaces the first.
  for (auto& [v, s] : list)
    if (v == value) {
      s = state;
      return;
    }
  list.emplace_back(value, state);
}

void Animator::Play(const std::string& state) {
  if (!states_.count(state)) {
    Log::Warning(Str("Animator: no state ", state));
    return;
  }
  current_ = state;
  clip_ = &states_.find(state)->second;  // map nodes stay put; states are never removed
  time_ = 0;
  finished_ = false;
  ++plays_;
  if (isActiveAndEnabled()) Apply();
}

void Animator::SetTrigger(const std::string& trigger) {
  if (!triggers_.count(trigger)) return;
  pendingTriggers_.push_back(trigger);
}

void Animator::ResetTrigger(const std::string& trigger) { std::erase(pendingTriggers_, trigger); }

void Animator::SetBool(const std::string& name, bool value) {
  bool old = GetBool(name);
  bools_[name] = value;
  // A name is queued once, however often it flips before the next step.
  if (old != value && std::find(pendingBools_.begin(), pendingBools_.end(), name) == pendingBools_.end())
    pendingBools_.push_back(name);
}

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::Start() {
  // A state played before the first frame (right after building) is kept.
  if (!default_.empty() && current_.empty()) Play(default_);
}

// Removes the pose, so a disabled object shows its plain transform.
void Animator::OnDisable() { transform().visual = VisualPose{}; }

void Animator::Apply() {
  VisualPose pose;
  if (clip_) {
    for (const auto& track : clip_->tracks) {
      float v = track.Evaluate(time_);
      switch (track.channel) {
        case AnimChannel::OffsetX: pose.offset.x = v; break;
        case AnimChannel::OffsetY: pose.offset.y = v; break;
        case AnimChannel::OffsetZ: pose.offset.z = v; break;
        case AnimChannel::Scale: pose.scale = pose.scale * v; break;
        case AnimChannel::ScaleX: pose.scale.x *= v; break;
        case AnimChannel::ScaleY: pose.scale.y *= v; break;
        case AnimChannel::RotX: pose.euler.x = v; break;
        case AnimChannel::RotY: pose.euler.y = v; break;
        case AnimChannel::RotZ: pose.euler.z = v; break;
        case AnimChannel::Alpha: pose.alpha = v; break;
      }
    }
  }
  transform().visual = pose;
  pose_ = pose;
  poseStale_ = false;
}

void Animator::Step(float dt) {
  if (!alive() || !isActiveAndEnabled()) return;

  if (!pendingBools_.empty()) {
    auto names = std::move(pendingBools_);
    pendingBools_.clear();
    for (const auto& name : names) {
      bool value = GetBool(name);
      bool& seen = boolsSeen_[name];
      if (seen == value) continue;  // flipped and flipped back before this step
      seen = value;
      auto it = boolTransitions_.find(name);
      if (it == boolTransitions_.end()) continue;
      for (const auto& [v, state] : it->second)
        if (v == value) Play(state);
    }
  }
  if (!pendingTriggers_.empty()) {
    auto fired = std::move(pendingTriggers_);
    pendingTriggers_.clear();
    for (const auto& t : fired)
      if (auto it = triggers_.find(t); it != triggers_.end()) Play(it->second);
  }

  if (!clip_) return;
  const AnimClip& clip = *clip_;
  if (finished_) {
    // Holds the last pose, worked out once.
    if (poseStale_)
      Apply();
    else
      transform().visual = pose_;
    return;
  }

  time_ += dt * speed;
  if (time_ + kEndSlack < clip.duration) {
    Apply();
    return;
  }

  float over = time_ - clip.duration;
  time_ = clip.duration;
  Apply();
  finished_ = true;
  const std::uint64_t playsBefore = plays_;
  if (clip.onEnd) {
    auto onEnd = clip.onEnd;  // the call may replace the state it belongs to
    CallEnd(onEnd, current_);
  }
  // The end call may have played another state, switched us off or destroyed us.
  if (plays_ != playsBefore || !alive() || !isActiveAndEnabled()) return;
  if (!clip.next.empty()) {
    Play(clip.next);
  } else if (clip.loop) {
    time_ = clip.duration > 0 ? std::fmod(std::max(over, 0.0f), clip.duration) : 0;
    finished_ = false;
    Apply();
  }
}

void AnimatorSystem::Add(Animator* a) {
  if (std::find(list_.begin(), list_.end(), a) == list_.end()) list_.push_back(a);
}

void AnimatorSystem::Remove(Animator* a) { std::erase(list_, a); }

void AnimatorSystem::Step(float dt) {
  // End calls may add animators or destroy objects; components are only freed
  // at the end of the frame, so the ones present now stay valid.
  batch_.assign(list_.begin(), list_.end());
  for (Animator* a : batch_) a->Step(dt);
}

}  // namespace eng
