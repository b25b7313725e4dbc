/*
 * Turns scene data into the prefabs for bursts, card backs, chain labels and cards. Each maker
 * reads its layout and tuning up front and gives MakePrefab a lambda that captures them by copy,
 * so the lambda never depends on the maker's locals. Inside, child renderers are hung under the
 * prefab's root, and the card and its back get animation states whose end callbacks call methods
 * of the component on the same object. The card's lambda also carries the card-back reference, so
 * the back has to be made before the card.
 */
#include "scenes/game_templates.hpp"

#include "board/card.hpp"
#include "board/game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/physics/physics2d.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "progression/card_back.hpp"
#include "progression/explosion.hpp"
#include "progression/multiplier.hpp"
#include "progression/particle_attractor.hpp"
#include "themes/theme_components.hpp"
#include "ui/gui_man.hpp"

namespace cascade {

using eng::AnimChannel;
using eng::AnimClip;
using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

// The chain label: small enough that two of one chain fit side by side on a card.
struct MultiplierLayout {
  // The backing alone; the frame sticks out by frameWidth on each side, so the whole label
  // measures 1.1 by 0.62 with these values.
  Vec2 size{1.0f, 0.52f};
  float textSize = 0.36f;
  float frameWidth = 0.05f;
  float gap = 0.04f;  // between the labels of one chain
};
SCENE_DATA_STRUCT(MultiplierLayout, size, textSize, frameWidth, gap)

eng::SpriteRenderer& AddSprite(GameObject& parent, const std::string& name, const std::string& sprite, Vec2 size,
                               int order, eng::Color color, Vec3 at) {
  // Created under the parent, so the position set next is an offset from it. Callers keep the
  // address of the returned renderer, which is good only as long as this child lives.
  auto* go = eng::engine().CreateObject(name, &parent.transform());
  go->transform().localPosition = at;
  auto& r = go->AddComponent<eng::SpriteRenderer>();
  r.sprite = sprite;
  r.size = size;
  r.sortingOrder = order;
  r.color = color;
  return r;
}

AnimClip Clip(const SceneData& durations, const std::string& name, std::vector<eng::AnimTrack> tracks,
              std::function<void()> onEnd, float fallback) {
  AnimClip c;
  c.name = name;
  c.duration = fallback;
  // Has to come before the scaling below, which reads the final duration: a key at 0.4 in a state
  // lasting 0.3 lands at 0.12. The state's name doubles as the data key, so renaming a state also
  // changes which entry sets its length.
  durations.Override(name, c.duration);
  // Tracks are authored over one second and stretched to the state's length.
  for (auto& t : tracks)
    for (auto& k : t.keys) k.time *= c.duration;
  c.tracks = std::move(tracks);
  c.onEnd = std::move(onEnd);
  return c;
}

eng::AnimTrack Track(AnimChannel ch, std::vector<eng::Keyframe> keys) { return {ch, std::move(keys)}; }

// Where the score label sits in the world, read when a burst is made: the HUD
// moves with the screen's aspect.
Vec3 ScoreWorldPosition() {
  GUIMan* hud = Global::Hud();
  eng::Camera* cam = eng::Camera::main();
  // The tests run left to right and stop at the first failure, so the label is reached only
  // through a HUD that exists and a list that has an entry.
  if (!hud || !cam || hud->scoreText.empty() || !hud->scoreText[0]) return {0, 8, 0};  // about where it sits
  eng::RectTransform* rect = hud->scoreText[0]->rectTransform();
  if (!rect) return {0, 8, 0};
  eng::Vec2 at = rect->ScreenCenter();
  // The depth is the negated camera z: a camera at z = -10 asks for the point 10 away, which lies
  // on the plane z = 0 when it looks straight along z.
  return cam->ScreenToWorldPoint({at.x, at.y, -cam->transform().position().z});
}

eng::PrefabRef MakeExplosion(const std::string& name, const SceneData& effects, BurstLayout defaults) {
  // The data's keys over this burst's own defaults.
  nlohmann::json j = defaults;
  // A merge patch replaces only the keys it names, so data holding just a count keeps the other
  // defaults. The object test matters because a patch that is not an object would replace all of j
  // instead of being folded into it.
  if (effects[name].json().is_object()) j.merge_patch(effects[name].json());
  const auto burst = SceneData(j).As<BurstLayout>();
  return eng::MakePrefab(name, [=](GameObject& go) {
    auto& ex = go.AddComponent<Explosion>();
    auto* p = eng::engine().CreateObject("Particles", &go.transform());
    auto& ps = p->AddComponent<eng::ParticleSystem>();
    ps.burstCount = burst.count;
    ps.startSpeed = burst.speed;
    ps.speedRandomness = burst.speedRandomness;
    ps.startLifetime = burst.lifetime;
    ps.lifetimeRandomness = burst.lifetimeRandomness;
    ps.startSize = burst.size;
    ps.sizeRandomness = burst.sizeRandomness;
    ps.gravityModifier = burst.gravity;
    ps.duration = burst.duration;
    ps.drag = burst.drag;
    ps.endSize = burst.endSize;
    ps.fadeOut = burst.fadeOut;
    ps.whiten = burst.whiten;
    ps.playOnAwake = false;
    ex.particle = &ps;
    if (burst.attractor) {
      auto& a = p->AddComponent<ParticleAttractor>();
      a.speed = burst.pullSpeed;
      // A fixed point, not a link to the label: a HUD that moves after this line does not move
      // this target.
      a.Target = ScoreWorldPosition();
    }
    // With playOnAwake off as well, activating the child is not enough to show a burst; the system
    // must also be started, and ex.particle is the handle to it.
    p->SetActive(false);
  });
}

eng::PrefabRef MakeCardBack(const SceneData& data) {
  SceneData durations = data["animation"];
  Vec2 size = data["card"].As<CardLayout>().size;
  // A flipping card makes its back at ZoomScale (the 2048's zoom); the clip
  // brings it back to the card's own size so it turns over in place.
  float zoom = 2;
  // The card's own tuning reads the same key. When the data lacks it, this 2 stands here while the
  // card keeps its component's default, so the two must agree for the scales to cancel: 2 times
  // 0.5 gives 1. A zoom of zero or less leaves s at 1 and avoids the division.
  data["card"].Override("ZoomScale", zoom);
  const float s = zoom > 0 ? 1 / zoom : 1;
  return eng::MakePrefab("CardBack", [=](GameObject& go) {
    auto& sr = go.AddComponent<eng::SpriteRenderer>();
    sr.sprite = "CardBack";
    sr.size = size;
    auto& back = go.AddComponent<CardBack>();
    // Both fields point at the root's single renderer, so a change made through one shows through
    // the other.
    back.cardBackSprite = &sr;
    back.body = &sr;
    auto& anim = go.AddComponent<eng::Animator>();
    CardBack* b = &back;
    // Starts edge-on at 90 degrees, the angle where "Card Flip" ends. Over the fallback 0.3 it
    // lies flat at 0.12, is largest at 0.15 and fades from 0.18 to the end, when RemoveCard runs.
    // The callback runs after this lambda has returned, so it holds a copied pointer to the
    // component.
    anim.AddState(Clip(durations, "Card Back Explode",
                       {Track(AnimChannel::RotY, {{0, 90}, {0.4f, 0}}),
                        Track(AnimChannel::Scale, {{0, s}, {0.5f, 1.08f * s}, {1, 0.6f * s}}),
                        Track(AnimChannel::Alpha, {{0, 1}, {0.6f, 1}, {1, 0}})},
                       [b] { b->RemoveCard(); }, 0.3f));
    anim.AddTrigger("Explode", "Card Back Explode");
  });
}

eng::PrefabRef MakeMultiplierLabel(const SceneData& data) {
  SceneData m = data["multiplierLabel"];
  const auto layout = m.As<MultiplierLayout>();
  Overrides<Multiplier> tuning(m);
  tuning.Field("timer", &Multiplier::timer)
      .Field("lightModeColors", &Multiplier::lightModeColors)
      .Field("darkModeColors", &Multiplier::darkModeColors);
  return eng::MakePrefab("Multiplier", [=](GameObject& go) {
    const Vec2 size = layout.size;
    const float rim = 2 * layout.frameWidth;
    // Orders 400 to 402 stack frame, backing and text, well above the card layout's default order
    // of 100.
    auto& frame = AddSprite(go, "Frame", "rounded", {size.x + rim, size.y + rim}, 400, eng::Color::White());
    auto& backing = AddSprite(go, "Backing", "rounded", size, 401);
    auto* t = eng::engine().CreateObject("Text", &go.transform());
    auto& text = t->AddComponent<eng::TextMesh>();
    text.fontSize = layout.textSize;
    text.sortingOrder = 402;
    auto& label = go.AddComponent<Multiplier>();
    // The light palette is the label as built; the dark one for dark boards.
    label.lightModeColors = {frame.color, backing.color, text.color};
    // Same order as the light palette: frame, backing, text.
    label.darkModeColors = {eng::Color{0.09f, 0.1f, 0.13f, 1}, eng::Color{0.17f, 0.18f, 0.23f, 1}, eng::Color::White()};
    // Half the distance between neighbouring label centres: (1 + 0.1 + 0.04) / 2 = 0.57. Two
    // labels moved that far to either side are 1.14 apart, which leaves the 0.04 gap between their
    // frames.
    label.stagger = (size.x + rim + layout.gap) / 2;
    // Applied after the palettes are assigned, so colours from the data win; any earlier and the
    // assignments above would overwrite them.
    tuning.ApplyTo(label);
    label.frame = &frame;
    label.backing = &backing;
  });
}

eng::PrefabRef MakeCardTemplate(const SceneData& data, eng::PrefabRef cardBack) {
  SceneData card = data["card"], durations = data["animation"];
  const auto layout = card.As<CardLayout>();
  Overrides<Card> tuning(card);
  tuning.Field("cardSpeed", &Card::cardSpeed)
      .Field("attachOffset", &Card::attachOffset)
      .Field("boxSize", &Card::boxSize)
      .Field("animSpeedUp", &Card::animSpeedUp)
      .Field("clearWaitTime", &Card::clearWaitTime)
      .Field("Flips", &Card::Flips)
      .Field("FlipTime", &Card::FlipTime)
      .Field("ZoomScale", &Card::ZoomScale)
      .Field("ExplosionDelay", &Card::ExplosionDelay);

  return eng::MakePrefab("Card", [=](GameObject& go) {
    const Vec2 size = layout.size;
    go.tag = "Card";
    auto& box = go.AddComponent<eng::BoxCollider2D>();
    go.AddComponent<eng::Rigidbody2D>();
    auto& c = go.AddComponent<Card>();
    tuning.ApplyTo(c);
    // Read after the tuning is applied, so a boxSize from the data reaches the collider too.
    box.size = c.boxSize;
    c.box = &box;
    c.collideLayers.SetLayerMask(eng::LayerBit(kBoardLayer));
    c.cardBack = cardBack;
    c.body = &AddSprite(go, "Body", "CardBody", size, 0);
    c.border = &AddSprite(go, "Border", "CardBorder", size, 1);
    // At 1.18 times the card's 2.1 by 2.8, the glow reaches about 0.19 past each side and 0.25
    // past the top and bottom.
    auto& glow = AddSprite(go, "Glow", "DropGlow", size * layout.glowScale, 2);
    glow.SetEnabled(false);
    c.cardDropGlow = &glow;
    const Vec2 iconAt = layout.iconPosition;
    auto& icon = AddSprite(go, "Icon", "", {layout.iconSize, layout.iconSize}, 2, eng::Color::White(),
                           {iconAt.x, iconAt.y, 0});
    icon.SetEnabled(false);
    c.PowerUpIcon = &icon;
    auto* num = eng::engine().CreateObject("Number", &go.transform());
    num->transform().localPosition = {layout.numberPosition.x, layout.numberPosition.y, 0};
    auto& text = num->AddComponent<eng::TextMesh>();
    text.fontSize = layout.numberSize;
    text.sortingOrder = 2;
    c.text = &text;
    // Comes after the renderer pointers are set, so whatever it reaches through them is in place.
    // The default order of 100 passes 97.
    c.ChangeOrder(layout.order - 3);

    auto& anim = go.AddComponent<eng::Animator>();
    Card* self = &c;
    anim.AddState(Clip(durations, "Card Idle", {}, nullptr, 0));
    // The clips below fit together by their end values: "Card Grow" starts at the 0.88 where "Card
    // Shrink" stops, and "Card Place" starts at the 1.06 where "Card Move Up" stops. Change one of
    // a pair and the other must follow, or the scale jumps. The end callbacks carry the game logic
    // on, so a state's length also sets when its next step happens.
    anim.AddState(Clip(durations, "Card Flip Spawn",
                       {Track(AnimChannel::RotY, {{0, 90}, {1, 0}}), Track(AnimChannel::Scale, {{0, 0.92f}, {1, 1}})},
                       [self] { self->SpawnDeckReset(); }, 0.18f));
    anim.AddState(Clip(durations, "Card Move Up",
                       {Track(AnimChannel::OffsetY, {{0, 0}, {1, 0.35f}}),
                        Track(AnimChannel::Scale, {{0, 1}, {1, 1.06f}})},
                       [self] { self->PassToCardAbove(); }, 0.12f));
    anim.AddState(Clip(durations, "Card Shrink", {Track(AnimChannel::Scale, {{0, 1}, {1, 0.88f}})},
                       [self] { self->FinishMerge(); }, 0.09f));
    anim.AddState(Clip(durations, "Card Grow", {Track(AnimChannel::Scale, {{0, 0.88f}, {0.6f, 1.12f}, {1, 1}})},
                       [self] { self->CheckMergeAbove(); }, 0.15f));
    anim.AddState(Clip(durations, "Card Flip",
                       {Track(AnimChannel::RotY, {{0, 0}, {1, 90}}), Track(AnimChannel::Scale, {{0, 1}, {1, 1.1f}})},
                       [self] { self->FlipCard(); }, 0.2f));
    anim.AddState(Clip(durations, "Card Place", {Track(AnimChannel::Scale, {{0, 1.06f}, {1, 1}})}, nullptr, 0.1f));
    // Of the states added here only "Card Place" gets a trigger; the others have to be started by
    // name.
    anim.AddTrigger("Place", "Card Place");
    anim.SetDefaultState("Card Idle");
  });
}

}  // namespace cascade
