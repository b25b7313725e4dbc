/*
 * Moves queued games to the leaderboard server one at a time, driven by Pump. Submit appends to a
 * queue whose file is rewritten by Submit and Heard; Pump takes the front game, has the transport
 * sign and post it, and the reply lands in Heard, which drops the game or schedules another try.
 * inFlight_, nextTry_ and pause_ carry that state between calls. Configure has to come first,
 * because Submit and Read send nothing without an address.
 */
#include "platform/services/score_server.hpp"

#include <algorithm>
#include <thread>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/services/score_signing.hpp"
#include "platform/services/score_transport.hpp"

namespace eng {

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Only plain http to a host and port: the leaderboard's own address, no path to follow.
bool ParseUrl(const std::string& url, std::string& host, int& port) {
  auto at = url.find("://");
  if (at == std::string::npos || url.substr(0, at) != "http") return false;
  std::string rest = url.substr(at + 3);
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.find('/') != std::string::npos) return false;
  auto colon = rest.rfind(':');
  host = rest.substr(0, colon);
  port = 80;
  if (colon != std::string::npos) {
    std::string digits = rest.substr(colon + 1);
    // At most five digits keep stoi within int; 99999 gets through here and fails the range test
    // below.
    if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return false;
    port = std::stoi(digits);
  }
  return !host.empty() && port > 0 && port < 65536;
}

json LoadQueue() {
  auto text = files::ReadAll(ScoreServer::QueuePath());
  if (!text) return json::array();
  // With exceptions off, a syntax error gives a discarded value, which is no array and so takes
  // the broken path.
  json j = json::parse(*text, nullptr, false);
  if (j.is_array()) return j;
  Log::Error("Leaderboard: " + ScoreServer::QueuePath() + " is broken; kept aside, starting an empty queue");
  files::AtomicWrite(ScoreServer::QueuePath() + ".broken", *text);
  return json::array();
}

Clock::duration Seconds(double s) { return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)); }

}  // namespace

ScoreServer& ScoreServer::Get() {
  static ScoreServer server;
  return server;
}

ScoreServer::ScoreServer() : transport_(MakeScoreTransport()) {}
ScoreServer::~ScoreServer() = default;

std::string ScoreServer::QueuePath() { return files::Join(files::DataFolder(), "leaderboard_queue.json"); }
std::string ScoreServer::KeyPath() { return files::Join(files::DataFolder(), "leaderboard_key.json"); }

void ScoreServer::SaveQueue() const { files::AtomicWrite(QueuePath(), queue_.dump()); }

void ScoreServer::Configure(const std::string& url) {
  url_.clear();
  if (!url.empty() && !ParseUrl(url, host_, port_))
    Log::Error("Leaderboard: " + url + " is not an http://HOST:PORT address; no server");
  else
    url_ = url;
  // The queue and the key belong to the data folder in use now.
  queue_ = LoadQueue();
  transport_->Reset();
  pause_ = kFirstRetry;
  // A zero time point counts as already due, so the next Pump need not wait out an old pause.
  nextTry_ = {};
}

std::string ScoreServer::PlayerKey() { return transport_->PublicKey(); }

std::string ScoreServer::DefaultName(const std::string& key) { return "Player " + key.substr(0, 4); }

void ScoreServer::Submit(const std::string& name, const std::string& replay) {
  if (!configured()) return;
  queue_.push_back({{"name", name}, {"replay", replay}});
  SaveQueue();
  nextTry_ = {};
}

std::size_t ScoreServer::queued() const { return queue_.size(); }

void ScoreServer::Read(const std::string& path, BoardRead done) {
  if (!configured()) {
    if (done) done(false, json());
    return;
  }
  transport_->Request(host_, port_, "/v1/boards/" + path, nullptr, [done](int status, const std::string& body) {
    // A 200 with a garbled body parses to a discarded value, so done hears false and a null board.
    json board = status == 200 ? json::parse(body, nullptr, false) : json();
    bool ok = board.is_object();
    if (done) done(ok, ok ? board : json());
  });
}

void ScoreServer::Pump() {
  // Delivering answers first lets Heard clear inFlight_, so the next game can leave in this same
  // call.
  transport_->Pump();
  if (inFlight_ || queue_.empty() || !configured() || Clock::now() < nextTry_) return;
  std::string key = transport_->PublicKey();
  if (key.empty()) return;  // still being made
  // Set before Sign, since the desktop transport calls back before Sign returns, and an empty
  // signature clears the flag through Heard.
  inFlight_ = true;
  json item = queue_.front();
  std::string name = item.value("name", ""), replay = item.value("replay", "");
  // The signature covers the name, so the default is filled in before signing; item keeps the
  // empty name and still matches the queue in Heard.
  if (name.empty()) name = DefaultName(key);
  std::string host = host_;
  int port = port_;
  transport_->Sign(signing::ScoreMessage(name, replay), [this, item, key, name, replay, host, port](const std::string& sig) {
    if (sig.empty()) {
      Heard(item, 0, "");
      return;
    }
    std::string body = json{{"key", key}, {"name", name}, {"replay", replay}, {"signature", sig}}.dump();
    transport_->Request(host, port, "/v1/scores", &body,
                        [this, item](int status, const std::string& text) { Heard(item, status, text); });
  });
}

void ScoreServer::Heard(const json& item, int status, const std::string& body) {
  inFlight_ = false;
  json said = json::parse(body, nullptr, false);
  if (!said.is_object()) said = json::object();
  Outcome outcome = Outcome::retry;
  if (status == 200 && said.contains("rank"))
    outcome = Outcome::ranked;
  // A refusal is for good, but not one for being slow or too fast, nor one that says nothing.
  else if (status >= 400 && status < 500 && status != 408 && status != 429 && said.contains("error"))
    outcome = Outcome::refused;
  if (outcome == Outcome::ranked) ++ranked_;
  if (outcome == Outcome::retry) {
    nextTry_ = Clock::now() + Seconds(pause_);
    // Failures in a row wait 2, 4, 8 and so on up to 256, then 300 seconds each.
    pause_ = std::min(pause_ * 2, kLastRetry);
  } else {
    pause_ = kFirstRetry;
    // Configure may have replaced the queue while the request travelled, so the front goes only if
    // it equals the answered game.
    if (!queue_.empty() && queue_.front() == item) {
      queue_.erase(queue_.begin());
      SaveQueue();
    }
  }
  if (answered_) answered_(outcome, said);
}

bool ScoreServer::Drain(double seconds) {
  auto until = Clock::now() + Seconds(seconds);
  while (Clock::now() < until) {
    // Cuts short any pause, so a failed game is tried again on a following pass, about 10 ms
    // later.
    nextTry_ = std::min(nextTry_, Clock::now());
    Pump();
    if (queue_.empty() && !inFlight_) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return queue_.empty();
}

}  // namespace eng
