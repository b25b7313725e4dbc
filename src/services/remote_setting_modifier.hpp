#pragma once
// Forwards the remotely configured analytics share per cohort into the
// publisher SDK's settings. One lives in each scene, so an update that comes
// while either is loaded reaches the SDK.
#include <string>

#include "platform/core/component.hpp"

namespace eng {
struct PublisherSettings;
}

namespace cascade {

class RemoteSettingModifier : public eng::Component {
 public:
  // Filled by the remote-settings service, each from its key below.
  float UserPercent = 0;
  float UserPecentPerCohort = 0;
  float UserPercentForPeople = 0;

  // The remote keys of the three fields: the service's mapping.
  std::string userPercentKey = "user_percent";
  std::string userPercentPerCohortKey = "user_percent_per_cohort";
  std::string userPercentForPeopleKey = "user_percent_for_people";

  static inline const std::string kSettingsResource = "MarloxSettings";

  void Start() override;
  void OnDestroy() override;
  void OnRemoteUpdate();

  // The loaded publisher SDK settings; null when the resource was missing.
  eng::PublisherSettings* settings() const { return settings_; }

 private:
  void ReadRemoteValues();
  eng::PublisherSettings* settings_ = nullptr;
};

// A float in the current culture's default form: up to 7 significant digits,
// the culture's decimal mark, exponent form below 0.0001 and from 1E+07.
std::string FormatFloatDefault(float value);

}  // namespace cascade
