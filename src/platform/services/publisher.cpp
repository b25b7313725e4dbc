/*
 * Stands in for a publisher SDK: it records events, keeps the consent answer in the preferences
 * and runs a timed rewarded advert. ShowRewardedVideo stops scaled time and creates a clock object
 * whose updates reach TickAdvert; the countdown's end or CloseAdvert then leads to FinishAdvert,
 * which restores time and reports the result. The optional advert_ is the shared state that says
 * whether an advert runs. Presenters only draw it, so the countdown works without one.
 */
#include "platform/services/publisher.hpp"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/store/player_prefs.hpp"

namespace eng {

namespace {

// Both name lookups and the list for messages read this table, so a new mode needs a row here or
// it prints as "?".
constexpr std::pair<AdsMode, const char*> kModes[] = {{AdsMode::available, "available"},
                                                      {AdsMode::unavailable, "unavailable"},
                                                      {AdsMode::offline, "offline"},
                                                      {AdsMode::failing, "failing"}};

// Steps the running advert on the unscaled clock, whatever the scene.
class AdvertClock : public Component {
 public:
  LocalPublisher* owner = nullptr;
  void Update() override {
    // Ticks only while its owner is the installed service. The pointer is compared before it is
    // used, so a replaced publisher is not called.
    if (owner && PublisherSdk::Installed(owner)) owner->TickAdvert(Engine::Get().time().unscaledDeltaTime);
  }
};

}  // namespace

const char* AdsModeName(AdsMode mode) {
  for (auto& [m, name] : kModes)
    if (m == mode) return name;
  return "?";
}

std::optional<AdsMode> AdsModeNamed(std::string_view name) {
  for (auto& [m, n] : kModes)
    if (name == n) return m;
  return std::nullopt;
}

std::string AdsModeNames() {
  std::string out;
  for (auto& [m, name] : kModes) out += (out.empty() ? "" : ", ") + std::string(name);
  return out;
}

void AdvertPresenter::Register(AdvertPresenter* presenter) {
  registered_ = presenter;
  // A presenter may arrive in the middle of an advert and is then shown it straight away.
  // Registering null just clears the slot.
  if (LocalPublisher* local = LocalPublisher::Current(); presenter && local && local->AdvertShowing())
    presenter->Present(*local);
}

// Restores the time scale and removes the clock, but does not call the advert's done.
LocalPublisher::~LocalPublisher() {
  // Swapped out mid-advert (tests): the clock goes, and so does the pause.
  if (advert_ && advert_->clock && Engine::Exists()) {
    Engine::Get().SetTimeScale(advert_->savedTimeScale);
    Engine::Get().Destroy(advert_->clock.get());
  }
}

LocalPublisher* LocalPublisher::Current() { return dynamic_cast<LocalPublisher*>(&PublisherSdk::Get()); }

void LocalPublisher::Record(const std::string& kind, const std::string& detail) {
  events_.push_back(kind + ":" + detail);
  // Opened in append mode for each event, so earlier lines stay and the stream is closed again
  // before returning.
  std::ofstream out(files::Join(files::DataFolder(), "events.jsonl"), std::ios::app);
  out << nlohmann::json{{"event", kind}, {"detail", detail}}.dump() << "\n";
}

void LocalPublisher::GameStarted(const std::string& level) { Record("gameStarted", level); }

void LocalPublisher::GameFinished(bool levelCompleted, int score, const std::string& level) {
  Record("gameFinished", Str(levelCompleted ? "completed" : "not completed", " score=", score, " level=", level));
}

void LocalPublisher::GameFinished(int score) { Record("gameFinished", Str("score=", score)); }

void LocalPublisher::CustomEvent(const std::string& name, const std::string& value) {
  // An unanswered question is an empty optional, which does not equal false, so events are still
  // recorded until the player refuses.
  if (Consent() == false) return;  // refused: no analytics
  Record("custom", name + "=" + value);
}

void LocalPublisher::DesignEvent(const std::string& name) {
  if (Consent() == false) return;
  Record("design", name);
}

namespace {
constexpr const char* kConsentKey = "Consent";
}  // namespace

std::optional<bool> LocalPublisher::Consent() const {
  // -1 marks a missing preference. Of the stored values only 1 means allowed; 0 or any larger
  // number reads as refused.
  const int v = PlayerPrefs::GetInt(kConsentKey, -1);
  if (v < 0) return std::nullopt;
  return v == 1;
}

void LocalPublisher::SetConsent(bool allowed) {
  PlayerPrefs::SetInt(kConsentKey, allowed ? 1 : 0);
  Record("consent", allowed ? "granted" : "denied");
  Log::Info(allowed ? "Consent: personalised adverts and analytics allowed"
                    : "Consent: personalised adverts and analytics refused");
}

void LocalPublisher::ShowConsentBanner() {
  Record("consent", "show");
  // Tests whether an answer exists, not what it is: a stored refusal is still an answer, so the
  // player is not asked again.
  if (consentApplies && !Consent()) OpenConsentSettings(nullptr);
}

void LocalPublisher::OpenConsentSettings(std::function<void()> closed) {
  ConsentPresenter* p = ConsentPresenter::Registered();
  if (!p) {
    Log::Warning("Consent: no panel to ask with");
    if (closed) closed();
    return;
  }
  // The service may be swapped while the panel is open: the one installed then hears it.
  p->Ask([closed](std::optional<bool> answer) {
    // Closing the panel without an answer leaves the stored consent unchanged, yet closed still
    // runs so the caller can go on.
    if (LocalPublisher* local = Current(); local && answer) local->SetConsent(*answer);
    if (closed) closed();
  });
}

std::string LocalPublisher::CohortName() {
  ++cohortRequests_;
  return cohort_;
}

void LocalPublisher::SetMode(AdsMode mode) {
  mode_ = mode;
  Log::Info(Str("Adverts: ", AdsModeName(mode)));
  if (onModeSet) onModeSet(mode);
}

bool LocalPublisher::IsRewardedVideoAvailable() {
  // One advert at a time; a failing SDK still claims to have one.
  return (mode_ == AdsMode::available || mode_ == AdsMode::failing) && !AdvertShowing();
}

// Has three outcomes: failing mode throws without calling done, no advert to show calls
// done(false) at once, and otherwise done is kept until FinishAdvert.
void LocalPublisher::ShowRewardedVideo(std::function<void(bool)> done) {
  if (mode_ == AdsMode::failing) {
    Record("rewardedVideo", "failed");
    throw std::runtime_error("the advert SDK failed to show a rewarded video");
  }
  if (!IsRewardedVideoAvailable() || !Engine::Exists()) {
    Record("rewardedVideo", "unavailable");
    Log::Info(Str("Rewarded video: none to show (", AdsModeName(mode_), AdvertShowing() ? ", one is showing)" : ")"));
    if (done) done(false);
    return;
  }
  Engine& engine = Engine::Get();
  Advert a;
  a.done = std::move(done);
  a.left = advertSeconds;
  // Must be read before the scale is set to 0 below, or finishing would restore a stopped clock.
  a.savedTimeScale = engine.time().timeScale;
  GameObject* clock = engine.CreateObject("RewardedVideo");
  // Keeps the countdown running if a scene is loaded during the advert.
  engine.DontDestroyOnLoad(clock);
  clock->AddComponent<AdvertClock>().owner = this;
  a.clock = clock;
  // Set before Present is called, because the presenter reads the running advert from this object.
  advert_ = std::move(a);
  engine.SetTimeScale(0);
  Record("rewardedVideo", "show");
  Log::Info(Str("Rewarded video: showing for ", advertSeconds, " s"));
  if (AdvertPresenter* p = AdvertPresenter::Registered()) p->Present(*this);
}

void LocalPublisher::DropStaleAdvert() {
  // The engine that ran it is gone, and with it whoever waited for the reward.
  if (advert_ && !advert_->clock) advert_.reset();
}

bool LocalPublisher::AdvertShowing() {
  DropStaleAdvert();
  return advert_.has_value();
}

float LocalPublisher::AdvertSecondsLeft() { return AdvertShowing() ? advert_->left : 0; }

// With 5 seconds left and steps of 0.5, the tenth call reaches 0 and finishes the advert as
// watched.
void LocalPublisher::TickAdvert(float seconds) {
  if (!AdvertShowing()) return;
  advert_->left -= seconds;
  if (advert_->left <= 0) FinishAdvert(true);
}

void LocalPublisher::CloseAdvert() {
  if (AdvertShowing()) FinishAdvert(false);
}

// Needs a running advert; both callers check AdvertShowing first. The state is moved out and
// cleared before anything else is called, so Dismiss or done already sees no advert showing.
void LocalPublisher::FinishAdvert(bool watched) {
  Advert a = std::move(*advert_);
  advert_.reset();
  if (Engine::Exists()) {
    Engine::Get().SetTimeScale(a.savedTimeScale);
    if (a.clock) Engine::Get().Destroy(a.clock.get());
  }
  if (AdvertPresenter* p = AdvertPresenter::Registered()) p->Dismiss();
  Record("rewardedVideo", watched ? "completed" : "closed");
  Log::Info(watched ? "Rewarded video: watched to the end" : "Rewarded video: closed early");
  // Runs last, when the time scale is back, so a done that starts another advert saves the game's
  // real scale and not 0.
  if (a.done) a.done(watched);
}

}  // namespace eng
