// The desktop's leaderboard requests: on a thread of its own (a slow server
// never holds up a frame), through the HTTP module that thread loads at its
// first request, signed with libsodium by a key kept in the data folder.
#include <dlfcn.h>
#include <sys/stat.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/files/resources.hpp"
#include "platform/services/http_module.hpp"
#include "platform/services/score_server.hpp"
#include "platform/services/score_signing.hpp"
#include "platform/services/score_transport.hpp"

namespace eng {

namespace {

using json = nlohmann::json;

// The module's entry point, loaded once, on the request thread; null with
// the reason in *why when no copy of the module loads.
decltype(&cascade_http_request) HttpEntry(std::string* why) {
  static std::string failure;
  static const auto entry = []() -> decltype(&cascade_http_request) {
    for (const std::string& file : resources::ModuleFiles(CASCADE_HTTP_MODULE)) {
      void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!module) {
        failure += Str(failure.empty() ? "" : "; ", dlerror());
        continue;
      }
      if (auto* f = reinterpret_cast<decltype(&cascade_http_request)>(dlsym(module, CASCADE_HTTP_ENTRY))) return f;
      failure += Str(failure.empty() ? "" : "; ", file, " has no " CASCADE_HTTP_ENTRY);
    }
    return nullptr;
  }();
  if (!entry) *why = failure;
  return entry;
}

class HttpTransport : public ScoreTransport {
 public:
  ~HttpTransport() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Request(const std::string& host, int port, const std::string& path, const std::string* body,
               Answered done) override {
    std::optional<std::string> sent = body ? std::optional<std::string>(*body) : std::nullopt;
    std::lock_guard lock(mutex_);
    jobs_.push_back([host, port, path, sent, done, this] {
      struct Answer {
        int status = 0;
        std::string text;
      } got;
      std::string why;
      if (auto* request = HttpEntry(&why))
        request(host.c_str(), port, path.c_str(), sent ? sent->data() : nullptr, sent ? sent->size() : 0,
                [](void* context, int status, const char* body, std::size_t length) {
                  *static_cast<Answer*>(context) = {status, std::string(body, length)};
                },
                &got);
      std::lock_guard inner(mutex_);
      answers_.push_back([done, got, why, this] {
        // Said once; the submissions stay queued as for a server that is down.
        if (!why.empty() && !saidNoModule_) {
          saidNoModule_ = true;
          Log::Error("Leaderboard: cannot load " CASCADE_HTTP_MODULE " (" + why + "); nothing can be sent");
        }
        done(got.status, got.text);
      });
    });
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_all();
  }

  std::string PublicKey() override {
    if (!key_.empty()) return key_;
    const std::string path = ScoreServer::KeyPath();
    auto text = files::ReadAll(path);
    json j = text ? json::parse(*text, nullptr, false) : json();
    if (j.is_object() && j.value("public", "").size() == 64 && j.value("secret", "").size() == 128) {
      key_ = j["public"];
      secret_ = j["secret"];
      return key_;
    }
    if (text) Log::Error("Leaderboard: " + path + " is broken; this install gets a new key");
    auto made = signing::MakeKeyPair();
    if (!made) return "";
    // The secret is the install's identity: for its user's eyes only.
    if (!files::AtomicWrite(path, json{{"public", made->publicKey}, {"secret", made->secretKey}}.dump())) return "";
    chmod(path.c_str(), S_IRUSR | S_IWUSR);
    key_ = made->publicKey;
    secret_ = made->secretKey;
    return key_;
  }

  void Sign(const std::string& message, Signed done) override {
    PublicKey();
    done(signing::Sign(message, secret_));
  }

  void Reset() override { key_.clear(), secret_.clear(); }

  void Pump() override {
    std::deque<std::function<void()>> answers;
    {
      std::lock_guard lock(mutex_);
      answers.swap(answers_);
    }
    for (auto& a : answers) a();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (jobs_.empty()) {
        wake_.wait(lock);
        continue;
      }
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::string key_, secret_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  bool stop_ = false;
  bool saidNoModule_ = false;  // main thread only
  std::deque<std::function<void()>> jobs_, answers_;
};

}  // namespace

std::unique_ptr<ScoreTransport> MakeScoreTransport() { return std::make_unique<HttpTransport>(); }

}  // namespace eng
