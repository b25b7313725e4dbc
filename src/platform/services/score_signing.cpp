/*
 * Makes, uses and checks Ed25519 signatures through libsodium, with keys and signatures passed as
 * hexadecimal text. Bytes and Hex convert at the edges, Ready starts the library before its
 * signing calls, and the public functions report failure through an empty or false result.
 */
#include "platform/services/score_signing.hpp"

#include <sodium.h>

#include <vector>

namespace eng::signing {

namespace {

bool Ready() {
  // sodium_init gives 0 the first time, 1 if already done and -1 on failure; the static keeps that
  // one result.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string Hex(const unsigned char* bytes, std::size_t n) {
  // sodium_bin2hex also writes a closing null: 32 bytes need 65 characters, and pop_back leaves
  // 64.
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, n);
  out.pop_back();
  return out;
}

std::optional<std::vector<unsigned char>> Bytes(const std::string& hex, std::size_t n) {
  if (hex.size() != n * 2) return std::nullopt;
  std::vector<unsigned char> out(n);
  std::size_t got = 0;
  // With no end pointer given, a character that is not hexadecimal is an error, not an early stop.
  if (sodium_hex2bin(out.data(), n, hex.data(), hex.size(), nullptr, &got, nullptr) != 0 || got != n)
    return std::nullopt;
  return out;
}

}  // namespace

std::optional<KeyPair> MakeKeyPair() {
  if (!Ready()) return std::nullopt;
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  KeyPair k{Hex(pk, sizeof pk), Hex(sk, sizeof sk)};
  sodium_memzero(sk, sizeof sk);
  return k;
}

std::string Sign(const std::string& message, const std::string& secretKeyHex) {
  auto sk = Bytes(secretKeyHex, crypto_sign_SECRETKEYBYTES);
  if (!Ready() || !sk) return "";
  unsigned char sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       sk->data());
  sodium_memzero(sk->data(), sk->size());
  return Hex(sig, sizeof sig);
}

bool Verify(const std::string& message, const std::string& signatureHex, const std::string& publicKeyHex) {
  auto sig = Bytes(signatureHex, crypto_sign_BYTES);
  auto pk = Bytes(publicKeyHex, crypto_sign_PUBLICKEYBYTES);
  if (!Ready() || !sig || !pk) return false;
  return crypto_sign_verify_detached(sig->data(), reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), pk->data()) == 0;
}

}  // namespace eng::signing
