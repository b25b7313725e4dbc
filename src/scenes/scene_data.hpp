#pragma once
// Reading tuning values from scene data, with the code's own value when a key
// is absent or of the wrong kind.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/math.hpp"

namespace cascade {

class SceneData {
 public:
  SceneData() = default;
  explicit SceneData(nlohmann::json j) : j_(std::move(j)) {}
  // Loads "scenes/<name>.json"; an absent or broken file gives empty data.
  static SceneData Load(const std::string& name);

  SceneData operator[](const std::string& key) const;
  bool Has(const std::string& key) const { return j_.is_object() && j_.contains(key); }
  float Float(const std::string& key, float def) const;
  int Int(const std::string& key, int def) const;
  bool Bool(const std::string& key, bool def) const;
  std::string String(const std::string& key, const std::string& def) const;
  eng::Vec2 V2(const std::string& key, eng::Vec2 def) const;
  eng::Vec3 V3(const std::string& key, eng::Vec3 def) const;
  eng::Color Color(const std::string& key, eng::Color def) const;
  const nlohmann::json& json() const { return j_; }

 private:
  nlohmann::json j_;
};

}  // namespace cascade
