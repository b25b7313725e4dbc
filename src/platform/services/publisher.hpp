#pragma once
// The publisher SDK, analytics and device facts the game calls. The local
// service writes every event as a JSON line to "events.jsonl" in the data
// folder; offline there are no adverts and no cross-promotion.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/service_slot.hpp"

namespace eng {

class LocalPublisher;

class PublisherSdk : public ServiceSlot<PublisherSdk, LocalPublisher> {
 public:
  virtual ~PublisherSdk() = default;
  virtual void GameStarted(const std::string& level) = 0;  // empty: the variant without a level
  virtual void GameFinished(bool levelCompleted, int score, const std::string& level) = 0;
  virtual void GameFinished(int score) = 0;
  virtual void CustomEvent(const std::string& name, const std::string& value) = 0;
  virtual void DesignEvent(const std::string& name) = 0;  // analytics
  virtual bool IsRewardedVideoAvailable() = 0;
  // Calls done(true) when the advert was watched to the end.
  virtual void ShowRewardedVideo(std::function<void(bool)> done) = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  virtual void ShowConsentBanner() = 0;
  virtual bool ConsentApplies() = 0;
  virtual void ShowCrossPromo() = 0;
  virtual void HideCrossPromo() = 0;
  virtual std::string CohortName() = 0;
  virtual bool InternetReachable() = 0;  // device fact
};

class LocalPublisher : public PublisherSdk {
 public:
  void GameStarted(const std::string& level) override;
  void GameFinished(bool levelCompleted, int score, const std::string& level) override;
  void GameFinished(int score) override;
  void CustomEvent(const std::string& name, const std::string& value) override;
  void DesignEvent(const std::string& name) override;
  bool IsRewardedVideoAvailable() override { return false; }
  void ShowRewardedVideo(std::function<void(bool)> done) override;
  void ShowBanner() override { Record("banner", "show"); }
  void HideBanner() override { Record("banner", "hide"); }
  void ShowConsentBanner() override { Record("consent", "show"); }
  bool ConsentApplies() override { return false; }
  void ShowCrossPromo() override { Record("crossPromo", "show"); }
  void HideCrossPromo() override { Record("crossPromo", "hide"); }
  std::string CohortName() override;
  bool InternetReachable() override { return false; }

  // Every event of this run, in order ("kind:detail"), for tests.
  const std::vector<std::string>& events() const { return events_; }
  int cohortRequests() const { return cohortRequests_; }

 private:
  void Record(const std::string& kind, const std::string& detail);
  std::vector<std::string> events_;
  int cohortRequests_ = 0;
};

}  // namespace eng
