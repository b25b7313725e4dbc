// The desktop's preference store: one SQLite database in WAL mode, a frame's
// writes in one transaction, checkpoints on a worker thread.
#include "platform/core/target.hpp"

#if CASCADE_HAS_SQLITE

#include <sqlite3.h>

#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/store/preference_store_backend.hpp"

namespace eng {

namespace {

// Floats are kept as their bit pattern so every value, NaN and -0 included,
// reads back exactly (SQLite turns a NaN REAL into NULL).
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";

std::string Message(sqlite3* db, int rc) {
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Opens and checks one database; on failure *out is null and reason says why.
int OpenDatabase(const std::string& path, sqlite3** out, std::string& reason) {
  *out = nullptr;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int code, std::string why) {
    reason = std::move(why);
    sqlite3_close_v2(db);
    return code & 0xff;
  };
  if (rc != SQLITE_OK) return fail(rc, Message(db, rc));
  sqlite3_busy_timeout(db, 2000);
  rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc, Message(db, rc));

  // A damaged file can have a sound header; look at every page before trusting it.
  sqlite3_stmt* check = nullptr;
  rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc != SQLITE_OK) return fail(rc, Message(db, rc));
  rc = sqlite3_step(check);
  std::string verdict;
  if (rc == SQLITE_ROW) {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    verdict = text ? text : "";
  } else {
    verdict = Message(db, rc);
  }
  sqlite3_finalize(check);
  if (rc == SQLITE_ROW && verdict != "ok") return fail(SQLITE_CORRUPT, verdict);
  if (rc != SQLITE_ROW) return fail(rc, verdict);

  rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc, Message(db, rc));
  *out = db;
  return SQLITE_OK;
}

// Moves a damaged store and its journals out of the way so a fresh one can start
// and the old one is still there to look at. A stale WAL must not be left beside
// the fresh file, or SQLite would replay it into it.
bool MoveAside(const std::string& path, std::string& moved, std::string& reason) {
  moved = BrokenName(path);
  if (std::rename(path.c_str(), moved.c_str()) != 0) {
    reason = Str("could not move it aside: ", std::strerror(errno));
    return false;
  }
  for (const char* suffix : {"-wal", "-journal"}) {
    std::string from = path + suffix;
    if (files::Exists(from) && std::rename(from.c_str(), (moved + suffix).c_str()) != 0 && !files::Remove(from)) {
      reason = Str("could not move ", from, " aside: ", std::strerror(errno));
      return false;
    }
  }
  files::Remove(path + "-shm");  // only an index of the WAL, rebuilt on open
  return true;
}

// Binds the key, steps once, and resets the statement when done with the row.
class Lookup {
 public:
  Lookup(sqlite3* db, sqlite3_stmt* stmt, const std::string& key) : stmt_(stmt) {
    sqlite3_bind_text(stmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    rc_ = sqlite3_step(stmt_);
    if (rc_ != SQLITE_ROW && rc_ != SQLITE_DONE)
      Log::Error(Str("Preference store could not read ", key, ": ", sqlite3_errmsg(db)));
  }
  ~Lookup() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Lookup(const Lookup&) = delete;
  Lookup& operator=(const Lookup&) = delete;

  bool Found() const { return rc_ == SQLITE_ROW; }
  bool Holds(int kind) const { return Found() && sqlite3_column_int(stmt_, 0) == kind; }
  sqlite3_stmt* row() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
  int rc_;
};

// Journal pages after which a commit asks for a checkpoint (SQLite's own
// automatic threshold, which would run it inside the commit).
constexpr int kCheckpointPages = 1000;

// Folds the journal into the main file on its own connection and thread: a
// checkpoint syncs the disk, which can stall a frame.
class Checkpointer {
 public:
  explicit Checkpointer(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}
  ~Checkpointer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void Request() {
    {
      std::lock_guard lock(mutex_);
      wanted_ = true;
    }
    wake_.notify_one();
  }
  // SQLite calls this after each commit with the journal's size in pages.
  static int OnCommit(void* self, sqlite3*, const char*, int pages) {
    if (pages >= kCheckpointPages) static_cast<Checkpointer*>(self)->Request();
    return SQLITE_OK;
  }

 private:
  void Run() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 2000);
      // A connection learns the file is in WAL mode only once it reads it;
      // until then its checkpoints do nothing (and say nothing).
      if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        Log::Warning(Str("Preference store checkpoints cannot start: ", sqlite3_errmsg(db)));
    }
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return wanted_ || stop_; });
      if (stop_) break;
      wanted_ = false;
      lock.unlock();
      if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK)
        Log::Warning(Str("Preference store could not checkpoint: ", sqlite3_errmsg(db)));
      lock.lock();
    }
    sqlite3_close_v2(db);
  }

  std::string path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool wanted_ = false, stop_ = false;
  std::thread thread_;
};

struct Statements {
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* clear = nullptr;
};

class SqliteBackend : public PreferenceBackend {
 public:
  SqliteBackend(sqlite3* db, std::string path) : db_(db), path_(std::move(path)), onDisk_(path_ != ":memory:") {}
  ~SqliteBackend() override {
    sqlite3_wal_hook(db_, nullptr, nullptr);
    checkpointer_.reset();
    // Closing the last connection folds the journal in.
    for (sqlite3_stmt* s : {st_.get, st_.set, st_.del, st_.clear}) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
  }
  SqliteBackend(const SqliteBackend&) = delete;
  SqliteBackend& operator=(const SqliteBackend&) = delete;

  bool Prepare(std::string& reason) {
    struct {
      sqlite3_stmt** slot;
      const char* sql;
    } const all[] = {
        {&st_.get, "SELECT kind, value FROM prefs WHERE key = ?1"},
        {&st_.set,
         "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&st_.del, "DELETE FROM prefs WHERE key = ?1"},
        {&st_.clear, "DELETE FROM prefs"},
    };
    for (auto& [slot, sql] : all) {
      if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) {
        reason = sqlite3_errmsg(db_);
        return false;
      }
    }
    return true;
  }

  void StartCheckpoints(const std::string& path) {
    // Without threads SQLite keeps its own checkpoints, run inside a commit.
    if (!ThreadsAllowed()) return;
    checkpointer_ = std::make_unique<Checkpointer>(path);
    // Commits stay free of checkpoints; the worker does them.
    sqlite3_exec(db_, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    sqlite3_wal_hook(db_, &Checkpointer::OnCommit, checkpointer_.get());
  }

  std::optional<Value> Get(const std::string& key) const override {
    Lookup row(db_, st_.get, key);
    if (!row.Found()) return std::nullopt;
    Value v;
    v.kind = static_cast<Kind>(sqlite3_column_int(row.row(), 0));
    if (v.kind == Kind::String) {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(row.row(), 1));
      int size = sqlite3_column_bytes(row.row(), 1);
      if (text) v.text.assign(text, static_cast<size_t>(size));
    } else {
      v.number = sqlite3_column_int64(row.row(), 1);
    }
    return v;
  }

  void Set(const std::string& key, Kind kind, long long number, std::string_view text) override {
    sqlite3_stmt* s = st_.set;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, static_cast<int>(kind));
    if (kind == Kind::String) {
      // A non-null pointer even for "" so the value is empty text, not NULL.
      sqlite3_bind_text(s, 3, text.empty() ? "" : text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    } else {
      sqlite3_bind_int64(s, 3, number);
    }
    Step(s, "set " + key);
    sqlite3_clear_bindings(s);
  }

  void Delete(const std::string& key) override {
    sqlite3_stmt* s = st_.del;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    Step(s, "delete " + key);
    sqlite3_clear_bindings(s);
  }

  void DeleteAll() override { Step(st_.clear, "delete all keys"); }

  bool Begin() override { return sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK; }

  void Commit() override {
    if (sqlite3_get_autocommit(db_)) return;  // nothing open
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      Log::Error(Str("Preference store could not commit: ", sqlite3_errmsg(db_)));
    else if (onDisk_)
      Landed();
  }

  void Save() override {
    if (checkpointer_) checkpointer_->Request();
  }

  // synchronous=NORMAL leaves commits in the journal unsynced until a
  // checkpoint: they survive a kill, not a power cut. Syncing the journal is
  // what a FULL commit would do, once instead of every frame.
  void Sync() override {
    if (!unsynced_) return;
    if (files::SyncFile(path_ + "-wal")) unsynced_ = false;
  }

 private:
  // A write outside a transaction is on disk when it returns.
  void Step(sqlite3_stmt* s, const std::string& what) {
    if (sqlite3_step(s) != SQLITE_DONE)
      Log::Error(Str("Preference store could not ", what, ": ", sqlite3_errmsg(db_)));
    else if (onDisk_ && sqlite3_get_autocommit(db_))
      Landed();
    sqlite3_reset(s);
  }

  void Landed() {
    unsynced_ = true;
    files::Persisted();
  }

  sqlite3* db_;
  std::string path_;
  bool onDisk_;
  bool unsynced_ = false;
  Statements st_;
  std::unique_ptr<Checkpointer> checkpointer_;  // files only, not memory
};

}  // namespace

std::unique_ptr<PreferenceBackend> OpenSqliteBackend(const std::string& path, std::string& reason) {
  sqlite3* db = nullptr;
  int rc;
  if (path != ":memory:" && files::IsSpecialFile(path)) {
    // A FIFO would hold the open for ever: set aside as a damaged file is.
    rc = SQLITE_NOTADB;
    reason = "not a regular file";
  } else {
    rc = OpenDatabase(path, &db, reason);
  }
  if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) {
    Log::Error(Str("Preference store unreadable, starting fresh: ", path, ": ", reason));
    std::string moved;
    if (!MoveAside(path, moved, reason)) return nullptr;
    Log::Info(Str("Preference store: the unreadable file was kept as ", moved));
    rc = OpenDatabase(path, &db, reason);
  }
  if (rc != SQLITE_OK) return nullptr;
  const bool onDisk = path != ":memory:";
  auto store = std::make_unique<SqliteBackend>(db, path);
  if (!store->Prepare(reason)) return nullptr;
  if (onDisk) store->StartCheckpoints(path);
  return store;
}

}  // namespace eng

#endif  // CASCADE_HAS_SQLITE
