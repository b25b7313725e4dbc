#include "platform/render/sprites.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/log.hpp"
#include "platform/render/sdf.hpp"
#include "platform/render/sprite_paint.hpp"

namespace eng {

Color SpriteImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= w || y >= h) return Color::Clear();
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

namespace {

// ------------------------------------------------------------ distance fields
// Shapes are signed distances (negative inside) in a frame centred on the
// image, y up; the painter turns them into coverage, which is what keeps the
// edges smooth at any scale.

using namespace sdf;

// A ring from a0 to a1 degrees (counter-clockwise, a1 > a0) with round ends.
float Arc(V p, V c, float radius, float thick, float a0, float a1) {
  V d = p - c;
  float ang = std::atan2(d.y, d.x) * 180 / std::numbers::pi_v<float>;
  while (ang < a0) ang += 360;
  while (ang >= a0 + 360) ang -= 360;
  if (ang <= a1) return std::abs(Len(d) - radius) - thick;
  V e0 = c + Polar(radius, a0), e1 = c + Polar(radius, a1);
  return std::min(Len(p - e0), Len(p - e1)) - thick;
}

std::vector<V> ArrowHead(V tip, V dir, float length, float halfWidth) {
  float l = Len(dir);
  V t = dir * (1 / l), n{-t.y, t.x};
  V base = tip - t * length;
  return {tip, base + n * halfWidth, base - n * halfWidth};
}


// ------------------------------------------------------------ painter


constexpr Color kWhite = Color::White();
constexpr int kIcon = 192;
constexpr int kCardW = 256;
constexpr int kCardH = static_cast<int>(kCardW / kCardAspect);
constexpr float kCardHalfH = 1 / kCardAspect;  // half height in card units (half width = 1)
constexpr float kCardRadius = 0.2f;

SpriteImage Icon(float (*sdf)(V)) {
  Paint p(kIcon);
  p.Fill(sdf, kWhite);
  return p.Done();
}

// Card shapes sit half a pixel in from the edge so the smooth edge fits.
float CardShape(V p, float inset = 0) {
  float e = 1.0f / (kCardW / 2.0f) + inset;
  return Box(p, {}, {1 - e, kCardHalfH - e}, std::max(kCardRadius - inset, 0.02f));
}

// ------------------------------------------------------------ icons

float UndoShape(V p) {
  float d = Arc(p, {0.12f, 0}, 0.42f, 0.11f, -90, 90);
  d = Union(d, Segment(p, {0.12f, 0.42f}, {-0.38f, 0.42f}, 0.11f));
  d = Union(d, Segment(p, {0.12f, -0.42f}, {-0.45f, -0.42f}, 0.11f));
  d = Union(d, Polygon(p, ArrowHead({-0.82f, 0.42f}, {-1, 0}, 0.45f, 0.34f)) - 0.03f);
  return d;
}

float RestartShape(V p) {
  float d = Arc(p, {}, 0.55f, 0.11f, 100, 400);
  V end = Polar(0.55f, 40);
  d = Union(d, Polygon(p, ArrowHead(end + Polar(0.3f, 130), Polar(1, 130), 0.42f, 0.3f)) - 0.02f);
  return d;
}

float RefreshShape(V p) {
  float d = 1e9f;
  for (float a0 : {20.0f, 200.0f}) {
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
  d = Union(d, Arc(p, {0.45f, 0.38f}, 0.2f, 0.065f, -100, 90));
  d = Union(d, Box(p, {0, -0.3f}, {0.08f, 0.22f}, 0.02f));
  d = Union(d, Box(p, {0, -0.62f}, {0.36f, 0.1f}, 0.05f));
  return d;
}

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
  return Union(Cut(VibrationShape(p, 0), slash - 0.08f), slash);
}

float AdvertShape(V p) {
  float d = Box(p, {}, {0.74f, 0.52f}, 0.16f);
  return Cut(d, Polygon(p, {{-0.18f, 0.28f}, {-0.18f, -0.28f}, {0.3f, 0}}) - 0.03f);
}

float LockShape(V p) {
  float d = Box(p, {0, -0.22f}, {0.46f, 0.38f}, 0.1f);
  d = Union(d, Arc(p, {0, 0.22f}, 0.28f, 0.08f, 0, 180));
  for (float x : {-0.28f, 0.28f}) d = Union(d, Segment(p, {x, 0.22f}, {x, 0.0f}, 0.08f));
  float hole = Union(Circle(p, {0, -0.12f}, 0.1f), Box(p, {0, -0.32f}, {0.045f, 0.14f}, 0.02f));
  return Cut(d, hole);
}

float StarShape(V p) { return Polygon(p, Star({0, -0.04f}, 0.8f, 0.36f, 5, 90)) - 0.04f; }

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
  d = Union(d, Box(Rot(p - V{0.3f, 0.33f}, -45), {}, {0.15f, 0.11f}, 0.03f));
  d = Union(d, Arc(p, {0.58f, 0.4f}, 0.2f, 0.045f, 95, 200));
  d = Union(d, Polygon(p, Star({0.62f, 0.66f}, 0.18f, 0.06f, 4, 0)));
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

SpriteImage WildIcon() {
  Paint p(kIcon);
  auto star = [](V q) { return Polygon(q, Star({-0.05f, -0.05f}, 0.72f, 0.2f, 4, 90)) - 0.02f; };
  p.Glow(star, {1, 1, 1, 0.35f}, 0.07f);
  p.Fill(star, kWhite);
  p.Fill([](V q) { return Polygon(q, Star({0.52f, 0.52f}, 0.24f, 0.07f, 4, 90)); }, kWhite);
  p.Fill([](V q) { return Polygon(q, Star({-0.58f, 0.5f}, 0.15f, 0.045f, 4, 90)); }, kWhite);
  p.Fill([](V q) { return Circle(q, {0.55f, -0.55f}, 0.06f); }, kWhite);
  return p.Done();
}

// ------------------------------------------------------------ cards and board

SpriteImage CardBody() {
  Paint p(kCardW, kCardH, kCardW / 2.0f);
  p.Fill([](V q) { return CardShape(q); }, kWhite);
  return p.Done();
}

SpriteImage CardBorder() {
  Paint p(kCardW, kCardH, kCardW / 2.0f);
  const float t = 0.035f;  // half the stroke
  p.Fill([&](V q) { return std::abs(CardShape(q, t)) - t; }, kWhite);
  return p.Done();
}

SpriteImage CardBack() {
  Paint p(kCardW, kCardH, kCardW / 2.0f);
  p.Fill([](V q) { return CardShape(q); }, kWhite);
  // A lattice of diamonds inside an inset frame; greys, so the tint gives two shades.
  const Color line{0.78f, 0.78f, 0.78f, 1};
  p.Fill([](V q) { return std::abs(CardShape(q, 0.12f)) - 0.018f; }, line);
  p.Fill(
      [](V q) {
        const float period = 0.22f;
        auto band = [&](float u) {
          float f = u / period - std::floor(u / period);
          return (std::abs(f - 0.5f) - 0.06f) * period;
        };
        float lattice = std::min(band(q.x + q.y), band(q.x - q.y));
        return std::max(lattice, CardShape(q, 0.2f));
      },
      line);
  p.Fill([](V q) { return std::abs(Circle(q, {}, 0.36f)) - 0.05f; }, line);
  p.Fill([](V q) { return Circle(q, {}, 0.3f); }, kWhite);
  p.Fill([](V q) { return Polygon(q, Star({}, 0.22f, 0.08f, 4, 90)); }, line);
  return p.Done();
}

// Glows are card shaped with room around the card for the halo.
constexpr float kGlowMargin = 0.25f;
constexpr int kGlowW = static_cast<int>(kCardW * (1 + kGlowMargin));
constexpr int kGlowH = static_cast<int>(kCardH + kCardW * kGlowMargin);

SpriteImage DropGlow() {
  Paint p(kGlowW, kGlowH, kCardW / 2.0f);
  p.Glow([](V q) { return Box(q, {}, {0.96f, kCardHalfH - 0.04f}, kCardRadius); }, kWhite, 0.075f);
  return p.Done();
}

SpriteImage OpenSlotGlow() {
  Paint p(kGlowW, kGlowH, kCardW / 2.0f);
  auto shape = [](V q) { return Box(q, {}, {0.98f, kCardHalfH - 0.02f}, kCardRadius); };
  p.Glow(shape, {1, 1, 1, 0.85f}, 0.06f, true);
  p.Fill([&](V q) { return std::abs(shape(q)) - 0.02f; }, kWhite);
  return p.Done();
}

SpriteImage ColumnSlot() {
  Paint p(kCardW, kCardH, kCardW / 2.0f);
  p.Fill([](V q) { return CardShape(q, 0.02f); }, {1, 1, 1, 0.16f});
  const float inset = 0.05f, t = 0.022f;
  p.Fill(
      [&](V q) {
        float ring = std::abs(CardShape(q, inset)) - t;
        // Dashes along the straight edges; the rounded corners stay solid.
        float hx = 1 - inset - kCardRadius, hy = kCardHalfH - inset - kCardRadius;
        float s;
        if (std::abs(q.x) <= hx)
          s = q.x;
        else if (std::abs(q.y) <= hy)
          s = q.y;
        else
          return ring;
        const float period = 0.2f;
        float f = s / period - std::floor(s / period) - 0.5f;  // -0.5..0.5, dash centred on 0
        float gap = (std::abs(f) - 0.3f) * period;
        return std::max(ring, gap);
      },
      kWhite);
  return p.Done();
}

SpriteImage DiscardBase() {
  Paint p(kCardW, kCardH, kCardW / 2.0f);
  p.Fill([](V q) { return CardShape(q); }, kWhite);
  p.Fill([](V q) { return std::abs(CardShape(q, 0.08f)) - 0.015f; }, {0.85f, 0.85f, 0.85f, 1});
  return p.Done();
}

SpriteImage Disc(int size, float ring) {
  Paint p(size);
  float e = 1.0f / p.unit();
  if (ring > 0)
    p.Fill([&](V q) { return std::abs(Circle(q, {}, 1 - ring - e)) - ring; }, kWhite);
  else
    p.Fill([&](V q) { return Circle(q, {}, 1 - e); }, kWhite);
  return p.Done();
}

SpriteImage DiscardSlot() {
  Paint p(96);
  float e = 1.0f / p.unit();
  p.Fill([&](V q) { return Circle(q, {}, 1 - e); }, kWhite);
  p.Fill([&](V q) { return std::abs(Circle(q, {}, 0.78f)) - 0.05f; }, {0.82f, 0.82f, 0.82f, 1});
  return p.Done();
}

SpriteImage Particle() {
  Paint p(64);
  p.Shade([](V q) {
    float r = std::min(Len(q), 1.0f);
    float a = (1 - r * r) * (1 - r * r);
    return Color{1, 1, 1, a};
  });
  return p.Done();
}

SpriteImage White() {
  SpriteImage img;
  img.w = img.h = 4;
  img.rgba.assign(4 * 4 * 4, 255);
  return img;
}

SpriteImage Rounded() {
  Paint p(128);
  const float radius = 0.4f;
  p.Fill([&](V q) { return Box(q, {}, {1 - 1 / p.unit(), 1 - 1 / p.unit()}, radius); }, kWhite);
  SpriteImage img = p.Done();
  // The one-pixel inset, the corner and its smooth edge; past that the edges are straight.
  const int border = static_cast<int>(std::ceil(1 + radius * p.unit() + 1));
  img.slice = {border, border, border, border};
  return img;
}

}  // namespace

// ------------------------------------------------------------ library

SpriteLibrary& SpriteLibrary::Instance() {
  static SpriteLibrary lib;
  return lib;
}

SpriteLibrary::SpriteLibrary() {
  Register("CardBody", CardBody);
  Register("CardBorder", CardBorder);
  Register("CardBack", CardBack);
  Register("DropGlow", DropGlow);
  Register("OpenSlotGlow", OpenSlotGlow);
  Register("ColumnSlot", ColumnSlot);
  Register("DiscardBase", DiscardBase);
  Register("DiscardSlot", DiscardSlot);
  Register("DiscardIcon", [] { return Icon(DiscardIconShape); });
  Register("particle", Particle);
  Register("white", White);
  Register("rounded", Rounded);
  Register("circle", [] { return Disc(128, 0); });
  Register("ring", [] { return Disc(128, 0.08f); });
  Register("WildIcon", WildIcon);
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
      {"Leaderboard", LeaderboardShape},
      {"Consent", ConsentShape},
  };
  for (auto& [name, shape] : icons) {
    auto* fn = shape;
    Register(name, [fn] { return Icon(fn); });
  }
}

bool SpriteLibrary::Has(const std::string& name) const { return entries_.count(name) > 0; }

const SpriteImage* SpriteLibrary::Get(const std::string& name) {
  if (name.empty()) return nullptr;
  auto it = entries_.find(name);
  if (it == entries_.end()) {
    if (warned_.insert(name).second) Log::Warning(Str("Sprite not found: ", name));
    return nullptr;
  }
  Entry& e = it->second;
  if (!e.painted) {
    e.painted = true;
    if (e.painter) e.image = e.painter();
    e.image.version = nextVersion_++;
    if (e.image.empty() || e.image.rgba.size() != static_cast<std::size_t>(e.image.w * e.image.h * 4)) {
      Log::Warning(Str("Sprite ", name, " has no pixels"));
      e.image = SpriteImage{};
    }
    SliceBorder& b = e.image.slice;
    if (b.left < 0 || b.bottom < 0 || b.right < 0 || b.top < 0 || b.left + b.right > e.image.w ||
        b.bottom + b.top > e.image.h) {
      Log::Warning(Str("Sprite ", name, " has a slice border larger than itself; drawn stretched"));
      b = {};
    }
  }
  return e.image.empty() ? nullptr : &e.image;
}

void SpriteLibrary::Register(const std::string& name, SpriteImage image) {
  Entry& e = entries_[name];
  e.painter = nullptr;
  e.image = std::move(image);
  e.painted = false;  // validated and versioned on first Get
}

void SpriteLibrary::Register(const std::string& name, Painter painter) {
  Entry& e = entries_[name];
  e.painter = std::move(painter);
  e.image = SpriteImage{};
  e.painted = false;
}

std::vector<std::string> SpriteLibrary::Names() const {
  std::vector<std::string> out;
  for (auto& [name, e] : entries_) out.push_back(name);
  return out;
}

void SpriteLibrary::PaintAll() {
  for (auto& [name, e] : entries_) Get(name);
}

}  // namespace eng
