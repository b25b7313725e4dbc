/*
 * Paints the art of the themes in code: card faces, background decals, panel pieces and preview
 * icons. Shape functions return signed distances, the painters lay those shapes on a canvas one
 * above the other, and the two register functions at the end give the painters to the sprite
 * library by name. PaintIcon in turn fetches sprites from that library by name, so
 * RegisterThemeIcons has the game's sprites registered first. The registered painters carry copies
 * of what they need and do not depend on the settings staying alive.
 */
#include "themes/theme_sprites.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/render/sdf.hpp"
#include "platform/render/sprite_paint.hpp"
#include "platform/render/sprites.hpp"
#include "themes/card_paint.hpp"
#include "themes/game_sprites.hpp"
#include "themes/theme_selector.hpp"

namespace cascade {

namespace {

using eng::Color;
using eng::SpriteImage;

// ------------------------------------------------------------ shapes
// Signed distances (negative inside) in a frame centred on the image, y up.

using namespace eng::sdf;
using namespace card_paint;

// Unit-sized suit pips centred on 0 (about 1.1 tall).
float Heart(V p) {
  float d = Union(Circle(p, {-0.26f, 0.17f}, 0.29f), Circle(p, {0.26f, 0.17f}, 0.29f));
  return Union(d, Polygon(p, {{-0.535f, 0.07f}, {0.535f, 0.07f}, {0, -0.6f}}));
}
float Spade(V p) {
  float d = Union(Circle(p, {-0.26f, -0.06f}, 0.29f), Circle(p, {0.26f, -0.06f}, 0.29f));
  d = Union(d, Polygon(p, {{-0.535f, -0.16f}, {0, 0.6f}, {0.535f, -0.16f}}));
  return Union(d, Polygon(p, {{0, -0.05f}, {0.2f, -0.62f}, {-0.2f, -0.62f}}));
}
float Club(V p) {
  float d = Union(Circle(p, {0, 0.3f}, 0.24f), Circle(p, {-0.28f, -0.08f}, 0.24f));
  d = Union(d, Circle(p, {0.28f, -0.08f}, 0.24f));
  // The lower circles lie 0.56 apart with a radius of 0.24, which leaves a gap of 0.08 between
  // them; the box closes the middle.
  d = Union(d, Box(p, {0, 0.05f}, {0.12f, 0.14f}, 0.02f));
  return Union(d, Polygon(p, {{0, 0.0f}, {0.2f, -0.62f}, {-0.2f, -0.62f}}));
}
float Diamond(V p) { return Polygon(p, {{0, 0.62f}, {0.44f, 0}, {0, -0.62f}, {-0.44f, 0}}); }

float Bat(V p) {
  // Mirrored in x, so one wing and one ear outline serve both sides; body and head sit on the axis
  // and use p itself.
  V q{std::abs(p.x), p.y};
  float wing = Polygon(q, {{0.05f, 0.1f}, {0.25f, 0.2f}, {0.5f, 0.32f}, {0.82f, 0.24f}, {0.98f, 0.04f}, {0.8f, 0.02f},
                           {0.66f, -0.14f}, {0.5f, -0.02f}, {0.32f, -0.16f}, {0.18f, -0.02f}, {0.05f, -0.08f}});
  float body = Box(p, {0, 0}, {0.1f, 0.17f}, 0.09f);
  float head = Circle(p, {0, 0.17f}, 0.1f);
  float ear = Polygon(q, {{0.02f, 0.2f}, {0.1f, 0.36f}, {0.1f, 0.18f}});
  return Union(Union(wing, body), Union(head, ear));
}

float Pumpkin(V p) {
  auto lobe = [&](float cx, float rx) {
    // Dividing by the radii turns the ellipse into a unit circle, and the smaller radius scales
    // the result back. The outline stays exact, but distances off it are approximate: for the
    // middle lobe, the point (0, 0.6) gets 0.2 * 0.34 = 0.068 where the true distance is 0.1.
    V q{(p.x - cx) / rx, p.y / 0.5f};
    return (Len(q) - 1) * std::min(rx, 0.5f);
  };
  float d = Union(lobe(0, 0.34f), Union(lobe(-0.26f, 0.3f), lobe(0.26f, 0.3f)));
  return Union(d, Box(p, {0.03f, 0.55f}, {0.06f, 0.12f}, 0.03f));
}
float PumpkinFace(V p) {
  float d = Polygon(p, {{-0.32f, 0.05f}, {-0.1f, 0.05f}, {-0.21f, 0.24f}});
  d = Union(d, Polygon(p, {{0.1f, 0.05f}, {0.32f, 0.05f}, {0.21f, 0.24f}}));
  return Union(d, Polygon(p, {{-0.4f, -0.12f}, {-0.25f, -0.18f}, {-0.16f, -0.1f}, {-0.05f, -0.2f}, {0.05f, -0.1f},
                              {0.16f, -0.2f}, {0.25f, -0.1f}, {0.4f, -0.12f}, {0.24f, -0.32f}, {-0.24f, -0.32f}}));
}

// A corner web centred at c spanning the quarter from a0 degrees.
float Web(V p, V c, float radius, float a0) {
  // Five spokes over 90 degrees stand 22.5 degrees apart, with the first at a0 and the last at a0
  // + 90.
  const int spokes = 5;
  float d = 1e9f;
  std::vector<V> dirs;
  for (int i = 0; i < spokes; ++i) dirs.push_back(Rot({1, 0}, a0 + 90.0f * static_cast<float>(i) / (spokes - 1)));
  for (auto& dir : dirs) d = Union(d, Segment(p, c, c + dir * radius, 0.008f));
  for (float r : {0.25f, 0.45f, 0.65f, 0.85f})
    for (int i = 0; i + 1 < spokes; ++i) {
      V a = c + dirs[i] * (radius * r), b = c + dirs[i + 1] * (radius * r);
      V mid = (a + b) * 0.5f;
      mid = c + (mid - c) * 0.9f;  // the thread sags towards the centre
      d = Union(d, Union(Segment(p, a, mid, 0.007f), Segment(p, mid, b, 0.007f)));
    }
  return d;
}

// ------------------------------------------------------------ painter


// Small deterministic scatter, so a decoration looks the same every run.
struct Scatter {
  std::uint32_t s;
  // A linear congruential step whose unsigned overflow wraps by definition. The top 24 bits are
  // divided by 2^24, so the result is at least 0, below 1 and exact in a float.
  float Next() {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

Bounds Around(V c, float r) { return {c.x - r, c.y - r, c.x + r, c.y + r}; }

constexpr Color kWhite = Color::White();

// ------------------------------------------------------------ card faces

// A playing card: white, a fine inner frame and a suit pip; drawn untinted.
SpriteImage ClassicCard(float (*pip)(V), Color ink) {
  Paint p = CardCanvas();
  p.Fill([](V q) { return CardShape(q); }, {0.99f, 0.98f, 0.95f, 1});
  // Taking the absolute distance and subtracting 0.008 turns the filled shape into an outline
  // 0.016 wide. Other frames and rings below are made the same way.
  p.Fill([](V q) { return std::abs(CardShape(q, 0.09f)) - 0.008f; }, {0.78f, 0.74f, 0.64f, 1});
  V c{0, -0.28f};
  // The point is divided by the scale and the distance multiplied by it again, so the distance
  // stays in canvas units at any pip size. Without the second step it would be measured in the
  // pip's own units.
  p.Fill([&](V q) { return pip((q - c) * (1 / 0.78f)) * 0.78f; }, ink, Around(c, 0.6f));
  for (V corner : {V{-0.7f, -1.0f}, V{0.7f, -1.0f}})
    p.Fill([&](V q) { return pip((q - corner) * (1 / 0.2f)) * 0.2f; }, ink, Around(corner, 0.2f));
  return p.Done();
}

// A card body with a cobweb in one corner, in greys so the tint gives two shades.
SpriteImage HalloweenCard() {
  Paint p = CardCanvas();
  p.Fill([](V q) { return CardShape(q); }, kWhite);
  // The web hangs in the lower corner: in the top one it ran under the numeral.
  p.Fill([](V q) { return Web(q, {1.0f, -kCardHalfH}, 1.1f, 90); }, {0.62f, 0.62f, 0.62f, 1});
  p.Fill([](V q) { return std::abs(CardShape(q, 0.06f)) - 0.01f; }, {0.8f, 0.8f, 0.8f, 1});
  p.Mask([](V q) { return CardShape(q); });
  return p.Done();
}

// The Wild card of the Halloween theme: a jack-o'-lantern on a night card.
SpriteImage WildPumpkin() {
  Paint p = CardCanvas();
  p.Fill([](V q) { return CardShape(q); }, {0.16f, 0.08f, 0.22f, 1});
  V c{0, -0.05f};
  p.Glow([&](V q) { return Pumpkin((q - c) * (1 / 0.95f)) * 0.95f; }, {1, 0.55f, 0.1f, 0.45f}, 0.08f);
  p.Fill([&](V q) { return Pumpkin((q - c) * (1 / 0.95f)) * 0.95f; }, {1, 0.52f, 0.1f, 1});
  // Recolours the stem. It is placed in card units, not through the pumpkin's scale, so a change
  // of c or 0.95 has to be carried over by hand.
  p.Fill([&](V q) { return Box(q, {0.03f, 0.5f}, {0.06f, 0.12f}, 0.03f); }, {0.33f, 0.5f, 0.18f, 1});
  p.Fill([&](V q) { return PumpkinFace((q - c) * (1 / 0.95f)) * 0.95f; }, {1, 0.9f, 0.35f, 1});
  p.Fill([](V q) { return std::abs(CardShape(q, 0.06f)) - 0.012f; }, {1, 0.6f, 0.2f, 1});
  p.Mask([](V q) { return CardShape(q); });
  return p.Done();
}

// A wide soft halo around a card, for neon looks.
SpriteImage NeonGlow() {
  Paint p = GlowCanvas();
  auto shape = [](V q) { return Box(q, {}, {0.97f, kCardHalfH - 0.03f}, 0.2f); };
  p.Glow(shape, {1, 1, 1, 0.9f}, 0.1f, true);
  p.Fill([&](V q) { return std::abs(shape(q)) - 0.025f; }, kWhite);
  return p.Done();
}

// ------------------------------------------------------------ decorations
// White on transparent, 9:16; the scene tints them faintly.

constexpr int kDecalW = 540, kDecalH = 960;
constexpr float kDecalUnit = kDecalW / 2.0f;  // x -1..1, y about -1.78..1.78

SpriteImage DecalSuits() {
  Paint p(kDecalW, kDecalH, kDecalUnit);
  float (*pips[])(V) = {Spade, Heart, Club, Diamond};
  int k = 0;
  for (int row = -5; row <= 5; ++row)
    for (int col = -2; col <= 2; ++col) {
      // Odd rows move half a column sideways; row % 2 is -1 for negative odd rows, which still
      // counts as true.
      V c{col * 0.5f + (row % 2 ? 0.25f : 0), row * 0.34f};
      // The remainder keeps the sign of its left side, so it runs from -2 to 2 and the tilt from
      // -36 to 12 degrees. Row 0, column 0 gives -12; row 1, column 0 gives 7 % 3 = 1 and so 0.
      float s = 0.13f, rot = (row * 7 + col * 13) % 3 * 12.0f - 12;
      auto* pip = pips[k++ % 4];
      p.Fill([&](V q) { return pip(Rot(q - c, -rot) * (1 / s)) * s; }, kWhite, Around(c, s));
    }
  return p.Done();
}

SpriteImage DecalHalloween() {
  Paint p(kDecalW, kDecalH, kDecalUnit);
  V moon{0.55f, 1.35f};
  p.Glow([&](V q) { return Circle(q, moon, 0.26f); }, {1, 1, 1, 0.25f}, 0.08f);
  p.Fill([&](V q) { return Cut(Circle(q, moon, 0.26f), Circle(q, moon + V{-0.12f, 0.07f}, 0.22f)); }, kWhite,
         Around(moon, 0.3f));
  // One bat: centre, scale and tilt in degrees. The sample point is turned by -rot, which turns
  // the bat itself by rot.
  struct B {
    V c;
    float s, rot;
  };
  for (B b : {B{{-0.55f, 1.2f}, 0.16f, -8}, B{{-0.15f, 1.45f}, 0.1f, 10}, B{{0.2f, 1.05f}, 0.12f, -15},
              B{{-0.7f, 0.2f}, 0.09f, 12}, B{{0.65f, 0.35f}, 0.11f, -6}, B{{0.05f, -0.3f}, 0.08f, 18},
              B{{-0.5f, -0.9f}, 0.1f, -12}, B{{0.6f, -0.6f}, 0.09f, 8}})
    p.Fill([&](V q) { return Bat(Rot(q - b.c, -b.rot) * (1 / b.s)) * b.s; }, kWhite, Around(b.c, b.s));
  p.Fill([](V q) { return Web(q, {-1.0f, 1.78f}, 0.75f, 270); }, kWhite, {-1, 1.0f, -0.2f, 1.8f});
  p.Fill([](V q) { return Web(q, {1.0f, -1.78f}, 0.6f, 90); }, kWhite, {0.35f, -1.8f, 1, -1.1f});
  for (V c : {V{-0.62f, -1.45f}, V{-0.2f, -1.58f}}) {
    float s = c.x < -0.4f ? 0.22f : 0.15f;
    // The face is cut out of the pumpkin, so whatever lies behind the decal shows through it.
    p.Fill([&](V q) { return Cut(Pumpkin((q - c) * (1 / s)) * s, PumpkinFace((q - c) * (1 / s)) * s); }, kWhite,
           Around(c, s * 0.8f));
  }
  return p.Done();
}

SpriteImage DecalWaves() {
  Paint p(kDecalW, kDecalH, kDecalUnit);
  for (int i = 0; i < 14; ++i) {
    // Lines start at -1.7 and end at -1.7 + 13 * 0.26 = 1.68. The largest swing, 0.059, plus the
    // thickest line, 0.009, stays inside the 0.1 margin of the painted area.
    float y0 = -1.7f + i * 0.26f, amp = 0.035f + 0.012f * (i % 3), freq = 5.0f + (i % 4), phase = i * 1.3f;
    float thick = 0.006f + 0.003f * (i % 2);
    p.Fill(
        [&](V q) {
          float y = y0 + amp * std::sin(freq * q.x + phase);
          float slope = amp * freq * std::cos(freq * q.x + phase);
          // The vertical gap divided by this root approximates the distance at right angles to the
          // curve; without it the line would get thinner where it is steep.
          return std::abs(q.y - y) / std::sqrt(1 + slope * slope) - thick;
        },
        kWhite, {-1, y0 - 0.1f, 1, y0 + 0.1f});
  }
  Scatter rnd{7};
  for (int i = 0; i < 18; ++i) {
    // Braces fix the order of the two draws, x before y; as plain call arguments their order, and
    // so the picture, would be unspecified.
    V c{rnd.Range(-0.95f, 0.95f), rnd.Range(-1.7f, 1.7f)};
    float r = rnd.Range(0.015f, 0.045f);
    p.Fill([&](V q) { return std::abs(Circle(q, c, r)) - 0.005f; }, kWhite, Around(c, r + 0.01f));
  }
  return p.Done();
}

SpriteImage DecalStars() {
  Paint p(kDecalW, kDecalH, kDecalUnit);
  // One sequence feeds both dots and stars, so a change in the number of dots also moves the
  // stars.
  Scatter rnd{11};
  for (int i = 0; i < 70; ++i) {
    V c{rnd.Range(-0.98f, 0.98f), rnd.Range(-1.75f, 1.75f)};
    float s = rnd.Range(0.008f, 0.02f);
    p.Fill([&](V q) { return Circle(q, c, s); }, {1, 1, 1, rnd.Range(0.4f, 1)}, Around(c, s + 0.01f));
  }
  for (int i = 0; i < 12; ++i) {
    V c{rnd.Range(-0.9f, 0.9f), rnd.Range(-1.7f, 1.7f)};
    float s = rnd.Range(0.04f, 0.09f);
    auto pts = Star(c, s, s * 0.22f, 4, 90);
    p.Glow([&](V q) { return Circle(q, c, s * 0.15f); }, {1, 1, 1, 0.35f}, s * 0.4f);
    p.Fill([&](V q) { return Polygon(q, pts); }, kWhite, Around(c, s));
  }
  return p.Done();
}

SpriteImage DecalDots() {
  Paint p(kDecalW, kDecalH, kDecalUnit);
  Scatter rnd{5};
  for (int i = 0; i < 26; ++i) {
    V c{rnd.Range(-1.0f, 1.0f), rnd.Range(-1.78f, 1.78f)};
    float r = rnd.Range(0.04f, 0.16f);
    bool ring = i % 3 == 0;
    p.Fill([&](V q) { return ring ? std::abs(Circle(q, c, r)) - 0.012f : Circle(q, c, r); },
           {1, 1, 1, ring ? 1.0f : 0.55f}, Around(c, r + 0.02f));
  }
  return p.Done();
}

SpriteImage DecalGrid() {
  Paint p(kDecalW, kDecalH, kDecalUnit);
  // A floor grid running away towards a horizon, as on an old arcade screen.
  const float horizon = -0.35f;
  p.Shade([&](V q) {
    if (q.y > horizon) return Color::Clear();
    float depth = (horizon - q.y);
    // Distance grows as 1 / depth; the floor of 0.02 keeps it finite at the horizon, at most 50.
    float z = 1 / std::max(depth, 0.02f);
    float gx = q.x * z * 0.35f;
    // The gap to the nearest whole number is the gap to the nearest grid line. At depth 0.25, z is
    // 4 and z * 0.25 is 1, which is on a cross line; at depth 0.5 it is 0.5, midway between two.
    float fx = std::abs(gx - std::round(gx));
    float fz = std::abs(z * 0.25f - std::round(z * 0.25f));
    float w = 0.04f + 0.02f * depth;
    float line = std::max(fx < w ? 1.0f - fx / w : 0.0f, fz < w * 2 ? 1.0f - fz / (w * 2) : 0.0f);
    // Fades the lines in from the horizon, where they crowd together; full strength comes at a
    // depth of about 0.83.
    float fade = std::clamp(depth * 1.2f, 0.0f, 1.0f);
    return Color{1, 1, 1, line * fade};
  });
  V sun{0, horizon + 0.32f};
  p.Fill(
      [&](V q) {
        float d = Circle(q, sun, 0.42f);
        // Stripes repeat every 0.09 and widen downwards: half height 0.012 at the sun's centre,
        // 0.0264 at 0.4 below it. Adding 4 keeps fmod's argument positive, since a negative one
        // would give a negative remainder.
        float band = std::abs(std::fmod(q.y - sun.y + 4.0f, 0.09f) - 0.045f) - 0.012f * (1 + (sun.y - q.y) * 3);
        return q.y < sun.y ? Cut(d, band) : d;
      },
      {1, 1, 1, 0.8f}, Around(sun, 0.45f));
  return p.Done();
}

// ------------------------------------------------------------ theme icons

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color GradientAt(const ColorGradient& g, float t) {
  if (g.colorKeys.empty()) return Color::Black();
  auto keys = g.colorKeys;
  std::sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
  if (t <= keys.front().time) return keys.front().color;
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].time) {
      float span = keys[i].time - keys[i - 1].time;
      return Mix(keys[i - 1].color, keys[i].color, span > 0 ? (t - keys[i - 1].time) / span : 1);
    }
  return keys.back().color;
}

// What the icon needs of a theme, copied so the painter outlives the catalogue.
struct IconLook {
  Color background, border, decal;
  bool gradient = false;
  ColorGradient g;
  GradientType type = GradientType::Vertical;
  bool invert = false;
  V origin{0.5f, 0.5f};
  std::string decalSprite, bodySprite, borderSprite;
  std::vector<std::string> faceSprites;  // custom sprites, drawn white
  std::vector<Color> cardColors;
};

// Layers go background, decal, cards, and last the mask that rounds the corners and trims the
// cards and the decal where they run over.
SpriteImage PaintIcon(const IconLook& look) {
  const int size = 256;
  Paint p(size, size, size / 2.0f);
  auto frame = [](V q) { return Box(q, {}, {0.98f, 0.98f}, 0.26f); };
  p.Shade([&](V q) {
    if (!look.gradient) return look.background;
    V uv{(q.x + 1) / 2, (q.y + 1) / 2};
    float t;
    switch (look.type) {
      case GradientType::Horizontal: t = uv.x; break;
      case GradientType::Vertical: t = 1 - uv.y; break;
      default: t = std::clamp(Len(uv - look.origin) / 0.75f, 0.0f, 1.0f); break;
    }
    if (look.invert) t = 1 - t;
    Color c = GradientAt(look.g, t);
    c.a = 1;
    return c;
  });
  auto& lib = eng::SpriteLibrary::Instance();
  if (const SpriteImage* decal = lib.Get(look.decalSprite)) {
    Color tint = look.decal;
    tint.a = 0.22f;
    // The decal keeps about its 9:16 shape and just covers the width, 0.56 * 1.8 = 1.008, while
    // its top and bottom run past the icon.
    p.Blit(*decal, {0, 0}, {0.56f * 1.8f, 1.0f * 1.8f}, tint);
  }
  // Three cards fanned from the bottom, the highest value in front.
  const float rots[3] = {16, 0, -16};
  const V at[3] = {{-0.34f, -0.02f}, {0, 0.06f}, {0.34f, -0.02f}};
  const int values[3] = {0, 3, 6};
  V half{0.3f, 0.3f / kCardAspect};
  for (int i = 0; i < 3; ++i) {
    int v = values[i];
    if (!look.faceSprites.empty()) {
      // Wraps round when there are fewer faces than values: with four, the values 0, 3 and 6 take
      // faces 0, 3 and 2.
      const SpriteImage* face = lib.Get(look.faceSprites[v % look.faceSprites.size()]);
      if (face) p.Blit(*face, at[i], half, kWhite, rots[i]);
    } else if (const SpriteImage* body = lib.Get(look.bodySprite)) {
      Color c = v < static_cast<int>(look.cardColors.size()) ? look.cardColors[v] : kWhite;
      c.a = 1;
      p.Blit(*body, at[i], half, c, rots[i]);
    }
    if (const SpriteImage* border = lib.Get(look.borderSprite)) p.Blit(*border, at[i], half, look.border, rots[i]);
  }
  p.Mask(frame);
  return p.Done();
}

// ------------------------------------------------------------ theme panels

float TileShape(V q) { return Box(q, {}, {0.98f, 0.98f}, 0.26f); }

SpriteImage ThemeTile() {
  Paint p(256, 256, 128);
  p.Fill(TileShape, kWhite);
  return p.Done();
}

SpriteImage ThemeTileBorder() {
  Paint p(256, 256, 128);
  p.Fill([](V q) { return std::abs(Box(q, {}, {0.955f, 0.955f}, 0.27f)) - 0.03f; }, kWhite);
  return p.Done();
}

SpriteImage ThemeTileGlow() {
  Paint p(256, 256, 128);
  p.Glow([](V q) { return Box(q, {}, {0.84f, 0.84f}, 0.24f); }, kWhite, 0.06f, true);
  p.Fill([](V q) { return std::abs(Box(q, {}, {0.84f, 0.84f}, 0.24f)) - 0.028f; }, kWhite);
  return p.Done();
}

// A sheet with round top corners; its bottom runs off the screen.
SpriteImage ThemeSheet() {
  Paint p(256, 256, 128);
  // The square box covers the lower half, so only the top corners stay round.
  p.Fill([](V q) { return Union(Box(q, {0, 0}, {0.995f, 0.995f}, 0.16f), Box(q, {0, -0.5f}, {0.995f, 0.495f}, 0)); },
         kWhite);
  return p.Done();
}

// A white strip 8 wide whose alpha runs down its rows (row 0 the top).
template <class F>
SpriteImage AlphaStrip(int rows, F&& alpha) {
  SpriteImage img;
  img.w = 8;
  img.h = rows;
  img.rgba.assign(static_cast<std::size_t>(img.w * img.h) * 4, 255);
  for (int y = 0; y < img.h; ++y) {
    // Truncates, so 0.5 becomes 127; alpha must return 0 to 1, as a larger value would not fit the
    // byte.
    auto a = static_cast<std::uint8_t>(alpha(y) * 255);
    for (int x = 0; x < img.w; ++x) img.rgba[(static_cast<std::size_t>(y) * img.w + x) * 4 + 3] = a;
  }
  return img;
}

// The tray under the advert banner: a fine top edge over a faint body.
SpriteImage BannerStrip() {
  return AlphaStrip(64, [](int y) { return y < 2 ? 0.5f : y < 4 ? 0.2f : 0.07f; });
}

// The foot of a scrolling list: clear at the top, solid at the bottom, so
// the row cut off below reads as going on.
SpriteImage ScrollFade() {
  return AlphaStrip(64, [](int y) {
    float t = static_cast<float>(y) / 63.0f;
    return t * t;
  });
}

SpriteImage ChevronDown() {
  Paint p(128, 80, 64);
  p.Fill([](V q) { return Union(Segment(q, {-0.7f, 0.3f}, {0, -0.3f}, 0.14f), Segment(q, {0, -0.3f}, {0.7f, 0.3f}, 0.14f)); },
         kWhite);
  return p.Done();
}

}  // namespace

void RegisterThemeSprites() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& lib = eng::SpriteLibrary::Instance();
  const Color ink{0.11f, 0.11f, 0.13f, 1}, red{0.82f, 0.16f, 0.18f, 1};
  lib.Register("ClassicSpade", [ink] { return ClassicCard(Spade, ink); });
  lib.Register("ClassicHeart", [red] { return ClassicCard(Heart, red); });
  lib.Register("ClassicClub", [ink] { return ClassicCard(Club, ink); });
  lib.Register("ClassicDiamond", [red] { return ClassicCard(Diamond, red); });
  lib.Register("HalloweenCard", HalloweenCard);
  lib.Register("WildPumpkin", WildPumpkin);
  lib.Register("NeonGlow", NeonGlow);
  lib.Register("DecalSuits", DecalSuits);
  lib.Register("DecalHalloween", DecalHalloween);
  lib.Register("DecalWaves", DecalWaves);
  lib.Register("DecalStars", DecalStars);
  lib.Register("DecalDots", DecalDots);
  lib.Register("DecalGrid", DecalGrid);
  lib.Register("ThemeTile", ThemeTile);
  lib.Register("ThemeTileBorder", ThemeTileBorder);
  lib.Register("ThemeTileGlow", ThemeTileGlow);
  lib.Register("ThemeSheet", ThemeSheet);
  lib.Register("BannerStrip", BannerStrip);
  lib.Register("ScrollFade", ScrollFade);
  lib.Register("ChevronDown", ChevronDown);
}

void RegisterThemeIcons(const ThemeSettings& settings) {
  RegisterGameSprites();  // the previews are made of the game's card sprites
  auto& lib = eng::SpriteLibrary::Instance();
  const Theme* d = settings.GetDefaultTheme();
  for (auto& t : settings.Themes) {
    // A name already registered wins, so existing art is kept, and themes that share an icon name
    // share the first one's preview.
    if (t.ThemeIcon.empty() || lib.Has(t.ThemeIcon)) continue;
    // Without a default theme the record is used unmerged, which is why its border list may be
    // empty below.
    Theme m = d ? ThemeSelector::Merge(t, *d) : t;
    IconLook look;
    look.background = m.PrimaryColor;
    look.border = m.CardBorderColor.empty() ? kWhite : m.CardBorderColor[0];
    look.decal = m.SecondaryColor;
    // A gradient without colour keys counts as none; GradientAt would paint it black.
    look.gradient = m.UseGradientBackground && !m.Gradient.colorKeys.empty();
    look.g = m.Gradient;
    look.type = m.GradientType;
    look.invert = m.InvertDirection;
    look.origin = {m.RadialOriginX, m.RadialOriginY};
    look.decalSprite = m.BackgroundDecal;
    look.bodySprite = m.CardBody;
    look.borderSprite = m.CardBorderSprite;
    // Empty names are skipped, so a position in faceSprites need not match a card value.
    if (m.UseCustomSprites)
      for (auto& s : m.CardSprites)
        if (!s.empty()) look.faceSprites.push_back(s);
    look.cardColors = m.CardColors;
    lib.Register(t.ThemeIcon, [look] { return PaintIcon(look); });
  }
}

}  // namespace cascade
