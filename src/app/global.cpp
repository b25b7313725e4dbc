#include "app/global.hpp"

#include <chrono>
#include <ctime>
#include <sstream>

#include "app/level_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/services/publisher.hpp"
#include "platform/services/remote_settings.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/event_system.hpp"
#include "services/player_prefs_manager.hpp"

namespace cascade {

eng::Ref<Global> Global::instance;
eGameMode Global::GameMode = eGameMode::regular;

namespace {
// The preference keys store the score only in a regular game: they ask the mode here.
const bool kAnswersGameMode = (PlayerPrefsManager::regularGame = &Global::IsGameModeRegular, true);
}  // namespace

void Global::Awake() {
  if (!instance) {
    instance = this;
    eng::engine().DontDestroyOnLoad(gameObject());
  } else if (instance.get() != this) {
    // Switched off at once so none of its managers starts and registers.
    gameObject()->SetActive(false);
    eng::engine().Destroy(gameObject());
  }
  enableMarloxAB = false;
  if (eng::PlayerPrefs::HasKey(gameSessionKey)) gameSessions = eng::PlayerPrefs::GetInt(gameSessionKey);
}

void Global::Start() {
  eng::engine().targetFrameRate = 120;
  if (!networkCheck_) RestartNetworkAdCheck();
  // Once a launch, as the service does on a device; the scenes' modifiers hear the update.
  eng::RemoteSettings::Get().Fetch();
}

void Global::Update() {
  // The back key closes what is open (a popup, a panel, the advert); with
  // nothing open it leaves the app, and the quit handlers save.
  if (eng::engine().input().GetKeyDown(eng::kBackKey)) {
    auto* events = eng::EventSystem::current();
    if (!(events && events->Back())) eng::engine().Quit();
  }
}

eng::Routine Global::NetworkAdCheck() {
  // Asked at once too: the undo control showed an undo for a second before
  // turning into the advert it really is.
  for (;;) {
    auto& sdk = eng::PublisherSdk::Get();
    MarloxAdAvailable = sdk.InternetReachable() && sdk.IsRewardedVideoAvailable();
    co_await eng::Seconds{networkCheckTimer};
  }
}

void Global::RestartNetworkAdCheck() {
  if (networkCheck_) StopRoutine(*networkCheck_);
  networkCheck_ = StartRoutine(NetworkAdCheck());
}

void Global::GameSessionComplete() {
  ++gameSessions;
  eng::PlayerPrefs::SetInt(gameSessionKey, gameSessions);
}

std::string Global::GenerateUID() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // Ticks of 100 ns since 0001-01-01 00:00 in local time.
  constexpr long long kUnixEpochTicks = 621355968000000000LL;
  long long ticks100ns = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100;
  long long ticks = kUnixEpochTicks + ticks100ns + static_cast<long long>(local.tm_gmtoff) * 10000000LL;
  std::ostringstream out;
  out << std::hex << ticks;
  return out.str();
}

bool Global::UseAB(const std::string& abName) {
  // The switch is cleared at start and never set, so no cohort variant runs
  // and the SDK is not asked.
  if (!instance || !instance->enableMarloxAB) return false;
  return eng::PublisherSdk::Get().CohortName() == abName;
}

void Global::StartGameWithThemeUI() {
  startGameWithThemeUI = true;
  if (levelManager) levelManager->LoadGame();
}

void Global::UpdateCurrencyUI() {
  if (auto* currency = CurrencyRoutes::registered.get()) currency->UpdateCurrencyUI();
}

void Global::UpdateCurrencyUIChunk(int diamondChunk) {
  if (auto* currency = CurrencyRoutes::registered.get()) currency->UpdateCurrencyUIChunk(diamondChunk);
}

}  // namespace cascade
