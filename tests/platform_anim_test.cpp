// Animation states, tweens and particles as the game drives them: frame by
// frame through the engine, checking what would be drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

using namespace eng;

namespace {

// The step is 1/120 s, so the round times used below are whole frame counts: 0.1 s is 12 frames,
// 0.5 s is 60.
constexpr float kDt = 1.0f / 120.0f;

// Shared by the animator, tween and particle tests. GoogleTest builds a new one for each test, so
// engine time starts over and no object or tween leaks from one test to the next. Members
// initialise in the order written: go needs e, so e must stay above it.
struct AnimFixture : ::testing::Test {
  Engine e;
  GameObject* go = e.CreateObject("x");
  LogCapture log;

  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Frame(kDt);
  }
  // Rounds to the nearest frame. A plain cast would cut a quotient such as 11.9999 down to 11 and
  // run one frame short.
  void RunFor(float seconds) { Frames(static_cast<int>(std::lround(seconds / kDt))); }
  // Engine time is a float built up frame by frame, so tests compare it with a tolerance or turn
  // it into a frame number by rounding now() * 120.
  float now() const { return e.time().time; }
};

AnimTrack Track(AnimChannel c, std::vector<Keyframe> keys) { return AnimTrack{c, std::move(keys)}; }

// Sets the name, length and tracks; loop, next, onEnd and the rest keep their defaults, and a test
// that needs them sets them before AddState.
AnimClip Clip(std::string name, float duration, std::vector<AnimTrack> tracks = {}) {
  AnimClip c;
  c.name = std::move(name);
  c.duration = duration;
  c.tracks = std::move(tracks);
  return c;
}

// ================================================================ Animator

using AnimatorTest = AnimFixture;

TEST(AnimatorTrackTest, LinearBetweenKeysHeldOutsideIdentityWithoutKeys) {
  AnimTrack t = Track(AnimChannel::OffsetY, {{0.2f, 1}, {0.4f, 3}, {0.8f, -1}});
  // Times before the first key and after the last give that key's value. In between it is linear:
  // 0.3 is halfway from 0.2 to 0.4, so 1 to 3 gives 2; 0.6 is halfway from 3 to -1 and gives 1.
  struct Case {
    float time, value;
  } cases[] = {{0, 1}, {0.2f, 1}, {0.3f, 2}, {0.4f, 3}, {0.6f, 1}, {0.8f, -1}, {5, -1}};
  for (auto c : cases) EXPECT_NEAR(t.Evaluate(c.time), c.value, 1e-5f) << "at " << c.time;

  // Without keys a channel gives the value that changes nothing: 0 for offsets and rotation, which
  // add, and 1 for scales and alpha, which multiply.
  struct Identity {
    AnimChannel channel;
    float value;
  } ids[] = {{AnimChannel::OffsetX, 0}, {AnimChannel::RotZ, 0}, {AnimChannel::Scale, 1},
             {AnimChannel::ScaleX, 1},  {AnimChannel::Alpha, 1}};
  for (auto id : ids) EXPECT_EQ(Track(id.channel, {}).Evaluate(0.5f), id.value);
}

TEST_F(AnimatorTest, StateEndsWhenTimeTimesSpeedReachesDuration) {
  // The end comes at duration / speed: 0.5 / 2 is 0.25 s and 0.25 / 0.5 is 0.5 s. A clip of no
  // length still needs one step, so it ends after kDt and not inside Play.
  struct Case {
    float duration, speed, endsAt;
  } cases[] = {{0.5f, 1, 0.5f}, {0.5f, 2, 0.25f}, {0.25f, 0.5f, 0.5f}, {0, 1, kDt}};
  for (auto c : cases) {
    auto* obj = e.CreateObject("card");
    auto& a = obj->AddComponent<Animator>();
    std::vector<float> ends;
    AnimClip clip = Clip("pop", c.duration);
    clip.onEnd = [&] { ends.push_back(now()); };
    a.AddState(clip);
    a.speed = c.speed;
    const float t0 = now();
    a.Play("pop");
    // The extra 0.2 s gives a clip that wrongly ended twice time to do so; the size check below
    // would then fail.
    RunFor(c.endsAt + 0.2f);
    ASSERT_EQ(ends.size(), 1u) << "duration " << c.duration << " speed " << c.speed;
    EXPECT_NEAR(ends[0] - t0, c.endsAt, 1e-4f) << "duration " << c.duration << " speed " << c.speed;
    // A finished clip without a next state is no longer playing, yet it stays the current state.
    // Code that waits for an end should ask IsPlaying, not compare currentState.
    EXPECT_FALSE(a.IsPlaying("pop"));
    EXPECT_EQ(a.currentState(), "pop");  // holds its last pose
    e.Destroy(obj);
  }
}

TEST_F(AnimatorTest, TracksWriteTheVisualPoseFromIdentityEachStep) {
  auto& a = go->AddComponent<Animator>();
  a.AddState(Clip("grow", 1,
                  {Track(AnimChannel::OffsetY, {{0, 0}, {1, 2}}), Track(AnimChannel::Scale, {{0, 1}, {1, 3}}),
                   Track(AnimChannel::ScaleX, {{0, 1}, {1, 2}}), Track(AnimChannel::Alpha, {{0, 0}, {1, 1}})}));
  a.AddState(Clip("tilt", 1, {Track(AnimChannel::RotZ, {{0, 0}, {1, 90}})}));
  go->transform().visual.offset = {5, 5, 5};  // stale pose from elsewhere is not kept
  a.Play("grow");
  // At 0.5 of 1 s each track is halfway: offset 0 to 2 gives 1, uniform scale 1 to 3 gives 2, x
  // scale 1 to 2 gives 1.5. So x ends at 2 * 1.5 = 3 while y stays at 2.
  RunFor(0.5f);
  const VisualPose& p = go->transform().visual;
  EXPECT_NEAR(p.offset.y, 1, 1e-3f);
  EXPECT_EQ(p.offset.x, 0);
  EXPECT_NEAR(p.scale.x, 2 * 1.5f, 1e-2f);  // uniform times the x axis
  EXPECT_NEAR(p.scale.y, 2, 1e-2f);
  EXPECT_NEAR(p.alpha, 0.5f, 1e-2f);

  // Play writes the pose of the new state itself, without waiting for a frame. At time 0 the tilt
  // is 0 degrees, so the pose is the identity and nothing of the offset, scale or alpha from
  // "grow" remains.
  a.Play("tilt");
  EXPECT_EQ(go->transform().visual, VisualPose{});  // switched at once, at time 0
  RunFor(0.5f);
  EXPECT_NEAR(go->transform().visual.euler.z, 45, 0.5f);
  // "tilt" has no scale or alpha track, so these stay at identity while it runs.
  EXPECT_EQ(go->transform().visual.scale, Vec3::One());
  EXPECT_EQ(go->transform().visual.alpha, 1);
}

TEST_F(AnimatorTest, DefaultStateAtStartUnlessOneWasPlayedFirst) {
  auto& a = go->AddComponent<Animator>();
  a.AddState(Clip("idle", 1));
  a.AddState(Clip("appear", 1));
  a.SetDefaultState("idle");
  EXPECT_EQ(a.currentState(), "");
  Frames(1);
  EXPECT_TRUE(a.IsPlaying("idle"));
  // The default state is entered and stepped within the same frame, so its time is already kDt,
  // not 0.
  EXPECT_NEAR(a.stateTime(), kDt, 1e-6f);

  auto* other = e.CreateObject("y");
  auto& b = other->AddComponent<Animator>();
  b.AddState(Clip("idle", 1));
  b.AddState(Clip("appear", 1));
  b.SetDefaultState("idle");
  // Played before the object's first frame. The start must then leave the state alone, or the
  // default would replace it.
  b.Play("appear");
  Frames(1);
  EXPECT_TRUE(b.IsPlaying("appear"));
}

TEST_F(AnimatorTest, TriggersPlayAtTheNextStepUnknownOnesAreIgnored) {
  auto& a = go->AddComponent<Animator>();
  a.AddState(Clip("idle", 10));
  a.AddState(Clip("pop", 10));
  a.AddTrigger("tap", "pop");
  a.Play("idle");
  Frames(1);

  // SetTrigger only records the request. The next step takes it up before advancing time, which is
  // why "pop" is one kDt old after that frame.
  a.SetTrigger("tap");
  EXPECT_TRUE(a.IsPlaying("idle"));  // not before the step
  Frames(1);
  EXPECT_TRUE(a.IsPlaying("pop"));
  EXPECT_NEAR(a.stateTime(), kDt, 1e-6f);
  Frames(1);
  // Had the trigger stayed set, this frame would have restarted "pop" and the time would read kDt
  // again.
  EXPECT_NEAR(a.stateTime(), 2 * kDt, 1e-6f);  // consumed: not replayed

  a.Play("idle");
  // A reset before the step withdraws the trigger. The unknown name is dropped without a log line,
  // unlike an unknown state given to Play, which warns.
  a.SetTrigger("tap");
  a.ResetTrigger("tap");
  a.SetTrigger("nonsense");
  Frames(1);
  EXPECT_TRUE(a.IsPlaying("idle"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(AnimatorTest, BoolTransitionsFireWhenTheValueChanges) {
  auto& a = go->AddComponent<Animator>();
  // The long durations keep a state from ending by itself during the test, so a change of state
  // can only come from a transition.
  for (auto* s : {"idle", "open", "closed"}) a.AddState(Clip(s, 10));
  a.AddBoolTransition("lid", true, "open");
  a.AddBoolTransition("lid", false, "closed");
  a.Play("idle");

  // A bool that was never set counts as false, so setting it to false is no change and "closed" is
  // not entered.
  a.SetBool("lid", false);  // already false: no change
  Frames(1);
  EXPECT_TRUE(a.IsPlaying("idle"));

  a.SetBool("lid", true);
  EXPECT_TRUE(a.GetBool("lid"));
  Frames(1);
  EXPECT_TRUE(a.IsPlaying("open"));

  // Back to "idle" by hand while the bool stays true: a rule that looked at the value instead of
  // its change would jump to "open" again.
  a.Play("idle");
  a.SetBool("lid", true);  // same value again
  Frames(1);
  EXPECT_TRUE(a.IsPlaying("idle"));

  // The step compares the bool with its value at the step before, not with each SetBool call.
  // True, false, true between two steps therefore counts as no change.
  a.SetBool("lid", false);
  a.SetBool("lid", true);  // back before the step: nothing changed
  Frames(1);
  EXPECT_TRUE(a.IsPlaying("idle"));

  a.SetBool("lid", false);
  Frames(1);
  EXPECT_TRUE(a.IsPlaying("closed"));
}

TEST_F(AnimatorTest, NextStateStartsFreshAndLoopsCallEndEachTime) {
  auto& a = go->AddComponent<Animator>();
  int popEnds = 0, spinEnds = 0;
  // Eleven frames reach about 0.0917 s and the twelfth 0.1 s, so the clip ends in frame 12 with
  // 0.005 s to spare. That surplus is what the zero state time below shows to be dropped.
  AnimClip pop = Clip("pop", 0.095f);  // ends 0.005 s into its last frame
  pop.next = "spin";
  pop.onEnd = [&] { ++popEnds; };
  AnimClip spin = Clip("spin", 0.1f, {Track(AnimChannel::RotZ, {{0, 0}, {0.1f, 360}})});
  spin.loop = true;
  spin.onEnd = [&] { ++spinEnds; };
  a.AddState(pop);
  a.AddState(spin);
  a.Play("pop");

  RunFor(0.1f);
  EXPECT_EQ(popEnds, 1);
  EXPECT_TRUE(a.IsPlaying("spin"));
  EXPECT_EQ(a.stateTime(), 0);  // no leftover time carried over
  // 42 frames of a 0.1 s loop: ends at 0.1, 0.2 and 0.3 s, with 0.05 s spent in the fourth round.
  RunFor(0.35f);
  EXPECT_EQ(spinEnds, 3);
  EXPECT_TRUE(a.IsPlaying("spin"));
  EXPECT_NEAR(a.stateTime(), 0.05f, 1e-3f);
  // The chained state runs on its own; the end call of "pop" does not fire again.
  EXPECT_EQ(popEnds, 1);
}

TEST_F(AnimatorTest, EndCallMayReplayOrDestroyItsOwnObject) {
  auto& a = go->AddComponent<Animator>();
  int ends = 0;
  AnimClip flash = Clip("flash", 0.1f);
  flash.next = "gone";  // the replay wins over the chained state
  // Runs inside the animator's own step. The animator must look at what the call did before it
  // follows next: a Play made here decides the state.
  flash.onEnd = [&] {
    if (++ends < 3) a.Play("flash");
  };
  a.AddState(flash);
  a.AddState(Clip("gone", 1));
  a.Play("flash");
  // Ends fall at 0.1 and 0.2 s, and both replay, so the third run is under way at 0.25 s. Its end
  // at 0.3 s does not replay, and next then leads to "gone".
  RunFor(0.25f);
  EXPECT_EQ(ends, 2);
  EXPECT_TRUE(a.IsPlaying("flash"));
  RunFor(0.1f);
  EXPECT_EQ(ends, 3);
  EXPECT_TRUE(a.IsPlaying("gone"));

  auto* doomed = e.CreateObject("doomed");
  auto& d = doomed->AddComponent<Animator>();
  AnimClip vanish = Clip("vanish", 0.05f);
  // With looping on, the animator still has a restart to do after the end call, which has just
  // destroyed its object.
  vanish.loop = true;
  vanish.onEnd = [&] { e.Destroy(doomed); };
  d.AddState(vanish);
  d.Play("vanish");
  // The Ref turns false once the object is gone, so it can be asked afterwards where the raw
  // pointer could not.
  Ref<GameObject> ref(doomed);
  RunFor(0.2f);
  EXPECT_FALSE(ref);
}

TEST_F(AnimatorTest, UnknownStateWarnsAndKeepsPlaying) {
  auto& a = go->AddComponent<Animator>();
  a.AddState(Clip("idle", 1));
  a.Play("idle");
  // The current state is left alone: a failed Play neither stops nor restarts it.
  a.Play("nope");
  EXPECT_TRUE(log.Contains("Animator: no state nope"));
  EXPECT_TRUE(a.IsPlaying("idle"));
}

TEST_F(AnimatorTest, DisabledAnimatorFreezesAndLeavesTheTransformToTweens) {
  auto& a = go->AddComponent<Animator>();
  a.AddState(Clip("bob", 1, {Track(AnimChannel::OffsetY, {{0, 0}, {1, 1}})}));
  a.Play("bob");
  RunFor(0.5f);
  ASSERT_GT(go->transform().visual.offset.y, 0.4f);

  // Disabling puts the pose back to identity at once, without a frame, but keeps the state and its
  // time.
  a.SetEnabled(false);
  EXPECT_EQ(go->transform().visual, VisualPose{});
  const float held = a.stateTime();
  // The tween writes localPosition and the animator writes the visual pose, two separate parts of
  // the transform. With the animator off, the pose stays at identity while the tween lands.
  auto tw = tween::MoveLocal(go->transform(), {0, 3, 0}, 0.5f);
  RunFor(0.6f);
  EXPECT_EQ(a.stateTime(), held);
  EXPECT_EQ(go->transform().visual, VisualPose{});
  EXPECT_EQ(go->transform().localPosition, Vec3(0, 3, 0));

  a.SetEnabled(true);
  Frames(1);
  // It picks up from the held time: the 0.6 s spent disabled do not count, and the pose is written
  // again in the first frame.
  EXPECT_NEAR(a.stateTime(), held + kDt, 1e-5f);
  EXPECT_GT(go->transform().visual.offset.y, 0.4f);
}

// ================================================================ Tweens

using TweenTest = AnimFixture;

// Both ends are compared exactly, since a curve that ended at 0.9999 would leave a tween short of
// its target. Progress past 1 is held at 1, also for curves that overshoot on the way.
TEST(TweenEaseTest, EndsPinnedAndShapesAsNamed) {
  for (Ease ease : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                    Ease::InOutCubic, Ease::InBack, Ease::OutBack, Ease::OutElastic, Ease::OutBounce}) {
    EXPECT_EQ(Evaluate(ease, 0), 0) << static_cast<int>(ease);
    EXPECT_EQ(Evaluate(ease, 1), 1) << static_cast<int>(ease);
    EXPECT_EQ(Evaluate(ease, 2), 1) << static_cast<int>(ease);
  }
  // Halfway, InQuad is 0.5 * 0.5 = 0.25 and OutQuad mirrors it, 1 - 0.25 = 0.75. The in-out curve
  // passes through the middle.
  EXPECT_NEAR(Evaluate(Ease::InQuad, 0.5f), 0.25f, 1e-6f);
  EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-6f);
  EXPECT_NEAR(Evaluate(Ease::InOutCubic, 0.5f), 0.5f, 1e-6f);
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0);   // pulls back first
  EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1);  // overshoots
  // The first fall of the bounce touches the end value at 1/2.75, about 0.364 of the way, before
  // it springs back.
  EXPECT_NEAR(Evaluate(Ease::OutBounce, 1 / 2.75f), 1, 1e-5f);
}

TEST_F(TweenTest, TransformTweensLandExactlyThenComplete) {
  auto* parent = e.CreateObject("parent");
  parent->transform().localPosition = {1, 2, 0};
  // Each case pairs a tween with a test for its target. Local values must match exactly. The world
  // position gets a small tolerance because it is combined with the parent's: {4, 4, 0} under a
  // parent at {1, 2, 0} means a local {3, 2, 0}.
  struct Case {
    const char* name;
    std::function<TweenHandle(Transform&)> make;
    std::function<bool(const Transform&)> atTarget;
  } cases[] = {
      {"MoveLocal", [](Transform& t) { return tween::MoveLocal(t, {0.3f, -0.7f, 0.1f}, 0.4f); },
       [](const Transform& t) { return t.localPosition == Vec3(0.3f, -0.7f, 0.1f); }},
      {"Move", [](Transform& t) { return tween::Move(t, {4, 4, 0}, 0.4f); },
       [](const Transform& t) { return Vec3::Distance(t.position(), {4, 4, 0}) < 1e-5f; }},
      {"Scale", [](Transform& t) { return tween::Scale(t, {1.7f, 0.3f, 1}, 0.4f).SetEase(Ease::OutBack); },
       [](const Transform& t) { return t.localScale == Vec3(1.7f, 0.3f, 1); }},
      {"Rotate", [](Transform& t) { return tween::Rotate(t, {0, 0, 77}, 0.4f); },
       [](const Transform& t) { return t.localRotation == Quat::Euler({0, 0, 77}); }},
  };
  for (auto& c : cases) {
    auto* obj = e.CreateObject(c.name, &parent->transform());
    obj->transform().localPosition = {0.1f, 0.2f, 0.7f};  // odd starts: the end must not be start + delta
    obj->transform().localScale = {0.9f, 1.1f, 1.3f};
    std::vector<std::string> order;
    // Checked from inside the completion call: the final value must be written first, so that a
    // callback reads the target and not the value of the frame before.
    bool landedBeforeCall = false;
    auto h = c.make(obj->transform()).OnComplete([&] {
      landedBeforeCall = c.atTarget(obj->transform());
      order.push_back(Str("done at ", std::lround(now() * 120)));
    });
    const long startFrame = std::lround(now() * 120);
    // 24 of the 48 frames: still on the way and active. The next 36 frames run 12 past the end,
    // which would show a second completion call.
    RunFor(0.2f);
    EXPECT_FALSE(c.atTarget(obj->transform())) << c.name;
    EXPECT_TRUE(h.active()) << c.name;
    RunFor(0.3f);
    EXPECT_TRUE(c.atTarget(obj->transform())) << c.name;
    EXPECT_TRUE(landedBeforeCall) << c.name;
    ASSERT_EQ(order.size(), 1u) << c.name;
    EXPECT_EQ(order[0], Str("done at ", startFrame + 48)) << c.name;  // 0.4 s of frames
    EXPECT_FALSE(h.active()) << c.name;
  }
  // Finished tweens leave the engine's list; handles that outlive them just report inactive.
  EXPECT_EQ(e.tweens().activeCount(), 0);
}

TEST_F(TweenTest, FloatStartsWithFromAdvancesByDtAndEndsOnTo) {
  std::vector<float> values;
  tween::Float(nullptr, 0.3f, 0.1f, 0.1f, [&](float v) { values.push_back(v); });
  EXPECT_TRUE(values.empty());  // nothing until the next step
  Frames(1);
  // The first step delivers the start value and then the first advance, so one frame makes two
  // calls. The second value is 0.3 - 0.2 / 12, about 0.283.
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0], 0.3f);
  EXPECT_NEAR(values[1], 0.3f - 0.2f * kDt / 0.1f, 1e-5f);
  // 24 frames for the 11 that are left: no call may follow once the end value has been delivered.
  RunFor(0.2f);
  EXPECT_EQ(values.back(), 0.1f);  // exactly, not start + delta
  EXPECT_EQ(values.size(), 13u);  // the start, then one a frame for 12 frames

  // The same rule for colours: the first call gets the exact start and the last the exact end, in
  // all four channels.
  std::vector<Color> colors;
  const Color from(0.3f, 0.3f, 0.3f, 0.3f), to(0.1f, 0.1f, 0.1f, 0.1f);
  tween::ColorTo(nullptr, from, to, 0.1f, [&](Color c) { colors.push_back(c); });
  RunFor(0.2f);
  EXPECT_EQ(colors.front(), from);
  EXPECT_EQ(colors.back(), to);
}

TEST_F(TweenTest, DelayedTweenReadsItsStartWhenItStarts) {
  auto& t = go->transform();
  // The delay is 60 frames and the position changes after 30, so the start is read as y = 8. Half
  // of the following second then gives 9; a start taken when the tween was made would give 5.
  auto h = tween::MoveLocal(t, {0, 10, 0}, 1).SetDelay(0.5f);
  RunFor(0.25f);
  t.localPosition = {0, 8, 0};  // moved by the game during the delay
  RunFor(0.25f);
  EXPECT_EQ(t.localPosition, Vec3(0, 8, 0));
  RunFor(0.5f);
  EXPECT_NEAR(t.localPosition.y, 9, 1e-3f);
  RunFor(0.5f);
  EXPECT_EQ(t.localPosition, Vec3(0, 10, 0));
}

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
  auto& t = go->transform();
  int calls = 0;
  auto a = tween::MoveLocal(t, {1, 0, 0}, 1).OnComplete([&] { ++calls; });
  RunFor(0.5f);
  // A plain Kill leaves the value where it is, here about halfway, and skips the completion call.
  a.Kill();
  const Vec3 frozen = t.localPosition;
  RunFor(1);
  EXPECT_EQ(t.localPosition, frozen);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(a.active());

  auto b = tween::MoveLocal(t, {0, 2, 0}, 1).SetDelay(5).OnComplete([&] { ++calls; });
  // With true, the end value is written and the completion call made inside Kill itself, with no
  // frame needed. This holds even though the 5 s delay has not passed.
  b.Kill(true);  // before it even started
  EXPECT_EQ(t.localPosition, Vec3(0, 2, 0));
  EXPECT_EQ(calls, 1);
  // The handle is already finished, so a repeated Kill does nothing and the count stays at 1.
  b.Kill(true);
  RunFor(0.1f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(e.tweens().activeCount(), 0);
}

TEST_F(TweenTest, DiesWithItsTargetWithoutCompletion) {
  int calls = 0;
  auto* card = e.CreateObject("card");
  auto* owner = e.CreateObject("owner");
  // The first tween is tied to the card through its transform, the second to an owner passed in,
  // and the third to nothing, so only the third can outlive both objects.
  auto move = tween::MoveLocal(card->transform(), {5, 0, 0}, 0.2f).OnComplete([&] { ++calls; });
  auto value = tween::Float(owner, 0, 1, 0.2f, [](float) {}).OnComplete([&] { ++calls; });
  auto free = tween::Float(nullptr, 0, 1, 0.2f, [](float) {});
  Frames(2);
  e.Destroy(card);
  e.Destroy(owner);
  // One frame after the objects go, their tweens are gone too, long before the 24 frames they
  // would have needed.
  Frames(1);
  EXPECT_FALSE(move.active());
  EXPECT_FALSE(value.active());
  EXPECT_TRUE(free.active());
  EXPECT_EQ(e.tweens().activeCount(), 1);
  RunFor(0.3f);
  EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, KillAllStopsOnlyThatObjectsTweens) {
  auto* other = e.CreateObject("other");
  int calls = 0;
  // Two tweens belong to go in different ways, through its transform and as a named owner; KillAll
  // must find both and make no completion call.
  auto a = tween::MoveLocal(go->transform(), {1, 0, 0}, 0.2f).OnComplete([&] { ++calls; });
  auto b = tween::Float(go, 0, 1, 0.2f, [](float) {}).OnComplete([&] { ++calls; });
  auto c = tween::Scale(other->transform(), {2, 2, 2}, 0.2f);
  Frames(1);
  tween::KillAll(go);
  EXPECT_FALSE(a.active());
  EXPECT_FALSE(b.active());
  EXPECT_TRUE(c.active());
  RunFor(0.3f);
  EXPECT_EQ(calls, 0);
  // The other object's tween is not merely active but still lands on its target.
  EXPECT_EQ(other->transform().localScale, Vec3(2, 2, 2));
}

TEST_F(TweenTest, SpinBeyond360TurnsTheFullAngleFastTakesTheShortWay) {
  auto& t = go->transform();
  // Compares where the x axis points, not the quaternions: q and -q are the same turn, and a full
  // turn may come out as either.
  auto facing = [&] { return t.rotation().Rotate({1, 0, 0}); };
  auto near = [](Vec3 a, Vec3 b) { return Vec3::Distance(a, b) < 1e-3f; };
  // At 720 degrees a second: 180 after 0.25 s, 360 after 0.5 s, 450 (that is 90) after 0.625 s,
  // and 720 at the end. A shortest path from 0 to 720 would not move at all.
  tween::Rotate(t, {0, 720, 0}, 1, RotateMode::FastBeyond360);
  // Rotation about y: 180 flips x, 90 turns x to -z.
  RunFor(0.25f);
  EXPECT_TRUE(near(facing(), {-1, 0, 0}));
  RunFor(0.25f);
  EXPECT_TRUE(near(facing(), {1, 0, 0}));
  RunFor(0.125f);
  EXPECT_TRUE(near(facing(), {0, 0, -1}));
  RunFor(0.375f);
  EXPECT_EQ(t.localRotation, Quat::Euler({0, 720, 0}));

  auto* other = e.CreateObject("fast");
  auto& f = other->transform();
  tween::Rotate(f, {0, 270, 0}, 1, RotateMode::Fast);
  RunFor(0.5f);  // the short way is -90: halfway is -45, not 135
  // At -45 about y, x turns to (0.707, 0, 0.707). The long way would stand at 135 and give
  // (-0.707, 0, -0.707).
  Vec3 half = f.rotation().Rotate({1, 0, 0});
  EXPECT_TRUE(near(half, {std::sqrt(0.5f), 0, std::sqrt(0.5f)})) << half.x << " " << half.z;
}

TEST_F(TweenTest, ShakesSwingAroundTheStartAndReturnToIt) {
  struct Case {
    const char* name;
    // The three shakes share one signature, so plain function pointers serve. Default arguments do
    // not apply through a pointer, hence the call below passes all of them.
    TweenHandle (*make)(Transform&, float, float, int, float, bool);
  } kinds[] = {{"position", tween::ShakePosition}, {"scale", tween::ShakeScale}, {"rotation", tween::ShakeRotation}};
  for (auto& k : kinds) {
    for (float randomness : {0.0f, 90.0f}) {
      auto* obj = e.CreateObject(k.name);
      auto& t = obj->transform();
      // None of the starts is an identity value, so a shake that returned to zero or one instead
      // of its start would fail.
      t.localPosition = {1, 2, 0};
      t.localScale = {2, 2, 2};
      t.SetLocalEulerAngles({0, 0, 30});
      const Vec3 pos = t.localPosition, scale = t.localScale;
      const Quat rot = t.localRotation;
      k.make(t, 0.5f, 0.3f, 10, randomness, true);
      float widest = 0;
      // Stops one frame short of the 60 that make 0.5 s, so each sample is taken while the shake
      // is still running.
      for (int i = 0; i < 59; ++i) {
        Frames(1);
        // One figure for all three kinds: the distances of position, scale and turned x axis added
        // up. The widest is kept, since a swing passes near its start again and again and a single
        // sample could miss it.
        float d = Vec3::Distance(t.localPosition, pos) + Vec3::Distance(t.localScale, scale) +
                  Vec3::Distance(t.localRotation.Rotate({1, 0, 0}), rot.Rotate({1, 0, 0}));
        widest = std::max(widest, d);
        if (randomness == 0 && std::string(k.name) == "position") {
          EXPECT_EQ(t.localPosition.y, 2);  // along one axis only
        }
      }
      EXPECT_GT(widest, 0.001f) << k.name << " " << randomness;
      // Frame 60 ends the shake and one more allows for rounding. The start must come back
      // exactly, or repeated shakes would let the object drift.
      Frames(2);
      EXPECT_EQ(t.localPosition, pos) << k.name << " " << randomness;
      EXPECT_EQ(t.localScale, scale) << k.name << " " << randomness;
      EXPECT_EQ(t.localRotation, rot) << k.name << " " << randomness;
    }
  }
}

TEST_F(TweenTest, LoopsRestartAndCompleteAfterTheLast) {
  std::vector<float> values;
  float doneAt = -1;
  tween::Float(nullptr, 0, 1, 0.1f, [&](float v) { values.push_back(v); }).SetLoops(3).OnComplete([&] {
    doneAt = now();
  });
  // 18 frames: one round of 12 and half of the next, so the value is near 0.5.
  RunFor(0.15f);
  EXPECT_LT(values.back(), 0.6f);  // second round, from the start again
  RunFor(0.2f);
  // Three rounds of 0.1 s. Completion belongs to the whole tween and is called after the last
  // round, not after each.
  EXPECT_NEAR(doneAt, 0.3f, 1e-4f);
  EXPECT_EQ(values.back(), 1);

  int endless = 0;
  // -1 loops without end: 1 s holds 20 rounds of 0.05 s, and none of them completes the tween.
  auto h = tween::Float(nullptr, 0, 1, 0.05f, [](float) {}).SetLoops(-1).OnComplete([&] { ++endless; });
  RunFor(1);
  EXPECT_TRUE(h.active());
  EXPECT_EQ(endless, 0);
}

TEST_F(TweenTest, TweenStartedFromACompletionCallRuns) {
  std::vector<std::string> trace;
  auto& t = go->transform();
  tween::MoveLocal(t, {1, 0, 0}, 0.1f).OnComplete([&] {
    trace.push_back("first");
    // Started while the engine is inside its tween update, so the update has to cope with a list
    // that grows under it.
    tween::MoveLocal(t, {1, 1, 0}, 0.1f).OnComplete([&] { trace.push_back("second"); });
  });
  // Two tweens of 12 frames and 6 to spare, so the result does not depend on whether the second
  // one starts in the same frame or the next.
  RunFor(0.25f);
  EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(t.localPosition, Vec3(1, 1, 0));
}

TEST_F(TweenTest, SequencePlacesItemsByAppendJoinInsertAndInterval) {
  std::vector<std::pair<std::string, long>> ends;  // name, frame of its end
  // Builds a callback that notes a name and the current frame. The name is captured by value
  // because the parameter is gone when the callback runs; the list is captured by reference.
  auto mark = [&](std::string name) {
    return [&, name] { ends.emplace_back(name, std::lround(now() * 120)); };
  };
  auto& t = go->transform();
  // Append puts an item after what is there, Join at the start of the last appended one, and
  // Insert at a given time. "blink" is added last but inserted at 0, so it ends first.
  auto seq = tween::Sequence(go);
  seq.SetDelay(0.1f)
      .Append(tween::MoveLocal(t, {1, 0, 0}, 0.2f).OnComplete(mark("move")))          // 0.0 - 0.2
      .Join(tween::Scale(t, {2, 2, 2}, 0.1f).SetDelay(0.05f).OnComplete(mark("grow")))  // 0.05 - 0.15
      .AppendInterval(0.1f)                                                             // to 0.3
      .AppendCallback(mark("callback"))                                                 // 0.3
      .Append(tween::Float(nullptr, 0, 1, 0.2f, [](float) {}).OnComplete(mark("fade")))  // 0.3 - 0.5
      .Insert(0, tween::Float(nullptr, 0, 1, 0.05f, [](float) {}).OnComplete(mark("blink")))
      .OnComplete(mark("sequence"));
  // 0.2 for the move, 0.1 for the interval and 0.2 for the fade. Joined and inserted items end
  // earlier and add nothing, and the sequence's own delay is not counted.
  EXPECT_NEAR(seq.duration(), 0.5f, 1e-6f);
  EXPECT_EQ(e.tweens().activeCount(), 1);  // the items run inside the sequence

  RunFor(0.05f);
  EXPECT_EQ(t.localPosition, Vec3(0, 0, 0));  // still in the delay
  // 84 frames in all, 12 past the end. Each end is 12 frames of delay plus the item's own: "grow"
  // at 12 + 0.15 * 120 = 30, the callback at 12 + 36 = 48.
  RunFor(0.65f);
  // Frames at 120 per second, counting the 0.1 s delay.
  std::vector<std::pair<std::string, long>> want = {{"blink", 18}, {"grow", 30}, {"move", 36},
                                                    {"callback", 48}, {"fade", 72}, {"sequence", 72}};
  // The order counts as well as the frames: "fade" and "sequence" share frame 72, and the last
  // item must report before the whole.
  EXPECT_EQ(ends, want);
  EXPECT_EQ(t.localPosition, Vec3(1, 0, 0));
  EXPECT_EQ(t.localScale, Vec3(2, 2, 2));
  EXPECT_FALSE(seq.active());
}

TEST_F(TweenTest, SequenceKilledOrOrphanedCallsNothingMore) {
  int calls = 0;
  auto* owner = e.CreateObject("panel");
  auto seq = tween::Sequence(owner);
  seq.AppendInterval(0.1f).AppendCallback([&] { ++calls; }).OnComplete([&] { ++calls; });
  // The owner goes after 2 of the 12 frames of the interval, so neither the callback nor the
  // completion call has been reached.
  Frames(2);
  e.Destroy(owner);
  RunFor(0.2f);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(seq.active());

  auto done = tween::Sequence();
  auto& t = go->transform();
  done.Append(tween::MoveLocal(t, {0, 4, 0}, 1)).AppendCallback([&] { ++calls; }).OnComplete([&] { ++calls; });
  Frames(1);
  // Completing a sequence early carries out what is left: the move lands on its target, the
  // appended callback runs, then the completion call, which makes 2.
  done.Kill(true);
  EXPECT_EQ(t.localPosition, Vec3(0, 4, 0));
  EXPECT_EQ(calls, 2);
}

// ================================================================ Particles

using ParticlesTest = AnimFixture;

TEST_F(ParticlesTest, BurstAtTheWorldPositionOutwardAtStartSpeed) {
  auto* parent = e.CreateObject("board");
  parent->transform().localPosition = {3, 1, 0};
  go->transform().SetParent(&parent->transform(), false);
  go->transform().localPosition = {1, 1, 0};
  // The system plays within the object's first frame, not inside AddComponent, so fields set right
  // after this line still shape the burst.
  auto& ps = go->AddComponent<ParticleSystem>();
  ps.burstCount = 12;
  ps.startSpeed = 2;
  ps.startColor = Color(1, 0, 0, 1);
  ps.startSize = 0.5f;
  ps.startLifetime = 3;
  Frames(1);  // plays on awake, then steps once
  ASSERT_EQ(ps.particleCount(), 12);
  EXPECT_TRUE(ps.isPlaying());
  bool allSame = true;
  // The spawn point is the world position, parent {3, 1, 0} plus local {1, 1, 0}. After one step
  // each particle is 2 * kDt away from it, in the xy plane, and has lost one kDt of life.
  for (const Particle& p : ps.particles()) {
    EXPECT_NEAR(p.velocity.Length(), 2, 1e-4f);
    EXPECT_EQ(p.velocity.z, 0);
    EXPECT_NEAR(Vec3::Distance(p.position, {4, 2, 0}), 2 * kDt, 1e-4f);
    EXPECT_EQ(p.color, Color(1, 0, 0, 1));
    EXPECT_EQ(p.size, 0.5f);
    EXPECT_NEAR(p.remainingLifetime, 3 - kDt, 1e-5f);
    allSame = allSame && Vec3::Distance(p.velocity, ps.particles()[0].velocity) < 1e-4f;
  }
  // Equal speed and distance would also hold if all flew the same way; this shows that the
  // directions differ.
  EXPECT_FALSE(allSame);
}

TEST_F(ParticlesTest, ParticlesExpireAndTheSystemStopsThenMayDestroyItsObject) {
  auto& ps = go->AddComponent<ParticleSystem>();
  ps.duration = 0.2f;
  ps.startLifetime = 0.5f;
  ps.destroyOnStop = true;
  Ref<GameObject> ref(go);
  // Past the 0.2 s duration but within the 0.5 s lifetime: emission is over, yet the system counts
  // as playing while particles live.
  RunFor(0.4f);
  EXPECT_EQ(ps.particleCount(), 20);
  EXPECT_TRUE(ps.isPlaying());
  Frames(13);  // 0.1 s and the frame it runs out in
  // Only the Ref may be asked from here on; ps and go refer to things that no longer exist.
  EXPECT_FALSE(ref);  // gone with the last particle
}

TEST_F(ParticlesTest, GravityPullsDownByModifierTimesG) {
  for (float g : {0.0f, 1.0f, 0.5f}) {
    auto* obj = e.CreateObject("fx");
    auto& ps = obj->AddComponent<ParticleSystem>();
    // Without a start speed, all motion comes from gravity.
    ps.startSpeed = 0;
    ps.burstCount = 3;
    ps.gravityModifier = g;
    RunFor(0.5f);
    ASSERT_EQ(ps.particleCount(), 3);
    for (const Particle& p : ps.particles()) {
      // Speed after 0.5 s is g * t, so 4.905 downwards at modifier 1. The fall is about 9.81 *
      // 0.125 = 1.23; moving in steps of 1/120 s shifts that by roughly 0.02, which the tolerance
      // of 0.03 covers.
      EXPECT_NEAR(p.velocity.y, -9.81f * g * 0.5f, 1e-3f) << g;
      EXPECT_LE(p.position.y, 0) << g;
      EXPECT_NEAR(p.position.y, -9.81f * g * 0.125f, 0.03f * g + 1e-6f) << g;  // about g t^2 / 2
    }
    e.Destroy(obj);
  }
}

TEST_F(ParticlesTest, RateEmitsOverTheDurationOrForeverWhenLooping) {
  // 100 a second for a 0.5 s duration makes 50; looping keeps emitting, so 1 s makes 100. The 10 s
  // lifetime means none expire and the count equals what was emitted. One either way allows for
  // fractions of a particle left over between frames.
  struct Case {
    bool loop;
    int afterOneSecond;
  } cases[] = {{false, 50}, {true, 100}};
  for (auto c : cases) {
    auto* obj = e.CreateObject("fx");
    auto& ps = obj->AddComponent<ParticleSystem>();
    ps.burstCount = 0;
    ps.rateOverTime = 100;
    ps.duration = 0.5f;
    ps.startLifetime = 10;
    ps.loop = c.loop;
    RunFor(1);
    EXPECT_NEAR(ps.particleCount(), c.afterOneSecond, 1) << c.loop;
    e.Destroy(obj);
  }

  auto& capped = go->AddComponent<ParticleSystem>();
  // The cap holds for both sources: the burst of 50 is cut to 30, and the 20 that the rate would
  // add in 0.2 s find no room.
  capped.burstCount = 50;
  capped.maxParticles = 30;
  capped.rateOverTime = 100;
  RunFor(0.2f);
  EXPECT_EQ(capped.particleCount(), 30);
}

TEST_F(ParticlesTest, SetParticlesSteersLiveOnesAndExpiredOnesDieNextStep) {
  auto& ps = go->AddComponent<ParticleSystem>();
  ps.burstCount = 4;
  ps.startLifetime = 5;
  Frames(1);
  std::vector<Particle> live;
  // The vector holds copies; changes to them reach the system through SetParticles.
  ASSERT_EQ(ps.GetParticles(live), 4);
  ASSERT_EQ(live.size(), 4u);
  for (auto& p : live) {
    p.position = {10, 0, 0};
    p.velocity = {0, 120, 0};
  }
  // Zero life does not remove the particle when it is set: the count stays 4 until the next step
  // drops it.
  live[0].remainingLifetime = 0;
  ps.SetParticles(live);
  EXPECT_EQ(ps.particleCount(), 4);
  Frames(1);
  ASSERT_EQ(ps.particleCount(), 3);
  // The step moves the others by the velocity given: 120 * 1/120 = 1 up from {10, 0, 0}.
  for (const Particle& p : ps.particles()) EXPECT_NEAR(Vec3::Distance(p.position, {10, 1, 0}), 0, 1e-4f);
}

TEST_F(ParticlesTest, PlayOnAwakeOffWaitsForPlay) {
  auto& ps = go->AddComponent<ParticleSystem>();
  ps.playOnAwake = false;
  ps.burstCount = 7;
  Frames(3);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 0);
  // Play emits the burst inside the call, with no frame in between.
  ps.Play();
  EXPECT_EQ(ps.particleCount(), 7);
  // With true, Stop also removes the live particles at once, and the next frame does not start the
  // system again.
  ps.Stop(true);
  EXPECT_EQ(ps.particleCount(), 0);
  Frames(1);
  EXPECT_FALSE(ps.isPlaying());
}

// ================================================================ Together

// A matched card: it pops through its animator, flies off on a sequence and
// bursts; the object is gone when the burst is over.
TEST_F(AnimatorTest, MatchedCardPopsFliesAndBurstsAway) {
  auto& anim = go->AddComponent<Animator>();
  std::vector<std::string> trace;
  AnimClip pop = Clip("pop", 0.2f, {Track(AnimChannel::Scale, {{0, 1}, {0.1f, 1.3f}, {0.2f, 1}})});
  pop.onEnd = [&] {
    trace.push_back("popped");
    // Switching the animator off from its own end call also resets the pose, which is why the
    // visual pose is the identity further down.
    anim.SetEnabled(false);
    tween::Sequence(go)
        .Append(tween::Move(go->transform(), {0, 8, 0}, 0.3f).SetEase(Ease::InBack))
        .Join(tween::Rotate(go->transform(), {0, 0, 720}, 0.3f, RotateMode::FastBeyond360))
        .OnComplete([&] {
          trace.push_back("flown");
          // Added from a completion call, in the middle of a frame. The fields are set before the
          // call returns, so they apply to the burst.
          auto& fx = go->AddComponent<ParticleSystem>();
          fx.startLifetime = 0.3f;
          fx.duration = 0.1f;
          fx.destroyOnStop = true;
        });
  };
  anim.AddState(pop);
  anim.AddTrigger("match", "pop");
  Frames(1);
  anim.SetTrigger("match");
  // The card destroys itself through its particle system, so its fate is read from this Ref and
  // not from go.
  Ref<GameObject> card(go);
  // The clip is at its 0.1 s key, scale 1.3.
  RunFor(0.1f);
  EXPECT_NEAR(go->transform().visual.scale.x, 1.3f, 0.02f);
  // Now 0.6 s after the trigger: the pop took 0.2 s and the flight 0.3 s, so the burst is about
  // 0.1 s old and its particles, with 0.3 s to live, are all there.
  RunFor(0.5f);
  EXPECT_EQ(trace, (std::vector<std::string>{"popped", "flown"}));
  ASSERT_TRUE(card);
  EXPECT_EQ(go->transform().visual, VisualPose{});
  EXPECT_NEAR(go->transform().position().y, 8, 1e-5f);
  EXPECT_EQ(go->GetComponent<ParticleSystem>()->particleCount(), 20);
  RunFor(0.5f);
  EXPECT_FALSE(card);
  EXPECT_EQ(e.tweens().activeCount(), 0);
}

}  // namespace
