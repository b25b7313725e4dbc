// The preference store as one JSON file, for the build without SQLite: loaded
// whole at open, rewritten whole (atomically) when a batch of writes lands.
//
//   {"prefs": [
//   {"key":"HighScore","type":"int","value":8192},
//   {"key":"Theme","type":"string","value":"Neon"},
//   {"key":"Volume","type":"float","value":0.699999988079071}
//   ]}
//
// A float that is not finite keeps its bit pattern ({"bits": N}); a key or
// string that is not UTF-8 is kept as {"hex": "..."}, since JSON text must be.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"
#include "platform/core/target.hpp"
#include "platform/files/files.hpp"
#include "platform/files/json_number.hpp"
#include "platform/store/preference_store_backend.hpp"

#if CASCADE_HAS_THREADS
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace eng {

namespace {

using nlohmann::json;
using Kind = PreferenceBackend::Kind;

constexpr const char* kTypeNames[] = {"int", "float", "string"};  // by Kind

// Strict UTF-8, as the JSON writer checks it: no overlong forms, surrogates
// or code points past U+10FFFF.
bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (n == 0 || c > 0xF4 || i + n >= s.size()) return false;
    std::uint32_t cp = c & (0x3F >> n);
    for (size_t k = 1; k <= n; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

json TextToJson(std::string_view s) {
  if (IsUtf8(s)) return std::string(s);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : s) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return json{{"hex", hex}};
}

std::string TextFromJson(const json& j) {
  if (j.is_string()) return j.get<std::string>();
  const std::string hex = j.at("hex").get<std::string>();
  if (hex.size() % 2) throw std::runtime_error("odd hex text");
  auto nibble = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw std::runtime_error("bad hex digit");
  };
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) out += static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
  return out;
}

#if CASCADE_HAS_THREADS
// Lands the store's file off the game thread: renaming a new file over the
// old one can stall for milliseconds while the file system flushes it. The
// newest text wins; a kill loses only what was still waiting, as a frame's
// uncommitted writes.
class FileWriter {
 public:
  explicit FileWriter(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}
  ~FileWriter() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();  // after what is waiting is written
  }
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  void Post(std::string text) {
    {
      std::lock_guard lock(mutex_);
      pending_ = std::move(text);
    }
    wake_.notify_all();
  }
  // Waits until everything posted is written; false when a write failed since the last call.
  bool Drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !pending_ && !writing_; });
    return !std::exchange(failed_, false);
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return pending_ || stop_; });
      if (!pending_) break;  // stopped, nothing left
      std::string text = std::move(*pending_);
      pending_.reset();
      writing_ = true;
      lock.unlock();
      const bool ok = files::AtomicWrite(path_, text, files::Durability::Unsynced, files::Persist::NoHook);
      lock.lock();
      writing_ = false;
      failed_ = failed_ || !ok;
      idle_.notify_all();
    }
  }

  std::string path_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::optional<std::string> pending_;
  bool writing_ = false, failed_ = false, stop_ = false;
  std::thread thread_;
};
#endif

class FileBackend : public PreferenceBackend {
 public:
  explicit FileBackend(std::string path) : path_(std::move(path)) {}

  std::optional<Value> Get(const std::string& key) const override {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  void Set(const std::string& key, Kind kind, long long number, std::string_view text) override {
    values_[key] = Value{kind, number, std::string(text)};
    Changed();
  }
  void Delete(const std::string& key) override {
    if (values_.erase(key)) Changed();
  }
  void DeleteAll() override {
    values_.clear();
    Changed();
  }
  bool Begin() override { return batching_ = true; }
  // A frame's commit renames a new file into place without a disk sync (a
  // sync each frame stalled it for milliseconds), off the game thread where
  // there are threads: whole after a kill, and synced at the pause.
  void Commit() override {
    batching_ = false;
#if CASCADE_HAS_THREADS
    if (ThreadsAllowed() && path_ != ":memory:") {
      if (!dirty_) return;
      if (!writer_) writer_ = std::make_unique<FileWriter>(path_);
      writer_->Post(Serialize());
      dirty_ = false;
      unsynced_ = true;
      return;
    }
#endif
    Write(files::Durability::Unsynced);
  }
  // What the writer holds is on disk (not yet synced) when this returns.
  void Save() override {
    if (path_ == ":memory:") return;
#if CASCADE_HAS_THREADS
    if (writer_) {
      if (!writer_->Drain()) dirty_ = true;  // logged; written here instead
      files::Persisted();
    }
#endif
    if (dirty_) Write();
  }
  void Sync() override {
    Save();
    if (unsynced_ && path_ != ":memory:" && files::SyncFile(path_)) unsynced_ = false;
  }

  // Fills the store from the file's text; false (with why) when it is not a
  // whole store, and nothing is kept.
  bool Load(const std::string& text, std::string& why) {
    try {
      const json doc = json::parse(text);
      for (const json& e : doc.at("prefs")) {
        std::string key = TextFromJson(e.at("key"));
        const std::string type = e.at("type").get<std::string>();
        const json& value = e.at("value");
        Value v;
        if (type == "int") {
          v.kind = Kind::Int;
          if (!value.is_number_integer()) throw std::runtime_error(Str("not an int: ", key));
          auto n = NumberAs<int>(value);
          if (!n) throw std::runtime_error(Str("out of range: ", key));
          v.number = *n;
        } else if (type == "float") {
          v.kind = Kind::Float;
          std::optional<float> f;
          if (!value.is_object())
            f = NumberAs<float>(value);
          else if (auto bits = NumberAs<std::uint32_t>(value.at("bits")))
            f = FloatFromBits(*bits);
          if (!f) throw std::runtime_error(Str("not a float in range: ", key));
          v.number = FloatBits(*f);
        } else if (type == "string") {
          v.kind = Kind::String;
          v.text = TextFromJson(value);
        } else {
          throw std::runtime_error(Str("unknown type \"", type, "\" of ", key));
        }
        values_[std::move(key)] = std::move(v);
      }
      return true;
    } catch (const std::exception& e) {
      values_.clear();
      why = e.what();
      return false;
    }
  }

  // Lands what changed since the last write; false when the file could not
  // be written (logged; the changes are tried again at the next commit).
  bool Write(files::Durability durability = files::Durability::Synced) {
    if (!dirty_ || path_ == ":memory:") return true;
#if CASCADE_HAS_THREADS
    if (writer_ && !writer_->Drain()) Log::Warning("Preference store: a write behind the game failed; writing again");
#endif
    if (!files::AtomicWrite(path_, Serialize(), durability)) return false;
    dirty_ = false;
    unsynced_ = durability == files::Durability::Unsynced;
    return true;
  }
  void MarkChanged() { dirty_ = true; }

 private:
  void Changed() {
    dirty_ = true;
    if (!batching_) Write();
  }

  std::string Serialize() const {
    // One entry a line: a file a person can read and diff.
    std::string out = "{\"prefs\": [";
    const char* separator = "\n";
    for (const auto& [key, v] : values_) {
      json value;
      if (v.kind == Kind::String) {
        value = TextToJson(v.text);
      } else if (v.kind == Kind::Int) {
        value = static_cast<int>(v.number);
      } else {
        auto bits = static_cast<std::uint32_t>(v.number);
        float f = FloatFromBits(bits);
        // Shortest text that reads back as the same double, so the same float.
        value = std::isfinite(f) ? json(static_cast<double>(f)) : json{{"bits", bits}};
      }
      json entry{{"key", TextToJson(key)}, {"type", kTypeNames[static_cast<int>(v.kind)]},
                 {"value", std::move(value)}};
      out += std::exchange(separator, ",\n");
      out += entry.dump();
    }
    return out + "\n]}\n";
  }

  std::string path_;
  std::map<std::string, Value> values_;
  bool batching_ = false;
  bool dirty_ = false;
  bool unsynced_ = false;
#if CASCADE_HAS_THREADS
  std::unique_ptr<FileWriter> writer_;  // keeps its own copies of the path and the text
#endif
};

}  // namespace

std::unique_ptr<PreferenceBackend> OpenFileBackend(const std::string& path, std::string& reason) {
  auto store = std::make_unique<FileBackend>(path);
  if (path == ":memory:") return store;
  if (files::Exists(path)) {
    auto text = files::ReadAll(path);
    std::string why = "not a regular file";
    if (!text && !files::IsSpecialFile(path)) {
      reason = "not a readable file";
      return nullptr;
    }
    if (text && store->Load(*text, why)) return store;
    const std::string moved = BrokenName(path);
    if (std::rename(path.c_str(), moved.c_str()) != 0) {
      reason = Str("unreadable (", why, ") and could not be moved aside: ", std::strerror(errno));
      return nullptr;
    }
    Log::Error(Str("Preference store unreadable, starting fresh: ", path, ": ", why, "; the file was kept as ", moved));
  }
  // Written now, so a folder that cannot take it is found at open, not at the
  // first commit.
  store->MarkChanged();
  if (!store->Write()) {
    reason = "could not be written";
    return nullptr;
  }
  return store;
}

}  // namespace eng
