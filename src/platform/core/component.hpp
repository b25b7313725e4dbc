#pragma once
// Base of every game class that lives on a scene object.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace eng {

class GameObject;
class Transform;
class Collider2D;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject* gameObject() const { return go_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

  template <class T>
  T* GetComponent() const;

  // Lifecycle hooks, called by the engine.
  virtual void Awake() {}
  virtual void Start() {}
  // The engine ticks only components that override this: the first call
  // here takes the component off its list. An override never calls it.
  virtual void Update() { noUpdate_ = true; }
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnContactBegin2D(Collider2D& /*other*/) {}
  virtual void OnContactEnd2D(Collider2D& /*other*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Timed routines owned by this component's object.
  RoutineId StartRoutine(Routine r);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // Delayed calls by name; they end with the component.
  void Invoke(const std::string& name, std::function<void()> fn, float delay);
  void InvokeRepeating(const std::string& name, std::function<void()> fn, float delay, float period);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* go_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  // The engine's bookkeeping: place in awake order, and which of its lists
  // hold the component.
  std::uint64_t awakeOrder_ = 0;
  bool noUpdate_ = false;
  bool ticking_ = false;
  bool startQueued_ = false;
};

}  // namespace eng

// Component::GetComponent is defined with GameObject; including it here means
// every user of a component can call it.
#include "platform/core/game_object.hpp"
