#pragma once
// The publisher SDK, analytics and device facts the game calls. The local
// service writes every event as a JSON line to "events.jsonl" in the data
// folder, and plays a rewarded "video" of its own: a few seconds of countdown
// that a registered presenter draws, with no network and no outside content.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/services/service_slot.hpp"

namespace eng {

class LocalPublisher;
class GameObject;

class PublisherSdk : public ServiceSlot<PublisherSdk, LocalPublisher> {
 public:
  virtual ~PublisherSdk() = default;
  virtual void GameStarted(const std::string& level) = 0;  // empty: the variant without a level
  virtual void GameFinished(bool levelCompleted, int score, const std::string& level) = 0;
  virtual void GameFinished(int score) = 0;
  virtual void CustomEvent(const std::string& name, const std::string& value) = 0;
  virtual void DesignEvent(const std::string& name) = 0;  // analytics
  virtual bool IsRewardedVideoAvailable() = 0;
  // Calls done(true) when the advert was watched to the end, done(false) when
  // it was closed early or there was none to show. May throw, as SDKs do.
  virtual void ShowRewardedVideo(std::function<void(bool)> done) = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  // Whether an advert banner is on screen now (the strip under the board backs it).
  virtual bool BannerOnScreen() { return false; }
  virtual void ShowConsentBanner() = 0;
  virtual bool ConsentApplies() = 0;
  // Opens the consent settings; closed runs once the player has answered or
  // left them.
  virtual void OpenConsentSettings(std::function<void()> closed) {
    if (closed) closed();
  }
  virtual void ShowCrossPromo() = 0;
  virtual void HideCrossPromo() = 0;
  virtual std::string CohortName() = 0;
  virtual bool InternetReachable() = 0;  // device fact
};

// How the local service behaves: an advert to show, none, no internet at
// all, or an SDK that throws when asked to show one.
enum class AdsMode { available, unavailable, offline, failing };
const char* AdsModeName(AdsMode mode);
std::optional<AdsMode> AdsModeNamed(std::string_view name);
// "available, unavailable, offline, failing", for messages.
std::string AdsModeNames();

// Draws the local advert while it runs. A floor above registers one; it reads
// the running advert from the publisher it was handed and may close it.
class AdvertPresenter : public Component {
 public:
  virtual void Present(LocalPublisher& from) = 0;
  virtual void Dismiss() = 0;
  // A running advert is presented at once.
  static void Register(AdvertPresenter* presenter);
  static AdvertPresenter* Registered() { return registered_.get(); }

 private:
  static inline Ref<AdvertPresenter> registered_;
};

// Asks the consent question for the local service: a floor above registers a
// panel, which calls answer(true) to allow personalised adverts and analytics,
// answer(false) to refuse them, or closes with no answer.
class ConsentPresenter : public Component {
 public:
  virtual void Ask(std::function<void(std::optional<bool>)> answer) = 0;
  static void Register(ConsentPresenter* presenter) { registered_ = presenter; }
  static ConsentPresenter* Registered() { return registered_.get(); }

 private:
  static inline Ref<ConsentPresenter> registered_;
};

class LocalPublisher : public PublisherSdk {
 public:
  ~LocalPublisher() override;
  void GameStarted(const std::string& level) override;
  void GameFinished(bool levelCompleted, int score, const std::string& level) override;
  void GameFinished(int score) override;
  void CustomEvent(const std::string& name, const std::string& value) override;
  void DesignEvent(const std::string& name) override;
  bool IsRewardedVideoAvailable() override;
  void ShowRewardedVideo(std::function<void(bool)> done) override;
  void ShowBanner() override { Record("banner", "show"); }
  void HideBanner() override { Record("banner", "hide"); }
  // Asks the question when the consent rules apply and it has no answer yet.
  void ShowConsentBanner() override;
  bool ConsentApplies() override { return consentApplies; }
  void OpenConsentSettings(std::function<void()> closed) override;
  // The player's answer, kept under the preference "Consent" (1 allowed, 0
  // refused); none until asked. Analytics events are not written while refused.
  std::optional<bool> Consent() const;
  void SetConsent(bool allowed);
  // Whether the consent rules apply to this player (a region's law); the local
  // service says no unless told.
  bool consentApplies = false;
  void ShowCrossPromo() override { Record("crossPromo", "show"); }
  void HideCrossPromo() override { Record("crossPromo", "hide"); }
  std::string CohortName() override;
  bool InternetReachable() override { return mode_ != AdsMode::offline; }

  // The installed service when it is a local one, else null.
  static LocalPublisher* Current();

  AdsMode mode() const { return mode_; }
  // Logs the change; the game sees it at its next availability poll.
  void SetMode(AdsMode mode);
  // Hears every change of mode (a recorder writing down the network the game met).
  static inline std::function<void(AdsMode)> onModeSet;

  // The running advert. It holds the engine's scaled clock still, so nothing
  // under it moves on, and counts down on the unscaled one.
  float advertSeconds = 5;
  bool AdvertShowing();
  float AdvertSecondsLeft();
  // The player leaves early: no reward.
  void CloseAdvert();
  // One step of the countdown; the advert's clock object calls it.
  void TickAdvert(float seconds);

  // Every event of this run, in order ("kind:detail"), for tests.
  const std::vector<std::string>& events() const { return events_; }
  int cohortRequests() const { return cohortRequests_; }
  // The cohort the SDK would put this player in; none unless set.
  void SetCohort(std::string name) { cohort_ = std::move(name); }
  const std::string& cohort() const { return cohort_; }

 private:
  void Record(const std::string& kind, const std::string& detail);
  void FinishAdvert(bool watched);
  void DropStaleAdvert();
  std::vector<std::string> events_;
  int cohortRequests_ = 0;
  std::string cohort_;
  AdsMode mode_ = AdsMode::available;
  struct Advert {
    std::function<void(bool)> done;
    float left = 0;
    float savedTimeScale = 1;
    Ref<GameObject> clock;  // lives across scene loads; gone with the engine
  };
  std::optional<Advert> advert_;
};

}  // namespace eng
