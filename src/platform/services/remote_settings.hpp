#pragma once
// Remotely configured numbers: key -> value, replaced as a whole by each
// fetch, with an update event raised on the main thread (a later engine
// step; at once when no engine runs).
//
// The local service fetches from a JSON file, an object of key -> number:
// "remote_settings.json" in the data folder, or the file set with SetSource
// (the --remote switch). There is no network. A file that is absent or
// malformed changes nothing, raises no update and logs one line.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/event.hpp"
#include "platform/services/service_slot.hpp"

namespace eng {

class LocalRemoteSettings;

class RemoteSettings : public ServiceSlot<RemoteSettings, LocalRemoteSettings> {
 public:
  virtual ~RemoteSettings() = default;
  // Asks for fresh values; Updated follows when they have come.
  virtual void Fetch() = 0;
  virtual std::optional<float> GetFloat(const std::string& key) const = 0;
  // Every value of the last fetch, for the driver's state.
  virtual std::map<std::string, float> Values() const = 0;

  Event<> Updated;
};

class LocalRemoteSettings : public RemoteSettings {
 public:
  static constexpr const char* kFileName = "remote_settings.json";

  void Fetch() override;
  std::optional<float> GetFloat(const std::string& key) const override;
  std::map<std::string, float> Values() const override { return values_; }

  // Fetches from path from now on; empty goes back to the data folder's file.
  void SetSource(std::string path) { source_ = std::move(path); }
  std::string Source() const;
  // Reads path now; on success the values change and Updated is raised.
  bool FetchFrom(const std::string& path);

 private:
  std::string source_;
  std::map<std::string, float> values_;
  // A pending update is dropped once this service has been replaced.
  std::shared_ptr<int> life_ = std::make_shared<int>();
};

}  // namespace eng
