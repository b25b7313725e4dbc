#pragma once
// Walks the canvases in draw order for the backend: root canvases by
// sortingOrder (bottom first), each depth first in sibling order, parents
// before children. Inactive objects, disabled graphics and graphics outside
// any canvas are skipped. Grid layouts are applied first.
#include <functional>

#include "platform/core/math.hpp"

namespace eng {

class Canvas;
class Graphic;

struct GraphicDraw {
  const Graphic* graphic = nullptr;
  const Canvas* canvas = nullptr;
  Rect2 rect;            // pixels, origin bottom left, y up
  float alpha = 1;       // CanvasGroup alphas times animator alphas; multiply into DrawColor
  Vec2 scale{1, 1};      // pixels per reference unit here (font size * scale.y = pixel size)
  float rotation = 0;    // degrees counter-clockwise about the rect's pivot
  Vec2 pivot;            // pixels
  bool clipped = false;  // draw only inside clip (pixels)
  Rect2 clip;
  bool blocksRaycasts = true;
  bool interactable = true;
};

void ForEachGraphicDraw(const std::function<void(const GraphicDraw&)>& fn);
// The short form: graphic, screen rect in pixels, alpha.
void ForEachGraphic(const std::function<void(const Graphic&, const Rect2&, float)>& fn);

}  // namespace eng
