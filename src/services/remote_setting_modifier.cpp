#include "services/remote_setting_modifier.hpp"

#include <cstdio>

#include "platform/core/log.hpp"
#include "platform/services/publisher_settings.hpp"
#include "platform/services/remote_settings.hpp"
#include "services/number_display.hpp"

namespace cascade {

// Seven digits hide the noise of widening to double: 0.1f prints as "0.1", and 12345678 as
// "1.234568E+07".
std::string FormatFloatDefault(float value) {
  if (value == 0) return "0";  // no "-0"
  char buf[32];
  // %G at 7 digits switches to exponents exactly where the culture's general form does.
  std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
  std::string text = buf;
  if (auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, NumberCulture::Current().decimalMark);
  return text;
}

void RemoteSettingModifier::Start() {
  settings_ = eng::PublisherSettings::Load(kSettingsResource);
  if (!settings_) eng::Log::Error("Error ! Cannot find " + kSettingsResource + " in Resources");
  // An update that lacks the key leaves the publisher's share as it was.
  else UserPecentPerCohort = settings_->UserPercentPerCohort;
  // Values fetched before this scene came (at launch, or in an earlier scene)
  // raised their update before anyone here listened: take them now.
  if (settings_ && !eng::RemoteSettings::Get().Values().empty()) {
    ReadRemoteValues();
    settings_->UserPercentPerCohort = UserPecentPerCohort;
  }
  eng::RemoteSettings::Get().Updated.Subscribe(
      [this] {
        ReadRemoteValues();
        OnRemoteUpdate();
      },
      this);
}

void RemoteSettingModifier::OnDestroy() {
  eng::RemoteSettings::Get().Updated.UnsubscribeOwner(this);
}

void RemoteSettingModifier::ReadRemoteValues() {
  const auto& remote = eng::RemoteSettings::Get();
  // A key without a remote value leaves its field as it was.
  for (auto [key, field] : {std::pair{&userPercentKey, &UserPercent}, std::pair{&userPercentPerCohortKey, &UserPecentPerCohort},
                            std::pair{&userPercentForPeopleKey, &UserPercentForPeople}})
    if (auto v = remote.GetFloat(*key)) *field = *v;
}

void RemoteSettingModifier::OnRemoteUpdate() {
  // Without settings the fields are still up to date; only the log line and the forwarding are
  // skipped.
  if (!settings_) return;
  eng::Log::Info(" MarloxSettings values updated. User Percent = " + FormatFloatDefault(UserPercent) +
                 ", UserPercentPerChorot =  " + FormatFloatDefault(UserPecentPerCohort) +
                 " UserPercentPerPeople = " + FormatFloatDefault(UserPercentForPeople));
  settings_->UserPercentPerCohort = UserPecentPerCohort;
}

}  // namespace cascade
