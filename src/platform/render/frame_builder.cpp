/*
 * Walks the scene once and appends flat draw items, each holding a kind, layer, order, colour,
 * affine transform and screen bounds, to a FrameRecord. One Builder serves one frame: gradient,
 * world objects, canvases and the focus ring run in that order and share the output list. World
 * and canvas text take separate paths to a layout, then meet in Pieces, which emits the items and
 * a summary of the text on screen. The canvas walk must come before the ring, because it records
 * the focused control's corner radius that the ring is shaped by.
 */
#include "platform/render/frame_builder.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/renderers.hpp"
#include "platform/render/sprite_paint.hpp"
#include "platform/render/sprites.hpp"
#include "platform/render/digit_sheet.hpp"
#include "platform/render/text.hpp"
#include "platform/ui/canvas_walk.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/gradient_background.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/rich_text.hpp"

namespace eng {

namespace {

// World local axes after rotation and scale, projected onto the screen plane.
Affine WorldAffine(const Transform& t, const Camera& cam, float ppu, Vec3 position, bool flipX = false) {
  // The object's x and y axes are rotated in 3D and their z part dropped, so a turn of 60 degrees
  // about y halves the width (cos 60 = 0.5). flipX negates the x axis before rotation, which
  // mirrors the object in its own frame.
  Quat q = t.VisualRotation();
  Vec3 s = t.VisualScale();
  Vec3 ax = q.Rotate({s.x * (flipX ? -1.0f : 1.0f), 0, 0}), ay = q.Rotate({0, s.y, 0});
  Vec3 o = cam.WorldToScreenPoint(position);
  return {ax.x * ppu, ay.x * ppu, ax.y * ppu, ay.y * ppu, {o.x, o.y}};
}

// Plain text becomes a single run with no overrides. Empty plain text gives no runs, which
// WorldText takes as nothing to draw.
std::vector<TextRun> RunsOf(const std::string& text, bool rich) {
  if (rich) return ParseRichText(text);
  if (text.empty()) return {};
  TextRun r;
  r.text = text;
  return {r};
}

// True for the empty string too, since the search then also returns npos.
bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

class Builder {
 public:
  Builder(Engine& e, FrameRecord& out) : e_(e), out_(out), fonts_(FontCache::Instance()) {}

  void Build() {
    out_.Clear();
    out_.screenSize = e_.screenSize;
    // A screen smaller than one pixel either way leaves the record without items.
    if (out_.screenSize.x < 1 || out_.screenSize.y < 1) return;
    Camera* cam = Camera::main();
    out_.background = cam ? cam->backgroundColor : Color::Black();
    // Background alpha is forced to 1 unless a camera asks to keep its own. Without a camera the
    // background is opaque black, and the gradient and canvases are still built.
    if (!cam || !cam->keepBackgroundAlpha) out_.background.a = 1;
    Gradient();
    if (cam) World(*cam);
    Canvases();
    FocusRing();
  }

 private:
  // Fill in the returned reference before the next Add: growing the list may move its items. A
  // root object leaves parent unset.
  DrawItem& Add(DrawKind kind, DrawLayer layer, int order, const Component& c) {
    DrawItem& d = out_.items.emplace_back();
    d.kind = kind;
    d.layer = layer;
    d.order = order;
    d.object = c.gameObject()->name;
    if (const Transform* up = c.transform().parent()) d.parent = up->gameObject()->name;
    return d;
  }
  void Place(DrawItem& d, const Affine& a, const Rect2& rect) {
    d.transform = a;
    d.rect = rect;
    d.screen = a.Bounds(rect);
  }

  void Gradient() {
    GradientBackground* g = GradientBackground::Active();
    if (!g) return;
    DrawItem& d = Add(DrawKind::Gradient, DrawLayer::Background, 0, *g);
    // The eng:: qualifier is needed because inside Builder the plain name Gradient means this
    // method.
    d.gradient = static_cast<const eng::Gradient&>(*g);
    Place(d, {}, {{0, 0}, out_.screenSize});
  }

  void World(const Camera& cam) {
    const float ppu = cam.pixelsPerUnit();
    struct Item {
      int order;
      Component* c;
    };
    std::vector<Item> items;
    for (Component* c : e_.FindObjectsOfType<Component>()) {
      if (!c->enabled()) continue;
      if (auto* s = dynamic_cast<SpriteRenderer*>(c))
        items.push_back({s->sortingOrder, c});
      else if (auto* t = dynamic_cast<TextMesh*>(c))
        items.push_back({t->sortingOrder, c});
      else if (auto* p = dynamic_cast<ParticleSystem*>(c); p && p->particleCount() > 0) {
        // A particle system takes its order from a ParticleRenderer on the same object, or the
        // default order if there is none. Systems with no live particles were already dropped by
        // the condition above.
        auto* pr = c->GetComponent<ParticleRenderer>();
        items.push_back({pr ? pr->sortingOrder : kDefaultParticleOrder, c});
      }
    }
    // The sort must be stable so that equal orders keep the order in which they were found: orders
    // 2, 0, 2 become 0, then the first 2, then the second.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });

    for (const Item& it : items) {
      const Transform& tr = it.c->transform();
      if (auto* s = dynamic_cast<SpriteRenderer*>(it.c)) {
        // An empty sprite name draws nothing here, whereas a canvas Image without a sprite becomes
        // a plain rectangle.
        if (s->sprite.empty()) continue;
        DrawItem& d = Add(DrawKind::Sprite, DrawLayer::World, it.order, *s);
        d.sprite = s->sprite;
        d.color = s->color;
        d.color.a *= tr.VisualAlpha();
        Place(d, WorldAffine(tr, cam, ppu, tr.VisualPosition(), s->flipX),
              {{-s->size.x / 2, -s->size.y / 2}, {s->size.x / 2, s->size.y / 2}});
      } else if (auto* t = dynamic_cast<TextMesh*>(it.c)) {
        WorldText(*t, cam, ppu, it.order);
      } else if (auto* ps = dynamic_cast<ParticleSystem*>(it.c)) {
        // Particles are placed by their own position, rotation and colour; the system's transform
        // and visual alpha are not applied here. All of them share the system's order.
        for (const Particle& p : ps->particles()) {
          DrawItem& d = Add(DrawKind::Particle, DrawLayer::World, it.order, *ps);
          d.sprite = ps->sprite;
          d.color = p.color;
          Vec3 o = cam.WorldToScreenPoint(p.position);
          // Half the side in pixels: size 0.2 at 100 pixels per unit is 20 pixels across, so half
          // is 10.
          float half = p.size * ppu / 2;
          Place(d, Affine::Turn(p.rotation, {o.x, o.y}), {{-half, -half}, {half, half}});
        }
      }
    }
  }

  void WorldText(const TextMesh& t, const Camera& cam, float ppu, int order) {
    const Transform& tr = t.transform();
    // The absolute value keeps the font size positive under a mirrored scale; the sign survives in
    // WorldAffine and shows up in the determinant test below.
    const float sy = std::abs(tr.VisualScale().y);
    float unitPx = ppu * sy;  // layout pixels per world unit of this text
    TextRequest req;
    req.runs = RunsOf(t.text, t.richText);
    // Zero scale stops here, before unitPx is used as a divisor.
    if (req.runs.empty() || unitPx <= 0) return;
    // The steady factor enlarges the layout, and dividing by the same unitPx below takes it out
    // again. With fontSize 2 and 30 pixels per unit the text wants 60; if the steady size is 64,
    // unitPx becomes 32, px 64, and 64 / 32 is still 2 units.
    unitPx *= Steady(t, t.fontSize * unitPx);
    for (auto& r : req.runs)
      if (r.size) r.size = *r.size * unitPx;
    req.font = t.font;
    req.px = t.fontSize * unitPx;
    const TextLayout& l = fonts_.Layout(req);
    if (l.pieces.empty()) return;
    // Layout pixels to the object's local units, before its scale.
    const Affine a = WorldAffine(tr, cam, ppu, tr.VisualPosition()).Scaled(l.scale / unitPx);
    // A text mesh has one face: turned past half-way (a card spinning about
    // y) it would read mirrored, "8402", so from behind it is not drawn.
    if (a.m00 * a.m11 - a.m01 * a.m10 < 0) return;
    // The fraction of spare width put before a line, also used to hang the block on the object's
    // origin: a 200 pixel block starts at 0, -100 or -200 for left, centre or right.
    const float fx = t.align == TextAlign::Left ? 0 : t.align == TextAlign::Right ? 1 : 0.5f;
    Color base = t.color;
    base.a *= tr.VisualAlpha();
    Pieces(t, req, l, a, -l.width * fx, l.width, fx, l.height / 2, base, DrawLayer::World, order);
  }

  // The text's pieces in layout pixels: each line at fx across span from
  // left, the first line's top at top.
  void Pieces(const Component& owner, const TextRequest& req, const TextLayout& l, const Affine& a, float left,
              float span, float fx, float top, Color base, DrawLayer layer, int order,
              const GraphicDraw* clip = nullptr, bool digits = false) {
    bool any = false;
    Rect2 bounds;
    // A number drawn from the digit sheet: one cached glyph per character.
    std::vector<TextPiece> split;
    if (digits)
      for (const TextPiece& p : l.pieces) {
        // One piece the sheet does not cover sends the whole text back through with digits off.
        // This happens before any item is added, so nothing is drawn twice.
        if (!DigitSheet::Covers(p.text)) return Pieces(owner, req, l, a, left, span, fx, top, base, layer, order, clip);
        for (TextPiece& g : DigitSheet::Instance().Split(fonts_, p)) split.push_back(std::move(g));
      }
    for (const TextPiece& p : digits ? split : l.pieces) {
      if (Blank(p.text)) continue;  // nothing to rasterise
      DrawItem& d = Add(DrawKind::Text, layer, order, owner);
      d.text = p.text;
      d.font = p.font;
      d.px = p.px;
      d.style = p.style;
      TextRun run;
      run.color = p.color;
      d.color = run.Resolve(base);
      // The line's spare width is shared out by fx: a 120 pixel line in a span of 200 at fx 0.5
      // starts 40 in from left.
      const float x0 = left + (span - l.lineWidths[static_cast<std::size_t>(p.line)]) * fx + p.x;
      // Layout y runs down from the first line while screen y runs up: top 30, p.y 10 and height
      // 20 give a rect from 0 to 20.
      const float y1 = top - p.y;
      Place(d, a, {{x0, y1 - p.h}, {x0 + p.w, y1}});
      if (clip) Clip(d, *clip);
      // The first item sets the bounds outright; merging it with the default rect would pull in a
      // place where no text is.
      bounds = any ? Rect2{{std::min(bounds.min.x, d.screen.min.x), std::min(bounds.min.y, d.screen.min.y)},
                           {std::max(bounds.max.x, d.screen.max.x), std::max(bounds.max.y, d.screen.max.y)}}
                   : d.screen;
      any = true;
    }
    // Text made up of blanks alone adds no items and so no on-screen entry.
    if (!any) return;
    TextOnScreen& shown = out_.texts.emplace_back();
    // Joined from the request's runs, not the pieces, so spaces skipped above are kept.
    for (const TextRun& r : req.runs) shown.text += r.text;
    shown.object = owner.gameObject()->name;
    if (const Transform* up = owner.transform().parent()) shown.parent = up->gameObject()->name;
    shown.layer = layer;
    shown.color = base;
    shown.screen = bounds;
  }

  static void Clip(DrawItem& d, const GraphicDraw& g) {
    d.clipped = g.clipped;
    d.clip = g.clip;
  }

  void Canvases() {
    EventSystem* events = EventSystem::current();
    Selectable* focused = events ? events->focused() : nullptr;
    // Set before the walk, whose callback compares each graphic with it.
    focusGraphic_ = focused ? focused->targetGraphic.get() : nullptr;
    ForEachGraphicDraw([&](const GraphicDraw& g) {
      const int order = g.canvas ? g.canvas->sortingOrder : 0;
      const Affine a = Affine::Turn(g.rotation, g.pivot);
      // The transform turns about the pivot and puts it in place, so the rect is given relative to
      // it: 100 to 300 with the pivot at 200 becomes -100 to 100.
      const Rect2 rect{g.rect.min - g.pivot, g.rect.max - g.pivot};  // local to the pivot
      if (auto* img = dynamic_cast<const Image*>(g.graphic)) {
        // Noted before the early returns, so a fully transparent target still shapes the ring.
        if (g.graphic == focusGraphic_) NoteFocusShape(*img, g);
        Color c = img->DrawColor(g.alpha);
        if (c.a <= 0) return;
        if (img->fillMethod == FillMethod::Radial360 && img->fillAmount <= 0) return;
        DrawItem& d = Add(img->sprite.empty() ? DrawKind::Rect : DrawKind::Sprite, DrawLayer::Canvas, order, *img);
        d.sprite = img->sprite.empty() ? "white" : img->sprite;
        d.color = c;
        Place(d, a, rect);
        Clip(d, g);
        d.preserveAspect = img->preserveAspect && !img->sprite.empty();
        d.sliced = img->fillMethod == FillMethod::None;
        d.sliceScale = g.scale;
        d.fill = img->fillMethod;
        d.fillAmount = img->fillAmount;
        d.fillOrigin = img->fillOrigin;
        if (d.fill == FillMethod::Radial360) {
          Image::Arc arc = img->RadialArc();
          d.arcStart = arc.startDegrees;
          d.arcSweep = arc.sweepDegrees;
        }
      } else if (auto* txt = dynamic_cast<const Text*>(g.graphic)) {
        CanvasText(*txt, g, a, rect, order);
      }
    });
  }

  void CanvasText(const Text& txt, const GraphicDraw& g, const Affine& a, const Rect2& rect, int order) {
    Color base = txt.DrawColor(g.alpha);
    if (base.a <= 0) return;
    TextRequest req;
    req.runs = txt.Runs();
    if (req.runs.empty()) return;
    const float unitPx = g.scale.y;
    for (auto& run : req.runs)
      if (run.size) run.size = *run.size * unitPx;
    req.font = txt.font;
    req.px = txt.fontSize * unitPx;
    req.lineSpacing = txt.lineSpacing;
    const float rw = rect.max.x - rect.min.x, rh = rect.max.y - rect.min.y;
    if (txt.wrap) req.wrapWidth = rw;
    // Fitting works in true screen pixels, so it comes before the steady factor; the set font size
    // is the upper limit.
    if (txt.bestFit) req.px = fonts_.FitSize(req, {rw, rh}, txt.minFontSize * unitPx, req.px);
    const float k = Steady(txt, req.px);
    // Size, wrap width and run sizes must grow by the same k, or lines would break in other
    // places. At px 30 with steady size 32, a wrap width of 300 becomes 320.
    req.px *= k;
    req.wrapWidth *= k;
    for (auto& run : req.runs)
      if (run.size) run.size = *run.size * k;
    const TextLayout& l = fonts_.Layout(req);
    if (l.pieces.empty()) return;
    const float s = l.scale / k;  // screen pixels per layout pixel
    // Placement in layout pixels: the rect shrinks by the same scale.
    const Vec2 f = AnchorFactor(txt.alignment);
    const float bw = rw / s, bh = rh / s, bx = rect.min.x / s, by = rect.min.y / s;
    // With by 0, bh 100 and a layout height of 40, top is 100 for top alignment, 70 for middle and
    // 40 for bottom, where the last line rests on the lower edge.
    const float top = by + f.y * bh + (1 - f.y) * l.height;
    Pieces(txt, req, l, a.Scaled(s), bx, bw, f.x, top, base, DrawLayer::Canvas, order, &g, txt.digitSheet);
  }

  // How much larger than px owner's text is laid out this frame: 1 at rest,
  // a steady step's share while its size moves (FontCache::SteadySize).
  float Steady(const Component& owner, float px) {
    // The guard avoids dividing by zero; a size of zero or less is left unscaled.
    return px > 0 ? fonts_.SteadySize(owner.instanceId(), px, e_.time().frameCount) / px : 1;
  }

  // Keyboard and controller focus: a white band between two dark ones, so it
  // reads on light and dark themes and on a dim overlay alike; drawn over
  // everything. It follows the control's shape: round about a round control,
  // rounded as much as the control's own corners about a rounded one.
  void FocusRing() {
    EventSystem* events = EventSystem::current();
    std::optional<Rect2> r = events ? events->FocusRect() : std::nullopt;
    if (!r) return;
    const float unit = out_.screenSize.y / 1920.0f;
    // Sizes are set for a screen 1920 high, with minimums so the bands stay visible on small ones.
    // At 1920, dark is 4, white 8 and reach 10 + 8 + 8 = 26, which leaves a gap of 10 around the
    // control.
    const int dark = std::max(1, static_cast<int>(std::lround(4 * unit)));
    const int white = std::max(2, static_cast<int>(std::lround(8 * unit)));
    const float reach = 10 * unit + static_cast<float>(white + 2 * dark);
    const Rect2 o{{r->min.x - reach, r->min.y - reach}, {r->max.x + reach, r->max.y + reach}};
    const float half = std::min(o.max.x - o.min.x, o.max.y - o.min.y) / 2;
    // Growing a rounded shape outward adds the distance to its radius. A round control 80 high has
    // corner 40, giving 40 + 26 = 66, exactly half of the ring's 132. A square control gets reach
    // itself.
    const int radius = static_cast<int>(std::floor(std::clamp(focusCorner_ + reach, reach, half)));
    DrawItem& d = Add(DrawKind::Sprite, DrawLayer::Canvas, kFocusOrder, *events);
    d.object = "FocusRing";
    d.sprite = FocusRingSprite(radius, dark, white);
    d.color = Color::White();
    Place(d, Affine{}, o);
    d.sliced = true;
  }
  // The corner radius, screen pixels, of the focused control's own shape:
  // a nine-sliced sprite's corner, round for a sprite clear at its corner
  // (a disc, an icon), square for a plain fill.
  void NoteFocusShape(const Image& img, const GraphicDraw& g) {
    const float w = g.rect.max.x - g.rect.min.x, h = g.rect.max.y - g.rect.min.y;
    // Slice borders are in sprite pixels, so a left border of 24 at scale 0.5 is a corner of 12;
    // the left border stands for all four corners.
    const SpriteImage* s = img.sprite.empty() ? nullptr : SpriteLibrary::Instance().Get(img.sprite);
    if (!s || s->empty())
      focusCorner_ = 0;
    else if (s->slice.any())
      focusCorner_ = static_cast<float>(s->slice.left) * g.scale.x;
    else
      focusCorner_ = s->AlphaAt(0, 0) < 0.5f ? std::min(w, h) / 2 : 0;
  }
  static std::string FocusRingSprite(int radius, int dark, int white) {
    // The name holds every size the painter depends on, so each combination is registered once and
    // later frames reuse it.
    std::string name = "FocusRing " + std::to_string(radius) + " " + std::to_string(dark) + " " + std::to_string(white);
    SpriteLibrary& lib = SpriteLibrary::Instance();
    if (!lib.Has(name))
      lib.Register(name, [=] {
        // Concentric rounded squares in pixels: the middle row and column stretch.
        const int size = 2 * radius + 2;
        sdf::Paint p(size, size, 1);
        // The outer box is 2 * radius across in a sprite two pixels larger: radius 26 gives 52 in
        // 54.
        const float half = static_cast<float>(radius);
        // Signed distance to a ring, negative inside: within the outer box and outside the inner
        // one. With from 0 and width 8, a point 2 pixels in gives max(-2, -6) = -2 and is filled;
        // one 10 pixels in gives max(-10, 2) = 2 and is not.
        auto band = [&](float from, float width) {
          return [=](sdf::V q) {
            const float outer = sdf::Box(q, {}, {half - from, half - from}, std::max(0.0f, half - from));
            const float inner = sdf::Box(q, {}, {half - from - width, half - from - width},
                                         std::max(0.0f, half - from - width));
            return std::max(outer, -inner);
          };
        };
        const Color shade{0.05f, 0.05f, 0.1f, 0.8f};
        // The bands touch without overlapping: dark 4 and white 8 cover 0 to 4, 4 to 12 and 12 to
        // 16 pixels from the edge. That total is the band width counted in reach.
        p.Fill(band(0, static_cast<float>(dark)), shade);
        p.Fill(band(static_cast<float>(dark), static_cast<float>(white)), Color::White());
        p.Fill(band(static_cast<float>(dark + white), static_cast<float>(dark)), shade);
        SpriteImage img = p.Done();
        // Corners of radius pixels keep their size, leaving two pixels in the middle to stretch
        // along the sides.
        img.slice = {radius, radius, radius, radius};
        return img;
      });
    return name;
  }
  static constexpr int kFocusOrder = 1 << 20;
  const Graphic* focusGraphic_ = nullptr;
  // Stays 0, giving the tightest ring corners, when the walk meets no Image that is the focused
  // target.
  float focusCorner_ = 0;

  Engine& e_;
  FrameRecord& out_;
  FontCache& fonts_;
};

}  // namespace

void BuildFrame(Engine& e, FrameRecord& out) { Builder(e, out).Build(); }

}  // namespace eng
