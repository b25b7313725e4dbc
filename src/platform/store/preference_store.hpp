#pragma once
// The persistent key-to-value store for everything the game remembers between
// runs apart from the saved board: ints, floats and strings, in one file of
// the data folder: an SQLite database on the desktop, a JSON file on the web
// (which has no SQLite).
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class PreferenceBackend;

class PreferenceStore {
 public:
  enum class Format { Sqlite, File };
  // What Open uses: SetFormat's choice, else $CASCADE_PREFS ("sqlite" or
  // "file"), else SQLite where the build has it.
  static Format DefaultFormat();
  // Where the build has no SQLite, asking for it gives the file store.
  static void SetFormat(Format format);
  static void ClearFormat();  // back to the environment and the build's default
  // The store's file name in the data folder: "prefs.db" or "prefs.json".
  static const char* FileName(Format format = DefaultFormat());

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
  bool Open(const std::string& path) { return Open(path, DefaultFormat()); }
  bool Open(const std::string& path, Format format);
  void Close();
  // While an engine runs, the writes of one frame (a turn's) go in one
  // transaction, committed at that frame's end; without one each write
  // commits at once (the file store then hands its file to a writer off the
  // game thread, where there are threads; Save waits for it). Commit lands
  // pending writes now. The app going to the
  // background (Engine::PauseStored) and Close commit and sync the disk, so
  // what was written before survives a kill or a power cut.
  void Commit();
  // Commits and syncs the disk, as the app going to the background does.
  void Land();
  // Commits, and for SQLite asks for the journal to be folded into the main
  // file, which a worker thread does where there are threads: the caller
  // never waits on a disk sync. Close folds what is left before it returns.
  void Save();
  // The file in use; empty when the store fell back to memory.
  const std::string& path() const { return path_; }
  Format format() const { return format_; }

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
  bool Ready() const;  // opens an in-memory store if none is open
  bool OpenMemory() const;
  // Before a write: joins the frame's batch, opening it if need be.
  void BeginWrite();

  struct Batch;

  // Mutable so the const reads can open the in-memory fallback on first use.
  mutable std::unique_ptr<PreferenceBackend> backend_;  // keeps the keys
  mutable Format format_ = DefaultFormat();
  std::string path_;
  std::shared_ptr<Batch> batch_;  // shared with the engine's end-of-frame commit
};

}  // namespace eng
