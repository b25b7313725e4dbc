// The web renderer's frame: what changed since the canvas's kept frame, the
// frame's quads gathered for it, and the passes that draw them, scissored.
// Only the web build has WebGL; the desktop build's source glob sees this file too.
#if defined(__EMSCRIPTEN__)

#include "platform/backends/web/web_renderer.hpp"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "platform/render/damage.hpp"
#include "platform/render/drawn_frame.hpp"
#include "platform/render/quad_geometry.hpp"
#include "platform/render/text.hpp"

namespace eng::web {

// Execute compares the new list with drawn_, so Remember may run only after it; the other way
// round the frame would be compared with itself. cost_ is cleared first, so a frame that is not
// drawn reports no draw calls.
bool WebRenderer::DrawFrame(Engine& e) {
  cost_ = {};
  int w = 0, h = 0;
  CanvasSize(w, h);
  const bool drew = BuildAndDraw(e, frame_, drawn_, w, h, [&] { Execute(frame_); }, cost_.buildMs, cost_.drawMs);
  if (drew) drawn_.Remember(frame_, w, h);
  return drew;
}

void WebRenderer::Execute(const FrameRecord& f) {
  if (!context_) return;
  ++frameCount_;
  emscripten_webgl_make_context_current(context_);
  CanvasSize(outW_, outH_);
  if (outW_ < 1 || outH_ < 1 || f.screenSize.x < 1 || f.screenSize.y < 1) return;
  map_ = OutputMap::Of(f.screenSize, outW_, outH_);
  cost_.drawCalls = 0;
  cost_.pixels = 0;
  cost_.redrawn = 1;
  // The canvas keeps the frame it shows: where the list maps one to one onto
  // it, only what changed is drawn again, scissored.
  const bool oneToOne = static_cast<float>(outW_) == f.screenSize.x && static_cast<float>(outH_) == f.screenSize.y;
  // Stays full when the list is scaled onto the canvas, since neither branch below then runs.
  Damage damage;
  damage.full = true;
  const auto reach = [&](std::size_t j) { return Reach(f.items[j]); };
  if (oneToOne && kept_ && drawn_.Holds(outW_, outH_)) {
    damage = FindDamage(drawn_.frame, drawnBounds_, {}, f, {}, reach, nextBounds_);
  } else if (oneToOne) {
    damage = WholeDamage(f.items.size(), reach, nextBounds_);
  }
  // A scaled frame records no bounds, so the next one-to-one frame is drawn whole. After the swap
  // drawnBounds_ holds this frame's bounds, which the loop below tests against the damage.
  kept_ = oneToOne;
  if (kept_) drawnBounds_.swap(nextBounds_);

  verts_.clear();
  batches_.clear();
  // Needs map_ set above, as occluders are snapped to whole output pixels.
  FindOccluders(f);
  // The index is a member because Uncover reads it to consider only occluders of later items.
  for (item_ = 0; item_ < f.items.size(); ++item_) {
    const DrawItem& d = f.items[item_];
    if (!damage.full && std::none_of(damage.rects.begin(), damage.rects.end(), [&](const IRect& r) {
          return !(drawnBounds_[item_] & r).empty();
        }))
      continue;
    // Comes before the item is added: Reserve compares scissor_ with the open batch's to decide
    // whether to start a new one.
    SetClip(d);
    switch (d.kind) {
      case DrawKind::Gradient:
        if (d.gradient) AddGradient(d, f.screenSize);
        break;
      case DrawKind::Sprite:
      case DrawKind::Rect:
      case DrawKind::Particle: AddSprite(d); break;
      case DrawKind::Text: AddText(d); break;
    }
  }

  glViewport(0, 0, outW_, outH_);
  Upload();
  // An opaque gradient first covers every pixel the clear would.
  const bool clear = f.items.empty() || !OpaqueGradient(f.items.front());
  glClearColor(f.background.r, f.background.g, f.background.b, 1);
  if (damage.full) {
    Pass(clear, Scissor{});
  } else {
    double area = 0;
    for (const IRect& r : damage.rects) {
      // Damage rows count from the top, GL's from the bottom: on a canvas 600 high, rows 100 to
      // 150 become y = 450, height 50.
      Pass(clear, Scissor{true, r.x0, outH_ - r.y1, r.x1 - r.x0, r.y1 - r.y0});
      area += static_cast<double>(r.x1 - r.x0) * static_cast<double>(r.y1 - r.y0);
    }
    cost_.redrawn = area / (static_cast<double>(outW_) * static_cast<double>(outH_));
  }
  glDisable(GL_SCISSOR_TEST);
  // Comes after the passes, whose batches still name textures by id.
  EvictTextures();
}

// A text piece's extent depends on its texture's size, so the texture is fetched here, before any
// quad is gathered; without one the item's own bounds serve.
IRect WebRenderer::Reach(const DrawItem& d) {
  const float height = static_cast<float>(outH_);
  if (d.kind != DrawKind::Text) return ItemBounds(d, height);
  const Tex* tex = TextTexture(d);
  if (!tex) return ItemBounds(d, height);
  const Rect2 piece = d.transform.Bounds(TextRect(d.rect, tex->w, tex->h));
  return ItemBounds(d, height, &piece);
}

void WebRenderer::Upload() {
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const std::size_t bytes = verts_.size() * sizeof(Vertex);
  if (bytes > vboBytes_) {
    // At least doubles, so slowly growing frames seldom reallocate: 1000 bytes needing 1200 become
    // 2000, needing 3000 become 3000.
    vboBytes_ = std::max(bytes, vboBytes_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_STREAM_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts_.data());
  for (std::size_t i = 0; i + 2 < verts_.size(); i += 3) {
    const Vertex &a = verts_[i], &b = verts_[i + 1], &c = verts_[i + 2];
    // Half the cross product of two edges: (0,0), (10,0), (10,4) gives 20 pixels. Scissoring is
    // not taken into account.
    cost_.pixels += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  // The gradient's mesh is not in verts_, so its full-canvas cover is added apart.
  if (gradientVerts_ && std::any_of(batches_.begin(), batches_.end(), [](const Batch& b) { return b.gradient; }))
    cost_.pixels += static_cast<double>(outW_) * outH_;
  glUseProgram(program_);
  // The shader subtracts 1 after scaling: on a width of 800, x = 400 gives 1 - 1 = 0, the centre.
  glUniform2f(scaleLoc_, 2.0f / static_cast<float>(outW_), 2.0f / static_cast<float>(outH_));
}

namespace {

// Intersects two scissors, one that is off being unbounded: x 10 to 60 within 40 to 100 leaves 40
// to 60. Disjoint ones give a zero size, which Pass skips.
WebRenderer::Scissor Within(const WebRenderer::Scissor& a, const WebRenderer::Scissor& region) {
  if (!region.on) return a;
  if (!a.on) return region;
  const int x0 = std::max(a.x, region.x), y0 = std::max(a.y, region.y);
  const int x1 = std::min(a.x + a.w, region.x + region.w), y1 = std::min(a.y + a.h, region.y + region.h);
  return {true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Issues GL calls only for what differs; `on` must mirror GL's real state.
void Apply(const WebRenderer::Scissor& want, WebRenderer::Scissor& on) {
  if (want == on) return;
  if (want.on && !on.on) glEnable(GL_SCISSOR_TEST);
  if (!want.on && on.on) glDisable(GL_SCISSOR_TEST);
  if (want.on) glScissor(want.x, want.y, want.w, want.h);
  on = want;
}

}  // namespace

void WebRenderer::Pass(bool clear, const Scissor& region) {
  Scissor on{true, -1, -1, -1, -1};  // unknown: the first Apply sets it
  // Matches the `on` flag above, so a first Apply that wants no scissor really disables the test.
  glEnable(GL_SCISSOR_TEST);
  if (clear) {
    // glClear obeys the scissor, so the region must be set first.
    Apply(region, on);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  unsigned bound = 0;
  for (const Batch& b : batches_) {
    const Scissor want = Within(b.scissor, region);
    if (want.on && (want.w <= 0 || want.h <= 0)) continue;
    Apply(want, on);
    // A batch of texture 0 keeps whatever is bound, as its vertices never sample it.
    if (b.tex && b.tex != bound) {
      glBindTexture(GL_TEXTURE_2D, b.tex);
      bound = b.tex;
    }
    if (b.gradient) {
      glBindVertexArray(gradientVao_);
      if (gradientOpaque_) glDisable(GL_BLEND);
      glDrawArrays(GL_TRIANGLES, 0, gradientVerts_);
      if (gradientOpaque_) glEnable(GL_BLEND);
      // Later batches index the frame's own vertices, so their array is bound again.
      glBindVertexArray(vao_);
    } else {
      glDrawArrays(GL_TRIANGLES, b.first, b.count);
    }
    ++cost_.drawCalls;
  }
}

}  // namespace eng::web

#endif  // __EMSCRIPTEN__
