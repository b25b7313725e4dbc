// The card-face cache: a card's body, border, number and icon composed into
// one texture while the card looks the same from one drawn frame to the next.
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/backends/sdl/sdl_pixels.hpp"
#include "platform/backends/sdl/sdl_renderer.hpp"
#include "platform/render/frame_builder.hpp"
#include "platform/render/sprites.hpp"
#include "platform/render/text.hpp"

namespace eng::sdl {

using namespace pixels;

// Counts four bytes a pixel, so a 100 by 140 face adds 56000.
std::size_t Renderer::faceBytes() const {
  std::size_t n = 0;
  for (const auto& [k, t] : faces_) n += static_cast<std::size_t>(t.w) * static_cast<std::size_t>(t.h) * 4;
  return n;
}

// Finds the face for key or composes it from parts, the base first. Null when a text bitmap or the
// texture can't be made; nothing is cached then and PlanFaces leaves the parts to draw singly. The
// pointer leads into faces_, so the entry must outlive this frame's copies.
const Renderer::Tex* Renderer::FaceTexture(const std::string& key, const std::vector<std::size_t>& parts,
                                           const FrameRecord& f) {
  auto it = faces_.find(key);
  if (it == faces_.end()) {
    const Copy& base = copies_[parts.front()];
    std::vector<std::uint8_t> px;
    for (std::size_t i : parts) {
      const Copy& c = copies_[i];
      std::vector<std::uint8_t> part;
      if (c.img) {
        part = ScaledPixels(*c.img, c.w, c.h, c.tint);
      } else {
        const DrawItem& d = f.items[i];
        TextPiece piece;
        piece.text = d.text;
        piece.font = d.font;
        piece.px = d.px;
        piece.style = d.style;
        const TextBitmap* b = FontCache::Instance().Bitmap(piece);
        if (!b) return nullptr;
        part = TextPixels(*b, c.w, c.h, Unpack(c.tint));
      }
      // The base's pixels become the canvas; later parts go over it in draw order, at their offset
      // from the base's corner.
      if (px.empty())
        px = std::move(part);
      else
        Over(px, base.w, base.h, part, c.w, c.h, c.x - base.x, c.y - base.y);
    }
    Tex t = Make(px.data(), base.w, base.h);
    if (!t.tex) return nullptr;
    FindMiddle(t, px);
    ++facesComposed_;
    it = faces_.emplace(key, t).first;
  }
  // Stamped on a hit as well as on a new face, so it holds the last frame that asked.
  it->second.used = frameCount_;
  return &it->second;
}

// Needs every item already placed, and must run before BindCopy: a base marked prescaled here is
// left alone there, and PlanFrame then treats the whole face as one copy.
void Renderer::PlanFaces(const FrameRecord& f) {
  facesAskedBefore_.swap(facesAsked_);
  facesAsked_.clear();
  const std::size_t n = f.items.size();
  std::vector<bool> taken(n, false);
  std::vector<std::size_t> parts;
  std::string key;
  for (std::size_t i = 0; i < n; ++i) {
    const DrawItem& b = f.items[i];
    const Copy& base = copies_[i];
    if (taken[i] || b.kind != DrawKind::Sprite || b.layer != DrawLayer::World || !base.placed || base.hidden ||
        base.col[3] != 255 || base.w * base.h > kMaxScaledPixels)
      continue;
    const IRect box{base.x, base.y, base.x + base.w, base.y + base.h};
    parts.assign(1, i);
    // Gathers followers up to two orders above the base: one at order 10 takes items through 12.
    for (std::size_t j = i + 1; j < n; ++j) {
      const DrawItem& d = f.items[j];
      if (d.layer != b.layer || d.order > b.order + 2) break;
      const Copy& c = copies_[j];
      // An unplaced item can't join, but its padded screen bounds still show whether it overlaps
      // the base.
      const IRect r = c.placed ? IRect{c.x, c.y, c.x + c.w, c.y + c.h}
                               : IRect{static_cast<int>(std::floor(d.screen.min.x)) - 2,
                                       static_cast<int>(std::floor(height_ - d.screen.max.y)) - 2,
                                       static_cast<int>(std::ceil(d.screen.max.x)) + 2,
                                       static_cast<int>(std::ceil(height_ - d.screen.min.y)) + 2};
      // A part must lie wholly within the base, whose size the texture has, and share its clip,
      // since the face is drawn as one item.
      const bool inside = c.placed && !c.hidden && !taken[j] && d.kind != DrawKind::Particle &&
                          d.clipped == b.clipped && (!d.clipped || (d.clip.min == b.clip.min && d.clip.max == b.clip.max)) &&
                          r.x0 >= box.x0 && r.y0 >= box.y0 && r.x1 <= box.x1 && r.y1 <= box.y1;
      if (inside)
        parts.push_back(j);
      else if (!(r & box).empty())
        break;  // drawn between the face's parts, over it: the face cannot be drawn as one
    }
    if (parts.size() < 2) continue;
    // What the face looks like: each part's pixels, size, tint and place on it.
    key.clear();
    for (std::size_t p : parts) {
      const Copy& c = copies_[p];
      const DrawItem& d = f.items[p];
      // Text has no image version, so it puts 0 here and adds its own key, length first.
      Put(key, c.img ? c.img->version : 0);
      if (!c.img) {
        const std::string text = TextPiece::Key(d.font, d.px, d.style, d.text);
        Put(key, text.size());
        Put(key, text.data(), text.size());
      }
      // Offsets are relative to the base, so a card that only moves keeps its key: a part at 110
      // on a base at 100 stays 10 when both shift.
      const int geometry[4] = {c.w, c.h, c.x - base.x, c.y - base.y};
      Put(key, geometry);
      Put(key, SteppedTint({c.col[0], c.col[1], c.col[2], c.col[3]}));
    }
    // Recorded before the test below, so a new look is drawn in parts on its first frame and
    // composed if the next one asks again.
    facesAsked_.insert(key);
    if (!faces_.count(key) && !facesAskedBefore_.count(key)) continue;  // changing: drawn in parts this frame
    // Parts are baked with the face's own tint steps.
    for (std::size_t p : parts) {
      Copy& c = copies_[p];
      c.tint = SteppedTint({c.col[0], c.col[1], c.col[2], c.col[3]});
    }
    const Tex* face = FaceTexture(key, parts, f);
    if (!face) continue;
    Copy& c = copies_[i];
    c.tex = face;
    // The base may have been a solid fill, which DrawCopy would draw instead of the texture.
    c.fill = false;
    c.prescaled = true;
    // The tint is already in the pixels; a second one here would colour them twice.
    std::fill(c.mod, c.mod + 4, std::uint8_t{255});
    for (std::size_t p = 1; p < parts.size(); ++p) {
      taken[parts[p]] = true;
      copies_[parts[p]].prescaled = copies_[parts[p]].hidden = true;
    }
    taken[i] = true;
  }
}

}  // namespace eng::sdl
