// The browser's leaderboard requests: fetch (with a 30 s abort) and WebCrypto's
// Ed25519, with the install's key in the data folder in the desktop's format
// (libsodium's secret is the seed then the public key, WebCrypto's JWK the two
// apart). Promises settle on the page's one thread; their answers wait for Pump.
#include <emscripten.h>

#include <deque>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/services/score_server.hpp"
#include "platform/services/score_transport.hpp"

namespace eng {

namespace {

using json = nlohmann::json;

// Sends leaderboard requests and signs messages through browser promises, matching each answer to
// its C++ callback by a number. Request and Sign store the callback under a new id and start the
// JavaScript, which later calls an exported cascade_score function; that one reaches the transport
// through g_transport. The callback then moves to ready_ and runs at the next Pump. PublicKey has
// to return a key before Sign is of use, since it is what loads secret_ or starts making one. A
// failed request answers with status 0 and an empty body, a failed signature with an empty string.
EM_JS(void, FetchStart, (int id, const char* url, const char* body), {
  var init = {};
  if (body) init = {method: "POST", headers: {"Content-Type": "application/json"}, body: UTF8ToString(body)};
  var ctl = new AbortController();
  var timer = setTimeout(function() { ctl.abort(); }, 30000);
  init.signal = ctl.signal;
  fetch(UTF8ToString(url), init)
      .then(function(r) { return r.text().then(function(t) { return [r.status, t]; }); })
      .catch(function() { return [0, ""]; })
      .then(function(a) {
        // Cleared only here, after the body has been read or the request has failed, so the 30
        // seconds cover the download too.
        clearTimeout(timer);
        // lengthBytesUTF8 leaves out the closing zero, hence the 1. The buffer lives only until
        // _free, so the exported function must copy the text before it returns.
        var n = lengthBytesUTF8(a[1]) + 1, p = _malloc(n);
        stringToUTF8(a[1], p, n);
        Module._cascade_score_answer(id, a[0], p);
        _free(p);
      });
});

// Answers with the secret (seed then public key) in hexadecimal, empty when the browser has no Ed25519.
EM_JS(void, KeyMake, (int id), {
  var hex = function(b64) {
    // JWK uses the URL form of base64, while atob wants plus and slash (character 47). The missing
    // padding is accepted by atob.
    var s = atob(b64.split("-").join("+").split("_").join(String.fromCharCode(47))), out = "";
    // The leading zero keeps two digits a byte (5 becomes 05); without it the secret could fall
    // short of the 128 digits KeyMade checks for.
    for (var i = 0; i < s.length; ++i) out += ("0" + s.charCodeAt(i).toString(16)).slice(-2);
    return out;
  };
  var done = function(text) {
    var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
    stringToUTF8(text, p, n);
    Module._cascade_score_key(id, p);
    _free(p);
  };
  try {
    // The key must be extractable (true), or exportKey would refuse it.
    crypto.subtle.generateKey({name: "Ed25519"}, true, ["sign", "verify"])
        .then(function(k) { return crypto.subtle.exportKey("jwk", k.privateKey); })
        .then(function(jwk) { done(hex(jwk.d) + hex(jwk.x)); })
        .catch(function() { done(""); });
  } catch (e) {
    // Where crypto.subtle is undefined, the call throws before there is a promise, so the catch on
    // the chain would not see it.
    done("");
  }
});

// The message is copied out of the heap with slice, because signing happens after this call
// returns, when the caller's string may be gone. Its length is passed along, so zero bytes in it
// are kept.
EM_JS(void, SignStart, (int id, const char* secret, const char* message, int length), {
  var b64 = function(h) {
    var s = "";
    for (var i = 0; i < h.length; i += 2) s += String.fromCharCode(parseInt(h.substr(i, 2), 16));
    return btoa(s).split("+").join("-").split(String.fromCharCode(47)).join("_").split("=").join("");
  };
  var h = UTF8ToString(secret), bytes = HEAPU8.slice(message, message + length);
  var done = function(text) {
    var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
    stringToUTF8(text, p, n);
    Module._cascade_score_signed(id, p);
    _free(p);
  };
  try {
    // The first 64 digits are the 32 byte seed, the rest the public key, in the order KeyMake
    // joined them.
    var jwk = {kty: "OKP", crv: "Ed25519", d: b64(h.slice(0, 64)), x: b64(h.slice(64)), ext: true};
    crypto.subtle.importKey("jwk", jwk, {name: "Ed25519"}, false, ["sign"])
        .then(function(key) { return crypto.subtle.sign({name: "Ed25519"}, key, bytes); })
        .then(function(sig) {
          var v = new Uint8Array(sig), out = "";
          for (var i = 0; i < v.length; ++i) out += ("0" + v[i].toString(16)).slice(-2);
          done(out);
        })
        .catch(function() { done(""); });
  } catch (e) {
    done("");
  }
});

class FetchTransport;
// The exported functions get only an id, so they find the transport here. It is null once the
// transport is destroyed, and answers that arrive later are dropped.
FetchTransport* g_transport = nullptr;

class FetchTransport : public ScoreTransport {
 public:
  FetchTransport() { g_transport = this; }
  ~FetchTransport() override { g_transport = nullptr; }

  void Request(const std::string& host, int port, const std::string& path, const std::string* body,
               Answered done) override {
    int id = ++next_;
    answers_[id] = std::move(done);
    std::string url = "http://" + host + ":" + std::to_string(port) + path;
    FetchStart(id, url.c_str(), body ? body->c_str() : nullptr);
  }

  // Looks in memory, then in the key file, and otherwise starts making a key and returns an empty
  // string; the caller has to ask again later.
  std::string PublicKey() override {
    if (!secret_.empty()) return secret_.substr(64);
    auto text = files::ReadAll(ScoreServer::KeyPath());
    // Parsing without exceptions turns broken text into a value that is not an object, so it
    // counts as no key and a new one is made.
    json j = text ? json::parse(*text, nullptr, false) : json();
    if (j.is_object() && j.value("secret", "").size() == 128) {
      secret_ = j["secret"];
      return secret_.substr(64);
    }
    // Calls made while a key is on its way must not start another, which would replace the first
    // in the file.
    if (!making_) {
      making_ = true;
      KeyMake(++next_);
    }
    return "";
  }

  void Sign(const std::string& message, Signed done) override {
    int id = ++next_;
    signs_[id] = std::move(done);
    SignStart(id, secret_.c_str(), message.data(), static_cast<int>(message.size()));
  }

  // Forgets the key in memory only; the next PublicKey reads the file again.
  void Reset() override { secret_.clear(); }
  void Pump() override {
    std::deque<std::function<void()>> ready;
    // Swapped out first, so each callback runs once, and answers to requests made by a callback
    // wait for a later Pump.
    ready.swap(ready_);
    for (auto& r : ready) r();
  }

  void Answer(int id, int status, std::string body) {
    auto it = answers_.find(id);
    if (it == answers_.end()) return;
    auto done = std::move(it->second);
    answers_.erase(it);
    ready_.push_back([done, status, body] { done(status, body); });
  }
  void KeyMade(const std::string& secret) {
    // Cleared on failure as well, so a later PublicKey tries again.
    making_ = false;
    if (secret.size() != 128) {
      Log::Warning("Leaderboard: this browser cannot make an Ed25519 key; nothing is sent");
      return;
    }
    files::AtomicWrite(ScoreServer::KeyPath(), json{{"public", secret.substr(64)}, {"secret", secret}}.dump());
    secret_ = secret;
  }
  void Signed(int id, std::string signature) {
    auto it = signs_.find(id);
    if (it == signs_.end()) return;
    auto done = std::move(it->second);
    signs_.erase(it);
    ready_.push_back([done, signature] { done(signature); });
  }

 private:
  int next_ = 0;
  bool making_ = false;
  std::string secret_;
  std::map<int, Answered> answers_;
  // The full name is needed because Signed alone is the member function here.
  std::map<int, ScoreTransport::Signed> signs_;
  std::deque<std::function<void()>> ready_;
};

}  // namespace

std::unique_ptr<ScoreTransport> MakeScoreTransport() { return std::make_unique<FetchTransport>(); }

}  // namespace eng

// Called by name from the JavaScript above; EMSCRIPTEN_KEEPALIVE stops the linker from removing it
// as unused.
extern "C" EMSCRIPTEN_KEEPALIVE void cascade_score_answer(int id, int status, const char* body) {
  if (eng::g_transport) eng::g_transport->Answer(id, status, body);
}
extern "C" EMSCRIPTEN_KEEPALIVE void cascade_score_key(int, const char* secret) {
  if (eng::g_transport) eng::g_transport->KeyMade(secret);
}
extern "C" EMSCRIPTEN_KEEPALIVE void cascade_score_signed(int id, const char* signature) {
  if (eng::g_transport) eng::g_transport->Signed(id, signature);
}
