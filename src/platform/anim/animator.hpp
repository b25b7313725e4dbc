#pragma once
// Animation controller: named states, each a clip with a duration, a few
// keyframed tracks on the object's visual pose, and an end call bound when the
// template is built. Triggers and bools start states; speed scales time.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/component.hpp"

namespace eng {

enum class AnimChannel { OffsetX, OffsetY, OffsetZ, Scale, ScaleX, ScaleY, RotX, RotY, RotZ, Alpha };

struct Keyframe {
  float time;  // seconds into the clip
  float value;
};

struct AnimTrack {
  AnimChannel channel;
  std::vector<Keyframe> keys;  // linear between keys, held outside them
  float Evaluate(float t) const;
};

struct AnimClip {
  std::string name;
  float duration = 0;
  std::vector<AnimTrack> tracks;  // keys are sorted by time when the state is added
  bool loop = false;
  std::string next;             // state to play after the end; empty holds the last pose
  std::function<void()> onEnd;  // called once each time the clip reaches its end
};

class Animator : public Component {
 public:
  Animator();
  ~Animator() override;

  float speed = 1;

  void AddState(AnimClip clip);
  bool HasState(const std::string& state) const;
  void SetDefaultState(const std::string& state);  // played when the animator starts
  void AddTrigger(const std::string& trigger, const std::string& state);
  void AddBoolTransition(const std::string& name, bool value, const std::string& state);

  void Play(const std::string& state);
  void SetTrigger(const std::string& trigger);
  void ResetTrigger(const std::string& trigger);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;

  const std::string& currentState() const { return current_; }
  float stateTime() const { return time_; }
  bool IsPlaying(const std::string& state) const { return current_ == state && !finished_; }

  void Start() override;
  void OnDisable() override;  // an animator switched off stops adding its pose
  void Step(float dt);        // called by the engine each frame

 private:
  void Apply();
  std::map<std::string, AnimClip> states_;
  std::map<std::string, std::string> triggers_;
  std::map<std::string, std::vector<std::pair<bool, std::string>>> boolTransitions_;
  std::map<std::string, bool> bools_;
  std::vector<std::string> pendingTriggers_;
  std::vector<std::string> pendingBools_;   // changed since the last step
  std::map<std::string, bool> boolsSeen_;   // values the last step acted on
  std::uint64_t plays_ = 0;                 // bumped by Play, so an end call that plays wins
  std::string default_;
  std::string current_;
  const AnimClip* clip_ = nullptr;  // the state current_ names
  VisualPose pose_;                 // what the last Apply wrote
  bool poseStale_ = true;
  float time_ = 0;
  bool finished_ = true;
};

class AnimatorSystem {
 public:
  void Add(Animator* a);
  void Remove(Animator* a);
  void Step(float dt);

 private:
  std::vector<Animator*> list_;
  std::vector<Animator*> batch_;  // kept, so a step allocates nothing
};

}  // namespace eng
