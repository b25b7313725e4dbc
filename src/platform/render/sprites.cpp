/*
 * Draws simple shapes into RGBA images and keeps them in a map by name, each next to the function
 * that can paint it again. Register only stores a painter or an image; the first Get after it runs
 * the painter, stamps a version and checks the size and slice border. Get also marks the entry
 * with the current frame. EndFrame moves that frame on and, over the byte cap, has Release empty
 * entries that Get can refill.
 */
#include "platform/render/sprites.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/render/sdf.hpp"
#include "platform/render/sprite_paint.hpp"

namespace eng {

// Coordinates outside the image read as clear, so callers may sample past an edge. The index is
// widened before multiplying: with w = 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
Color SpriteImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= w || y >= h) return Color::Clear();
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

namespace {

// The engine's own sprites: plain shapes any game can tint. Games register
// theirs by name.

using namespace sdf;

constexpr Color kWhite = Color::White();

// A positive ring is half the band's thickness: the centre line lies at 1 - ring - e, so the outer
// edge lands on 1 - e, as the filled disc's does.
SpriteImage Disc(int size, float ring) {
  Paint p(size);
  float e = 1.0f / p.unit();
  if (ring > 0)
    p.Fill([&](V q) { return std::abs(Circle(q, {}, 1 - ring - e)) - ring; }, kWhite);
  else
    p.Fill([&](V q) { return Circle(q, {}, 1 - e); }, kWhite);
  return p.Done();
}

SpriteImage Particle() {
  Paint p(64);
  p.Shade([](V q) {
    // Without the clamp the falloff would rise again in the corners: at r = 1.41, (1 - r * r)
    // squared is back near 1.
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
  // With a unit of 64 pixels, 0.4 * 64 + 2 = 27.6 makes a border of 28.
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
  Register("particle", Particle);
  Register("white", White);
  Register("rounded", Rounded);
  Register("circle", [] { return Disc(128, 0); });
  Register("ring", [] { return Disc(128, 0.08f); });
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
  e.used = frame_;
  if (!e.painted) {
    e.painted = true;
    if (e.painter) e.image = e.painter();
    // Stamped after painting, because assigning the painter's result overwrites the whole image,
    // version included.
    e.image.version = nextVersion_++;
    ++generation_;
    if (e.image.empty() || e.image.rgba.size() != static_cast<std::size_t>(e.image.w * e.image.h * 4)) {
      Log::Warning(Str("Sprite ", name, " has no pixels"));
      // The entry stays marked as painted, so later calls return null without painting or warning
      // again.
      e.image = SpriteImage{};
    }
    SliceBorder& b = e.image.slice;
    if (b.left < 0 || b.bottom < 0 || b.right < 0 || b.top < 0 || b.left + b.right > e.image.w ||
        b.bottom + b.top > e.image.h) {
      Log::Warning(Str("Sprite ", name, " has a slice border larger than itself; drawn stretched"));
      b = {};
    }
    const std::vector<std::uint8_t>& px = e.image.rgba;
    e.image.solid = px.size() >= 4 && px[3] == 255;
    for (std::size_t i = 4; e.image.solid && i < px.size(); i += 4)
      e.image.solid = std::equal(&px[i], &px[i] + 4, px.data());
    // Images registered without a painter are left out: they could not be painted again, so
    // EndFrame must not drop them.
    if (e.painter) paintedBytes_ += e.image.rgba.size();
  }
  return e.image.empty() ? nullptr : &e.image;
}

// Must run before the painter or image is replaced, since both decide how many bytes are given
// back.
void SpriteLibrary::Release(Entry& e) {
  if (e.painted && e.painter) paintedBytes_ -= e.image.rgba.size();
  e.image = SpriteImage{};
  e.painted = false;
}

void SpriteLibrary::EndFrame() {
  ++frame_;
  if (paintedBytes_ <= maxPainted_) return;
  std::vector<std::pair<std::uint64_t, Entry*>> old;
  for (auto& [name, e] : entries_)
    if (e.painted && e.painter && e.used + 1 < frame_) old.push_back({e.used, &e});
  std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [used, e] : old) {
    // Stopping at three quarters (6 of the default 8 MiB) leaves room before the next sweep.
    // Sprites used in the frame just ended stay, even if the total remains above that.
    if (paintedBytes_ <= maxPainted_ * 3 / 4) break;
    Release(*e);
  }
}

void SpriteLibrary::Register(const std::string& name, SpriteImage image) {
  Entry& e = entries_[name];
  Release(e);
  e.painter = nullptr;
  e.image = std::move(image);
  e.painted = false;  // validated and versioned on first Get
  // Moved here as well as in Get, so a draw list that has not changed still notices the
  // replacement.
  ++generation_;
}

void SpriteLibrary::Register(const std::string& name, Painter painter) {
  Entry& e = entries_[name];
  Release(e);
  e.painter = std::move(painter);
  e.image = SpriteImage{};
  e.painted = false;
  ++generation_;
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
