/*
 * Loads named numbers from a JSON file and swaps them in as a whole. Fetch picks the path through
 * Source, FetchFrom reads and parses it, and values_ is replaced only after the entire file has
 * passed. The new values can be read at once through GetFloat, while Updated may follow in a later
 * engine step.
 */
#include "platform/services/remote_settings.hpp"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/files/files.hpp"

namespace eng {

namespace {

// The values of a file's text, or why it cannot be taken.
std::optional<std::map<std::string, float>> Parse(const std::string& text, std::string& why) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    why = "not a JSON object";
    return std::nullopt;
  }
  std::map<std::string, float> values;
  for (auto& [key, value] : j.items()) {
    // All or nothing: half a settings file would mix two configurations.
    double d = value.is_number() ? value.get<double>() : NAN;
    // The NAN stands for any non-number and fails here. So does a number too large for a float,
    // such as 1e39, whose cast would be undefined.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
      why = Str("\"", key, "\" is not a number");
      return std::nullopt;
    }
    values[key] = static_cast<float>(d);
  }
  return values;
}

}  // namespace

std::string LocalRemoteSettings::Source() const {
  return source_.empty() ? files::Join(files::DataFolder(), kFileName) : source_;
}

void LocalRemoteSettings::Fetch() { FetchFrom(Source()); }

bool LocalRemoteSettings::FetchFrom(const std::string& path) {
  auto text = files::ReadAll(path);
  if (!text) {
    Log::Info(Str("Remote settings: no file at ", path, "; the values stay as they are"));
    return false;
  }
  std::string why;
  auto values = Parse(*text, why);
  if (!values) {
    Log::Warning(Str("Remote settings: ", path, " is malformed (", why, "); the values stay as they are"));
    return false;
  }
  // An empty object is valid and clears the values.
  values_ = std::move(*values);
  Log::Info(Str("Remote settings: ", values_.size(), " values from ", path));
  // A real service answers later, on the main thread; so does this one.
  if (Engine::Exists())
    Engine::Get().Invoke([this, alive = std::weak_ptr<int>(life_)] {
      // The weak pointer expires with the service, so the captured this is not used after its
      // destruction.
      if (alive.lock()) Updated.Invoke();
    }, 0);
  else
    Updated.Invoke();
  return true;
}

std::optional<float> LocalRemoteSettings::GetFloat(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace eng
