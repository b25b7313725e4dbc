#include "platform/ui/graphic.hpp"

#include "platform/core/game_object.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_space.hpp"

namespace eng {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return SpaceOf(&transform()).canvas; }

namespace {
constexpr float kPi = 3.14159265358979f;

float OriginDegrees(int origin) {
  switch (origin & 3) {
    case 0: return -90;  // bottom
    case 1: return 0;    // right
    case 2: return 90;   // top
    default: return 180;  // left
  }
}
}  // namespace

bool Image::FillShows(Vec2 uv) const {
  float f = std::clamp(fillAmount, 0.0f, 1.0f);
  switch (fillMethod) {
    case FillMethod::None: return true;
    case FillMethod::Horizontal: return fillOrigin == 1 ? uv.x >= 1 - f : uv.x <= f;
    case FillMethod::Vertical: return fillOrigin == 1 ? uv.y >= 1 - f : uv.y <= f;
    case FillMethod::Radial360: {
      if (f >= 1) return true;
      if (f <= 0) return false;
      Vec2 d = uv - Vec2{0.5f, 0.5f};
      if (d.x == 0 && d.y == 0) return true;
      float a = std::atan2(d.y, d.x) * 180 / kPi;
      float from = OriginDegrees(fillOrigin);
      float travelled = fillClockwise ? from - a : a - from;
      travelled = std::fmod(std::fmod(travelled, 360.0f) + 360.0f, 360.0f);
      return travelled <= f * 360;
    }
  }
  return true;
}

Rect2 Image::FillRect(const Rect2& r) const {
  float f = std::clamp(fillAmount, 0.0f, 1.0f);
  Rect2 out = r;
  if (fillMethod == FillMethod::Horizontal) {
    float w = (r.max.x - r.min.x) * f;
    if (fillOrigin == 1) out.min.x = r.max.x - w;
    else out.max.x = r.min.x + w;
  } else if (fillMethod == FillMethod::Vertical) {
    float h = (r.max.y - r.min.y) * f;
    if (fillOrigin == 1) out.min.y = r.max.y - h;
    else out.max.y = r.min.y + h;
  }
  return out;
}

Image::Arc Image::RadialArc() const {
  float f = std::clamp(fillAmount, 0.0f, 1.0f);
  return {OriginDegrees(fillOrigin), fillClockwise ? -f * 360 : f * 360};
}

Rect2 Image::FitAspect(const Rect2& r, float aspect) {
  float w = r.max.x - r.min.x, h = r.max.y - r.min.y;
  if (aspect <= 0 || w <= 0 || h <= 0) return r;
  Vec2 c = (r.min + r.max) * 0.5f;
  if (w / h > aspect) w = h * aspect;
  else h = w / aspect;
  return {{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y + h / 2}};
}

Vec2 AnchorFactor(TextAnchor a) {
  int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

std::vector<TextRun> Text::Runs() const {
  if (text.empty()) return {};
  if (richText) return ParseRichText(text);
  return {TextRun{text}};
}

}  // namespace eng
