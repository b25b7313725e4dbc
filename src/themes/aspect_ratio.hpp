#pragma once
// Sorts the screen into one of ten aspect classes and applies the hand-tuned
// layout values of that class from the "AspectRatioSettings" asset.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/math.hpp"

namespace eng {
class Camera;
class Canvas;
class RectTransform;
class Transform;
}  // namespace eng

namespace cascade {

class AspectRatioX {
 public:
  enum class AspectRatio : int {
    Aspect9by19_5 = 0,
    Aspect9by19 = 1,
    Aspect9by18 = 2,
    Aspect9by16 = 3,
    Aspect9by16Nav = 4,
    Aspect3by4 = 5,
    Aspect16by9 = 6,
    Aspect16by10 = 7,
    Aspect4by3 = 8,
    Aspect5by4 = 9,
  };
  // ratio = width / height.
  static AspectRatio GetAspectRatio(float ratio);
  static std::string Name(AspectRatio a);
  // By name ("Aspect9by16"); none when unknown.
  static std::optional<AspectRatio> FromName(const std::string& name);
};

class AspectRatioSettings {
 public:
  struct AspectDatum {
    AspectRatioX::AspectRatio aspectRatio = AspectRatioX::AspectRatio::Aspect9by16;
    float cameraSize = 9.6f;
    float gamePlayPosY = 0;
    float multiplierPosY = 0;
    eng::Vec3 pauseBottomButtonPos;
    float canvasScaleFactor = 0.5f;
  };
  std::vector<AspectDatum> AspectRatioData;

  // The entry for a class, else the Aspect9by16 entry; none when even that is missing.
  const AspectDatum* GetAspectRatioDatum(AspectRatioX::AspectRatio aspectRatio) const;
  // Applies the entry for the camera's aspect. Absent targets are skipped.
  void UpdateUI(eng::Camera* camera, eng::Canvas* canvas, eng::RectTransform* gamePlayRect,
                eng::RectTransform* pauseBottomButton, eng::Transform* multiplier) const;

  static AspectRatioSettings FromJson(const nlohmann::json& j);
  // The "AspectRatioSettings" asset; none when it cannot be loaded.
  static std::optional<AspectRatioSettings> Load();
};

}  // namespace cascade
