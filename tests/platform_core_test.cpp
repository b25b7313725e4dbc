// The engine semantics the game relies on: lifecycle order, refs, scenes,
// routines, delayed calls, events, random draws.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/services/haptics.hpp"

using namespace eng;

namespace {

constexpr float kDt = 1.0f / 120.0f;

// Points at the running test's trace, or is null between tests, in which case Trace drops the
// text.
std::vector<std::string>* g_trace = nullptr;
void Trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

// Writes each lifecycle hook to the trace as "id.Hook", so a test can compare the order across
// objects. Update is written only the first time, which keeps whole-trace comparisons independent
// of how many frames ran.
class Probe : public Component {
 public:
  explicit Probe(std::string id) : id_(std::move(id)) {}
  void Awake() override { Trace(id_ + ".Awake"); }
  void Start() override { Trace(id_ + ".Start"); }
  void Update() override {
    if (!updated_) Trace(id_ + ".Update");
    updated_ = true;
  }
  void OnEnable() override { Trace(id_ + ".OnEnable"); }
  void OnDisable() override { Trace(id_ + ".OnDisable"); }
  void OnDestroy() override { Trace(id_ + ".OnDestroy"); }

 private:
  std::string id_;
  bool updated_ = false;
};

struct CoreTest : ::testing::Test {
  CoreTest() { g_trace = &trace; }
  // This body runs before the members are destroyed, so hooks fired while e is torn down find a
  // null g_trace and write nothing. Declaring trace before e also means that it outlives the
  // engine.
  ~CoreTest() override { g_trace = nullptr; }
  // A step of 1/120 s turns frame counts into time: 60 frames are half a second, 240 are two
  // seconds.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Frame(kDt);
  }
  std::vector<std::string> trace;
  Engine e;
};

// Gives the first position, or -1 when the entry is absent. Tests use >= 0 for "it happened" and
// == -1 for "it did not".
int IndexOf(const std::vector<std::string>& v, const std::string& s) {
  auto it = std::find(v.begin(), v.end(), s);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

}  // namespace

TEST_F(CoreTest, SceneLoadRunsEveryCreationStepBeforeAnyStartAndKeepsSurvivors) {
  Ref<GameObject> keeper;
  // The builder runs each time the scene is loaded, not at registration. keeper is marked to
  // survive, while menuOnly belongs to the scene and goes with it.
  e.RegisterScene("menu", [&](Scene&) {
    auto* a = e.CreateObject("keeper");
    a->AddComponent<Probe>("keeper");
    e.DontDestroyOnLoad(a);
    keeper = a;
    e.CreateObject("menuOnly")->AddComponent<Probe>("menu");
  });
  e.RegisterScene("game", [&](Scene&) {
    e.CreateObject("a")->AddComponent<Probe>("a");
    e.CreateObject("b")->AddComponent<Probe>("b");
  });
  e.LoadSceneNow("menu");
  // Creation steps run when the scene is built; start steps wait for the first frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"keeper.Awake", "keeper.OnEnable", "menu.Awake", "menu.OnEnable"}));
  Frames(1);
  EXPECT_LT(IndexOf(trace, "keeper.Start"), IndexOf(trace, "keeper.Update"));

  trace.clear();
  e.LoadScene("game");
  EXPECT_EQ(e.activeSceneName(), "menu");  // loads at the end of the frame
  Frames(1);
  EXPECT_EQ(e.activeSceneName(), "game");
  EXPECT_GE(IndexOf(trace, "menu.OnDestroy"), 0);
  EXPECT_LT(IndexOf(trace, "a.Awake"), IndexOf(trace, "b.Awake"));
  // The new scene is built at the end of this frame, after the start and update steps have passed,
  // so its objects are awake but not yet started.
  EXPECT_EQ(IndexOf(trace, "a.Start"), -1);
  EXPECT_TRUE(keeper);
  EXPECT_EQ(IndexOf(trace, "keeper.OnDestroy"), -1);
  Frames(1);
  // Together these two checks fix the order for a whole scene: every Awake comes before the first
  // Start, and both Starts come before the first Update. A Start may therefore rely on its
  // neighbours having been created.
  EXPECT_LT(IndexOf(trace, "b.Awake"), IndexOf(trace, "a.Start"));
  EXPECT_LT(IndexOf(trace, "b.Start"), IndexOf(trace, "a.Update"));
}

TEST_F(CoreTest, InstantiateRunsCreationAtOnceAndStartBeforeFirstTick) {
  // The builder fills the new object in on each Instantiate. The child is made inside it and
  // parented to the new object, so it wakes after its parent's component.
  auto tmpl = MakePrefab("thing", [](GameObject& go) {
    go.AddComponent<Probe>("t");
    auto* child = Engine::Get().CreateObject("child", &go.transform());
    child->AddComponent<Probe>("child");
  });
  GameObject* go = e.Instantiate(tmpl, {1, 2, 0});
  EXPECT_EQ(trace, (std::vector<std::string>{"t.Awake", "t.OnEnable", "child.Awake", "child.OnEnable"}));
  EXPECT_EQ(go->transform().position(), Vec3(1, 2, 0));
  // The child's local position is zero, so it ends up exactly where its parent was placed.
  EXPECT_EQ(go->transform().GetChild(0)->position(), Vec3(1, 2, 0));
  Frames(1);
  EXPECT_LT(IndexOf(trace, "t.Start"), IndexOf(trace, "t.Update"));
  Frames(3);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "t.Start"), 1);
}

TEST_F(CoreTest, InactiveObjectWakesWhenActivated) {
  auto* go = e.CreateObject("x");
  // Deactivated before the component is added; on an active object AddComponent would run Awake
  // straight away. The hooks are held back until SetActive(true), and Start waits for the frame
  // after that.
  go->SetActive(false);
  go->AddComponent<Probe>("x");
  Frames(1);
  EXPECT_TRUE(trace.empty());
  go->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"x.Awake", "x.OnEnable"}));
  Frames(1);
  EXPECT_GE(IndexOf(trace, "x.Start"), 0);
  go->SetActive(false);
  EXPECT_EQ(trace.back(), "x.OnDisable");
}

TEST_F(CoreTest, DestroyTakesEffectAtEndOfFrameAndRefsReadAbsent) {
  auto* parent = e.CreateObject("parent");
  auto* child = e.CreateObject("child", &parent->transform());
  auto& probe = child->AddComponent<Probe>("child");
  Ref<GameObject> refParent(parent);
  Ref<Probe> refProbe(&probe);

  // Destroys its target from inside Update and looks at it straight after, which shows that the
  // object can still be used and found for the rest of the frame. target is cleared so that
  // Destroy is called just once and the pointer is not used again.
  struct Killer : Component {
    GameObject* target = nullptr;
    bool sawAlive = false;
    void Update() override {
      if (!target) return;
      Engine::Get().Destroy(target);
      sawAlive = target->alive() && Engine::Get().Find("child") != nullptr;
      target = nullptr;
    }
  };
  auto& killer = e.CreateObject("killer")->AddComponent<Killer>();
  Frames(1);
  killer.target = parent;
  Frames(1);
  EXPECT_TRUE(killer.sawAlive);  // still there during the frame
  EXPECT_FALSE(refParent);
  // Only the parent was destroyed. The child and its component go with it, so a Ref to a component
  // deeper in the tree also reads absent.
  EXPECT_FALSE(refProbe);
  EXPECT_EQ(refProbe.get(), nullptr);
  EXPECT_GE(IndexOf(trace, "child.OnDestroy"), 0);
  EXPECT_EQ(e.Find("child"), nullptr);
}

TEST_F(CoreTest, RefsToAnUnloadedSceneReadAbsent) {
  Ref<Probe> ref;
  e.RegisterScene("one", [&](Scene&) { ref = &e.CreateObject("p")->AddComponent<Probe>("p"); });
  e.RegisterScene("two", [&](Scene&) {});
  e.LoadSceneNow("one");
  ASSERT_TRUE(ref);
  e.LoadScene("two");
  Frames(1);
  EXPECT_FALSE(ref);
}

// A scene's objects are told and dead in the frame that unloads it, while
// their memory goes over the next few frames (each frame's share bounded);
// an engine that ends first frees the rest.
TEST_F(CoreTest, AnUnloadedSceneDiesAtOnceAndIsFreedOverTheNextFrames) {
  struct Counted : Component {
    explicit Counted(int& u, int& d, int& f) : updates(u), destroyed(d), freed(f) {}
    ~Counted() override { ++freed; }
    void Update() override { ++updates; }
    void OnDestroy() override { ++destroyed; }
    int &updates, &destroyed, &freed;
  };
  constexpr int kObjects = 600;
  int updates = 0, destroyed = 0, freed = 0;
  e.RegisterScene("big", [&](Scene&) {
    for (int i = 0; i < kObjects; ++i) {
      auto* root = e.CreateObject("root");
      e.CreateObject("child", &root->transform())->AddComponent<Counted>(updates, destroyed, freed);
    }
  });
  e.RegisterScene("small", [&](Scene&) { e.CreateObject("p")->AddComponent<Probe>("p"); });
  e.LoadSceneNow("big");
  Frames(1);
  ASSERT_EQ(updates, kObjects);
  e.LoadScene("small");
  Frames(1);
  EXPECT_EQ(destroyed, kObjects);
  EXPECT_EQ(e.Find("child"), nullptr);
  EXPECT_LT(freed, kObjects) << "not all in the frame that builds the next scene";
  const int before = updates;
  Frames(10);
  EXPECT_EQ(updates, before);
  EXPECT_EQ(freed, kObjects);
  EXPECT_GE(IndexOf(trace, "p.Update"), 0);
}

TEST_F(CoreTest, FindByTagAndTypeInCreationOrder) {
  std::vector<GameObject*> made;
  for (int i = 0; i < 5; ++i) {
    auto* go = e.CreateObject("c" + std::to_string(i));
    // Odd numbers become cards, so objects 1 and 3 match.
    go->tag = i % 2 ? "Card" : "Other";
    go->AddComponent<Probe>("p");
    made.push_back(go);
  }
  // An object moved to the kept list still reports in creation order.
  e.DontDestroyOnLoad(made[3]);
  auto cards = e.FindGameObjectsWithTag("Card");
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0], made[1]);
  EXPECT_EQ(cards[1], made[3]);
  // Inactive objects drop out of tag searches and of the plain type search, leaving one card and
  // four probes. Passing true brings the fifth probe back.
  made[1]->SetActive(false);
  EXPECT_EQ(e.FindGameObjectsWithTag("Card").size(), 1u);
  EXPECT_EQ(e.FindObjectsOfType<Probe>().size(), 4u);
  EXPECT_EQ(e.FindObjectsOfType<Probe>(true).size(), 5u);
  EXPECT_EQ(e.FindObjectOfType<Probe>()->gameObject(), made[0]);
}

// A find asked again after each change answers as a fresh walk would: the
// answers kept between changes must hear of every one of them.
TEST_F(CoreTest, FindByTypeFollowsEveryChangeToTheObjects) {
  auto* parent = e.CreateObject("parent");
  auto* a = e.CreateObject("a", &parent->transform());
  a->AddComponent<Probe>("a");
  auto* b = e.CreateObject("b");
  auto& bProbe = b->AddComponent<Probe>("b");
  auto count = [&] { return e.FindObjectsOfType<Probe>().size(); };
  ASSERT_EQ(count(), 2u);
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"a component added", [&] { parent->AddComponent<Probe>("p"); }},
      {"the parent off", [&] { parent->SetActive(false); }},
      {"moved out from under it", [&] { a->transform().SetParent(nullptr); }},
      {"moved back under it", [&] { a->transform().SetParent(&parent->transform()); }},
      {"the parent on again", [&] { parent->SetActive(true); }},
      {"a component destroyed", [&] { e.Destroy(&bProbe); }},
      {"an object destroyed", [&] { e.Destroy(a); }},
      {"a new object", [&] { e.CreateObject("c")->AddComponent<Probe>("c"); }},
  };
  const std::size_t expected[] = {3, 1, 2, 1, 3, 3, 2, 2};
  const std::size_t afterFrame[] = {3, 1, 2, 1, 3, 2, 1, 2};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].second();
    EXPECT_EQ(count(), expected[i]) << steps[i].first;
    e.Frame(kDt);  // destruction lands at the frame's end
    EXPECT_EQ(count(), afterFrame[i]) << steps[i].first << ", a frame later";
  }
}

// ---------------------------------------------------------------- routines

namespace {
class Runner : public Component {
 public:
  std::vector<std::string> log;
  // Each entry carries the frame in which the routine resumed, so a test can pin down the exact
  // frame for every kind of wait.
  Routine Waits(float seconds) {
    log.push_back("begin");
    co_await Seconds{seconds};
    log.push_back(Str("seconds@", Engine::Get().time().frameCount));
    co_await NextFrame{};
    log.push_back(Str("next@", Engine::Get().time().frameCount));
    co_await EndOfFrame{};
    log.push_back(Str("end@", Engine::Get().time().frameCount));
  }
  Routine Forever() {
    for (;;) {
      // Counts before waiting, so StartRoutine itself gives the first tick and each later frame
      // gives one more.
      ++ticks;
      co_await NextFrame{};
    }
  }
  Routine EndOfFrameProbe() {
    co_await EndOfFrame{};
    sawEnd = !sawUpdateAfter;
  }
  void Update() override {
    if (watchEnd) sawUpdateAfter = false;
  }
  int ticks = 0;
  bool watchEnd = false, sawEnd = false, sawUpdateAfter = false;
};
}  // namespace

TEST_F(CoreTest, RoutineRunsSynchronouslyThenResumesOnEachWaitKind) {
  auto& r = e.CreateObject("r")->AddComponent<Runner>();
  Frames(1);                               // frame 1
  // The wait is counted from the start time: 1/120 + 0.5 s = 61/120 s, so frame 61 is the first to
  // reach it.
  r.StartRoutine(r.Waits(0.5f));           // started between frames at t = 1/120
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin"}));
  Frames(59);                              // t = 60/120 = 0.5: not yet 0.5 s after the start
  EXPECT_EQ(r.log.size(), 1u);
  Frames(1);                               // frame 61, t = 0.5083
  ASSERT_EQ(r.log.size(), 2u);
  EXPECT_EQ(r.log[1], "seconds@61");
  Frames(1);
  ASSERT_EQ(r.log.size(), 4u);  // the EndOfFrame wait is met in the same frame
  EXPECT_EQ(r.log[2], "next@62");
  EXPECT_EQ(r.log[3], "end@62");
  EXPECT_EQ(e.routineCount(), 0);
}

TEST_F(CoreTest, RoutineEndsWithItsObject) {
  auto* go = e.CreateObject("r");
  auto& r = go->AddComponent<Runner>();
  r.StartRoutine(r.Forever());
  EXPECT_EQ(r.ticks, 1);
  Frames(3);
  EXPECT_EQ(r.ticks, 4);
  // Turning the object back on does not revive the routine: ticks stays at 4 until a new one is
  // started.
  go->SetActive(false);  // deactivation ends it too
  go->SetActive(true);
  Frames(3);
  EXPECT_EQ(r.ticks, 4);
  r.StartRoutine(r.Forever());
  e.Destroy(go);
  Frames(2);
  EXPECT_EQ(e.routineCount(), 0);
}

TEST_F(CoreTest, StopRoutineAndDelayedCallsWithCancel) {
  auto& r = e.CreateObject("r")->AddComponent<Runner>();
  RoutineId id = r.StartRoutine(r.Forever());
  r.StopRoutine(id);
  // The one tick comes from the synchronous start; once stopped, the routine is not resumed.
  Frames(2);
  EXPECT_EQ(r.ticks, 1);

  int once = 0, repeat = 0, cancelled = 0;
  r.Invoke("once", [&] { ++once; }, 0.1f);
  // With no delay and a period of 1 s, calls fall due at about 0, 1 and 2 s. The 11 + 1 + 240
  // frames below cover 2.1 s, which makes three calls.
  r.InvokeRepeating("poll", [&] { ++repeat; }, 0.0f, 1.0f);
  r.Invoke("never", [&] { ++cancelled; }, 0.05f);
  r.CancelInvoke("never");
  EXPECT_TRUE(r.IsInvoking("once"));
  EXPECT_FALSE(r.IsInvoking("never"));
  Frames(11);
  EXPECT_EQ(once, 0);
  Frames(1);  // due at 0.1 s, called in the frame that reaches it
  EXPECT_EQ(once, 1);
  Frames(240);  // two more seconds
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeat, 3);
  EXPECT_EQ(cancelled, 0);
  e.Destroy(r.gameObject());
  Frames(240);
  EXPECT_EQ(repeat, 3);  // delayed calls end with their component
}

TEST_F(CoreTest, ExceptionInAHookIsLoggedAndPlayGoesOn) {
  struct Thrower : Component {
    int n = 0;
    void Update() override {
      ++n;
      throw std::runtime_error("boom");
    }
  };
  LogCapture logs;
  auto& t = e.CreateObject("t")->AddComponent<Thrower>();
  Frames(2);
  // A second call shows that throwing neither ended the frame loop nor removed the component from
  // it.
  EXPECT_EQ(t.n, 2);
  EXPECT_TRUE(logs.Contains("boom"));
}

// ---------------------------------------------------------------- events, random

TEST_F(CoreTest, EventsMulticastAndReleaseDeadOwners) {
  Event<int> ev;
  int a = 0, b = 0;
  auto* owner = e.CreateObject("owner");
  int idA = ev.Subscribe([&](int v) { a += v; });
  // This handler is tied to owner and lives no longer than it does; the one above has no owner and
  // stays until it is unsubscribed.
  ev.Subscribe([&](int v) { b += v; }, owner);
  // A handler that unsubscribes during the call is safe.
  int self = 0;
  int idSelf = 0;
  // idSelf is captured by reference because the id is known only after Subscribe returns; the
  // handler reads it later, when it is called.
  idSelf = ev.Subscribe([&](int) {
    ++self;
    ev.Unsubscribe(idSelf);
  });
  ev.Invoke(2);
  ev.Invoke(3);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(self, 1);
  e.Destroy(owner);
  Frames(1);
  ev.Invoke(1);
  EXPECT_EQ(b, 5);
  // Only the first handler is left: one removed itself, and the other was released because its
  // owner is gone.
  EXPECT_EQ(ev.count(), 1);
  ev.Unsubscribe(idA);
  EXPECT_EQ(ev.count(), 0);
}

TEST(RandomTest, IntegerUpperBoundExcludedFloatBoundsIncluded) {
  Random r(42);
  // Indexed by the drawn value itself, so 1 to 6 are used and the slots for 0 and 7 stay empty. An
  // even spread of 20000 draws is about 3333 per value, and the limit of 3000 leaves room for
  // chance.
  std::vector<int> hits(8, 0);
  for (int i = 0; i < 20000; ++i) {
    int v = r.Range(1, 7);
    ASSERT_GE(v, 1);
    ASSERT_LT(v, 7);
    ++hits[v];
  }
  for (int v = 1; v <= 6; ++v) EXPECT_GT(hits[v], 3000) << v;  // roughly uniform
  // An empty or reversed range returns its first argument instead of failing.
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 3), 5);

  float lo = 1, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    float f = r.Range(2.0f, 3.0f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 3.0f);
    // lo and hi each see 200000 draws, so about 20 are expected within 1e-4 of either end.
    lo = std::min(lo, r.Value());
    hi = std::max(hi, r.Value());
  }
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1 - 1e-4f);

  // The same seed has to give the same sequence, which is what makes a draw repeatable.
  Random a(7), b(7);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

// A seed deals the same in every build, the browser's too: these are the
// draws the desktop build has always made for seed 2027.
TEST(RandomTest, ASeedDrawsTheSameNumbersInEveryBuild) {
  Random r(2027);
  std::vector<int> small, wide;
  for (int i = 0; i < 8; ++i) small.push_back(r.Range(0, 7));
  for (int i = 0; i < 4; ++i) wide.push_back(r.Range(-1000000, 1000000000));
  EXPECT_EQ(small, (std::vector<int>{4, 2, 1, 4, 1, 0, 0, 2}));
  EXPECT_EQ(wide, (std::vector<int>{932266469, 995688264, 268218133, 431315685}));
  constexpr float kSteps = (1u << 24) - 1;
  EXPECT_EQ(r.Value(), 4624864 / kSteps);
  EXPECT_EQ(r.Value(), 13472093 / kSteps);
}

TEST(TransformTest, ParentsCarryPositionRotationAndScale) {
  Engine e;
  auto* p = e.CreateObject("p");
  auto* c = e.CreateObject("c", &p->transform());
  p->transform().localPosition = {10, 0, 0};
  p->transform().localScale = {2, 2, 2};
  p->transform().SetLocalEulerAngles({0, 0, 90});
  c->transform().localPosition = {1, 0, 0};
  // Scale comes first, then rotation, then position: (1,0,0) doubles to (2,0,0), a quarter turn
  // about z makes it (0,2,0), and the parent's offset gives (10,2,0).
  Vec3 w = c->transform().position();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  c->transform().SetParent(nullptr);  // keeps its world position
  EXPECT_NEAR(c->transform().position().y, 2, 1e-4);
  EXPECT_EQ(p->transform().childCount(), 0);
  Vec3 euler = Quat::Euler({10, 20, 30}).ToEuler();
  EXPECT_NEAR(euler.x, 10, 1e-3);
  EXPECT_NEAR(euler.y, 20, 1e-3);
  EXPECT_NEAR(euler.z, 30, 1e-3);
}

// The slot every platform service sits in: a local default on first use, a
// fake while installed, a fresh default again after Reset or a null Set.
TEST(ServiceSlotTest, LocalDefaultFakesAndBackAgain) {
  HapticsService::Reset();  // whatever an earlier test in this process installed or played
  auto* local = dynamic_cast<LocalHaptics*>(&HapticsService::Get());
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(&HapticsService::Get(), local) << "made once";
  HapticsService::Get().Play(HapticKind::success);
  EXPECT_EQ(local->played.size(), 1u);

  auto fake = std::make_unique<LocalHaptics>(true);
  const LocalHaptics* installed = fake.get();
  HapticsService::Set(std::move(fake));
  EXPECT_TRUE(HapticsService::Get().Supported());
  EXPECT_TRUE(HapticsService::Installed(installed));

  HapticsService::Reset();
  EXPECT_FALSE(HapticsService::Installed(installed));
  auto* fresh = dynamic_cast<LocalHaptics*>(&HapticsService::Get());
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->Supported());
  EXPECT_TRUE(fresh->played.empty()) << "a fresh local service, not the first one";
  HapticsService::Set(std::make_unique<LocalHaptics>(true));
  HapticsService::Set(nullptr);
  EXPECT_FALSE(HapticsService::Get().Supported()) << "null installs the local default";
}

namespace {

// Writes each Start and every Update, and runs what a test hands it in its
// own Start or Update: one component switching others on and off mid-frame.
class Ticks : public Component {
 public:
  explicit Ticks(std::string id) : id_(std::move(id)) {}
  void Start() override {
    Trace(id_ + ".Start");
    if (onStart) onStart();
  }
  void Update() override {
    Trace(id_ + ".Update");
    if (onUpdate) std::exchange(onUpdate, nullptr)();
  }
  std::function<void()> onStart, onUpdate;

 private:
  std::string id_;
};

class NoTick : public Component {};

}  // namespace

// The frame's lists are kept as objects and components switch, so every
// way there is to switch one is held to the same rules: nothing inactive or
// disabled runs, Start comes before the first Update, Updates go in awake
// order, and a switch made mid-frame counts from the component's place in
// that order.
TEST_F(CoreTest, OnlyActiveEnabledComponentsRunStartedAndInAwakeOrderWhateverSwitchesThem) {
  auto* rootA = e.CreateObject("a");
  auto& a = rootA->AddComponent<Ticks>("a");
  auto* parent = e.CreateObject("parent");
  auto* childGo = e.CreateObject("child", &parent->transform());
  auto& child = childGo->AddComponent<Ticks>("child");
  auto& b = e.CreateObject("b")->AddComponent<Ticks>("b");
  auto* shelf = e.CreateObject("shelf");
  shelf->SetActive(false);
  auto& c = e.CreateObject("c")->AddComponent<Ticks>("c");
  e.CreateObject("quiet")->AddComponent<NoTick>();
  parent->SetActive(false);  // woken, never started
  b.SetEnabled(false);
  auto frame = [&] {
    trace.clear();
    Frames(1);
    return trace;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(frame(), (V{"a.Start", "c.Start", "a.Update", "c.Update"}));
  EXPECT_EQ(frame(), (V{"a.Update", "c.Update"})) << "inactive and disabled stay silent frame after frame";

  // a's Update switches on the child (ahead of it): it is not started, so it
  // starts next frame and runs from then on, in its place.
  a.onUpdate = [&] { parent->SetActive(true); };
  EXPECT_EQ(frame(), (V{"a.Update", "c.Update"}));
  EXPECT_EQ(frame(), (V{"child.Start", "a.Update", "child.Update", "c.Update"}));

  // A started component switched back on ahead of the one switching it runs
  // this frame; one behind it waits for the next.
  parent->SetActive(false);
  rootA->SetActive(false);
  EXPECT_EQ(frame(), (V{"c.Update"}));
  c.onUpdate = [&] {
    parent->SetActive(true);
    rootA->SetActive(true);
  };
  EXPECT_EQ(frame(), (V{"c.Update"}));
  EXPECT_EQ(frame(), (V{"a.Update", "child.Update", "c.Update"}));

  // Moved under an inactive parent it stops; moved out again it goes on.
  childGo->transform().SetParent(&shelf->transform());
  EXPECT_FALSE(child.isActiveAndEnabled());
  EXPECT_EQ(frame(), (V{"a.Update", "c.Update"}));
  childGo->transform().SetParent(nullptr);
  EXPECT_EQ(frame(), (V{"a.Update", "child.Update", "c.Update"}));

  // A Start that enables a component later in awake order starts it in the
  // same frame, before any Update.
  a.onUpdate = [&] { b.SetEnabled(true); };
  auto& d = e.CreateObject("d")->AddComponent<Ticks>("d");
  d.SetEnabled(false);
  b.onStart = [&] { d.SetEnabled(true); };
  EXPECT_EQ(frame(), (V{"a.Update", "child.Update", "c.Update"}));
  EXPECT_EQ(frame(), (V{"b.Start", "d.Start", "a.Update", "child.Update", "b.Update", "c.Update", "d.Update"}));
  EXPECT_EQ(frame(), (V{"a.Update", "child.Update", "b.Update", "c.Update", "d.Update"}));
}

// A web page has nothing to quit to: the app's quit (back with nothing open)
// is only told, and the game plays on.
TEST(AppLife, QuitWhereTheAppCannotQuitPlaysOn) {
  LogCapture log;
  Log::SetConsole(false);
  Engine e;
  e.SetQuitAllowed(false);
  e.Quit();
  EXPECT_FALSE(e.quitRequested());
  EXPECT_TRUE(log.Contains("quit has no meaning here"));
  e.SetQuitAllowed(true);
  e.Quit();
  EXPECT_TRUE(e.quitRequested());
}
