#pragma once
// The engine: scenes, objects, the frame loop and the systems it steps.
//
// Frame order (Engine::Frame), fixed:
//   1. time            the clock advances by the frame duration
//   2. input           queued touches and keys become this frame's state
//   3. start steps     Start() of every component not yet started
//   4. frame ticks     Update() of every started, enabled component
//   5. routines        resumed routines (Seconds, NextFrame, WaitUntil), then delayed calls
//   6. animation       animators, then tweens, then particles (their end calls run here)
//   7. physics         3D bodies, then 2D contact begin and end
//   8. drawing         the backend draws the frame, if it has one
//   9. end of frame    routines waiting for EndOfFrame
//  10. destruction     objects and components destroyed this frame go
//  11. scene load      a requested scene replaces the active one
//
// Find-by-type and find-by-tag return objects in creation order, including
// those destroyed this frame (they go at its end).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/core/event.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefab.hpp"
#include "platform/core/random.hpp"
#include "platform/core/routine.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/physics/physics2d.hpp"
#include "platform/tween/tween.hpp"

namespace eng {

class Scene {
 public:
  explicit Scene(std::string n) : name(std::move(n)) {}
  std::string name;

 private:
  friend class Engine;
  std::vector<std::unique_ptr<GameObject>> objects_;
};

using SceneBuilder = std::function<void(Scene&)>;

// What the engine asks of a window or of the headless runner.
class Backend {
 public:
  virtual ~Backend() = default;
  // Queue input and app-life events; false once the app should stop.
  virtual bool PollEvents(class Engine& engine) = 0;
  // Duration of the next frame, seconds (may wait to hold the frame rate).
  virtual float NextFrameTime(class Engine& engine) = 0;
  virtual void Draw(class Engine& /*engine*/) {}
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The one live engine; there is at most one at a time.
  static Engine& Get();
  static bool Exists();

  // Scenes.
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const;
  void LoadScene(const std::string& name);     // at the end of this frame
  void LoadSceneNow(const std::string& name);  // outside a frame only
  const std::string& activeSceneName() const { return active_ ? active_->name : empty_; }
  bool sceneLoadPending() const { return !pendingScene_.empty(); }

  // Objects.
  GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  GameObject* Instantiate(const Prefab& prefab, Vec3 position, Transform* parent = nullptr);
  GameObject* Instantiate(const PrefabRef& prefab, Vec3 position, Transform* parent = nullptr) {
    return prefab ? Instantiate(*prefab, position, parent) : nullptr;
  }
  void Destroy(GameObject* go, float delay = 0);
  void Destroy(Component* c);
  void DontDestroyOnLoad(GameObject* go);

  // Kept per type while objectsGeneration holds, so a lookup made every
  // frame walks no objects.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    Found& found = found_[includeInactive ? 1 : 0][TypeSlot<T>()];
    if (found.generation != objectsGeneration_) {
      found.items.clear();
      ForEachObject([&](GameObject* go) {
        if (!includeInactive && !go->activeInHierarchy()) return;
        for (auto* t : go->GetComponents<T>()) found.items.push_back(t);
      });
      found.generation = objectsGeneration_;
    }
    std::vector<T*> out;
    out.reserve(found.items.size());
    for (void* t : found.items) out.push_back(static_cast<T*>(t));
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    ForEachObject([&](GameObject* go) {
      if (found || (!includeInactive && !go->activeInHierarchy())) return;
      found = go->GetComponent<T>();
    });
    return found;
  }
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  GameObject* FindWithTag(std::string_view tag) const;
  GameObject* Find(std::string_view name) const;
  int objectCount() const;
  // Bumped whenever an object or component comes or goes, or one's activity
  // or enabled flag changes: what was found by type or hit stays true while
  // it holds.
  std::uint64_t objectsGeneration() const { return objectsGeneration_; }

  // Time and frames.
  void Frame(float dt);
  // Runs frames until the backend stops or Quit() is called.
  void Run(Backend& backend);
  // One turn of Run's loop, for a host that owns the loop (a browser's
  // animation frames): polls, then runs a frame. False, with no frame run,
  // once the app should stop; the caller then sends the quit.
  bool Step(Backend& backend);
  const Time& time() const { return time_; }
  double clock() const { return clock_; }  // precise scaled time, for waits
  void SetTimeScale(float s) { time_.timeScale = s; }
  int targetFrameRate = -1;

  // App life.
  void Quit();
  bool quitRequested() const { return quit_; }
  // A web page has nothing to quit to (leaving it is the browser's): there
  // Quit() only says so and the app plays on.
  void SetQuitAllowed(bool allowed) { quitAllowed_ = allowed; }
  // Every component's pause, then (going to the background) PauseStored:
  // what keeps state lands it durably there, before the pause returns.
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();
  // Engine-wide, for stores that outlive an engine (the preferences).
  static Event<>& PauseStored();

  // Screen in pixels.
  Vec2 screenSize{1080, 1920};
  float dpiScale = 1;

  // Engine-wide delayed call (not owned by a component).
  std::uint64_t Invoke(std::function<void()> fn, float delay, const Object* owner = nullptr);
  void CancelInvoke(std::uint64_t id);

  // The game's generator. Every rule that draws chance draws here and no look
  // does, and no rule reads the wall clock: so a seed set as a game begins
  // (the replay recorder sets one) and the player's actions decide the game.
  Random& random() { return random_; }
  // Looks draw from their own generator, so an effect on screen never
  // changes what the game deals next.
  Random& effectsRandom() { return effectsRandom_; }
  void Seed(std::uint64_t seed) {
    random_.Seed(seed);
    effectsRandom_.Seed(~seed);
  }
  Input& input() { return input_; }
  Physics2D& physics() { return physics_; }
  TweenManager& tweens() { return tweens_; }
  AnimatorSystem& animators() { return animators_; }
  ParticleSystems& particles() { return particles_; }
  Backend* backend() const { return backend_; }
  void SetBackend(Backend* b) { backend_ = b; }

  // Routines and delayed calls of components (see Component).
  RoutineId StartRoutine(Component* owner, Routine r);
  void StopRoutine(RoutineId id);
  void StopRoutinesOf(const Component* owner);
  std::uint64_t InvokeNamed(Component* owner, const std::string& name, std::function<void()> fn, float delay,
                            float period);
  void CancelInvokeNamed(const Component* owner, const std::string* name);
  bool IsInvokingNamed(const Component* owner, const std::string& name) const;
  int routineCount() const { return static_cast<int>(routines_.size()); }

  // Internal, for GameObject and Component.
  void OnComponentAdded(Component* c);
  void OnActiveChanged(GameObject* go, bool nowActive);
  void OnHierarchyActiveSet(GameObject* go);
  void OnParentChanged() { ObjectsChanged(); }
  void SetComponentEnabled(Component* c, bool on);
  bool frameRunning() const { return inFrame_; }
  bool inEndPhase() const { return phase_ == Phase::EndOfFrame; }

 private:
  enum class Phase { Idle, Routines, EndOfFrame, Other };
  struct RoutineEntry {
    RoutineId id;
    Routine::Handle handle;
    GameObject* object;
    std::shared_ptr<Life> objectLife;
    const Component* owner;
    std::shared_ptr<Life> ownerLife;
    bool dead = false;
  };
  struct InvokeEntry {
    std::uint64_t id;
    const Component* owner;  // may be null
    std::shared_ptr<Life> ownerLife;  // may be null
    std::string name;
    std::function<void()> fn;
    double due;
    float period;  // < 0: once
    bool cancelled = false;
  };

  // Components in awake order, walked by a frame step while that step's own
  // calls add to it and take from it: the walk goes on after the last one it
  // visited, so one added ahead of it is visited this frame and one added
  // behind it waits for the next.
  class AwakeOrdered {
   public:
    void Insert(Component* c, std::uint64_t order);
    void Erase(const Component* c, std::uint64_t order);
    void EraseDead();
    std::size_t size() const { return items_.size(); }
    // Visits those awoken up to `last`; fn returns false to take the one it
    // visited off the list.
    template <class F>
    void Walk(std::uint64_t last, F&& fn);

   private:
    struct Entry {
      std::uint64_t order;
      Component* c;  // null: taken off during a walk, gone once it ends
    };
    std::size_t After(std::uint64_t order) const;
    Entry* Find(const Component* c, std::uint64_t order);
    std::vector<Entry> items_;
    std::uint64_t inserts_ = 0;
    int walking_ = 0;
    bool holes_ = false;
  };

  void ForEachObject(const std::function<void(GameObject*)>& fn) const;
  // What FindObjectsOfType found for one type, as of a generation of the
  // object set (bumped by every change that could alter an answer).
  struct Found {
    std::uint64_t generation = ~0ull;
    std::vector<void*> items;  // the type's pointers, in creation order
  };
  class FoundByType {
   public:
    Found& operator[](std::size_t slot) {
      if (slot >= slots_.size()) slots_.resize(slot + 1);
      return slots_[slot];
    }

   private:
    std::vector<Found> slots_;
  };
  static std::size_t NextTypeSlot() {
    static std::size_t next = 0;
    return next++;
  }
  template <class T>
  static std::size_t TypeSlot() {
    static const std::size_t slot = NextTypeSlot();
    return slot;
  }
  void ObjectsChanged() { ++objectsGeneration_; }
  // Puts a component on the start and tick lists it now belongs to, and
  // takes it off the others.
  void Reschedule(Component* c);
  void BeginBuild() { ++building_; }
  void EndBuild();
  void AwakeComponent(Component* c);
  void RunStartSteps();
  void RunUpdates();
  void RunRoutines(bool endPhase);
  void RunInvokes();
  void RunDestruction();
  void DestroyNow(GameObject* go);
  // DestroyNow in two halves: tells the subtree and kills it; then takes every
  // dead one off the lists and out of the scenes, freed now or by FreeSome.
  void Dispose(GameObject* go);
  void Sweep(bool freeLater);
  void FreeSome();  // part of the graveyard, each frame
  void KillRoutinesOf(const GameObject* go);
  void ReapRoutines();
  void CollectSubtree(GameObject* go, std::vector<GameObject*>& out);
  GameObject* AddObject(std::unique_ptr<GameObject> go, Scene* scene);
  void UnloadScene(Scene& scene);
  void BuildScene(const std::string& name);

  std::map<std::string, SceneBuilder> builders_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::string pendingScene_;
  std::string empty_;
  int building_ = 0;
  std::vector<Component*> pendingAwake_;
  std::vector<Component*> components_;     // awoken, creation order
  std::uint64_t awoken_ = 0;               // components awoken so far
  // Not started, and active and enabled when they were put here.
  AwakeOrdered pendingStart_;
  // Started, active, enabled, and with an Update of their own: only these
  // cost a frame anything.
  AwakeOrdered ticking_;
  std::vector<GameObject*> pendingDestroy_;
  // Dead objects of an unloaded scene, off every list, not yet freed.
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<Component*> pendingDestroyComponents_;
  std::vector<RoutineEntry> routines_;
  std::vector<InvokeEntry> invokes_;
  RoutineId nextRoutine_ = 1;
  std::uint64_t nextInvoke_ = 1;
  Time time_;
  double clock_ = 0;
  double unscaledClock_ = 0;
  int resuming_ = 0;
  Random random_;
  Random effectsRandom_{~std::uint64_t{5489u}};
  Input input_;
  Physics2D physics_;
  TweenManager tweens_;
  AnimatorSystem animators_;
  ParticleSystems particles_;
  Backend* backend_ = nullptr;
  bool quit_ = false;
  bool quitAllowed_ = true;
  bool inFrame_ = false;
  Phase phase_ = Phase::Idle;
  std::uint64_t objectsGeneration_ = 0;
  mutable FoundByType found_[2];  // [includeInactive]
};

// Short forms for game code.
inline Engine& engine() { return Engine::Get(); }
inline const Time& time() { return Engine::Get().time(); }
inline Random& rng() { return Engine::Get().random(); }

}  // namespace eng
