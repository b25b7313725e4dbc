#pragma once
// What the game scene's board objects are made of: its sprites and animation
// clips, the card and its flipping back, the theme bursts and the chain label,
// each a template built from the scene data.
#include <functional>
#include <string>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/prefab.hpp"
#include "platform/render/renderers.hpp"
#include "scenes/scene_data.hpp"

namespace cascade {

// Cards and the board's drop boxes share this physics layer.
constexpr int kBoardLayer = 8;

// The board's own layout; the components' tuning comes through Override.
struct CardLayout {
  eng::Vec2 size{2.1f, 2.8f};
  int order = 100;
  eng::Vec2 numberPosition{0, 1.0f};
  float numberSize = 0.58f;
  eng::Vec2 iconPosition{0.66f, 1.02f};
  float iconSize = 0.46f;
  float glowScale = 1.18f;
};
SCENE_DATA_STRUCT(CardLayout, size, order, numberPosition, numberSize, iconPosition, iconSize, glowScale)

eng::SpriteRenderer& AddSprite(eng::GameObject& parent, const std::string& name, const std::string& sprite,
                               eng::Vec2 size, int order, eng::Color color = eng::Color::White(), eng::Vec3 at = {});
// A state of durations' length (the fallback when the data has none), its
// tracks authored over one second.
eng::AnimClip Clip(const SceneData& durations, const std::string& name, std::vector<eng::AnimTrack> tracks,
                   std::function<void()> onEnd, float fallback);
eng::AnimTrack Track(eng::AnimChannel ch, std::vector<eng::Keyframe> keys);

// One theme burst: a short emission window, particles thrown out in the
// card's colour (some whitened, to read over a card of that colour), slowed by
// drag, shrinking and fading over their life.
struct BurstLayout {
  int count = 24;
  float speed = 6;
  float speedRandomness = 0.7f;
  float lifetime = 1.0f;
  float lifetimeRandomness = 0.3f;
  float size = 0.22f;
  float sizeRandomness = 0.5f;
  float gravity = 0.6f;
  float duration = 0.9f;
  float drag = 3;
  float endSize = 0;
  float fadeOut = 0.5f;
  float whiten = 0.5f;
  bool attractor = false;  // the 2048 burst's particles may fly to the score
  float pullSpeed = 7;     // their speed when they set off
};
SCENE_DATA_STRUCT(BurstLayout, count, speed, speedRandomness, lifetime, lifetimeRandomness, size, sizeRandomness,
                  gravity, duration, drag, endSize, fadeOut, whiten, attractor, pullSpeed)

eng::PrefabRef MakeExplosion(const std::string& name, const SceneData& effects, BurstLayout defaults);
eng::PrefabRef MakeCardBack(const SceneData& data);
eng::PrefabRef MakeMultiplierLabel(const SceneData& data);
eng::PrefabRef MakeCardTemplate(const SceneData& data, eng::PrefabRef cardBack);

}  // namespace cascade
