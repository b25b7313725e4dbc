#include "scenes/scene_data.hpp"

#include "platform/core/log.hpp"
#include "platform/files/resources.hpp"
#include "themes/theme.hpp"

namespace cascade {

SceneData SceneData::Load(const std::string& name) {
  auto j = eng::resources::LoadJson("scenes/" + name + ".json");
  if (!j || !j->is_object()) {
    eng::Log::Error("Scene data " + name + " missing or unreadable: using built-in values");
    return SceneData(nlohmann::json::object());
  }
  return SceneData(std::move(*j));
}

SceneData SceneData::operator[](const std::string& key) const {
  if (Has(key)) return SceneData(j_.at(key));
  return SceneData(nlohmann::json::object());
}

float SceneData::Float(const std::string& key, float def) const {
  return Has(key) && j_.at(key).is_number() ? j_.at(key).get<float>() : def;
}
int SceneData::Int(const std::string& key, int def) const {
  return Has(key) && j_.at(key).is_number() ? j_.at(key).get<int>() : def;
}
bool SceneData::Bool(const std::string& key, bool def) const {
  return Has(key) && j_.at(key).is_boolean() ? j_.at(key).get<bool>() : def;
}
std::string SceneData::String(const std::string& key, const std::string& def) const {
  return Has(key) && j_.at(key).is_string() ? j_.at(key).get<std::string>() : def;
}

namespace {
bool Numbers(const nlohmann::json& a, std::size_t n) {
  if (!a.is_array() || a.size() != n) return false;
  for (auto& v : a)
    if (!v.is_number()) return false;
  return true;
}
}  // namespace

eng::Vec2 SceneData::V2(const std::string& key, eng::Vec2 def) const {
  if (!Has(key) || !Numbers(j_.at(key), 2)) return def;
  auto& a = j_.at(key);
  return {a[0].get<float>(), a[1].get<float>()};
}
eng::Vec3 SceneData::V3(const std::string& key, eng::Vec3 def) const {
  if (!Has(key) || !Numbers(j_.at(key), 3)) return def;
  auto& a = j_.at(key);
  return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}
eng::Color SceneData::Color(const std::string& key, eng::Color def) const {
  eng::Color c = def;
  if (Has(key) && j_.at(key).is_string() && !ParseHexColor(j_.at(key).get<std::string>(), c)) {
    eng::Log::Warning("Scene data: bad colour for " + key);
    return def;
  }
  return c;
}

}  // namespace cascade
