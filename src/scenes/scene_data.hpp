#pragma once
// A scene's data ("scenes/<name>.json"), handed to every builder of that
// scene. The file is parsed once and kept while it is unchanged; sections are
// views into that tree, so a builder reading them copies nothing.
//
// Two ways to read it:
//  - Get<T>(key): a builder's own struct (layout, sizes, durations) declared
//    with SCENE_DATA_STRUCT, so its defaults live in the struct alone.
//  - Override(key, field): a component's field; the component's initialiser
//    stays unless the data sets the key, so builders never restate a default.
// A value of the wrong kind keeps the default and warns: no exception leaves.
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"
#include "platform/core/math.hpp"
#include "platform/files/json_number.hpp"

// Declares how a builder's own struct reads from scene data: each field the
// data has, and a number only when it fits the field (a field the data gets
// wrong keeps its default, with a warning).
#define SCENE_DATA_FIELD(field) ::cascade::ReadSceneField(nlohmann_json_j, #field, nlohmann_json_t.field);
#define SCENE_DATA_STRUCT(Type, ...)                                                                      \
  [[maybe_unused]] inline void to_json(nlohmann::json& nlohmann_json_j, const Type& nlohmann_json_t) {       \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                                \
  }                                                                                                       \
  [[maybe_unused]] inline void from_json(const nlohmann::json& nlohmann_json_j, Type& nlohmann_json_t) {     \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(SCENE_DATA_FIELD, __VA_ARGS__))                                \
  }

namespace cascade {

template <class T>
void ReadSceneField(const nlohmann::json& j, const char* key, T& field) {
  if (!j.is_object()) throw std::invalid_argument("not an object but " + j.dump());
  auto it = j.find(key);
  if (it == j.end()) return;
  if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
    field = eng::NumberOr(j, key, field, "Scene data");
  } else {
    it->get_to(field);
  }
}

class SceneData {
 public:
  SceneData();  // empty
  explicit SceneData(nlohmann::json j)
      : tree_(std::make_shared<const nlohmann::json>(std::move(j))), j_(tree_.get()) {}
  // Loads "scenes/<name>.json"; an absent or broken file gives empty data.
  static SceneData Load(const std::string& name);
  // Called with the scene name on every Load (null: none); for tests and tools.
  using LoadHook = std::function<void(const std::string& name)>;
  static void SetLoadHook(LoadHook hook);

  // The section under key; empty data when absent.
  SceneData operator[](const std::string& key) const;
  // The sections of an array, in order (none when it is not an array).
  std::vector<SceneData> Items() const;
  bool Has(const std::string& key) const { return j_->is_object() && j_->contains(key); }
  const nlohmann::json& json() const { return *j_; }

  template <class T>
  T Get(const std::string& key) const {
    T out{};
    if (Has(key)) Read(j_->at(key), key, out);
    return out;
  }
  // The whole section as T (T's defaults when it is not an object).
  template <class T>
  T As() const {
    T out{};
    if (j_->is_object()) Read(*j_, "section", out);
    return out;
  }
  // Sets field from key when the data has it in the right kind; true if set.
  template <class T>
  bool Override(const std::string& key, T& field) const {
    return Has(key) && Read(j_->at(key), key, field);
  }
  // A struct that names its keys (Fields(read)), each field overridden as above.
  template <class Tuning>
  Tuning Fields() const {
    Tuning t;
    const SceneData& section = *this;
    t.Fields([&section](const char* key, auto& field) { section.Override(key, field); });
    return t;
  }

 private:
  template <class T>
  static bool Read(const nlohmann::json& j, const std::string& key, T& field) {
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
      if (auto v = eng::NumberAs<T>(j)) {
        field = *v;
        return true;
      }
      eng::Log::Warning("Scene data: " + key + " is " + j.dump() + ", not a number in range; keeping the built-in value");
      return false;
    }
    try {
      T v = j.get<T>();
      field = std::move(v);
      return true;
    } catch (const std::exception& e) {
      eng::Log::Warning("Scene data: " + key + " unreadable (" + e.what() + "); keeping the built-in value");
      return false;
    }
  }
  // A part of tree's.
  SceneData(std::shared_ptr<const nlohmann::json> tree, const nlohmann::json& part)
      : tree_(std::move(tree)), j_(&part) {}
  std::shared_ptr<const nlohmann::json> tree_;  // kept alive while a section is held
  const nlohmann::json* j_;
};

// Overrides of a template's component, read once and applied to every copy
// made from the template: the data's values over the component's initialisers.
template <class C>
class Overrides {
 public:
  explicit Overrides(SceneData data) : data_(std::move(data)) {}
  template <class T>
  Overrides& Field(const std::string& key, T C::*member) {
    T value{};
    if (data_.Override(key, value)) setters_.push_back([member, value](C& c) { c.*member = value; });
    return *this;
  }
  void ApplyTo(C& c) const {
    for (auto& set : setters_) set(c);
  }

 private:
  SceneData data_;
  std::vector<std::function<void(C&)>> setters_;
};

}  // namespace cascade

// Vectors are arrays of numbers; colours are "#RRGGBB[AA]" or [r, g, b(, a)] in 0..1.
namespace nlohmann {
template <>
struct adl_serializer<eng::Vec2> {
  static void to_json(json& j, const eng::Vec2& v) { j = {v.x, v.y}; }
  static void from_json(const json& j, eng::Vec2& v);
};
template <>
struct adl_serializer<eng::Vec3> {
  static void to_json(json& j, const eng::Vec3& v) { j = {v.x, v.y, v.z}; }
  static void from_json(const json& j, eng::Vec3& v);
};
template <>
struct adl_serializer<eng::Color> {
  static void to_json(json& j, const eng::Color& c) { j = {c.r, c.g, c.b, c.a}; }
  static void from_json(const json& j, eng::Color& c);
};
}  // namespace nlohmann
