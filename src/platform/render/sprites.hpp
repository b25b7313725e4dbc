#pragma once
// Named sprites, painted on the CPU the first time they are asked for. The
// engine's own (particle, white, rounded, circle, ring) are white on
// transparent so a renderer's colour tints them; a game registers its own
// under their names.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace eng {

// Margins in sprite pixels that a canvas image keeps at their own size (times
// the canvas scale) while the middle stretches: corners stay round on a wide
// button. All zero: the whole sprite stretches.
struct SliceBorder {
  int left = 0, bottom = 0, right = 0, top = 0;
  bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

struct SpriteImage {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
  std::uint64_t version = 0;       // set by the library; a renderer re-uploads when it changes
  SliceBorder slice;               // world sprites ignore it
  bool solid = false;              // set by the library: every pixel the first one's, opaque (a fill draws it)

  bool empty() const { return w <= 0 || h <= 0; }
  float aspect() const { return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f; }
  // x from the left, y from the top.
  Color At(int x, int y) const;
  float AlphaAt(int x, int y) const { return At(x, y).a; }
};

class SpriteLibrary {
 public:
  using Painter = std::function<SpriteImage()>;

  static SpriteLibrary& Instance();

  bool Has(const std::string& name) const;
  // Paints on first use. Unknown or empty names give null; an unknown name is
  // logged once.
  const SpriteImage* Get(const std::string& name);
  // Replaces any sprite of that name.
  void Register(const std::string& name, SpriteImage image);
  void Register(const std::string& name, Painter painter);  // painted when first asked for
  std::vector<std::string> Names() const;
  // Paints every registered sprite now (startup, benchmarks).
  void PaintAll();
  // Once the painted pixels pass their bytes, lets go of those of painted
  // sprites not asked for in the last two frames, oldest first: the next Get
  // paints them again, under a new version. A window calls it after each
  // frame; pointers from Get stay valid, their pixels until then.
  void EndFrame();
  void SetMaxPaintedBytes(std::size_t cap) { maxPainted_ = cap; }
  std::size_t paintedBytes() const { return paintedBytes_; }
  static constexpr std::size_t kMaxPaintedBytes = std::size_t{8} << 20;
  // Moves on whenever a sprite's pixels may have changed: an unchanged draw
  // list over an unchanged generation draws the same pixels.
  std::uint64_t generation() const { return generation_; }

 private:
  SpriteLibrary();
  struct Entry {
    Painter painter;
    SpriteImage image;
    bool painted = false;
    std::uint64_t used = 0;  // the frame it was last asked for
  };
  void Release(Entry& e);
  std::map<std::string, Entry> entries_;
  std::uint64_t frame_ = 1;
  std::size_t paintedBytes_ = 0;  // of sprites with a painter: the ones that can go
  std::size_t maxPainted_ = kMaxPaintedBytes;
  std::set<std::string> warned_;
  std::uint64_t nextVersion_ = 1;
  std::uint64_t generation_ = 0;
};

}  // namespace eng
