#pragma once
// Draws a frame's draw list onto an SDL renderer (a window's, or a software
// one on a surface for screenshots and tests), in the list's order, scaled
// from the list's screen size to the output size. Sprites and text become
// textures here, uploaded once and kept while they are drawn, within a byte
// budget.
//
// Where the output is the list's own size, plain sprites are scaled (and, on
// the software renderer, tinted) once into a copy of their on-screen size and
// then copied 1:1: the part a later opaque sprite hides is not drawn, and the
// opaque middle is copied without blending. A card's face (a plain sprite and
// the sprites and text lying on it within the next two orders: body, border,
// number, type icon) that stays the same from one frame to the next is
// composed once into one texture, keyed by what it looks like, and copied 1:1
// as a whole. The direct path (every sprite scaled as it is drawn) stays for
// comparison.
//
// With partial redraws on, the last frame is kept (on the window surface or
// back buffer where that holds it, else in a texture of the output's size
// copied out whole) and only what changed since is drawn again, clipped
// (render/damage.hpp).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/render/damage.hpp"
#include "platform/core/math.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/drawn_frame.hpp"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_Vertex;
struct SDL_Window;

namespace eng {

class Engine;
struct SpriteImage;

namespace sdl {

enum class DrawPath { Prescaled, Direct };

// Keys asked for this frame and the last. A copy first asked for after the
// first frame is made once asked two frames running: an item growing or
// fading asks for a new one every frame, and making each costs more than
// drawing without it.
template <class Key>
class AskedTwice {
 public:
  void NextFrame() {
    before_.swap(now_);
    now_.clear();
  }
  // Notes k as asked; whether the last frame asked for it too.
  bool Ask(const Key& k) {
    now_.insert(k);
    return before_.count(k) != 0;
  }

 private:
  std::set<Key> now_, before_;
};

// The window's renderer: accelerated where that is a GPU, else SDL's
// software one presenting straight to the window surface (OpenGL on the CPU,
// llvmpipe or softpipe, costs far more memory for no speed).
// CASCADE_RENDERER=software or opengl forces either; the log says which and
// why. Null (logged) when none can be made.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool vsync);
// GL_RENDERER of an OpenGL renderer's context ("" for any other), and whether
// such a name is a rasteriser on the CPU.
std::string GlRendererName(SDL_Renderer* r);
bool OnTheCpu(const std::string& glRenderer);

class Renderer {
 public:
  // The texture budget unless set: this, or a few screens of the output when
  // that is more. The driver holds its own copy of every texture, on the
  // heap when OpenGL runs on the CPU. Five screens hold what the busiest
  // board draws with (sixty large cards, each its own face): below one
  // frame's textures, half the faces would be remade every frame.
  static constexpr std::size_t kDefaultCacheBytes = std::size_t{6} << 20;
  static constexpr std::size_t kCacheScreens = 5;

  explicit Renderer(SDL_Renderer* target, DrawPath path = DrawPath::Prescaled);  // target not owned; must outlive this
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Builds the engine's frame (BuildFrame) and draws it, unless it is the
  // frame drawn last over the same sprites and output: true when it drew.
  bool DrawFrame(Engine& e);
  void Execute(const FrameRecord& frame);
  // Puts what Execute drew on screen; onto a kept window surface, only the
  // parts it redrew.
  void Present();
  // The next DrawFrame draws even an unchanged frame, whole (the output was lost).
  void Invalidate() { drawn_.Invalidate(); }
  // Redraw only what changed since the last frame (1:1 output only, and in
  // software only onto a window surface; else whole).
  void SetPartialRedraw(bool on) { partial_ = on; }
  bool partialRedraw() const { return partial_; }
  // The window's back buffer holds the last frame after a present (Mesa's
  // software rasterisers on X11 copy it out and keep it; the software
  // renderer's window surface is ours): what changed is redrawn straight onto
  // it, with no kept texture copied out every frame. Found when made;
  // settable for tests.
  void SetBackBufferKept(bool on) {
    backKept_ = on;
    keptValid_ = false;
  }
  bool backBufferKept() const { return backKept_; }

  // What DrawFrame built last.
  const FrameRecord& lastFrame() const { return frame_; }
  SDL_Renderer* target() const { return sdl_; }

  // Texture bytes kept between frames; the least recently drawn go first.
  // 0: the default budget for the output.
  void SetCacheBytes(std::size_t cap) { cacheCap_ = cap; }
  std::size_t cacheBytes() const;
  std::size_t cachedBytes() const { return cachedBytes_; }
  std::uint64_t evictions() const { return evictions_; }
  // Live textures the caches hold (the gradient aside).
  std::size_t textureCount() const {
    return sprites_.size() + texts_.size() + tinted_.size() + scaled_.size() + faces_.size();
  }
  // Composed card faces: how many are kept and their bytes (at most half the
  // budget, so faces never push out the sprites they are made of).
  std::size_t faceCount() const { return faces_.size(); }
  std::size_t faceBytes() const;
  // Faces composed so far, for tests and benchmarks.
  std::uint64_t facesComposed() const { return facesComposed_; }

  // Where the last DrawFrame's time went (the frame-times tool prints it):
  // building the list, issuing its draws, and the textures it uploaded.
  struct FrameCost {
    double buildMs = 0, drawMs = 0;
    int uploads = 0;
    std::size_t uploadBytes = 0;
    double redrawn = 0;  // share of the output drawn again (1: whole)
    int draws = 0;       // draw calls issued to SDL
  };
  const FrameCost& lastCost() const { return cost_; }

 private:
  struct Tex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    std::uint64_t version = 0;
    std::uint64_t used = 0;
    // Order of making, so that textures drawn in the same frame leave the
    // cache in one order whatever addresses their keys have.
    std::uint64_t made = 0;
    const SpriteImage* image = nullptr;  // sprites only: the pixels, for tinted copies
    // Prescaled copies: the middle of full alpha (or of none, when clear),
    // texture pixels (ow == 0: neither).
    int ox = 0, oy = 0, ow = 0, oh = 0;
    bool clear = false;
  };
  // A sprite at one on-screen size and tint step.
  using ScaledKey = std::tuple<const SpriteImage*, std::uint64_t, int, int, std::uint32_t>;
  // One item's 1:1 copy, output pixels (y down).
  struct Copy {
    const Tex* tex = nullptr;
    int x = 0, y = 0;           // where the copy's top left lands
    Parts shown;                             // the parts still to draw
    int ox0 = 0, oy0 = 0, ox1 = 0, oy1 = 0;  // the middle on screen (empty: none)
    bool clear = false;                      // the middle is clear, not opaque
    std::uint8_t mod[4] = {255, 255, 255, 255};  // colour and alpha mod: tints not baked in
    bool prescaled = false;
    bool hidden = false;
    // A solid sprite at any size: a rect of its colour times the tint.
    bool fill = false;
    std::uint8_t fillRgba[4] = {0, 0, 0, 0};
    // Where the item lands 1:1 before it has a texture (placed), and what
    // its pixels are made from: a sprite at w x h, or a text piece.
    bool placed = false;
    const SpriteImage* img = nullptr;
    const Tex* text = nullptr;
    int w = 0, h = 0;
    std::uint8_t col[4] = {255, 255, 255, 255};  // the item's tint as bytes
    std::uint32_t tint = 0xffffffffu;    // baked into a prescaled copy
  };
  // The software renderer blends tinted copies an order of magnitude slower
  // than plain ones, so there the tint is baked into a cached copy.
  const Tex& Tinted(const Tex& t, Color& c);
  const Tex* SpriteTexture(const std::string& name);
  const Tex* TextTexture(const DrawItem& piece);
  void ApplyClip(const DrawItem& d);
  void DrawSprite(const DrawItem& d);
  void DrawText(const DrawItem& d);
  // A textured rect (local, y up) through an affine map; picks the plainest
  // SDL call that draws it exactly. uv: the part of the texture (0..1, y up).
  void DrawQuad(const Tex& t, const Affine& a, float x0, float y0, float x1, float y1, Color c, float u0 = 0,
                float v0 = 0, float u1 = 1, float v1 = 1);
  void DrawRadial(const Tex& t, const Affine& a, float x0, float y0, float x1, float y1, Color c, float startDeg,
                  float sweepDeg);
  // Nine patches: the sprite's slice margins at scale (pixels per sprite
  // pixel, per axis), shrunk together when the rect is too small for them;
  // edges stretch along one axis, the middle along both.
  void DrawSliced(const Tex& t, const SpriteImage& img, const Affine& a, float x0, float y0, float x1, float y1,
                  Vec2 scale, Color c);
  void DrawGradient(const Gradient& g, Vec2 screen);
  // Where an item lands 1:1 (placed false: it cannot be copied 1:1); then
  // the prescaled texture of a placed sprite (prescaled false: none).
  Copy PlaceCopy(const DrawItem& d);
  void BindCopy(Copy& c);
  const Tex* ScaledTexture(const SpriteImage& img, int w, int h, std::uint32_t tint);
  // Card faces: each base item takes the items lying on it, and its copy
  // becomes the composed face once the same face is asked for two frames
  // running (a card in an animation changes every frame: drawn in parts).
  void PlanFaces(const FrameRecord& f);
  const Tex* FaceTexture(const std::string& key, const std::vector<std::size_t>& parts, const FrameRecord& f);
  void DrawCopy(const Copy& c);
  // Output rects of one copy (tex null: its fill colour) as one draw call.
  void DrawPieces(SDL_Texture* tex, const Copy& c, const std::vector<IRect>& pieces);
  // An opaque middle smaller than this goes out blended with its rim.
  static constexpr std::int64_t kSplitMiddlePixels = 16384;
  void PlanFrame(const FrameRecord& f);
  // Per item: drawn scaled by SDL (not copied 1:1), so a clip changes its pixels.
  const std::vector<bool>& ScaledItems(const FrameRecord& f);
  std::vector<bool> scaledItems_;
  std::vector<SDL_Rect> presentRects_;  // redrawn last (empty: whole)
  // The frame's items over region (null: everything), in order.
  void DrawItems(const FrameRecord& f, const IRect* region);
  // Where an item may touch on the output (text as far as its piece reaches).
  IRect Reach(const DrawItem& d);
  // The texture the last frame is kept in, made at the output's size; null
  // when the target keeps it itself or none can be made.
  bool KeepTexture(int w, int h);
  Tex Make(const void* rgba, int w, int h);
  void Drop(Tex& t);
  void EvictTextures();

  SDL_Renderer* sdl_;
  DrawPath path_;
  float height_ = 0;  // screen height, for the y flip
  // The clip last set on SDL: an item's, cut to the region being redrawn.
  bool clipOn_ = false;
  IRect clipSet_;
  const IRect* region_ = nullptr;
  std::map<std::string, Tex> sprites_;
  std::map<std::string, Tex> texts_;
  std::map<std::pair<const SpriteImage*, std::uint32_t>, Tex> tinted_;
  AskedTwice<std::pair<const SpriteImage*, std::uint32_t>> tintAsks_;
  std::map<ScaledKey, Tex> scaled_;
  AskedTwice<ScaledKey> scaledAsks_;
  std::map<std::string, Tex> faces_;
  std::set<std::string> facesAsked_, facesAskedBefore_;  // this frame's and the last's
  std::uint64_t facesComposed_ = 0;
  std::vector<Copy> copies_;  // per item of the frame being drawn
  std::vector<IRect> rim_, middle_;  // DrawCopy's pieces, kept to save allocations
  std::vector<SDL_Rect> fillRects_;
  std::vector<SDL_Vertex> verts_;
  std::size_t cacheCap_ = 0;
  std::size_t cachedBytes_ = 0;
  std::uint64_t texturesMade_ = 0;
  std::uint64_t evictions_ = 0;
  bool software_ = false;
  std::uint32_t format_ = 0;  // of the textures: RGBA32, or the window surface's
  DrawnFrame drawn_;
  std::vector<IRect> drawnBounds_, nextBounds_;  // per item of drawn_ and of the frame being drawn
  DrawnAs drawnWay_, nextWay_;
  bool partial_ = false;
  bool keptValid_ = false;  // the kept frame (or the back buffer) is drawn_
  bool backKept_ = false;
  SDL_Texture* kept_ = nullptr;
  int keptW_ = 0, keptH_ = 0;
  bool keepFailed_ = false;
  SDL_Texture* gradient_ = nullptr;
  std::string gradientKey_;
  std::uint64_t frameCount_ = 0;
  FrameRecord frame_;
  FrameCost cost_;
};

}  // namespace sdl
}  // namespace eng
