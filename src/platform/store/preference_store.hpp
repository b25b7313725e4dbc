#pragma once
// The persistent key-to-value store for everything the game remembers between
// runs apart from the saved board: ints, floats and strings, in one SQLite file.
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class PreferenceStore {
 public:
  PreferenceStore();
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;
  PreferenceStore(PreferenceStore&& other) noexcept;
  PreferenceStore& operator=(PreferenceStore&& other) noexcept;

  // Opens (or creates) the file; ":memory:" opens a store that lasts only this
  // run. An unreadable file is moved aside to <path>.broken and a fresh store
  // started. False when the file could not be used at all; the store then keeps
  // its values in memory for this run. Using a store never opened does the same.
  bool Open(const std::string& path);
  void Close();
  // While an engine runs, the writes of one frame (a turn's) go in one
  // transaction, committed at that frame's end; without one each write
  // commits at once. Commit lands pending writes now.
  void Commit();
  // Commits, and asks for the journal to be folded into the main file, which
  // a worker thread does: the caller never waits on a disk sync. Close folds
  // what is left before it returns.
  void Save();
  // The file in use; empty when the store fell back to memory.
  const std::string& path() const { return path_; }

  // A missing key, or one holding another type, reads as the default.
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;

  // A key holds one value; setting it with another type replaces it.
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, std::string_view value);

  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

 private:
  enum class Kind { Int = 0, Float = 1, String = 2 };
  struct Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* clear = nullptr;
  };

  bool Ready() const;  // opens an in-memory store if none is open
  bool OpenMemory() const;
  bool Prepare(std::string& reason) const;
  void Finalize() const;
  void Set(const std::string& key, Kind kind, long long number, std::string_view text);
  void StartCheckpoints();
  // Before a write: joins the frame's transaction, opening it if need be.
  void BeginWrite();

  class Checkpointer;
  struct Batch;

  // Mutable so the const reads can open the in-memory fallback on first use.
  mutable sqlite3* db_ = nullptr;
  mutable Statements st_;
  std::string path_;
  std::unique_ptr<Checkpointer> checkpointer_;  // files only, not memory
  std::shared_ptr<Batch> batch_;  // shared with the engine's end-of-frame commit
};

}  // namespace eng
