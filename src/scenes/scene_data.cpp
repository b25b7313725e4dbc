/*
 * Loads a scene's JSON and hands out sections of it without copying. Each section shares ownership
 * of the whole tree and points at its own part, so it stays valid after the SceneData it came from
 * is gone. A missing file or key yields one shared empty object, so lookups can be chained without
 * checks. The converters at the end throw on malformed vectors and colours, which SceneData's
 * readers catch to keep the built-in value.
 */
#include "scenes/scene_data.hpp"

#include <stdexcept>

#include "platform/files/resources.hpp"
#include "themes/theme.hpp"

namespace cascade {

namespace {
SceneData::LoadHook& Hook() {
  static SceneData::LoadHook hook;
  return hook;
}

// Shared by every absent section.
const std::shared_ptr<const nlohmann::json>& EmptyTree() {
  static const auto empty = std::make_shared<const nlohmann::json>(nlohmann::json::object());
  return empty;
}
}  // namespace

SceneData::SceneData() : SceneData(EmptyTree(), *EmptyTree()) {}

void SceneData::SetLoadHook(LoadHook hook) { Hook() = std::move(hook); }

SceneData SceneData::Load(const std::string& name) {
  if (Hook()) Hook()(name);
  auto tree = eng::resources::SharedJson("scenes/" + name + ".json");
  if (!tree || !tree->is_object()) {
    eng::Log::Error("Scene data " + name + " missing or unreadable: using built-in values");
    return SceneData();
  }
  // Refers to the JSON object itself, not to the pointer, so it stays valid when tree is moved
  // from in the next line.
  const nlohmann::json& whole = *tree;
  return SceneData(std::move(tree), whole);
}

SceneData SceneData::operator[](const std::string& key) const {
  if (Has(key)) return SceneData(tree_, j_->at(key));
  return SceneData();
}

std::vector<SceneData> SceneData::Items() const {
  std::vector<SceneData> out;
  if (j_->is_array())
    for (const auto& item : *j_) out.push_back(SceneData(tree_, item));
  return out;
}

}  // namespace cascade

namespace nlohmann {

namespace {
void Numbers(const json& j, std::size_t min, std::size_t max, float* out) {
  if (!j.is_array() || j.size() < min || j.size() > max) throw std::invalid_argument("wants " + std::to_string(min) +
                                                                                      " to " + std::to_string(max) +
                                                                                      " numbers");
  for (std::size_t i = 0; i < j.size(); ++i) {
    auto v = eng::NumberAs<float>(j[i]);
    if (!v) throw std::invalid_argument("wants numbers in range");
    out[i] = *v;
  }
}
}  // namespace

void adl_serializer<eng::Vec2>::from_json(const json& j, eng::Vec2& v) {
  float f[2];
  Numbers(j, 2, 2, f);
  v = {f[0], f[1]};
}

void adl_serializer<eng::Vec3>::from_json(const json& j, eng::Vec3& v) {
  float f[3];
  Numbers(j, 3, 3, f);
  v = {f[0], f[1], f[2]};
}

void adl_serializer<eng::Color>::from_json(const json& j, eng::Color& c) {
  if (j.is_string()) {
    auto parsed = eng::ParseHexColor(j.get<std::string>());
    if (!parsed) throw std::invalid_argument("bad colour " + j.dump());
    c = *parsed;
    return;
  }
  // Numbers writes only the elements present, so a three-number colour keeps the alpha of 1 set
  // here.
  float f[4] = {1, 1, 1, 1};
  Numbers(j, 3, 4, f);
  c = {f[0], f[1], f[2], f[3]};
}

}  // namespace nlohmann
