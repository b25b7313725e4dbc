#pragma once
// Draws a frame's draw list onto an SDL renderer (a window's, or a software
// one on a surface for screenshots and tests), in the list's order, scaled
// from the list's screen size to the output size. Sprites and text become
// textures here, uploaded once and kept while they are drawn.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/core/math.hpp"
#include "platform/render/draw_list.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class Engine;
struct SpriteImage;

namespace sdl {

class Renderer {
 public:
  explicit Renderer(SDL_Renderer* target);  // not owned; must outlive this
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Builds the engine's frame (BuildFrame) and draws it.
  void DrawFrame(Engine& e);
  void Execute(const FrameRecord& frame);

  // What DrawFrame drew last.
  const FrameRecord& lastFrame() const { return frame_; }
  SDL_Renderer* target() const { return sdl_; }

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
  void EvictTextures();

  SDL_Renderer* sdl_;
  float height_ = 0;  // screen height, for the y flip
  bool clipped_ = false;
  Rect2 clip_;
  std::map<std::string, Tex> sprites_;
  std::map<std::string, Tex> texts_;
  std::map<std::pair<const SpriteImage*, std::uint32_t>, Tex> tinted_;
  bool software_ = false;
  SDL_Texture* gradient_ = nullptr;
  std::string gradientKey_;
  std::uint64_t frameCount_ = 0;
  FrameRecord frame_;
};

}  // namespace sdl
}  // namespace eng
