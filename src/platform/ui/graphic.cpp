/*
 * Works out how much of an image its fill reveals, where anchored text sits, and one common font
 * size for a group of texts. Rect and canvas lookups are made afresh on each call. The shared size
 * does keep state: it remembers the strings it last measured and the starting font sizes, then
 * writes its result into each text's fontSize.
 */
#include "platform/ui/graphic.hpp"

#include "platform/core/game_object.hpp"

#include <algorithm>
#include <cmath>

#include "platform/render/text.hpp"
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
      // The centre has no angle, so it shows for any amount above zero.
      if (d.x == 0 && d.y == 0) return true;
      float a = std::atan2(d.y, d.x) * 180 / kPi;
      float from = OriginDegrees(fillOrigin);
      // Degrees from the start edge in the fill's direction. Origin 2 (90), clockwise, with a
      // point due right (0) gives 90, so it shows once the amount reaches 0.25.
      float travelled = fillClockwise ? from - a : a - from;
      // fmod keeps the sign of its input; the second pass brings negatives into range, so -90
      // becomes 270.
      travelled = std::fmod(std::fmod(travelled, 360.0f) + 360.0f, 360.0f);
      return travelled <= f * 360;
    }
  }
  return true;
}

Image::Arc Image::RadialArc() const {
  float f = std::clamp(fillAmount, 0.0f, 1.0f);
  return {OriginDegrees(fillOrigin), fillClockwise ? -f * 360 : f * 360};
}

Vec2 AnchorFactor(TextAnchor a) {
  int i = static_cast<int>(a);
  // The enum runs in rows of three from the top: MiddleRight is 5, giving x = 2 * 0.5 = 1 and y =
  // 1 - 1 * 0.5 = 0.5.
  return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

std::vector<TextRun> Text::Runs() const {
  if (text.empty()) return {};
  if (richText) return ParseRichText(text);
  return {TextRun{text}};
}

void SharedTextSize::Update() {
  std::vector<std::string> now;
  for (auto& t : texts) now.push_back(t ? t->text : std::string());
  if (now == measured_) return;
  measured_ = std::move(now);
  // Captured before fontSize is overwritten below, so a shorter text later can grow back to its
  // starting size.
  if (largest_.size() != texts.size()) {
    largest_.clear();
    for (auto& t : texts) largest_.push_back(t ? t->fontSize : 0);
  }
  // Measured in reference units: the scale is the same for every text of a canvas.
  float shared = 0;
  bool any = false;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    Text* t = texts[i].get();
    auto* rt = t ? t->gameObject()->GetComponent<RectTransform>() : nullptr;
    if (!rt || t->text.empty()) continue;
    TextRequest req;
    req.runs = t->Runs();
    req.font = t->font;
    req.lineSpacing = t->lineSpacing;
    const Vec2 box = rt->size();
    if (t->wrap) req.wrapWidth = box.x;
    const float fit = FontCache::Instance().FitSize(req, box, t->minFontSize, largest_[i]);
    shared = any ? std::min(shared, fit) : fit;
    any = true;
  }
  if (!any) return;
  // With starting sizes 40 and 30 and a shared fit of 34, the texts get 34 and 30.
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (Text* t = texts[i].get()) t->fontSize = std::max(t->minFontSize, std::min(largest_[i], shared));
}

}  // namespace eng
