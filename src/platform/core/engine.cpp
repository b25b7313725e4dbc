/*
 * Runs the game's scenes, objects and components from a single Engine. A component on an active
 * object awakes as it is added or, inside a build, when the outermost build ends. Reschedule then
 * queues it on pendingStart_ and, once started, on ticking_, two lists kept in awake order. Frame
 * starts and updates what those lists hold, runs routines, animation, physics and drawing, and
 * after that carries out the queued destroys and scene change. Dying objects get their hooks in
 * Dispose, are marked dead there, and leave the raw-pointer lists in Sweep before their memory is
 * freed.
 */
#include "platform/core/engine.hpp"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

#include "platform/core/heap.hpp"
#include "platform/core/log.hpp"

namespace eng {

namespace {
Engine* g_engine = nullptr;

// No exception crosses a component: a failing hook is logged and play goes on.
template <class F>
void Guarded(Component* c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(Str("Exception in ", typeid(*c).name(), "::", hook, ": ", e.what()));
  } catch (...) {
    Log::Error(Str("Exception in ", typeid(*c).name(), "::", hook));
  }
}
}  // namespace

Engine::Engine() {
  if (g_engine) throw std::logic_error("only one Engine may exist at a time");
  g_engine = this;
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
}

// The pointer behind Get() is cleared last, since the hooks and destructors run here may still
// call it. Routine handles that are left must be destroyed by hand.
Engine::~Engine() {
  if (active_) UnloadScene(*active_);
  if (persistent_) UnloadScene(*persistent_);
  graveyard_.clear();  // their destructors still ask for the engine
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  tweens_.Clear();
  g_engine = nullptr;
}

Engine& Engine::Get() {
  if (!g_engine) throw std::logic_error("no Engine exists");
  return *g_engine;
}

bool Engine::Exists() { return g_engine != nullptr; }

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

bool Engine::HasScene(const std::string& name) const { return builders_.count(name) > 0; }

// Only notes the name, so the running scene stays whole until the end of the frame. A second call
// before then replaces the first.
void Engine::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error(Str("Scene not found: ", name));
    return;
  }
  pendingScene_ = name;
}

void Engine::LoadSceneNow(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error(Str("Scene not found: ", name));
    return;
  }
  BuildScene(name);
}

void Engine::BuildScene(const std::string& name) {
  // Cleared before the unload and the build, so a LoadScene call made by an OnDestroy or by the
  // builder survives and is honoured at the end of a later frame.
  pendingScene_.clear();
  if (active_) UnloadScene(*active_);
  active_ = std::make_unique<Scene>(name);
  BeginBuild();
  try {
    builders_[name](*active_);
  } catch (const std::exception& e) {
    Log::Error(Str("Scene ", name, " failed to build: ", e.what()));
  }
  // Runs after a failed build too: the building_ count must come back down, and whatever the
  // builder had made stays in play.
  EndBuild();
}

void Engine::UnloadScene(Scene& scene) {
  // Roots are gathered before any is disposed, because an OnDestroy that creates an object would
  // grow objects_ under the loop.
  std::vector<GameObject*> roots;
  for (auto& go : scene.objects_)
    if (!go->transform().parent() && go->alive()) roots.push_back(go.get());
  // Each root is told and dies in turn, as one destroyed alone would be; the
  // lists are swept once for all of them, and the memory goes over the next
  // frames (FreeSome), not in the frame that builds the next scene.
  for (auto* r : roots)
    if (r->alive()) Dispose(r);
  Sweep(true);
  ReapRoutines();
}

void Engine::FreeSome() {
  if (graveyard_.empty()) return;
  // A scene's worth of objects over a few frames, each well inside its budget.
  constexpr std::size_t kPerFrame = 192;
  // With 400 objects waiting, three frames free 192, 192 and 16, and the third also releases the
  // heap.
  const std::size_t n = std::min(kPerFrame, graveyard_.size());
  graveyard_.erase(graveyard_.begin(), graveyard_.begin() + static_cast<std::ptrdiff_t>(n));
  // The objects were freed in blocks of every size; the allocator keeps the
  // pages they leave unless told, and a long session (a new game is a new
  // scene) would hold more of them each time.
  if (graveyard_.empty()) ReleaseFreeHeap();
}

// ---------------------------------------------------------------- objects

GameObject* Engine::AddObject(std::unique_ptr<GameObject> go, Scene* scene) {
  GameObject* raw = go.get();
  raw->scene_ = scene;
  scene->objects_.push_back(std::move(go));
  ObjectsChanged();
  return raw;
}

GameObject* Engine::CreateObject(const std::string& name, Transform* parent) {
  if (!active_) active_ = std::make_unique<Scene>("Untitled");
  // A child joins its parent's scene, so one made under a persistent object outlives scene loads
  // as well.
  Scene* scene = parent ? parent->gameObject()->scene() : active_.get();
  auto go = std::make_unique<GameObject>(name);
  if (parent) go->transform().SetParent(parent, false);
  return AddObject(std::move(go), scene ? scene : active_.get());
}

GameObject* Engine::Instantiate(const Prefab& prefab, Vec3 position, Transform* parent) {
  // Holding the build open delays every Awake until the prefab is complete and stands at its
  // position.
  BeginBuild();
  GameObject* go = CreateObject(prefab.name, parent);
  if (prefab.build) {
    try {
      prefab.build(*go);
    } catch (const std::exception& e) {
      Log::Error(Str("Template ", prefab.name, " failed to build: ", e.what()));
    }
  }
  go->transform().SetPosition(position);
  EndBuild();
  return go;
}

// Builds nest: an Instantiate inside a scene builder takes building_ from 2 back to 1 and returns,
// leaving its components to the scene's own EndBuild. The batch is moved out first because an
// Awake may itself instantiate and refill pendingAwake_. Components on inactive objects are passed
// over and awake in OnActiveChanged.
void Engine::EndBuild() {
  if (--building_ > 0) return;
  auto batch = std::move(pendingAwake_);
  pendingAwake_.clear();
  for (auto* c : batch)
    if (c->alive() && !c->awoken_ && c->go_->activeInHierarchy()) AwakeComponent(c);
}

void Engine::OnComponentAdded(Component* c) {
  ObjectsChanged();
  if (building_ > 0) {
    pendingAwake_.push_back(c);
    return;
  }
  if (c->go_->activeInHierarchy()) AwakeComponent(c);
}

void Engine::AwakeComponent(Component* c) {
  // The flag is set before the hook, so nothing that Awake triggers can awake the component a
  // second time. The engine's own awoken_ is a counter: it gives each component a unique, rising
  // order starting at 1.
  c->awoken_ = true;
  c->awakeOrder_ = ++awoken_;
  components_.push_back(c);
  Reschedule(c);
  Guarded(c, "Awake", [&] { c->Awake(); });
  // Awake may have destroyed, disabled or deactivated its own component, so everything is checked
  // again.
  if (c->alive() && c->enabled_ && c->go_->activeInHierarchy()) Guarded(c, "OnEnable", [&] { c->OnEnable(); });
}

void Engine::SetComponentEnabled(Component* c, bool on) {
  c->enabled_ = on;
  ObjectsChanged();
  Reschedule(c);
  // Without an Awake or an active object only the flag changes; OnEnable then comes from
  // AwakeComponent or OnActiveChanged.
  if (!c->awoken_ || !c->go_->activeInHierarchy()) return;
  if (on)
    Guarded(c, "OnEnable", [&] { c->OnEnable(); });
  else
    Guarded(c, "OnDisable", [&] { c->OnDisable(); });
}

void Engine::OnActiveChanged(GameObject* go, bool nowActive) {
  // Only the part of the subtree whose own flags are on changes state.
  std::vector<GameObject*> affected;
  // The list is complete before any hook runs, since hooks may change the hierarchy. A child whose
  // own flag is off is skipped with all below it: its state was inactive before and stays so.
  std::function<void(GameObject*)> visit = [&](GameObject* g) {
    affected.push_back(g);
    for (auto* child : g->transform().children())
      if (child->gameObject()->active_) visit(child->gameObject());
  };
  visit(go);
  for (auto* g : affected) {
    // Copied because a hook may add a component and so move components_.
    std::vector<Component*> comps;
    for (auto& c : g->components_) comps.push_back(c.get());
    for (auto* c : comps) {
      if (!c->alive()) continue;
      if (nowActive) {
        if (!c->awoken_) {
          if (building_ == 0) AwakeComponent(c);
        } else if (c->enabled_) {
          Guarded(c, "OnEnable", [&] { c->OnEnable(); });
        }
      } else if (c->awoken_ && c->enabled_) {
        Guarded(c, "OnDisable", [&] { c->OnDisable(); });
      }
    }
    // Deactivating an object ends its routines; disabling one component, in SetComponentEnabled,
    // does not.
    if (!nowActive) KillRoutinesOf(g);
  }
}

void Engine::OnHierarchyActiveSet(GameObject* go) {
  ObjectsChanged();
  for (auto& c : go->components_)
    if (c->awoken_) Reschedule(c.get());
}

// Brings both lists in line with the component's state, so call it after any change to enabled,
// active, started or noUpdate_. A component that stops being ready is left on pendingStart_, where
// RunStartSteps discards it. Requiring started_ keeps Update from ever coming before Start.
void Engine::Reschedule(Component* c) {
  const bool ready = c->alive() && c->awoken_ && c->enabled_ && c->go_->activeInHierarchy();
  if (ready && !c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    pendingStart_.Insert(c, c->awakeOrder_);
  }
  const bool tick = ready && c->started_ && !c->noUpdate_;
  // ticking_ on the component mirrors its place in the list, which prevents double inserts and
  // needless searches.
  if (tick == c->ticking_) return;
  c->ticking_ = tick;
  if (tick)
    ticking_.Insert(c, c->awakeOrder_);
  else
    ticking_.Erase(c, c->awakeOrder_);
}

void Engine::Destroy(GameObject* go, float delay) {
  if (!go || !go->alive() || go->destroying_) return;
  if (delay > 0) {
    // The Ref reads null if the object dies before the delay is over, and Destroy ignores null.
    Ref<GameObject> ref(go);
    Invoke([this, ref] { Destroy(ref.get()); }, delay, go);
    return;
  }
  std::vector<GameObject*> subtree;
  CollectSubtree(go, subtree);
  // Marking the whole subtree makes a later Destroy of a child do nothing, as it already goes with
  // this object. All of them stay alive until RunDestruction.
  for (auto* g : subtree) g->destroying_ = true;
  pendingDestroy_.push_back(go);
}

void Engine::Destroy(Component* c) {
  if (!c || !c->alive()) return;
  pendingDestroyComponents_.push_back(c);
}

void Engine::CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
  out.push_back(go);
  for (auto* child : go->transform().children()) CollectSubtree(child->gameObject(), out);
}

void Engine::DontDestroyOnLoad(GameObject* go) {
  if (!go || !go->alive()) return;
  // Dispose takes a whole subtree, so an object left under a parent in the active scene would
  // still die with it.
  if (go->transform().parent()) go->transform().SetParent(nullptr);
  std::vector<GameObject*> subtree;
  CollectSubtree(go, subtree);
  for (auto* g : subtree) {
    Scene* from = g->scene_;
    if (from == persistent_.get() || !from) continue;
    auto it = std::find_if(from->objects_.begin(), from->objects_.end(), [&](auto& p) { return p.get() == g; });
    if (it == from->objects_.end()) continue;
    auto owned = std::move(*it);
    from->objects_.erase(it);
    // Kept sorted by creation so lookups stay in creation order.
    auto& list = persistent_->objects_;
    auto pos = std::upper_bound(list.begin(), list.end(), g->instanceId(),
                                [](std::uint64_t id, auto& p) { return id < p->instanceId(); });
    g->scene_ = persistent_.get();
    list.insert(pos, std::move(owned));
  }
  ObjectsChanged();
}

void Engine::DestroyNow(GameObject* go) {
  Dispose(go);
  Sweep(false);
}

// Works in passes over the whole subtree: every OnDisable, then every OnDestroy, then the kills.
// Hooks can therefore still reach the other objects dying with them. No memory is freed here; the
// caller must follow with Sweep.
void Engine::Dispose(GameObject* go) {
  std::vector<GameObject*> subtree;
  CollectSubtree(go, subtree);
  if (go->transform().parent()) go->transform().SetParent(nullptr, false);
  for (auto* g : subtree) {
    bool active = g->activeInHierarchy();
    for (auto& c : g->components_)
      if (c->alive() && c->awoken_ && c->enabled_ && active) Guarded(c.get(), "OnDisable", [&] { c->OnDisable(); });
  }
  for (auto* g : subtree)
    for (auto& c : g->components_)
      if (c->alive() && c->awoken_) Guarded(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
  for (auto* g : subtree) {
    KillRoutinesOf(g);
    for (auto& c : g->components_) c->Kill();
    g->Kill();
    g->destroying_ = true;
  }
  ObjectsChanged();
}

void Engine::Sweep(bool freeLater) {
  // Lists hold raw pointers: drop the dead before their memory goes.
  ObjectsChanged();
  auto dead = [](Component* c) { return !c->alive(); };
  std::erase_if(components_, dead);
  pendingStart_.EraseDead();
  ticking_.EraseDead();
  std::erase_if(pendingAwake_, dead);
  std::erase_if(pendingDestroyComponents_, dead);
  std::erase_if(pendingDestroy_, [](GameObject* g) { return !g->alive(); });
  for (Scene* s : {active_.get(), persistent_.get()}) {
    if (!s) continue;
    auto& list = s->objects_;
    // The partition is stable because ForEachObject's merge and DontDestroyOnLoad's search need
    // the survivors in creation order.
    auto keep = std::stable_partition(list.begin(), list.end(), [](auto& g) { return g->alive(); });
    // Parents and children die in the same batch, so all of them drop their links before the first
    // is freed.
    for (auto it = keep; it != list.end(); ++it) (*it)->transform().ForgetLinks();
    if (freeLater) graveyard_.insert(graveyard_.end(), std::make_move_iterator(keep), std::make_move_iterator(list.end()));
    list.erase(keep, list.end());
  }
}

// Each round moves the queues into locals, so what the hooks destroy waits for the next round.
// After 64 rounds the remainder stays queued for the next frame, which stops hooks that keep
// destroying from hanging this one.
void Engine::RunDestruction() {
  // OnDestroy may destroy more; keep going until nothing is left.
  for (int guard = 0; guard < 64 && (!pendingDestroy_.empty() || !pendingDestroyComponents_.empty()); ++guard) {
    auto comps = std::move(pendingDestroyComponents_);
    pendingDestroyComponents_.clear();
    for (auto* c : comps) {
      if (!c->alive()) continue;
      if (c->awoken_ && c->enabled_ && c->go_->activeInHierarchy()) Guarded(c, "OnDisable", [&] { c->OnDisable(); });
      if (c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
      StopRoutinesOf(c);
      c->Kill();
      ObjectsChanged();
      // The component leaves every raw-pointer list first; the last erase, on its object's
      // components_, frees it.
      std::erase_if(components_, [&](Component* x) { return x == c; });
      pendingStart_.Erase(c, c->awakeOrder_);
      ticking_.Erase(c, c->awakeOrder_);
      std::erase_if(pendingAwake_, [&](Component* x) { return x == c; });
      std::erase_if(c->go_->components_, [&](const std::unique_ptr<Component>& x) { return x.get() == c; });
    }
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    // An earlier object can take a later one with it, for instance one moved beneath it after
    // being queued; its Ref then tests false.
    std::vector<Ref<GameObject>> refs(objs.begin(), objs.end());
    for (auto& r : refs)
      if (r) DestroyNow(r.get());
  }
  ReapRoutines();
}

void Engine::ForEachObject(const std::function<void(GameObject*)>& fn) const {
  // Both lists are in creation order; merge them so the result is too.
  static const std::vector<std::unique_ptr<GameObject>> none;
  const auto& a = persistent_ ? persistent_->objects_ : none;
  const auto& b = active_ ? active_->objects_ : none;
  std::vector<GameObject*> all;
  all.reserve(a.size() + b.size());
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    // Persistent ids 1, 5 and active ids 2, 7 come out as 1, 2, 5, 7.
    if (j >= b.size() || (i < a.size() && a[i]->instanceId() < b[j]->instanceId()))
      all.push_back(a[i++].get());
    else
      all.push_back(b[j++].get());
  }
  // Objects destroyed this frame are still found until the frame ends.
  for (auto* go : all)
    if (go->alive()) fn(go);
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  ForEachObject([&](GameObject* go) {
    if (go->tag == tag && go->activeInHierarchy()) out.push_back(go);
  });
  return out;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  auto all = FindGameObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

// Among active objects sharing a name, the one created first wins.
GameObject* Engine::Find(std::string_view name) const {
  GameObject* found = nullptr;
  ForEachObject([&](GameObject* go) {
    if (!found && go->name == name && go->activeInHierarchy()) found = go;
  });
  return found;
}

int Engine::objectCount() const {
  int n = 0;
  ForEachObject([&](GameObject*) { ++n; });
  return n;
}

// ---------------------------------------------------------------- lists in awake order

std::size_t Engine::AwakeOrdered::After(std::uint64_t order) const {
  // Gives the index just past the entries up to this order. Holes keep their order, so the binary
  // search still works across them.
  auto it = std::upper_bound(items_.begin(), items_.end(), order,
                             [](std::uint64_t o, const Entry& e) { return o < e.order; });
  return static_cast<std::size_t>(it - items_.begin());
}

Engine::AwakeOrdered::Entry* Engine::AwakeOrdered::Find(const Component* c, std::uint64_t order) {
  auto it = std::lower_bound(items_.begin(), items_.end(), order,
                             [](const Entry& e, std::uint64_t o) { return e.order < o; });
  for (; it != items_.end() && it->order == order; ++it)
    if (it->c == c) return &*it;
  return nullptr;
}

void Engine::AwakeOrdered::Insert(Component* c, std::uint64_t order) {
  // Tells a running Walk that its index may no longer be right. Inserting order 6 into 1, 4, 9
  // puts it at index 2 and moves 9 along.
  ++inserts_;
  if (items_.empty() || items_.back().order < order)
    items_.push_back({order, c});
  else
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(After(order)), Entry{order, c});
}

void Engine::AwakeOrdered::Erase(const Component* c, std::uint64_t order) {
  Entry* e = Find(c, order);
  if (!e) return;
  if (walking_ > 0) {
    e->c = nullptr;  // a walk holds a place in the list
    holes_ = true;
  } else {
    items_.erase(items_.begin() + (e - items_.data()));
  }
}

void Engine::AwakeOrdered::EraseDead() {
  // Calls alive() on each component, so it must run before the dead are freed.
  for (auto& e : items_)
    if (e.c && !e.c->alive()) {
      e.c = nullptr;
      holes_ = true;
    }
  if (walking_ == 0 && holes_) {
    std::erase_if(items_, [](const Entry& e) { return !e.c; });
    holes_ = false;
  }
}

// Visits entries in awake order up to last and removes those for which fn returns false. Entries
// may be inserted or erased meanwhile: after an insert, the walk resumes behind the last order it
// visited. At order 5, a component re-enabled with order 8 is still visited, one with order 3 is
// not. Walks may nest; only the outermost closes the holes.
template <class F>
void Engine::AwakeOrdered::Walk(std::uint64_t last, F&& fn) {
  std::uint64_t done = 0;
  std::size_t i = 0;
  std::uint64_t seen = inserts_;
  ++walking_;
  for (;;) {
    if (seen != inserts_) {  // something moved the list: find our place again
      i = After(done);
      seen = inserts_;
    }
    if (i >= items_.size() || items_[i].order > last) break;
    // A copy, since an insert made by fn can reallocate items_.
    const Entry e = items_[i++];
    if (!e.c) continue;
    done = e.order;
    if (fn(e.c)) continue;
    // Erasing during a walk only leaves holes, so without an insert the entry is still at i - 1;
    // otherwise it has to be looked up.
    if (seen == inserts_) {
      items_[i - 1].c = nullptr;
      holes_ = true;
    } else if (Entry* at = Find(e.c, e.order)) {
      at->c = nullptr;
      holes_ = true;
    }
  }
  if (--walking_ == 0 && holes_) {
    std::erase_if(items_, [](const Entry& x) { return !x.c; });
    holes_ = false;
  }
}

// ---------------------------------------------------------------- frames

void Engine::RunStartSteps() {
  // What a Start() awakes starts next frame.
  pendingStart_.Walk(awoken_, [&](Component* c) {
    // Cleared first, so that Reschedule can queue the component again if it is dropped here
    // unstarted.
    c->startQueued_ = false;
    // One that a Start() before it switched off is queued again when it is
    // switched back on.
    if (!c->alive() || c->started_ || !c->isActiveAndEnabled()) return false;
    // Set before the hook, so a Reschedule from within Start does not queue it again. The
    // Reschedule afterwards puts it on ticking_, and its first Update follows in this same frame.
    c->started_ = true;
    Guarded(c, "Start", [&] { c->Start(); });
    Reschedule(c);
    return false;
  });
}

void Engine::RunUpdates() {
  // The limit is the newest order at the start, so components awoken by an Update are not visited
  // in this walk.
  ticking_.Walk(awoken_, [&](Component* c) {
    Guarded(c, "Update", [&] { c->Update(); });
    if (c->noUpdate_) Reschedule(c);
    return true;
  });
}

void Engine::Frame(float dt) {
  inFrame_ = true;
  phase_ = Phase::Other;
  time_.unscaledDeltaTime = dt;
  // Summed in double: a float sum stops moving once a frame is under half its
  // last step (about 73 hours at 120 frames a second), and every clip then
  // plays for ever.
  unscaledClock_ += dt;
  time_.unscaledTime = static_cast<float>(unscaledClock_);
  // A timeScale of 0 stops the scaled clock while unscaledTime runs on.
  time_.deltaTime = dt * time_.timeScale;
  clock_ += time_.deltaTime;
  time_.time = static_cast<float>(clock_);
  ++time_.frameCount;

  input_.BeginFrame();
  RunStartSteps();
  RunUpdates();

  phase_ = Phase::Routines;
  RunRoutines(false);
  RunInvokes();
  phase_ = Phase::Other;

  animators_.Step(time_.deltaTime);
  tweens_.Step(time_.deltaTime);
  particles_.Step(time_.deltaTime);

  physics_.Step(time_.deltaTime);

  if (backend_) backend_->Draw(*this);

  phase_ = Phase::EndOfFrame;
  RunRoutines(true);
  phase_ = Phase::Other;

  RunDestruction();
  FreeSome();
  // Passed as a copy because BuildScene clears pendingScene_ before it uses the name. The new
  // scene awakes now, but its Start calls wait for the next frame.
  if (!pendingScene_.empty()) BuildScene(std::string(pendingScene_));
  phase_ = Phase::Idle;
  inFrame_ = false;
}

bool Engine::Step(Backend& backend) {
  backend_ = &backend;
  // quit_ is tested again after polling because handling an event may call Quit.
  if (quit_ || !backend.PollEvents(*this) || quit_) return false;
  Frame(backend.NextFrameTime(*this));
  return true;
}

void Engine::Run(Backend& backend) {
  Backend* previous = backend_;
  while (Step(backend)) {
  }
  SendApplicationQuit();
  backend_ = previous;
}

void Engine::Quit() {
  if (quitAllowed_) {
    // Only a flag: the current frame runs to its end, and the next Step returns false.
    quit_ = true;
    return;
  }
  Log::Info("App: quit has no meaning here; playing on");
}

void Engine::SendApplicationPause(bool paused) {
  // Copied because a hook may awake components and grow the list. Disabled components are told
  // too, as long as their object is active.
  auto comps = components_;
  for (auto* c : comps)
    if (c->alive() && c->go_->activeInHierarchy()) Guarded(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  // A kill in the background must find everything the pause wrote.
  if (paused) PauseStored().Invoke();
}

Event<>& Engine::PauseStored() {
  // Never destroyed: a store closed at exit (the app's, a static) still
  // unsubscribes from it.
  static auto* stored = new Event<>;
  return *stored;
}

void Engine::SendApplicationQuit() {
  auto comps = components_;
  // Unlike a pause, quitting also reaches awoken components on inactive objects.
  for (auto* c : comps)
    if (c->alive()) Guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
}

}  // namespace eng
