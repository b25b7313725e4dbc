#include "platform/services/score_server.hpp"

#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/services/score_signing.hpp"

namespace eng {

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Parsed {
  std::string scheme, host;
  int port = 80;
  bool ok = false;
};

// Only plain http to a host and port: the leaderboard's own URL, never a path to follow.
Parsed ParseUrl(const std::string& url) {
  Parsed p;
  auto at = url.find("://");
  if (at == std::string::npos || url.substr(0, at) != "http") return p;
  std::string rest = url.substr(at + 3);
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.find('/') != std::string::npos) return p;
  auto colon = rest.rfind(':');
  p.host = rest.substr(0, colon);
  if (colon != std::string::npos) {
    try {
      p.port = std::stoi(rest.substr(colon + 1));
    } catch (...) {
      return p;
    }
  }
  p.ok = !p.host.empty() && p.port > 0 && p.port < 65536;
  return p;
}

json LoadQueue() {
  auto text = files::ReadAll(ScoreServer::QueuePath());
  if (!text) return json::array();
  json j = json::parse(*text, nullptr, false);
  if (j.is_array()) return j;
  Log::Error("Leaderboard: " + ScoreServer::QueuePath() + " is broken; kept aside, starting an empty queue");
  files::AtomicWrite(ScoreServer::QueuePath() + ".broken", *text);
  return json::array();
}

}  // namespace

struct ScoreServer::Sender {
  std::mutex mutex;
  std::condition_variable wake;
  std::thread thread;
  bool stop = false;
  std::string url;
  // The queue as the file holds it; the thread sends its head.
  json queue = json::array();
  bool loaded = false;
  std::string key, secret;
  double pause = kFirstRetry;
  Clock::time_point nextTry{};
  struct Heard {
    Outcome outcome;
    json answer;
  };
  std::deque<Heard> heard;
  std::deque<std::function<void()>> reads;        // run on the thread
  std::deque<std::function<void()>> deliveries;   // run at Pump

  void Save() { files::AtomicWrite(QueuePath(), queue.dump()); }

  // The install's key, read or made at first use; the lock is held.
  const std::string& LoadKey() {
    if (!key.empty()) return key;
    auto text = files::ReadAll(KeyPath());
    json j = text ? json::parse(*text, nullptr, false) : json();
    if (j.is_object() && j.value("public", "").size() == 64 && j.value("secret", "").size() == 128) {
      key = j["public"];
      secret = j["secret"];
      return key;
    }
    if (text) Log::Error("Leaderboard: " + KeyPath() + " is broken; this install gets a new key");
    auto made = signing::MakeKeyPair();
    if (!made) return key;
    // The secret is the install's identity: the user's eyes only.
    std::string path = KeyPath();
    if (!files::AtomicWrite(path, json{{"public", made->publicKey}, {"secret", made->secretKey}}.dump())) return key;
    chmod(path.c_str(), S_IRUSR | S_IWUSR);
    key = made->publicKey;
    secret = made->secretKey;
    return key;
  }

  // POSTs or GETs with short timeouts; nothing when the server cannot be reached.
  static std::optional<std::pair<int, json>> Call(const std::string& url, const std::string& path,
                                                  const std::string* body) {
    Parsed p = ParseUrl(url);
    if (!p.ok) return std::nullopt;
    httplib::Client c(p.host, p.port);
    c.set_connection_timeout(3);
    c.set_read_timeout(30);
    c.set_write_timeout(10);
    auto r = body ? c.Post(path.c_str(), *body, "application/json") : c.Get(path.c_str());
    if (!r) return std::nullopt;
    return std::make_pair(r->status, json::parse(r->body, nullptr, false));
  }

  void Run() {
    std::unique_lock lock(mutex);
    while (!stop) {
      if (!reads.empty()) {
        auto read = std::move(reads.front());
        reads.pop_front();
        lock.unlock();
        read();
        lock.lock();
        continue;
      }
      bool due = !queue.empty() && !url.empty() && Clock::now() >= nextTry;
      if (!due) {
        if (queue.empty() || url.empty())
          wake.wait(lock);
        else
          wake.wait_until(lock, nextTry);
        continue;
      }
      json item = queue.front();
      LoadKey();
      std::string target = url, k = key, s = secret;
      lock.unlock();
      std::string name = item.value("name", ""), replay = item.value("replay", "");
      std::string body = json{{"key", k}, {"name", name}, {"replay", replay},
                              {"signature", signing::Sign(signing::ScoreMessage(name, replay), s)}}
                             .dump();
      auto answer = Call(target, "/v1/scores", &body);
      lock.lock();
      Outcome outcome = Outcome::retry;
      json said = answer && answer->second.is_object() ? answer->second : json::object();
      if (answer && answer->first == 200 && said.contains("rank")) outcome = Outcome::ranked;
      // A refusal is for good, but not one for being busy, too fast or broken.
      else if (answer && answer->first >= 400 && answer->first < 500 && answer->first != 408 && answer->first != 429 &&
               said.contains("error"))
        outcome = Outcome::refused;
      if (outcome == Outcome::retry) {
        nextTry = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pause));
        pause = std::min(pause * 2, kLastRetry);
      } else {
        pause = kFirstRetry;
        if (!queue.empty() && queue.front() == item) {
          queue.erase(queue.begin());
          Save();
        }
      }
      heard.push_back({outcome, said});
    }
  }
};

ScoreServer& ScoreServer::Get() {
  static ScoreServer server;
  return server;
}

ScoreServer::ScoreServer() : sender_(std::make_unique<Sender>()) {}

ScoreServer::~ScoreServer() {
  {
    std::lock_guard lock(sender_->mutex);
    sender_->stop = true;
  }
  sender_->wake.notify_all();
  if (sender_->thread.joinable()) sender_->thread.join();
}

std::string ScoreServer::QueuePath() { return files::Join(files::DataFolder(), "leaderboard_queue.json"); }
std::string ScoreServer::KeyPath() { return files::Join(files::DataFolder(), "leaderboard_key.json"); }

void ScoreServer::Configure(const std::string& url) {
  if (!url.empty() && !ParseUrl(url).ok) {
    Log::Error("Leaderboard: " + url + " is not an http://HOST:PORT address; no server");
    url_.clear();
  } else {
    url_ = url;
  }
  std::lock_guard lock(sender_->mutex);
  sender_->url = url_;
  // The queue and the key belong to the data folder in use now.
  sender_->queue = LoadQueue();
  sender_->key.clear();
  sender_->secret.clear();
  sender_->pause = kFirstRetry;
  sender_->nextTry = {};
  if (!url_.empty() && !sender_->thread.joinable()) sender_->thread = std::thread([s = sender_.get()] { s->Run(); });
  sender_->wake.notify_all();
}

std::string ScoreServer::PlayerKey() {
  std::lock_guard lock(sender_->mutex);
  return sender_->LoadKey();
}

void ScoreServer::Submit(const std::string& name, const std::string& replay) {
  if (!configured()) return;
  if (PlayerKey().empty()) {
    Log::Error("Leaderboard: no key for this install; the game is not sent");
    return;
  }
  std::lock_guard lock(sender_->mutex);
  sender_->queue.push_back({{"name", name}, {"replay", replay}});
  sender_->Save();
  sender_->nextTry = {};
  sender_->wake.notify_all();
}

std::size_t ScoreServer::queued() const {
  std::lock_guard lock(sender_->mutex);
  return sender_->queue.size();
}

void ScoreServer::Read(const std::string& path, BoardRead done) {
  if (!configured()) {
    if (done) done(false, json());
    return;
  }
  std::lock_guard lock(sender_->mutex);
  Sender* s = sender_.get();
  std::string url = url_;
  s->reads.push_back([s, url, path, done] {
    auto answer = Sender::Call(url, "/v1/boards/" + path, nullptr);
    bool ok = answer && answer->first == 200 && answer->second.is_object();
    json board = ok ? answer->second : json();
    std::lock_guard inner(s->mutex);
    s->deliveries.push_back([done, ok, board] {
      if (done) done(ok, board);
    });
  });
  s->wake.notify_all();
}

void ScoreServer::Pump() {
  std::deque<Sender::Heard> heard;
  std::deque<std::function<void()>> deliveries;
  {
    std::lock_guard lock(sender_->mutex);
    heard.swap(sender_->heard);
    deliveries.swap(sender_->deliveries);
  }
  for (auto& h : heard)
    if (answered_) answered_(h.outcome, h.answer);
  for (auto& d : deliveries) d();
}

bool ScoreServer::Drain(double seconds) {
  auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < until) {
    Pump();
    {
      std::lock_guard lock(sender_->mutex);
      if (sender_->queue.empty() && sender_->heard.empty()) return true;
      sender_->nextTry = std::min(sender_->nextTry, Clock::now());
    }
    sender_->wake.notify_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Pump();
  return queued() == 0;
}

}  // namespace eng
