#pragma once
// How the online leaderboard's requests travel and are signed: a thread with
// cpp-httplib and libsodium on the desktop (score_transport_http.cpp), fetch
// and WebCrypto in the browser (backends/web). Answers and signatures come
// back on the main thread, at Pump().
#include <functional>
#include <memory>
#include <string>

namespace eng {

class ScoreTransport {
 public:
  // status 0: no answer (unreachable, timed out).
  using Answered = std::function<void(int status, const std::string& body)>;
  using Signed = std::function<void(const std::string& signatureHex)>;
  virtual ~ScoreTransport() = default;
  // body null: a GET.
  virtual void Request(const std::string& host, int port, const std::string& path, const std::string* body,
                       Answered done) = 0;
  // The install's public key in hexadecimal, made at first use; empty while
  // it is being made or when it cannot be.
  virtual std::string PublicKey() = 0;
  virtual void Sign(const std::string& message, Signed done) = 0;
  // Forgets the key read: the data folder changed.
  virtual void Reset() = 0;
  virtual void Pump() = 0;
};

std::unique_ptr<ScoreTransport> MakeScoreTransport();

}  // namespace eng
