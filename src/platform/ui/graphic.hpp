#pragma once
// What the canvas draws: images and texts. All draw state is in plain fields;
// the backend reads them through ForEachGraphicDraw (canvas_walk.hpp).
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/render/draw_list.hpp"  // FillMethod
#include "platform/ui/rich_text.hpp"

namespace eng {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  // Set by the control that owns this graphic (pressed, disabled); multiplies color.
  Color tint = Color::White();

  RectTransform* rectTransform() const;
  Canvas* canvas() const;
  // color * tint with alpha multiplied by the walk's alpha: what to draw with.
  Color DrawColor(float alpha) const {
    Color c = color * tint;
    c.a *= alpha;
    return c;
  }
};

// fillOrigin: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
// Radial360 0 bottom, 1 right, 2 top, 3 left.
class Image : public Graphic {
 public:
  std::string sprite;  // name in the sprite registry; empty draws a plain rect of color
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;  // 0..1
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;  // fit the sprite's aspect inside the rect, centred

  // Whether a point of the rect (uv 0..1, origin bottom left) is shown by the fill.
  bool FillShows(Vec2 uv) const;
  // The visible part of r for Horizontal/Vertical fills; r itself otherwise.
  Rect2 FillRect(const Rect2& r) const { return eng::FillRect(r, fillMethod, fillAmount, fillOrigin); }
  // Radial360 arc: starts at startDegrees (counter-clockwise from +x) and
  // sweeps sweepDegrees (negative = clockwise).
  struct Arc {
    float startDegrees;
    float sweepDegrees;
  };
  Arc RadialArc() const;

  // The largest rect of the given width/height aspect centred in r.
  static Rect2 FitAspect(const Rect2& r, float aspect) { return eng::FitAspect(r, aspect); }
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
  LowerCenter, LowerRight };

// Where in the rect text sits: x 0 left .. 1 right, y 0 bottom .. 1 top.
Vec2 AnchorFactor(TextAnchor a);

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }  // labels do not swallow touches unless asked

  std::string text;  // UTF-8
  std::string font = "DejaVuSans-Bold";
  float fontSize = 40;  // line height, reference pixels
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool richText = false;
  bool wrap = true;  // break lines at the rect's width
  float lineSpacing = 1;
  // Shrink (never grow) down to minFontSize until the text fits the rect; the
  // backend measures.
  bool bestFit = false;
  float minFontSize = 10;
  // A number that changes often: drawn from per-glyph textures (see
  // render/digit_sheet.hpp) when it holds only digits and separators.
  bool digitSheet = false;

  // Rich runs when richText, else one plain run.
  std::vector<TextRun> Runs() const;
};

// Texts side by side (a row of labels, a list) that shrink to fit take one
// size: the smallest any of them needs, so a long translation does not leave
// one label tiny beside its neighbours. Each keeps its own largest size and
// shrinks no further than its minFontSize; measured again when a text changes.
class SharedTextSize : public Component {
 public:
  std::vector<Ref<Text>> texts;
  void Update() override;

 private:
  std::vector<std::string> measured_;
  std::vector<float> largest_;
};

}  // namespace eng
