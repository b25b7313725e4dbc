#pragma once
// The storage under PreferenceStore, one kind per format; the store above it
// batches a frame's writes and falls back to memory. Private to the store.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/preference_store.hpp"

namespace eng {

class PreferenceBackend {
 public:
  enum class Kind { Int = 0, Float = 1, String = 2 };
  struct Value {
    Kind kind = Kind::Int;
    long long number = 0;  // an int, or a float's bit pattern (so NaN and -0 read back exactly)
    std::string text;      // a string's value
  };

  virtual ~PreferenceBackend() = default;
  virtual std::optional<Value> Get(const std::string& key) const = 0;
  virtual void Set(const std::string& key, Kind kind, long long number, std::string_view text) = 0;
  virtual void Delete(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
  // Holds the writes back until Commit; false when it cannot, and each write
  // then lands by itself.
  virtual bool Begin() = 0;
  virtual void Commit() = 0;
  // After a Commit, when the game says now is a good time (a pause, a quit).
  virtual void Save() {}
  // After a Commit: every committed write survives a power cut once this returns.
  virtual void Sync() {}
};

// Each opens path, or ":memory:" for a store of this run only. An unreadable
// file is moved aside (logged) and a fresh store started; null with reason
// when the path cannot be used at all.
std::unique_ptr<PreferenceBackend> OpenSqliteBackend(const std::string& path, std::string& reason);
std::unique_ptr<PreferenceBackend> OpenFileBackend(const std::string& path, std::string& reason);

// A float as its bit pattern and back (memcpy: the web's library has no std::bit_cast).
inline std::uint32_t FloatBits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}
inline float FloatFromBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Where a damaged store goes: <path>.broken, or .broken.N when that is taken.
std::string BrokenName(const std::string& path);

}  // namespace eng
