#include "platform/services/publisher_settings.hpp"
#include "platform/files/json_number.hpp"

#include <map>
#include <memory>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/files/resources.hpp"

namespace eng {

namespace {

// Keyed by the file, so another assets folder is another resource.
std::map<std::string, std::unique_ptr<PublisherSettings>>& Loaded() {
  static std::map<std::string, std::unique_ptr<PublisherSettings>> loaded;
  return loaded;
}

}  // namespace

void PublisherSettings::UnloadAll() { Loaded().clear(); }

PublisherSettings* PublisherSettings::Load(const std::string& name) {
  auto& loaded = Loaded();
  const std::string file = name + ".json";
  const std::string key = files::Join(resources::AssetsFolder(), file);
  if (auto it = loaded.find(key); it != loaded.end()) return it->second.get();
  // A missing asset is the caller's to report, once, in its own words.
  if (!files::Exists(key)) return nullptr;
  auto j = resources::LoadJson(file);
  if (!j || !j->is_object()) return nullptr;
  auto settings = std::make_unique<PublisherSettings>();
  if (auto share = j->find("UserPercentPerCohort"); share != j->end()) {
    settings->UserPercentPerCohort = NumberOr(*j, "UserPercentPerCohort", settings->UserPercentPerCohort, file);
  }
  return (loaded[key] = std::move(settings)).get();
}

}  // namespace eng
