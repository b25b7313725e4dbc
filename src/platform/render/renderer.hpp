#pragma once
// Draws the engine's frame onto an SDL renderer (a window's, or a software one
// on a surface for screenshots and tests). Order: the main camera's background
// colour, the gradient background, world sprites, text meshes and particles by
// sortingOrder (equal orders in creation order), then every canvas.
//
// World objects are placed by the main camera. Their visual pose is drawn in
// full: rotation about z turns them, rotation about x or y squashes them (a
// card flip reads as a flip), scale sizes them and the visual alpha fades them.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/core/math.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class Engine;
struct SpriteImage;
struct TextPiece;

class Renderer {
 public:
  explicit Renderer(SDL_Renderer* target);  // not owned; must outlive this
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // One frame in the coordinates of e.screenSize, scaled to the output size.
  void DrawFrame(Engine& e);

  struct Stats {
    int sprites = 0, texts = 0, particles = 0, images = 0, labels = 0;
  };
  const Stats& lastFrame() const { return stats_; }
  SDL_Renderer* target() const { return sdl_; }

  // Screen pixels, y up: where local points go.
  struct Affine {
    float m00 = 1, m01 = 0, m10 = 0, m11 = 1;
    Vec2 origin;
    Vec2 Apply(Vec2 l) const { return {origin.x + m00 * l.x + m01 * l.y, origin.y + m10 * l.x + m11 * l.y}; }
  };

 private:
  struct Tex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    std::uint64_t version = 0;
    std::uint64_t used = 0;
    const SpriteImage* image = nullptr;  // sprites only: the pixels, for tinted copies
  };
  // The software renderer blends tinted copies an order of magnitude slower
  // than plain ones, so there the tint is baked into a cached copy.
  const Tex& Tinted(const Tex& t, Color& c);
  const Tex* SpriteTexture(const std::string& name);
  const Tex* TextTexture(const TextPiece& piece);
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
  void DrawGradient(Engine& e);
  void DrawWorld(Engine& e);
  void DrawCanvases();
  void EvictTextures();

  SDL_Renderer* sdl_;
  float height_ = 0;  // screen height, for the y flip
  std::map<std::string, Tex> sprites_;
  std::map<std::string, Tex> texts_;
  std::map<std::pair<const SpriteImage*, std::uint32_t>, Tex> tinted_;
  bool software_ = false;
  SDL_Texture* gradient_ = nullptr;
  std::string gradientKey_;
  std::uint64_t frame_ = 0;
  Stats stats_;
};

}  // namespace eng
