/*
 * Paints the game's icons, cards and slots from signed distance functions and registers the
 * painters by name in the sprite library. A shape function maps a point to its distance from the
 * outline, negative inside, with y up and icons within about -1 to 1 on both axes. Union, Cut and
 * small offsets combine such distances; Icon, CardBadge and HaloIcon turn a finished shape into a
 * picture. Within a painter the layers go down in order, so later fills cover earlier ones.
 * RegisterGameSprites is the entry point and does its work once.
 */
#include "themes/game_sprites.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/render/sdf.hpp"
#include "platform/render/sprite_paint.hpp"
#include "platform/render/sprites.hpp"
#include "themes/card_paint.hpp"
#include "themes/theme_sprites.hpp"

namespace cascade {

namespace {

using eng::Color;
using eng::SpriteImage;
using namespace eng::sdf;
using namespace card_paint;

constexpr Color kWhite = Color::White();
constexpr int kIcon = 192;

// White takes a later tint unchanged, so one picture serves every theme colour.
SpriteImage Icon(float (*sdf)(V)) {
  Paint p(kIcon);
  p.Fill(sdf, kWhite);
  return p.Done();
}

// ------------------------------------------------------------ icons

float UndoShape(V p) {
  // The half circle bulges to the right and ends at (0.12, 0.42) and (0.12, -0.42), where the two
  // straight strokes begin.
  float d = Arc(p, {0.12f, 0}, 0.42f, 0.11f, -90, 90);
  d = Union(d, Segment(p, {0.12f, 0.42f}, {-0.38f, 0.42f}, 0.11f));
  d = Union(d, Segment(p, {0.12f, -0.42f}, {-0.45f, -0.42f}, 0.11f));
  // Static because the corners do not depend on p, and the function runs again for each sampled
  // point.
  static const std::vector<V> head = ArrowHead({-0.82f, 0.42f}, {-1, 0}, 0.45f, 0.34f);
  // Taking 0.03 off the distance moves the outline out by that much and rounds the corners of the
  // polygon.
  d = Union(d, Polygon(p, head) - 0.03f);
  return d;
}

float RestartShape(V p) {
  // 400 is 360 + 40, so the stroke turns 300 degrees counterclockwise from 100 and ends at 40,
  // with a gap between 40 and 100. The head goes there and points along 40 + 90 = 130, the
  // direction of travel.
  float d = Arc(p, {}, 0.55f, 0.11f, 100, 400);
  V end = Polar(0.55f, 40);
  d = Union(d, Polygon(p, ArrowHead(end + Polar(0.3f, 130), Polar(1, 130), 0.42f, 0.3f)) - 0.02f);
  return d;
}

float RefreshShape(V p) {
  float d = 1e9f;
  for (float a0 : {20.0f, 200.0f}) {
    // Two strokes half a turn apart: with a0 = 20 the arc runs from 30 to 155 and its head points
    // along 155 + 90 = 245; with a0 = 200 all angles are 180 more.
    d = Union(d, Arc(p, {}, 0.55f, 0.1f, a0 + 10, a0 + 135));
    V end = Polar(0.55f, a0 + 135);
    d = Union(d, Polygon(p, ArrowHead(end + Polar(0.28f, a0 + 225), Polar(1, a0 + 225), 0.38f, 0.27f)) - 0.02f);
  }
  return d;
}

float PauseShape(V p) {
  return Union(Box(p, {-0.26f, 0}, {0.14f, 0.58f}, 0.07f), Box(p, {0.26f, 0}, {0.14f, 0.58f}, 0.07f));
}

float PlayShape(V p) { return Polygon(p, {{-0.38f, 0.58f}, {-0.38f, -0.58f}, {0.6f, 0}}) - 0.08f; }

float ThemesShape(V p) {
  float d = Box(p, {0, 0}, {0.76f, 0.64f}, 0.62f);
  d = Cut(d, Circle(p, {0.56f, -0.4f}, 0.26f));  // thumb notch
  for (V c : std::vector<V>{{-0.42f, 0.08f}, {-0.16f, 0.38f}, {0.24f, 0.36f}, {-0.22f, -0.32f}})
    d = Cut(d, Circle(p, c, 0.13f));
  return d;
}

float ChallengesShape(V p) {
  float d = Polygon(p, {{-0.45f, 0.68f}, {0.45f, 0.68f}, {0.32f, 0.0f}, {0, -0.12f}, {-0.32f, 0.0f}}) - 0.04f;
  d = Union(d, Arc(p, {-0.45f, 0.38f}, 0.2f, 0.065f, 90, 280));
  // Mirror of the left handle: an angle a becomes 180 - a, so 90..280 turns into -100..90.
  d = Union(d, Arc(p, {0.45f, 0.38f}, 0.2f, 0.065f, -100, 90));
  d = Union(d, Box(p, {0, -0.3f}, {0.08f, 0.22f}, 0.02f));
  d = Union(d, Box(p, {0, -0.62f}, {0.36f, 0.1f}, 0.05f));
  return d;
}

// Shared by the two sound icons, so the speaker stays put when one replaces the other.
float Speaker(V p) {
  float d = Box(p, {-0.48f, 0}, {0.16f, 0.2f}, 0.04f);
  return Union(d, Polygon(p, {{-0.4f, 0.2f}, {-0.02f, 0.56f}, {-0.02f, -0.56f}, {-0.4f, -0.2f}}) - 0.03f);
}

float SoundOnShape(V p) {
  float d = Speaker(p);
  d = Union(d, Arc(p, {-0.02f, 0}, 0.3f, 0.065f, -45, 45));
  d = Union(d, Arc(p, {-0.02f, 0}, 0.58f, 0.065f, -48, 48));
  return d;
}

float SoundOffShape(V p) {
  float d = Speaker(p);
  d = Union(d, Segment(p, {0.25f, -0.22f}, {0.69f, 0.22f}, 0.07f));
  d = Union(d, Segment(p, {0.25f, 0.22f}, {0.69f, -0.22f}, 0.07f));
  return d;
}

float Phone(V p) { return Cut(Box(p, {}, {0.27f, 0.52f}, 0.09f), Box(p, {0, 0.02f}, {0.17f, 0.38f}, 0.03f)); }

float VibrationShape(V p, int level) {
  float d = Phone(p);
  if (level >= 1)
    for (float x : {-0.43f, 0.43f}) d = Union(d, Segment(p, {x, -0.3f}, {x, 0.3f}, 0.055f));
  if (level >= 2)
    for (float x : {-0.62f, 0.62f}) d = Union(d, Segment(p, {x, -0.18f}, {x, 0.18f}, 0.055f));
  return d;
}
float VibrationHighShape(V p) { return VibrationShape(p, 2); }
float VibrationLowShape(V p) { return VibrationShape(p, 1); }
float VibrationOffShape(V p) {
  float slash = Segment(p, {-0.55f, -0.6f}, {0.55f, 0.6f}, 0.07f);
  // A slash widened by 0.08 is cut out first and the slash itself drawn after, which leaves a
  // clear gap along both sides. The other order would cut the slash away too.
  return Union(Cut(VibrationShape(p, 0), slash - 0.08f), slash);
}

float AdvertShape(V p) {
  float d = Box(p, {}, {0.74f, 0.52f}, 0.16f);
  return Cut(d, Polygon(p, {{-0.18f, 0.28f}, {-0.18f, -0.28f}, {0.3f, 0}}) - 0.03f);
}

float LockShape(V p) {
  float d = Box(p, {0, -0.22f}, {0.46f, 0.38f}, 0.1f);
  d = Union(d, Arc(p, {0, 0.22f}, 0.28f, 0.08f, 0, 180));
  // The legs start at the ends of the arc, x = -0.28 and 0.28 at y = 0.22, and go down to 0, below
  // the body's top edge at 0.16, so no gap shows.
  for (float x : {-0.28f, 0.28f}) d = Union(d, Segment(p, {x, 0.22f}, {x, 0.0f}, 0.08f));
  float hole = Union(Circle(p, {0, -0.12f}, 0.1f), Box(p, {0, -0.32f}, {0.045f, 0.14f}, 0.02f));
  return Cut(d, hole);
}

float StarShape(V p) {
  static const std::vector<V> star = Star({0, -0.04f}, 0.8f, 0.36f, 5, 90);
  return Polygon(p, star) - 0.04f;
}

float CloseShape(V p) {
  return Union(Segment(p, {-0.5f, -0.5f}, {0.5f, 0.5f}, 0.12f), Segment(p, {-0.5f, 0.5f}, {0.5f, -0.5f}, 0.12f));
}

float HandShape(V p) {
  float d = Segment(p, {-0.08f, -0.1f}, {-0.08f, 0.66f}, 0.13f);
  d = Union(d, Box(p, {0.1f, -0.36f}, {0.36f, 0.34f}, 0.16f));
  d = Union(d, Segment(p, {0.17f, -0.1f}, {0.17f, 0.12f}, 0.12f));
  d = Union(d, Segment(p, {0.39f, -0.12f}, {0.39f, 0.05f}, 0.11f));
  d = Union(d, Segment(p, {-0.3f, -0.38f}, {-0.5f, -0.08f}, 0.11f));
  return d;
}

float InfoShape(V p) {
  float d = Circle(p, {}, 0.8f);
  d = Cut(d, Circle(p, {0, 0.36f}, 0.11f));
  return Cut(d, Box(p, {0, -0.16f}, {0.09f, 0.32f}, 0.04f));
}

float SettingsShape(V p) {
  // A cog: eight teeth round a wheel with a hole.
  float d = Circle(p, {}, 0.56f);
  for (int k = 0; k < 8; ++k) {
    const float a = 45.0f * static_cast<float>(k);
    const V c = Polar(0.66f, a), r = Polar(0.16f, a), t = Polar(0.14f, a + 90);
    // Each tooth is a quad built from its own outward and sideways steps. It reaches from 0.66 -
    // 0.16 = 0.5 to 0.82 before rounding, so its foot overlaps the wheel of radius 0.56.
    d = Union(d, Polygon(p, {c - r - t, c + r - t, c + r + t, c - r + t}) - 0.03f);
  }
  return Cut(d, Circle(p, {}, 0.22f));
}

float LeaderboardShape(V p) {
  float d = Box(p, {-0.52f, -0.3f}, {0.21f, 0.3f}, 0.05f);
  d = Union(d, Box(p, {0, -0.05f}, {0.21f, 0.55f}, 0.05f));
  return Union(d, Box(p, {0.52f, -0.2f}, {0.21f, 0.4f}, 0.05f));
}

float ConsentShape(V p) {
  float d = Polygon(p, {{0, 0.8f}, {0.64f, 0.56f}, {0.58f, -0.12f}, {0, -0.8f}, {-0.58f, -0.12f}, {-0.64f, 0.56f}}) - 0.03f;
  float check = Union(Segment(p, {-0.3f, 0.02f}, {-0.07f, -0.24f}, 0.08f), Segment(p, {-0.07f, -0.24f}, {0.34f, 0.28f}, 0.08f));
  return Cut(d, check);
}

float RockyShape(V p) {
  float d = Polygon(p, {{-0.76f, -0.42f}, {-0.62f, 0.18f}, {-0.26f, 0.56f}, {0.28f, 0.62f}, {0.7f, 0.22f}, {0.78f, -0.34f},
                        {0.42f, -0.62f}, {-0.4f, -0.64f}}) - 0.03f;
  float facets = Union(Segment(p, {-0.26f, 0.56f}, {0.0f, 0.06f}, 0.03f), Segment(p, {0.0f, 0.06f}, {0.7f, 0.22f}, 0.03f));
  facets = Union(facets, Segment(p, {0.0f, 0.06f}, {-0.12f, -0.64f}, 0.03f));
  facets = Union(facets, Segment(p, {-0.62f, 0.18f}, {0.0f, 0.06f}, 0.03f));
  return Cut(d, facets);
}

float BombyShape(V p) {
  float d = Circle(p, {-0.06f, -0.14f}, 0.56f);
  // The point is moved and turned instead of the box: with (0.3, 0.33) as the origin, the neck is
  // a plain box. That centre lies 0.59 from the centre of the round body, just past its radius of
  // 0.56, so the neck straddles the rim.
  d = Union(d, Box(Rot(p - V{0.3f, 0.33f}, -45), {}, {0.15f, 0.11f}, 0.03f));
  d = Union(d, Arc(p, {0.58f, 0.4f}, 0.2f, 0.045f, 95, 200));
  static const std::vector<V> spark = Star({0.62f, 0.66f}, 0.18f, 0.06f, 4, 0);
  d = Union(d, Polygon(p, spark));
  return Cut(d, Arc(p, {-0.06f, -0.14f}, 0.37f, 0.05f, 115, 160));
}

float DiamondShape(V p) {
  float d = Polygon(p, {{-0.76f, 0.26f}, {-0.42f, 0.6f}, {0.42f, 0.6f}, {0.76f, 0.26f}, {0, -0.72f}}) - 0.02f;
  float f = Segment(p, {-0.8f, 0.26f}, {0.8f, 0.26f}, 0.028f);
  f = Union(f, Segment(p, {-0.42f, 0.6f}, {-0.2f, 0.26f}, 0.028f));
  f = Union(f, Segment(p, {0.42f, 0.6f}, {0.2f, 0.26f}, 0.028f));
  f = Union(f, Segment(p, {-0.2f, 0.26f}, {0, -0.72f}, 0.028f));
  f = Union(f, Segment(p, {0.2f, 0.26f}, {0, -0.72f}, 0.028f));
  return Cut(d, f);
}

float DiscardIconShape(V p) {
  float d = Box(p, {0, 0.5f}, {0.56f, 0.075f}, 0.04f);
  d = Union(d, Box(p, {0, 0.63f}, {0.16f, 0.09f}, 0.05f));
  d = Union(d, Polygon(p, {{-0.46f, 0.36f}, {0.46f, 0.36f}, {0.37f, -0.72f}, {-0.37f, -0.72f}}) - 0.04f);
  float slits = 1e9f;
  for (float x : {-0.18f, 0.0f, 0.18f}) slits = Union(slits, Segment(p, {x, 0.18f}, {x, -0.52f}, 0.045f));
  return Cut(d, slits);
}

// The flying diamond and the counters' icon: a cut gem in its own colours
// (themes never tint it), lit from the top left, with a soft halo and a glint.
SpriteImage DiamondGem() {
  Paint p(kIcon);
  const V girdleL{-0.78f, 0.2f}, girdleR{0.78f, 0.2f}, tableL{-0.4f, 0.56f}, tableR{0.4f, 0.56f},
      culet{0, -0.74f}, midL{-0.22f, 0.2f}, midR{0.22f, 0.2f};
  auto gem = [=](V q) { return Polygon(q, {girdleL, tableL, tableR, girdleR, culet}); };
  p.Glow(gem, {0.55f, 0.9f, 1, 0.45f}, 0.08f);
  // A full base coat below the facets, so their soft edges do not let the background through where
  // two of them meet.
  p.Fill(gem, {0.16f, 0.55f, 0.92f, 1});
  // Crown facets, light to dark left to right; then the pavilion below the girdle.
  p.Fill([=](V q) { return Polygon(q, {girdleL, tableL, midL}); }, {0.62f, 0.9f, 1, 1});
  p.Fill([=](V q) { return Polygon(q, {tableL, tableR, midR, midL}); }, {0.82f, 0.97f, 1, 1});
  p.Fill([=](V q) { return Polygon(q, {tableR, girdleR, midR}); }, {0.4f, 0.76f, 0.98f, 1});
  p.Fill([=](V q) { return Polygon(q, {girdleL, midL, culet}); }, {0.3f, 0.7f, 0.97f, 1});
  p.Fill([=](V q) { return Polygon(q, {midL, midR, culet}); }, {0.2f, 0.58f, 0.93f, 1});
  p.Fill([=](V q) { return Polygon(q, {midR, girdleR, culet}); }, {0.1f, 0.4f, 0.8f, 1});
  // abs(d) - 0.025 is the band within 0.025 of the outline on either side: a rim drawn over the
  // facets' outer edges.
  p.Fill([=](V q) { return std::abs(gem(q)) - 0.025f; }, {0.9f, 0.98f, 1, 1});
  p.Fill([s = Star({-0.34f, 0.42f}, 0.2f, 0.05f, 4, 90)](V q) { return Polygon(q, s); }, kWhite);
  return p.Done();
}

SpriteImage WildIcon() {
  Paint p(kIcon);
  auto star = [s = Star({-0.05f, -0.05f}, 0.72f, 0.2f, 4, 90)](V q) { return Polygon(q, s) - 0.02f; };
  p.Glow(star, {1, 1, 1, 0.35f}, 0.07f);
  p.Fill(star, kWhite);
  p.Fill([s = Star({0.52f, 0.52f}, 0.24f, 0.07f, 4, 90)](V q) { return Polygon(q, s); }, kWhite);
  p.Fill([s = Star({-0.58f, 0.5f}, 0.15f, 0.045f, 4, 90)](V q) { return Polygon(q, s); }, kWhite);
  p.Fill([](V q) { return Circle(q, {0.55f, -0.55f}, 0.06f); }, kWhite);
  return p.Done();
}

// The Wild card's own face: a prism body that stands out on light and dark
// tables alike, with a white star lifted off it by a soft shadow.
SpriteImage WildCard() {
  Paint p = CardCanvas();
  const Color stops[] = {{1.0f, 0.37f, 0.64f, 1}, {0.55f, 0.42f, 1.0f, 1}, {0.24f, 0.78f, 1.0f, 1}, {0.24f, 0.86f, 0.59f, 1}};
  p.Shade([&](V q) {
    // Rises toward the top left, from 0 to 2.999. The factor stays below 3 so that i is at most 2
    // and the index 2 - i does not drop below 0. At the card's centre t is 1.4995 and i is 1,
    // about halfway between stops[2] and stops[1].
    float t = std::clamp((q.y * 0.8f - q.x * 0.6f + kCardHalfH) / (2 * kCardHalfH), 0.0f, 1.0f) * 2.999f;
    int i = static_cast<int>(t);
    return Color::Lerp(stops[3 - i], stops[2 - i], t - static_cast<float>(i));
  });
  p.Fill([](V q) { return std::abs(CardShape(q, 0.08f)) - 0.012f; }, {1, 1, 1, 0.55f});
  auto star = [s = Star({0, -0.08f}, 0.74f, 0.2f, 4, 90)](V q) { return Polygon(q, s) - 0.02f; };
  // Asking the star at q + (0.03, 0.05) shifts the shadow the other way, down and to the left.
  p.Glow([&](V q) { return star(q + V{0.03f, 0.05f}); }, {0.1f, 0.05f, 0.25f, 0.45f}, 0.09f);
  p.Fill(star, kWhite);
  p.Fill([s = Star({0.5f, 0.62f}, 0.22f, 0.065f, 4, 90)](V q) { return Polygon(q, s); }, kWhite);
  p.Fill([s = Star({-0.55f, -0.78f}, 0.16f, 0.05f, 4, 90)](V q) { return Polygon(q, s); }, kWhite);
  // Shade filled the whole rectangle, so the card's rounded outline is cut at the end, through
  // every layer.
  p.Mask([](V q) { return CardShape(q); });
  return p.Done();
}

// A card's type icon: the white glyph on a dark disc with a light rim, so it
// reads on white, yellow and dark faces alike.
SpriteImage CardBadge(float (*glyph)(V)) {
  Paint p(kIcon);
  float e = 1.0f / p.unit();
  p.Glow([&](V q) { return Circle(q, {}, 0.86f); }, {0, 0, 0, 0.3f}, 0.06f);
  p.Fill([&](V q) { return Circle(q, {}, 0.94f - e); }, {1, 1, 1, 0.95f});
  p.Fill([&](V q) { return Circle(q, {}, 0.82f); }, {0.11f, 0.13f, 0.2f, 0.92f});
  // Enlarging the point shrinks the glyph: an edge at 0.8 lands at 0.8 * 0.58 = 0.464. The result
  // is scaled back by 0.58, so it is a distance on this canvas again and the edge softness stays
  // the same.
  p.Fill([&](V q) { return glyph(q * (1 / 0.58f)) * 0.58f; }, kWhite);
  return p.Done();
}

// ------------------------------------------------------------ cards and board

SpriteImage CardBody() {
  Paint p = CardCanvas();
  p.Fill([](V q) { return CardShape(q); }, kWhite);
  return p.Done();
}

SpriteImage CardBorder() {
  Paint p = CardCanvas();
  const float t = 0.035f;  // half the stroke
  // Centred t inside the card's edge, the stroke covers from 0 to 0.07 inward, so its outer side
  // matches CardBody.
  p.Fill([&](V q) { return std::abs(CardShape(q, t)) - t; }, kWhite);
  return p.Done();
}

SpriteImage CardBack() {
  Paint p = CardCanvas();
  p.Fill([](V q) { return CardShape(q); }, kWhite);
  // A lattice of diamonds inside an inset frame; greys, so the tint gives two shades.
  const Color line{0.78f, 0.78f, 0.78f, 1};
  p.Fill([](V q) { return std::abs(CardShape(q, 0.12f)) - 0.018f; }, line);
  p.Fill(
      [](V q) {
        const float period = 0.22f;
        auto band = [&](float u) {
          // f is the place within one period, 0 to 1, and floor keeps that true for negative u.
          // The stripe sits around 0.5: u = 0.11 gives -0.06 * 0.22 = -0.0132, inside it, and u =
          // 0 gives 0.0968, outside.
          float f = u / period - std::floor(u / period);
          return (std::abs(f - 0.5f) - 0.06f) * period;
        };
        // Bands along the diagonals: x + y grows by the square root of 2 a unit.
        float lattice = std::min(band(q.x + q.y), band(q.x - q.y)) * 0.70711f;
        // The larger of two distances is the overlap of their shapes, which keeps the lattice
        // inside the inset frame.
        return std::max(lattice, CardShape(q, 0.2f));
      },
      line);
  p.Fill([](V q) { return std::abs(Circle(q, {}, 0.36f)) - 0.05f; }, line);
  p.Fill([](V q) { return Circle(q, {}, 0.3f); }, kWhite);
  p.Fill([s = Star({}, 0.22f, 0.08f, 4, 90)](V q) { return Polygon(q, s); }, line);
  return p.Done();
}

// Glows are card shaped with room around the card for the halo.
SpriteImage DropGlow() {
  // The canvas is 320 pixels wide at 128 pixels per unit, so the halo has 1.25 - 1 = 0.25 units of
  // room beyond the card on each side.
  Paint p = GlowCanvas();
  p.Glow([](V q) { return Box(q, {}, {0.96f, kCardHalfH - 0.04f}, kCardRadius); }, kWhite, 0.075f);
  return p.Done();
}

SpriteImage OpenSlotGlow() {
  Paint p = GlowCanvas();
  auto shape = [](V q) { return Box(q, {}, {0.98f, kCardHalfH - 0.02f}, kCardRadius); };
  p.Glow(shape, {1, 1, 1, 0.85f}, 0.06f, true);
  p.Fill([&](V q) { return std::abs(shape(q)) - 0.02f; }, kWhite);
  return p.Done();
}

SpriteImage ColumnSlot() {
  Paint p = CardCanvas();
  p.Fill([](V q) { return CardShape(q, 0.02f); }, {1, 1, 1, 0.16f});
  const float inset = 0.05f, t = 0.022f;
  p.Fill(
      [&](V q) {
        float ring = std::abs(CardShape(q, inset)) - t;
        // Dashes along the straight edges; the rounded corners stay solid.
        float hx = 1 - inset - kCardRadius, hy = kCardHalfH - inset - kCardRadius;
        float s;
        // s runs along the edge the point is near: x on the top and bottom, y on the sides. In a
        // corner neither test holds, and ring alone decides.
        if (std::abs(q.x) <= hx)
          s = q.x;
        else if (std::abs(q.y) <= hy)
          s = q.y;
        else
          return ring;
        const float period = 0.2f;
        float f = s / period - std::floor(s / period) - 0.5f;  // -0.5..0.5, dash centred on 0
        // Dashes take 0.6 of the period: 0.12 long with gaps of 0.08. At s = 0.1, f is 0 and gap
        // is -0.06, in a dash; at s = 0, f is -0.5 and gap is 0.04, between two.
        float gap = (std::abs(f) - 0.3f) * period;
        return std::max(ring, gap);
      },
      kWhite);
  return p.Done();
}

SpriteImage DiscardBase() {
  Paint p = CardCanvas();
  p.Fill([](V q) { return CardShape(q); }, kWhite);
  p.Fill([](V q) { return std::abs(CardShape(q, 0.08f)) - 0.015f; }, {0.85f, 0.85f, 0.85f, 1});
  return p.Done();
}
// A used slot: a solid chip in the pile's fill colour, with a darker rim so
// it stands apart from the socket ring round a free one.
SpriteImage DiscardSlot() {
  Paint p(96);
  float e = 1.0f / p.unit();
  p.Fill([&](V q) { return Circle(q, {}, 1 - e); }, {0.55f, 0.55f, 0.55f, 1});
  p.Fill([&](V q) { return Circle(q, {}, 0.84f); }, kWhite);
  return p.Done();
}

// A free slot: an empty ring, edged dark so it shows on a pile of its own colour.
SpriteImage DiscardSocket() {
  Paint p(96);
  float e = 1.0f / p.unit();
  // Drawn first and 0.06 wider than the white ring on both sides, so a dark edge remains inside
  // and outside it.
  p.Fill([&](V q) { return std::abs(Circle(q, {}, 0.86f - e)) - 0.13f; }, {0.12f, 0.12f, 0.15f, 0.45f});
  p.Fill([&](V q) { return std::abs(Circle(q, {}, 0.86f - e)) - 0.07f; }, kWhite);
  return p.Done();
}

// A slot's icon: the glyph over a dark halo, so it reads on the chip whatever
// the theme's fill and icon colours (the tint leaves the halo dark).
SpriteImage HaloIcon(float (*glyph)(V)) {
  Paint p(kIcon);
  // The 0.13 is taken off after the scaling, so the halo is equally wide round either glyph; the
  // shrink to 0.8 makes room for it.
  p.Fill([&](V q) { return glyph(q * (1 / 0.8f)) * 0.8f - 0.13f; }, {0.12f, 0.12f, 0.15f, 0.8f});
  p.Fill([&](V q) { return glyph(q * (1 / 0.8f)) * 0.8f; }, kWhite);
  return p.Done();
}

float DiscardXShape(V p) {
  return Union(Segment(p, {-0.42f, -0.42f}, {0.42f, 0.42f}, 0.14f), Segment(p, {-0.42f, 0.42f}, {0.42f, -0.42f}, 0.14f));
}

// Restorable by a refill: a turning arrow round a play mark.
float DiscardRefillShape(V p) {
  float d = Arc(p, {}, 0.72f, 0.1f, 110, 390);
  V end = Polar(0.72f, 30);
  d = Union(d, Polygon(p, ArrowHead(end + Polar(0.3f, 120), Polar(1, 120), 0.42f, 0.3f)) - 0.02f);
  return Union(d, Polygon(p, {{-0.2f, 0.32f}, {-0.2f, -0.32f}, {0.34f, 0}}) - 0.04f);
}
}  // namespace

void RegisterGameSprites() {
  static bool done = false;
  // Later calls return at once, so callers need not track whether the names are in.
  if (done) return;
  done = true;
  auto& lib = eng::SpriteLibrary::Instance();
  lib.Register("CardBody", CardBody);
  lib.Register("CardBorder", CardBorder);
  lib.Register("CardBack", CardBack);
  lib.Register("DropGlow", DropGlow);
  lib.Register("OpenSlotGlow", OpenSlotGlow);
  lib.Register("ColumnSlot", ColumnSlot);
  lib.Register("DiscardBase", DiscardBase);
  lib.Register("DiscardSlot", DiscardSlot);
  lib.Register("DiscardSocket", DiscardSocket);
  // Wrapped in a lambda, since the painters registered here take no arguments and HaloIcon needs
  // its glyph.
  lib.Register("DiscardX", [] { return HaloIcon(DiscardXShape); });
  lib.Register("DiscardRefill", [] { return HaloIcon(DiscardRefillShape); });
  lib.Register("DiscardFull", [] { return Icon(LockShape); });
  lib.Register("DiscardIcon", [] { return Icon(DiscardIconShape); });
  lib.Register("WildIcon", WildIcon);
  lib.Register("DiamondGem", DiamondGem);
  lib.Register("WildCard", WildCard);
  const std::pair<const char*, float (*)(V)> badges[] = {
      {"UndoBadge", UndoShape}, {"RockyBadge", RockyShape}, {"BombyBadge", BombyShape}, {"DiamondBadge", DiamondShape}};
  for (auto& [name, glyph] : badges) {
    // Copied to a plain pointer and captured by value: a lambda cannot capture a structured
    // binding before C++20, and the array is gone when this function returns.
    auto* fn = glyph;
    lib.Register(name, [fn] { return CardBadge(fn); });
  }
  const std::pair<const char*, float (*)(V)> icons[] = {
      {"UndoIcon", UndoShape},
      {"RockyIcon", RockyShape},
      {"BombyIcon", BombyShape},
      {"DiamondIcon", DiamondShape},
      {"Pause", PauseShape},
      {"Play", PlayShape},
      {"Restart", RestartShape},
      {"Themes", ThemesShape},
      {"Challenges", ChallengesShape},
      {"SoundOn", SoundOnShape},
      {"SoundOff", SoundOffShape},
      {"VibrationHigh", VibrationHighShape},
      {"VibrationLow", VibrationLowShape},
      {"VibrationOff", VibrationOffShape},
      {"Refresh", RefreshShape},
      {"Advert", AdvertShape},
      {"Lock", LockShape},
      {"Star", StarShape},
      {"Close", CloseShape},
      {"Hand", HandShape},
      {"Info", InfoShape},
      {"Settings", SettingsShape},
      {"Leaderboard", LeaderboardShape},
      {"Consent", ConsentShape},
  };
  for (auto& [name, shape] : icons) {
    auto* fn = shape;
    lib.Register(name, [fn] { return Icon(fn); });
  }
  RegisterThemeSprites();
}

}  // namespace cascade
