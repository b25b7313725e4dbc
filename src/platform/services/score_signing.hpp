#pragma once
// Signatures of leaderboard submissions (libsodium; the browser signs with WebCrypto): each install makes an Ed25519 key
// pair at first use and signs what it sends with it, so a score is tied to the
// install that played it and nobody can send in another player's name.
#include <optional>
#include <string>

namespace eng::signing {

struct KeyPair {
  std::string publicKey;  // 32 bytes in lower-case hexadecimal
  std::string secretKey;  // 64 bytes in lower-case hexadecimal
};

std::optional<KeyPair> MakeKeyPair();
// The detached signature in hexadecimal; empty when the key is not one.
std::string Sign(const std::string& message, const std::string& secretKeyHex);
bool Verify(const std::string& message, const std::string& signatureHex, const std::string& publicKeyHex);
// What a submission signs: its display name and its replay, nothing else to misread.
inline std::string ScoreMessage(const std::string& name, const std::string& replay) {
  return "cascade score v1\n" + std::to_string(name.size()) + "\n" + name + "\n" + replay;
}

}  // namespace eng::signing
