/*
 * Tests 2D collider bounds, overlap queries and contact callbacks, and the motion of the 3D body,
 * by running a real engine without a scene file. Objects are created in code, moved or switched
 * off, and the engine is advanced by explicit frames, so nothing depends on the clock. Queries are
 * checked directly after a change, while contacts are gathered as text lines in a shared list and
 * compared in order. Since objects created earlier tend to be reported first, the order of
 * creation inside a test is part of its setup.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/physics2d.hpp"

using namespace eng;

namespace {

constexpr float kDt = 1 / 120.f;

// Writes "<receiver> begin|end <other>" for every contact callback it gets.
class ContactRecorder : public Component {
 public:
  // The list is borrowed, not owned, and must outlive the component, because end callbacks can
  // still arrive while the engine is torn down.
  explicit ContactRecorder(std::vector<std::string>* log) : log_(log) {}
  // Optional hook for a test. It runs after the line is logged, so whatever it switches off cannot
  // suppress this receiver's own entry.
  std::function<void(Collider2D&)> onBegin;
  void OnContactBegin2D(Collider2D& other) override {
    log_->push_back(gameObject()->name + " begin " + other.gameObject()->name);
    if (onBegin) onBegin(other);
  }
  void OnContactEnd2D(Collider2D& other) override {
    log_->push_back(gameObject()->name + " end " + other.gameObject()->name);
  }

 private:
  std::vector<std::string>* log_;
};

class Physics2DTest : public ::testing::Test {
 public:
  // Makes a new object on each call, even for a name already in use. The size goes to the collider
  // and not to the transform, so at scale 1 a box of size 2 at the origin covers -1 to 1.
  BoxCollider2D& Box(const std::string& name, Vec3 pos, Vec2 size = {1, 1}, int layer = 0) {
    GameObject* go = e.CreateObject(name);
    go->transform().localPosition = pos;
    go->layer = layer;
    auto& box = go->AddComponent<BoxCollider2D>();
    box.size = size;
    return box;
  }
  std::vector<std::string> Names(const std::vector<Collider2D*>& cs) {
    std::vector<std::string> out;
    for (auto* c : cs) out.push_back(c->gameObject()->name);
    return out;
  }

  LogCapture logs;
  std::vector<std::string> events;  // outlives the engine: teardown sends ends too
  // Declared last so that it is destroyed first, while the capture and the event list still exist.
  Engine e;
};

void ExpectRect(const Rect2& r, Vec2 min, Vec2 max) {
  EXPECT_FLOAT_EQ(r.min.x, min.x);
  EXPECT_FLOAT_EQ(r.min.y, min.y);
  EXPECT_FLOAT_EQ(r.max.x, max.x);
  EXPECT_FLOAT_EQ(r.max.y, max.y);
}

// ---------------------------------------------------------------- bounds

TEST_F(Physics2DTest, BoundsFollowParentOffsetAndMirroredScaleButNotTheVisualPose) {
  GameObject* parent = e.CreateObject("board");
  parent->transform().localPosition = {10, 0, 0};
  parent->transform().localScale = {2, 2, 1};
  GameObject* tile = e.CreateObject("tile", &parent->transform());
  tile->transform().localPosition = {1, 1, 0};
  tile->transform().localScale = {-1, 0.5f, 1};  // mirrored: size must stay positive
  auto& box = tile->AddComponent<BoxCollider2D>();
  box.size = {2, 4};
  box.offset = {0.5f, 0};
  // An animation bounce moves what is drawn, never the box.
  tile->transform().visual.offset = {3, 3, 0};
  // If the visual pose leaked into the box, the result would move by 3 and double in size, which
  // the exact rectangle below would reveal.
  tile->transform().visual.scale = {2, 2, 2};

  // Centre: parent maps local (1 + (-1 * 0.5), 1) = (0.5, 1) to (11, 2).
  // Half extents: size * |lossyScale| / 2 = (2 * 2, 4 * 1) / 2.
  ExpectRect(box.bounds(), {9, 0}, {13, 4});

  box.SetEnabled(false);
  EXPECT_EQ(box.bounds().Area(), 0);
  // The origin is the telling point: a rectangle with both corners at zero also has no area, but
  // would still contain it.
  EXPECT_FALSE(box.bounds().Contains({0, 0}));
}

// ---------------------------------------------------------------- overlap queries

TEST_F(Physics2DTest, OverlapColliderOrdersByAreaThenCreationAndHonoursTheCap) {
  auto& probe = Box("probe", {0, 0}, {2, 2});  // covers [-1, 1]^2
  auto& second = probe.gameObject()->AddComponent<BoxCollider2D>();  // same object: never a result
  (void)second;
  Box("tieFirst", {0, 1.5f}, {2, 2});  // area 1
  // The shared part spans x from -0.5 to 1 and y from -1 to 1, so 1.5 * 2 = 3. For mid it is 1 *
  // 2, and for each tie box 2 * 0.5.
  Box("big", {0.5f, 0}, {2, 2});       // area 3
  Box("tieSecond", {0, -1.5f}, {2, 2});  // area 1
  Box("mid", {1, 0}, {2, 2});          // area 2
  Box("edge", {2, 0}, {2, 2});         // touches along x = 1: no area
  Box("far", {5, 5});

  std::vector<Collider2D*> out{&probe, &probe};  // stale content must go
  ContactFilter2D all;
  // Four of the candidates count. The probe itself, its sibling collider, edge and far are left
  // out.
  EXPECT_EQ(e.physics().OverlapCollider(probe, all, out, 9), 4);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"big", "mid", "tieFirst", "tieSecond"}));

  // The cap applies after sorting. tieFirst was created before both results and would be among
  // them if the search stopped at the first two hits.
  EXPECT_EQ(e.physics().OverlapCollider(probe, all, out, 2), 2);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"big", "mid"}));

  // Even with no room for results the old content of the list is cleared.
  EXPECT_EQ(e.physics().OverlapCollider(probe, all, out, 0), 0);
  EXPECT_TRUE(out.empty());
}

TEST_F(Physics2DTest, OverlapColliderFiltersByLayerMaskAndIgnoresTheCollisionMatrix) {
  auto& probe = Box("probe", {0, 0}, {2, 2}, 1);
  Box("slot", {0.5f, 0}, {2, 2}, 2);
  Box("decor", {0, 0}, {2, 2}, 3);  // larger overlap, wrong layer
  // Switches off contacts between the two layers, yet slot must still be found: queries look at
  // the filter alone.
  e.physics().SetLayerCollision(1, 2, false);

  ContactFilter2D filter;
  filter.SetLayerMask(LayerBit(2));
  std::vector<Collider2D*> out;
  EXPECT_EQ(e.physics().OverlapCollider(probe, filter, out, 9), 1);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"slot"}));

  ContactFilter2D unfiltered;  // no mask set: every layer
  // Without a mask decor is found too, and its full overlap of 4 puts it ahead of slot with 3.
  EXPECT_EQ(e.physics().OverlapCollider(probe, unfiltered, out, 9), 2);
  EXPECT_EQ(out[0]->gameObject()->name, "decor");
}

TEST_F(Physics2DTest, SwitchedOffOrDestroyedCollidersAreNotFound) {
  struct Case {
    const char* name;
    std::function<void(Engine&, BoxCollider2D&)> switchOff;
  };
  const Case cases[] = {
      {"disabled", [](Engine&, BoxCollider2D& b) { b.SetEnabled(false); }},
      {"object inactive", [](Engine&, BoxCollider2D& b) { b.gameObject()->SetActive(false); }},
      {"parent inactive",
       [](Engine& eng, BoxCollider2D& b) {
         // The collider and its own object stay switched on here. Only the parent is inactive,
         // which shows that the state is inherited.
         GameObject* holder = eng.CreateObject("holder");
         b.transform().SetParent(&holder->transform());
         holder->SetActive(false);
       }},
      {"component destroyed", [](Engine& eng, BoxCollider2D& b) { eng.Destroy(&b); eng.Frame(kDt); }},
      {"object destroyed", [](Engine& eng, BoxCollider2D& b) { eng.Destroy(b.gameObject()); eng.Frame(kDt); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Probe and target share one depth, so the newer target wins the point query. That is why the
    // probe has to be created first.
    auto& probe = Box("probe", {0, 0}, {2, 2});
    auto& target = Box("target", {0, 0}, {1, 1});
    std::vector<Collider2D*> out;
    ASSERT_EQ(e.physics().OverlapCollider(probe, {}, out, 9), 1);
    ASSERT_EQ(e.physics().OverlapPoint({0, 0}), &target);

    c.switchOff(e, target);
    EXPECT_EQ(e.physics().OverlapCollider(probe, {}, out, 9), 0);
    // With the target gone, the point falls through to the probe underneath it.
    EXPECT_EQ(e.physics().OverlapPoint({0, 0}), &probe);

    // A switched-off probe finds nothing either.
    Box("other", {0, 0});
    probe.SetEnabled(false);
    EXPECT_EQ(e.physics().OverlapCollider(probe, {}, out, 9), 0);
    e.Destroy(probe.gameObject());
    // Destruction is only relied on after a frame has run, here and in the cases above.
    e.Frame(kDt);
    EXPECT_EQ(e.physics().OverlapPoint({0, 0})->gameObject()->name, "other");
    // Removes the last live collider, so the next case starts with nothing at the origin. Targets
    // that were only switched off stay behind but are not found.
    e.Destroy(e.Find("other"));
    e.Frame(kDt);
  }
}

TEST_F(Physics2DTest, OverlapPointPicksNearestTheCameraThenNewest) {
  Box("back", {0, 0, 5}, {4, 4});
  auto& front = Box("front", {0, 0, -1}, {4, 4});
  Box("newerButBehind", {0, 0, 0}, {4, 4});
  // front has the lowest z, -1, and wins although newerButBehind was created after it: depth is
  // compared before age.
  EXPECT_EQ(e.physics().OverlapPoint({1, 1}), &front);

  auto& twin = Box("twin", {0, 0, -1}, {4, 4});  // same depth, created later
  EXPECT_EQ(e.physics().OverlapPoint({1, 1}), &twin);
  // The box is 4 wide around the origin, so (2, 2) is exactly its corner. Overlap queries differ
  // here, since touching edges do not count for them.
  EXPECT_EQ(e.physics().OverlapPoint({2, 2}), &twin) << "edges count as inside";

  twin.gameObject()->layer = 4;
  // Masks out the twin's layer, which uncovers the older box at the same depth. A mask of 0
  // matches no layer at all.
  EXPECT_EQ(e.physics().OverlapPoint({1, 1}, ~LayerBit(4)), &front);
  EXPECT_EQ(e.physics().OverlapPoint({1, 1}, 0), nullptr);
  EXPECT_EQ(e.physics().OverlapPoint({9, 9}), nullptr);
}

// ---------------------------------------------------------------- contacts

class Physics2DContactTest : public Physics2DTest {
 public:
  void SetUp() override {
    // The slot is created before the card and gets no rigid body. The card has one and starts five
    // units away, so no contact exists until a test moves it.
    slot = &Box("slot", {0, 0}, {1, 1}, 2);
    slotRec = &slot->gameObject()->AddComponent<ContactRecorder>(&events);
    card = &Box("card", {5, 0}, {1, 1}, 1);
    card->gameObject()->AddComponent<Rigidbody2D>();
    card->gameObject()->AddComponent<ContactRecorder>(&events);
  }
  // Only changes the position. Begin and end callbacks follow from the next Frame.
  void MoveCard(Vec2 p) { card->transform().SetPosition(p); }
  // Returns the events since the last call and empties the list, so every expectation covers just
  // its own step.
  std::vector<std::string> Take() { return std::exchange(events, {}); }

  BoxCollider2D* slot = nullptr;
  BoxCollider2D* card = nullptr;
  ContactRecorder* slotRec = nullptr;
};

// The slot is the older object and is told first. Both sides hear about each change, hence two
// lines per contact.
const std::vector<std::string> kBegin{"slot begin card", "card begin slot"};
const std::vector<std::string> kEnd{"slot end card", "card end slot"};

TEST_F(Physics2DContactTest, BeginsOnceWhileTouchingAndEndsOnceWhenApart) {
  e.Frame(kDt);
  EXPECT_TRUE(Take().empty());

  // Leaves a shared square of 0.5 by 0.5 with the slot.
  MoveCard({0.5f, 0.5f});
  e.Frame(kDt);
  EXPECT_EQ(Take(), kBegin);
  for (int i = 0; i < 5; ++i) e.Frame(kDt);
  MoveCard({0.25f, 0});  // still touching, different overlap
  e.Frame(kDt);
  EXPECT_TRUE(Take().empty());

  // The card now covers x from 0.5 to 1.5 and the slot ends at 0.5, so they share a line but no
  // area.
  MoveCard({1, 0});  // edge to edge is not touching
  e.Frame(kDt);
  EXPECT_EQ(Take(), kEnd);
  e.Frame(kDt);
  EXPECT_TRUE(Take().empty());

  // Two moving cards make one pair, not two.
  auto& card2 = Box("card2", {1.5f, 0}, {1, 1}, 1);
  card2.gameObject()->AddComponent<Rigidbody2D>();
  card2.gameObject()->AddComponent<ContactRecorder>(&events);
  // The card ends at x = 1.5 and card2 starts at 1, so they overlap, while card2 stays clear of
  // the slot. Both have bodies, and the pair must still be reported once.
  e.Frame(kDt);
  EXPECT_EQ(Take(), (std::vector<std::string>{"card begin card2", "card2 begin card"}));
}

TEST_F(Physics2DContactTest, NeedsAMovingBodyAndCollidingLayers) {
  // Shares layer 2 with the slot, so the matrix change below silences its contact with the card as
  // well.
  Box("neighbour", {0.5f, 0}, {1, 1}, 2)
      .gameObject()
      ->AddComponent<ContactRecorder>(&events);  // overlaps slot, but neither moves
  // Set as (2, 1) and read back as (1, 2) to show that the order of the layers does not matter.
  e.physics().SetLayerCollision(2, 1, false);
  EXPECT_FALSE(e.physics().LayersCollide(1, 2));
  EXPECT_TRUE(e.physics().LayersCollide(1, 1));

  MoveCard({0, 0});
  e.Frame(kDt);
  EXPECT_TRUE(Take().empty());

  e.physics().SetLayerCollision(1, 2, true);
  // Nothing has moved since the last frame. Allowing the layers again is enough to start both
  // contacts, and the pair of slot and neighbour stays silent because neither has a body.
  e.Frame(kDt);
  EXPECT_EQ(Take(), (std::vector<std::string>{"slot begin card", "card begin slot", "card begin neighbour",
                                              "neighbour begin card"}));
}

TEST_F(Physics2DContactTest, SwitchingEitherSideOffEndsTheContact) {
  struct Case {
    const char* name;
    bool atOnce;  // ends before the next frame runs
    // The actions receive the fixture instead of a collider, because slot can be replaced between
    // cases.
    std::function<void(Physics2DContactTest&)> off;
    std::function<void(Physics2DContactTest&)> on;  // null: gone for good
  };
  const Case cases[] = {
      {"slot disabled", true, [](auto& t) { t.slot->SetEnabled(false); }, [](auto& t) { t.slot->SetEnabled(true); }},
      {"card disabled", true, [](auto& t) { t.card->SetEnabled(false); }, [](auto& t) { t.card->SetEnabled(true); }},
      {"slot object inactive", true, [](auto& t) { t.slot->gameObject()->SetActive(false); },
       [](auto& t) { t.slot->gameObject()->SetActive(true); }},
      {"slot destroyed", false, [](auto& t) { t.e.Destroy(t.slot->gameObject()); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoveCard({0, 0});
    e.Frame(kDt);
    ASSERT_EQ(Take(), kBegin);

    c.off(*this);
    // Destroying takes effect with a frame, whereas disabling or deactivating must already have
    // sent the ends by now.
    if (!c.atOnce) e.Frame(kDt);
    EXPECT_EQ(Take(), kEnd);
    e.Frame(kDt);
    EXPECT_TRUE(Take().empty()) << "no second end, no fresh begin while off";

    if (c.on) {
      c.on(*this);
      e.Frame(kDt);
      EXPECT_EQ(Take(), kBegin);
    }
    // Moves the card away and drops the resulting events, so the next case begins with no contact
    // and an empty list.
    MoveCard({5, 0});
    e.Frame(kDt);
    Take();
    if (!c.on) {
      // The old pointers are dead after the destruction and must be replaced. The new slot is
      // younger than the card, so the creation order behind kBegin no longer holds, which matters
      // to a case added after this one.
      slot = &Box("slot", {0, 0}, {1, 1}, 2);
      slotRec = &slot->gameObject()->AddComponent<ContactRecorder>(&events);
    }
  }
}

TEST_F(Physics2DContactTest, AHandlerSwitchingTheOtherOffStillGetsABalancedPair) {
  // The slot hears first and switches the card off before the card has heard.
  slotRec->onBegin = [](Collider2D& other) { other.SetEnabled(false); };
  MoveCard({0, 0});
  // Both begins and both ends arrive within this one frame, although the card is disabled in the
  // middle of sending the begins.
  e.Frame(kDt);
  // Both sides hear the begin, then both hear the end; nothing restarts.
  EXPECT_EQ(Take(), (std::vector<std::string>{"slot begin card", "card begin slot", "slot end card", "card end slot"}));
  // The boxes still overlap, but the card stays disabled, so no new contact may start.
  e.Frame(kDt);
  EXPECT_TRUE(Take().empty());
}

class ThrowOnContact : public Component {
 public:
  // Throws on begin only and leaves the end callback alone.
  void OnContactBegin2D(Collider2D&) override { throw std::runtime_error("boom"); }
};

TEST_F(Physics2DContactTest, AThrowingHandlerIsLoggedAndTheRestStillHear) {
  // The thrower sits before the recorder on the same object.
  GameObject* other = e.CreateObject("card2");
  other->transform().localPosition = {0, 0};
  other->AddComponent<BoxCollider2D>();
  other->AddComponent<Rigidbody2D>();
  other->AddComponent<ThrowOnContact>();
  other->AddComponent<ContactRecorder>(&events);
  e.Frame(kDt);
  // The recorder comes after the thrower on the same object and still gets its call, so one
  // handler's exception must not end the round.
  EXPECT_EQ(Take(), (std::vector<std::string>{"slot begin card2", "card2 begin slot"}));
  EXPECT_TRUE(logs.Contains("OnContactBegin2D: boom"));
}

// ---------------------------------------------------------------- 3D body

class RigidbodyTest : public ::testing::Test {
 protected:
  // Creates a fresh object holding nothing but the body, at the given local position. With no
  // parent that is also its world position.
  Rigidbody& Body(const std::string& name, Vec3 pos = {}) {
    GameObject* go = e.CreateObject(name);
    go->transform().localPosition = pos;
    return go->AddComponent<Rigidbody>();
  }
  Engine e;
};

TEST_F(RigidbodyTest, ForceModesScaleByMassAndLastOneStep) {
  struct Case {
    ForceMode mode;
    float velocityBeforeStep;
    float velocityAfterStep;
  };
  // mass 2, push 4 along x, one step of half a second, no gravity.
  const Case cases[] = {
      {ForceMode::Force, 0, 1},           // 4 / 2 * 0.5
      {ForceMode::Acceleration, 0, 2},    // 4 * 0.5
      {ForceMode::Impulse, 2, 2},         // 4 / 2, at once
      {ForceMode::VelocityChange, 4, 4},  // 4, at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Rigidbody& b = Body("b");
    b.mass = 2;
    // Gravity is still passed to Integrate below, so the final check that y stays 0 proves that
    // this switch is honoured.
    b.useGravity = false;
    b.AddForce({4, 0, 0}, c.mode);
    EXPECT_FLOAT_EQ(b.velocity.x, c.velocityBeforeStep);
    // Calls the body directly instead of running a frame, which allows a half-second step and a
    // chosen gravity.
    b.Integrate(0.5f, {0, -10, 0});
    EXPECT_FLOAT_EQ(b.velocity.x, c.velocityAfterStep);
    // The position moves with the velocity after the update. For Force that is 1 * 0.5 = 0.5,
    // where using the old velocity would give 0.
    EXPECT_FLOAT_EQ(b.transform().position().x, c.velocityAfterStep * 0.5f);
    b.Integrate(0.5f, {0, -10, 0});
    EXPECT_FLOAT_EQ(b.velocity.x, c.velocityAfterStep) << "a force lasts one step";
    EXPECT_EQ(b.velocity.y, 0);
  }
}

TEST_F(RigidbodyTest, FallsUnderGravityEachFrameAndDragCapsTheSpeed) {
  Rigidbody& free = Body("free", {0, 10, 0});
  Rigidbody& draggy = Body("draggy", {3, 10, 0});
  draggy.drag = 2;
  // 120 frames of 1/120 second make one second of falling.
  const int n = 120;
  for (int i = 0; i < n; ++i) e.Frame(kDt);

  // Read from the engine, so the expected values follow if the default gravity changes.
  const float g = e.physics().gravity3D.y;
  EXPECT_NEAR(free.velocity.y, g * kDt * n, 1e-3);
  // Velocity first, then position: y drops by g dt^2 (1 + 2 + ... + n).
  EXPECT_NEAR(free.transform().position().y, 10 + g * kDt * kDt * n * (n + 1) / 2, 1e-3);
  // Gravity points down, so the slower body has the greater, less negative velocity and the higher
  // position.
  EXPECT_GT(draggy.velocity.y, free.velocity.y);
  EXPECT_GT(draggy.transform().position().y, free.transform().position().y);
  EXPECT_FLOAT_EQ(draggy.transform().position().x, 3);

  // Drag d settles at g / d.
  for (int i = 0; i < 10 * n; ++i) e.Frame(kDt);
  // Ten more seconds bring the body to its settling speed, where a drag of 2 times the velocity
  // balances g.
  EXPECT_NEAR(draggy.velocity.y, g / 2, 1e-3);
}

TEST_F(RigidbodyTest, MovesInWorldSpaceUnderAScaledParent) {
  GameObject* parent = e.CreateObject("effects");
  parent->transform().localPosition = {10, 0, 0};
  parent->transform().localScale = {2, 2, 2};
  GameObject* spark = e.CreateObject("spark", &parent->transform());
  auto& b = spark->AddComponent<Rigidbody>();
  b.useGravity = false;
  b.AddForce({1, 0, 0}, ForceMode::VelocityChange);
  e.Frame(0.5f);
  // The body moves 1 * 0.5 in world units, from 10 to 10.5. Under a parent scaled by 2 that is a
  // local step of 0.25.
  EXPECT_FLOAT_EQ(spark->transform().position().x, 10.5f);
  EXPECT_FLOAT_EQ(spark->transform().localPosition.x, 0.25f);
}

TEST_F(RigidbodyTest, KinematicOrSwitchedOffBodiesStayPutAndDropTheirForce) {
  Rigidbody& kinematic = Body("kinematic");
  kinematic.isKinematic = true;
  Rigidbody& disabled = Body("disabled");
  // The two switched-off bodies get no push. Gravity alone would move them if they were still
  // being integrated.
  disabled.SetEnabled(false);
  Rigidbody& hidden = Body("hidden");
  hidden.gameObject()->SetActive(false);

  kinematic.AddForce({0, 100, 0});
  // The frames run while the body is kinematic, so this is when its pending push has to be
  // dropped.
  for (int i = 0; i < 10; ++i) e.Frame(kDt);
  for (Rigidbody* b : {&kinematic, &disabled, &hidden}) {
    EXPECT_EQ(b->transform().position(), Vec3{}) << b->gameObject()->name;
    EXPECT_EQ(b->velocity, Vec3{}) << b->gameObject()->name;
  }

  // The push given while kinematic is gone, not saved up for later.
  kinematic.isKinematic = false;
  // With gravity off, any velocity after the next frame could only come from the old push.
  kinematic.useGravity = false;
  e.Frame(kDt);
  EXPECT_EQ(kinematic.velocity, Vec3{});
}

}  // namespace
