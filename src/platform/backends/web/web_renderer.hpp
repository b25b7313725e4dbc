#pragma once
// Draws a frame's draw list with WebGL 2 onto a page's canvas, looking as the
// SDL renderer draws it: the same shapes (render/quad_geometry), tints,
// straight-alpha blending, linear filtering and clips. The list is scaled from
// its screen size to the canvas's drawable size.
//
// The canvas keeps the frame it shows; where the list maps one to one onto
// it, a frame draws again only what changed (render/damage), scissored, as
// the window does. One vertex buffer is filled per frame; consecutive
// triangles of one texture and one clip go in one draw call, plain fills
// with whatever texture is bound. Sprites become textures by name (uploaded
// again when their pixels change), text pieces by their cache key, the small
// ones sharing one atlas page, the rest kept within a byte budget, the least
// recently drawn going first: on a phone the textures share the phone's
// memory.
//
// A phone's GPU, and a browser drawing on the CPU, is bound by the pixels it
// fills and the draw calls it is given, and reading a texture costs most of
// a pixel: plain rects (a popup's full-screen shade) and the gradient are
// drawn from vertex colours alone. The gradient is a mesh of its colours,
// kept in its own buffer until it changes, and an opaque one is not blended.
// An unturned quad is cut to what shows (render/middle_split): nothing past
// its texture's clear margin or under a later opaque part, and its middles of
// one alpha split off, a clear one not drawn, a white one in its tint alone.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/damage.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/drawn_frame.hpp"
#include "platform/render/gradient.hpp"
#include "platform/render/middle_split.hpp"
#include "platform/render/quad_geometry.hpp"
#include "platform/render/shelf_packer.hpp"

namespace eng {

class Engine;
struct SpriteImage;

namespace web {

class WebRenderer {
 public:
  // The texture budget unless set: this, or a couple of screens of the
  // canvas when that is more.
  static constexpr std::size_t kDefaultCacheBytes = std::size_t{16} << 20;
  static constexpr std::size_t kCacheScreens = 3;

  WebRenderer() = default;
  ~WebRenderer();
  WebRenderer(const WebRenderer&) = delete;
  WebRenderer& operator=(const WebRenderer&) = delete;

  // A WebGL 2 context on the canvas (a CSS selector, "#canvas"); false,
  // logged once, when none can be made.
  bool Init(const char* canvasSelector);
  bool ok() const { return context_ != 0; }

  // Builds the engine's frame and draws it at the canvas's drawable size,
  // unless it is the frame drawn last over the same sprites and size: true
  // when it drew.
  bool DrawFrame(Engine& e);
  void Execute(const FrameRecord& frame);
  // The next DrawFrame draws even an unchanged frame (the canvas was lost).
  void Invalidate() { drawn_.Invalidate(); }
  const FrameRecord& lastFrame() const { return frame_; }

  // Texture bytes kept between frames. 0: the default budget for the canvas.
  void SetCacheBytes(std::size_t cap) { cacheCap_ = cap; }
  std::size_t cacheBytes() const;
  // The atlas page's bytes are on top of the budget: it is one fixed page.
  std::size_t cachedBytes() const;
  std::uint64_t evictions() const { return evictions_; }
  std::size_t textureCount() const { return sprites_.size() + texts_.size(); }

  // Where the last DrawFrame's time went: building the list, filling and
  // issuing its draws, and the textures it uploaded.
  struct FrameCost {
    double buildMs = 0, drawMs = 0;
    int uploads = 0;
    std::size_t uploadBytes = 0;
    int drawCalls = 0;
    double pixels = 0;  // output pixels its triangles cover, overlaps counted
    double redrawn = 0;  // the share of the canvas drawn again
  };
  const FrameCost& lastCost() const { return cost_; }

  // A clip as GL takes it.
  struct Scissor {
    bool on = false;
    int x = 0, y = 0, w = 0, h = 0;  // origin bottom left
    bool operator==(const Scissor&) const = default;
  };

 private:
  struct Tex {
    unsigned id = 0;
    int w = 0, h = 0;
    std::uint64_t version = 0;
    std::uint64_t used = 0;
    const SpriteImage* image = nullptr;
    bool counted = true;  // in the budget's bytes
    // Middles of one alpha (s, t; t = 0 the top row) where every texel a
    // filter reads is opaque, or clear when `clear`: a rounded rect's cross.
    Rect2 middle[2];
    int middles = 0;
    bool clear = false;
    // The opaque middles are all white: drawn in their tint alone.
    bool white = false;
    // Outside this a filter reads only clear texels: not drawn at all.
    Rect2 seen{{0, 0}, {1, 1}};
    // On the atlas page (`id` is the page's), its top left texel there.
    bool inAtlas = false;
    int ax = 0, ay = 0;
  };
  struct Vertex {
    float x, y;  // output pixels, origin bottom left
    float s, t;  // texture, t = 0 the top row
    std::uint8_t rgba[4];
  };
  struct Batch {
    unsigned tex = 0;  // 0: vertex colour only
    bool gradient = false;  // the gradient's own mesh
    Scissor scissor;
    int first = 0, count = 0;
  };

  void CanvasSize(int& w, int& h) const;
  void Upload(Tex& t, const void* rgba, int w, int h);
  void Drop(Tex& t);
  // Textures up to a quarter of the page a side share it, so a frame's quads go
  // out in a few draw calls: a browser pays more for a draw call than for
  // the pixels of a card. Bigger ones, and what does not fit until the page
  // is emptied, get a texture each within the byte budget. The page is
  // emptied whole at a frame's end once something did not fit and what that
  // frame drew from it is under half of it; what is drawn again comes back.
  bool FitsAtlas(int w, int h) const { return w <= atlas_.size / 4 && h <= atlas_.size / 4; }
  bool PlaceInAtlas(Tex& t, int w, int h);
  void WriteAtlas(const Tex& t, const std::uint8_t* rgba);
  void EmptyAtlasIfStale();
  static constexpr int kAtlasSize = 2048;
  const Tex* SpriteTexture(const std::string& name);
  const Tex* TextTexture(const DrawItem& d);
  void EvictTextures();

  // A phone's GPU, and a browser drawing on the CPU, is bound by the pixels
  // it fills, and the board stacks cards: the opaque middles of unturned
  // sprites and rects, in screen pixels, and what they hide is not drawn.
  struct Occluder {
    std::size_t item;
    Rect2 rect;
  };
  void FindOccluders(const FrameRecord& f);
  // The parts of v (screen, unturned) that no opaque part drawn after the
  // current item covers, into uncovered_ (empty: hidden whole).
  void Uncover(const Rect2& v);
  // An unturned quad's parts: what its texture shows, the middles split off.
  void Parts(const Tex& t, const QuadSpan& span, Vec2 pixel);
  struct Part {
    Rect2 rect;
    bool middle = false;
  };
  static constexpr std::size_t kMaxCutParts = 12;
  static void FindMiddle(Tex& t, const std::uint8_t* rgba);
  void SetClip(const DrawItem& d);
  Vertex* Reserve(unsigned tex, int n, bool gradient = false);
  // tex null or of no texture: the vertex is its colour alone.
  void Corner(Vertex& v, Vec2 screen, float s, float t, const std::uint8_t* rgba, const Tex* tex) const;
  // A textured rect (local, y up) through an affine map; uv y up, as the
  // draw list has it. Unturned, it is cut by what covers it and split about
  // its texture's middle (render/middle_split).
  void Quad(const Tex& t, const Affine& a, const Rect2& r, const Rect2& uv, Color c);
  // A rect on screen, s left to right, t (from the top row) bottom to top.
  void ScreenQuad(const Tex* tex, const Rect2& screen, const Rect2& st, const std::uint8_t* rgba);
  void AddSprite(const DrawItem& d);
  void AddText(const DrawItem& d);
  void AddGradient(const DrawItem& d, Vec2 screen);
  // The list's first item covering every pixel, so no clear is needed.
  static bool OpaqueGradient(const DrawItem& d);
  // Where an item may touch, output pixels (the canvas's, y down).
  IRect Reach(const DrawItem& d);
  // The frame's vertices to the GPU; then its batches drawn within region
  // (GL's: origin bottom left; off: all of it), cleared first when clear.
  void Upload();
  void Pass(bool clear, const Scissor& region);

  int context_ = 0;
  std::string selector_;
  unsigned program_ = 0, vao_ = 0, vbo_ = 0;
  int scaleLoc_ = -1;
  std::size_t vboBytes_ = 0;
  // The gradient's mesh: output pixels, built for one gradient and size.
  unsigned gradientVao_ = 0, gradientVbo_ = 0;
  int gradientVerts_ = 0;
  bool gradientOpaque_ = false;
  Gradient gradientKey_;
  Vec2 gradientScreen_;
  int gradientW_ = 0, gradientH_ = 0;  // the output it was built for
  std::vector<Vertex> gradientMesh_;
  std::vector<float> gridX_, gridY_;

  OutputMap map_;
  int outW_ = 0, outH_ = 0;
  Scissor scissor_;
  std::size_t item_ = 0;  // the item being added
  std::vector<Occluder> occluders_;
  std::vector<Rect2> uncovered_, cutting_;
  std::vector<Part> parts_;
  std::vector<Vertex> verts_;
  std::vector<Batch> batches_;

  std::map<std::string, Tex, std::less<>> sprites_;
  std::map<std::string, Tex, std::less<>> texts_;
  std::string key_;  // reused for text lookups
  struct Victim {
    std::uint64_t used;
    std::map<std::string, Tex, std::less<>>* cache;
    const std::string* key;
  };
  std::vector<Victim> victims_;
  struct Atlas {
    unsigned id = 0;
    int size = 0;
    ShelfPacker packer;
    bool full = false;  // something did not fit since it was emptied
  };
  Atlas atlas_;
  std::vector<std::uint8_t> padded_;  // an entry with its gutter
  std::size_t cacheCap_ = 0;
  std::size_t cachedBytes_ = 0;
  std::uint64_t evictions_ = 0;
  std::uint64_t frameCount_ = 0;

  DrawnFrame drawn_;
  // The canvas holds drawn_ at these bounds of its items.
  bool kept_ = false;
  std::vector<IRect> drawnBounds_, nextBounds_;
  FrameRecord frame_;
  FrameCost cost_;
};

}  // namespace web
}  // namespace eng
