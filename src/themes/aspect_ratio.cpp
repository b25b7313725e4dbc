/*
 * Sorts a width-to-height ratio into a class, finds the layout entry for that class and writes its
 * values onto the camera and interface objects. Entries are parsed from JSON, where damage is
 * contained: a bad entry is dropped or keeps defaults while the others still load. UpdateUI ties
 * the parts together, and does nothing when there is no camera or no data.
 */
#include "themes/aspect_ratio.hpp"
#include "platform/files/json_number.hpp"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"
#include "platform/core/transform.hpp"
#include "platform/files/resources.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/rect_transform.hpp"

namespace cascade {

namespace {

using A = AspectRatioX::AspectRatio;

// Name and FromName both search this table, so a new class needs a row here. Without one, Name
// gives its number as text and FromName finds nothing.
constexpr std::pair<A, const char*> kNames[] = {
    {A::Aspect9by19_5, "Aspect9by19_5"}, {A::Aspect9by19, "Aspect9by19"},     {A::Aspect9by18, "Aspect9by18"},
    {A::Aspect9by16, "Aspect9by16"},     {A::Aspect9by16Nav, "Aspect9by16Nav"}, {A::Aspect3by4, "Aspect3by4"},
    {A::Aspect16by9, "Aspect16by9"},     {A::Aspect16by10, "Aspect16by10"},   {A::Aspect4by3, "Aspect4by3"},
    {A::Aspect5by4, "Aspect5by4"},
};

std::string Fixed(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}

}  // namespace

// Tests the bands from narrow to wide. A 1080 by 1920 screen gives 0.5625, between 0.5 and 0.6,
// hence Aspect9by16; 1080 by 2340 gives about 0.46, below 0.47, hence Aspect9by19_5.
AspectRatioX::AspectRatio AspectRatioX::GetAspectRatio(float ratio) {
  // 0.47, 0.6, 1.3 and 1.7 are double constants against the widened ratio;
  // 0.5, 0.75 and 1.5 are single precision, so an exact ratio lands on them.
  const double r = ratio;
  if (r < 0.47) return A::Aspect9by19_5;
  if (r > 0.47 && ratio < 0.5f) return A::Aspect9by19;
  // Equality works here because 0.5 has an exact binary form: 1080 by 2160 divides to precisely
  // that.
  if (ratio == 0.5f) return A::Aspect9by18;
  if (ratio > 0.5f && r < 0.6) return A::Aspect9by16;
  if (r > 0.6 && ratio < 0.75f) return A::Aspect9by16Nav;
  if (ratio == 0.75f) return A::Aspect3by4;
  if (ratio > 0.75f && r < 1.3) return A::Aspect5by4;
  if (r > 1.3 && ratio < 1.5f) return A::Aspect4by3;
  if (ratio > 1.5f && r < 1.7) return A::Aspect16by10;
  // Ratios from 1.7 up, such as 1920 by 1080 at about 1.78, pass every test above and end here.
  return A::Aspect16by9;
}

std::string AspectRatioX::Name(AspectRatio a) {
  for (auto& [v, n] : kNames)
    if (v == a) return n;
  return std::to_string(static_cast<int>(a));
}

std::optional<AspectRatioX::AspectRatio> AspectRatioX::FromName(const std::string& name) {
  for (auto& [v, n] : kNames)
    if (name == n) return v;
  return std::nullopt;
}

// The first entry wins when a class appears twice. The pointer leads into AspectRatioData, so
// changing that vector can leave it dangling.
const AspectRatioSettings::AspectDatum* AspectRatioSettings::GetAspectRatioDatum(AspectRatioX::AspectRatio a) const {
  for (auto& d : AspectRatioData)
    if (d.aspectRatio == a) return &d;
  for (auto& d : AspectRatioData)
    if (d.aspectRatio == A::Aspect9by16) return &d;
  return nullptr;
}

void AspectRatioSettings::UpdateUI(eng::Camera* camera, eng::Canvas* canvas, eng::RectTransform* gamePlayRect,
                                   eng::RectTransform* pauseBottomButton, eng::Transform* multiplier) const {
  if (AspectRatioData.empty() || !camera) return;
  AspectRatioX::AspectRatio cls = AspectRatioX::GetAspectRatio(camera->aspect());
  const AspectDatum* d = GetAspectRatioDatum(cls);
  // Nothing has been changed yet at this point, so a missing entry leaves the present layout
  // whole.
  if (!d) {
    eng::Log::Warning("AspectRatioSettings: no entry for " + AspectRatioX::Name(cls) + " and none for Aspect9by16");
    return;
  }
  eng::Log::Info(eng::Str("Current Aspect Ratio = ", AspectRatioX::Name(cls), " , Cam Size : ", d->cameraSize,
                          " , Scaler : ", d->canvasScaleFactor, " , Y Pos : ", d->gamePlayPosY));
  camera->orthographicSize = d->cameraSize;
  // Only the height is set; the horizontal position stays as the scene has it. The pause button
  // below gets both x and y.
  if (gamePlayRect) gamePlayRect->anchoredPosition.y = d->gamePlayPosY;
  if (multiplier) multiplier->localPosition.y = d->multiplierPosY;
  if (pauseBottomButton) pauseBottomButton->anchoredPosition = {d->pauseBottomButtonPos.x, d->pauseBottomButtonPos.y};
  eng::CanvasScaler* scaler = canvas ? canvas->GetComponent<eng::CanvasScaler>() : nullptr;
  if (scaler) scaler->matchWidthOrHeight = d->canvasScaleFactor;
  eng::Vec2 at = gamePlayRect ? gamePlayRect->anchoredPosition : eng::Vec2{};
  eng::Log::Info(eng::Str("Scaler : ", scaler ? scaler->matchWidthOrHeight : 0.0f, ", Anchored pos : (", Fixed(at.x),
                          ", ", Fixed(at.y), ")"));
}

AspectRatioSettings AspectRatioSettings::FromJson(const nlohmann::json& j) {
  AspectRatioSettings s;
  if (!j.is_object()) return s;
  auto it = j.find("AspectRatioData");
  if (it == j.end() || !it->is_array()) return s;
  for (auto& e : *it) {
    if (!e.is_object()) continue;
    AspectDatum d;
    if (auto a = e.find("aspectRatio"); a != e.end()) {
      if (a->is_number_integer()) {
        d.aspectRatio = static_cast<A>(eng::NumberOr(e, "aspectRatio", 0, "AspectRatioSettings"));
      } else if (a->is_string()) {
        auto named = AspectRatioX::FromName(a->get<std::string>());
        if (!named) {
          eng::Log::Warning("AspectRatioSettings: unknown class " + a->get<std::string>());
          // Keeping the entry would leave it with the default class, Aspect9by16, and so let it
          // pose as the fallback for every class that has no entry.
          continue;
        }
        d.aspectRatio = *named;
      }
    }
    // Hands over the field's current value as the fallback, so a missing cameraSize stays at 9.6.
    auto num = [&](const char* key, float& out) {
      out = eng::NumberOr(e, key, out, "AspectRatioSettings");
    };
    num("cameraSize", d.cameraSize);
    num("gamePlayPosY", d.gamePlayPosY);
    num("multiplierPosY", d.multiplierPosY);
    if (auto p = e.find("pauseBottomButtonPos"); p != e.end() && p->is_array()) {
      float v[3] = {0, 0, 0};
      // A short array leaves the rest at 0, so [12, 30] gives 12, 30, 0. Elements after the third
      // are ignored, and one that is no number becomes 0.
      for (std::size_t i = 0; i < 3 && i < p->size(); ++i)
        v[i] = eng::NumberAs<float>((*p)[i]).value_or(0.0f);
      d.pauseBottomButtonPos = {v[0], v[1], v[2]};
    }
    num("canvasScaleFactor", d.canvasScaleFactor);
    s.AspectRatioData.push_back(d);
  }
  return s;
}

// None means the asset did not load. One that loads with the wrong shape gives empty settings
// instead, which UpdateUI ignores.
std::optional<AspectRatioSettings> AspectRatioSettings::Load() {
  auto j = eng::resources::SharedJson("AspectRatioSettings.json");
  if (!j) return std::nullopt;
  return FromJson(*j);
}

}  // namespace cascade
