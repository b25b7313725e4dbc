// The desktop's leaderboard requests: cpp-httplib on a thread of its own (a
// slow server never holds up a frame), signed with libsodium by a key kept in
// the data folder.
#include <httplib.h>
#include <sys/stat.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/services/score_server.hpp"
#include "platform/services/score_signing.hpp"
#include "platform/services/score_transport.hpp"

namespace eng {

namespace {

using json = nlohmann::json;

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
      httplib::Client c(host, port);
      c.set_connection_timeout(3);
      c.set_read_timeout(30);
      c.set_write_timeout(10);
      auto r = sent ? c.Post(path.c_str(), *sent, "application/json") : c.Get(path.c_str());
      int status = r ? r->status : 0;
      std::string text = r ? r->body : "";
      std::lock_guard inner(mutex_);
      answers_.push_back([done, status, text] { done(status, text); });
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
  std::deque<std::function<void()>> jobs_, answers_;
};

}  // namespace

std::unique_ptr<ScoreTransport> MakeScoreTransport() { return std::make_unique<HttpTransport>(); }

}  // namespace eng
