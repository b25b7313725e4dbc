#pragma once
// One frame as plain records, in drawing order, in screen pixels (origin
// bottom left, y up). BuildFrame (frame_builder.hpp) fills it from the scene;
// a back-end executes it (backends/sdl); the headless back-end keeps the last
// one, so tests ask what is on screen without pixels.
//
// The records know no back-end and hold no pointers into the scene. What
// depends on a sprite's own pixels (its aspect for preserveAspect, its
// nine-slice borders) is left to whoever has the pixels: the executor.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/gradient.hpp"

namespace eng {

// Local points to screen pixels: origin + M * p. Rotation turns it, a turn
// about x or y squashes it, scale sizes it.
struct Affine {
  float m00 = 1, m01 = 0, m10 = 0, m11 = 1;
  Vec2 origin;
  Vec2 Apply(Vec2 l) const { return {origin.x + m00 * l.x + m01 * l.y, origin.y + m10 * l.x + m11 * l.y}; }
  Affine Scaled(float k) const { return {m00 * k, m01 * k, m10 * k, m11 * k, origin}; }
  static Affine Turn(float degrees, Vec2 origin);  // counter-clockwise
  // The screen bounds of a local rect.
  Rect2 Bounds(const Rect2& local) const;
  bool operator==(const Affine&) const = default;
};

// fillOrigin: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
// Radial360 0 bottom, 1 right, 2 top, 3 left.
enum class FillMethod { None, Horizontal, Vertical, Radial360 };
// The visible part of r for Horizontal/Vertical fills; r itself otherwise.
Rect2 FillRect(const Rect2& r, FillMethod method, float amount, int origin);
// The largest rect of the given width / height aspect centred in r.
Rect2 FitAspect(const Rect2& r, float aspect);

enum class DrawKind {
  Gradient,  // the full-screen background gradient
  Sprite,    // a named sprite through an affine map
  Rect,      // a plain rect of colour (a canvas image without a sprite)
  Text,      // one laid-out piece of text in one style
  Particle,  // one particle: its system's sprite
};
enum class DrawLayer { Background, World, Canvas };

struct DrawItem {
  DrawKind kind = DrawKind::Sprite;
  DrawLayer layer = DrawLayer::World;
  int order = 0;           // sortingOrder in the world; the canvas's on a canvas
  std::string object;      // the name of the object that draws it
  std::string parent;      // and its parent's, where names like "Icon" repeat
  std::string sprite;      // Sprite, Particle
  std::string text;        // Text: the piece, UTF-8
  std::string font;        // Text: the resolved font file
  int px = 0, style = 0;   // Text: rasterised size and style bits
  Color color;             // tint, alpha included
  Affine transform;        // local to screen
  Rect2 rect;              // the quad, local units
  Rect2 uv{{0, 0}, {1, 1}};  // the part of the texture, y up
  Rect2 screen;            // bounds on screen, pixels
  bool clipped = false;
  Rect2 clip;              // screen pixels
  // Canvas images: fitted, filled or nine-sliced when drawn.
  bool preserveAspect = false;
  bool sliced = false;     // nine-slice when the sprite has borders
  Vec2 sliceScale{1, 1};   // screen pixels per sprite pixel
  FillMethod fill = FillMethod::None;
  float fillAmount = 1;
  int fillOrigin = 0;
  float arcStart = 0, arcSweep = 0;  // Radial360: degrees, counter-clockwise from +x
  std::optional<Gradient> gradient;  // Gradient
  bool operator==(const DrawItem&) const = default;
};

// One text element (a text mesh or a canvas text) as a player reads it.
struct TextOnScreen {
  std::string text;    // rich-text tags removed
  std::string object;
  std::string parent;  // its object's parent, where names like "Count" repeat
  DrawLayer layer = DrawLayer::World;
  Color color;
  Rect2 screen;        // bounds of its pieces, pixels
  bool operator==(const TextOnScreen&) const = default;
};

struct FrameRecord {
  Vec2 screenSize;
  Color background = Color::Black();  // the camera's, opaque
  std::vector<DrawItem> items;        // bottom first
  std::vector<TextOnScreen> texts;    // drawing order
  bool operator==(const FrameRecord&) const = default;

  void Clear();
  int Count(DrawKind kind) const;
  int Count(DrawKind kind, DrawLayer layer) const;

  // Queries for tests and tools; "topmost" is the last drawn.
  std::vector<std::string> Texts() const;
  const TextOnScreen* FindText(std::string_view text) const;       // topmost showing exactly that
  const TextOnScreen* TextOf(std::string_view objectName) const;   // topmost drawn by that object
  const TextOnScreen* TextAt(Vec2 screenPoint) const;              // topmost whose bounds hold the point
  std::vector<const DrawItem*> Sprites(std::string_view name) const;
  const DrawItem* FindSprite(std::string_view name) const;         // topmost
};

}  // namespace eng
