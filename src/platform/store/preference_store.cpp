#include "platform/store/preference_store.hpp"

#include <sqlite3.h>

#include <bit>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/files/files.hpp"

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
  moved = path + ".broken";
  for (int n = 1; files::Exists(moved) && n < 100; ++n) moved = Str(path, ".broken.", n);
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

}  // namespace

// Folds the journal into the main file on its own connection and thread: a
// checkpoint syncs the disk, which can stall a frame.
class PreferenceStore::Checkpointer {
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
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
      sqlite3_busy_timeout(db, 2000);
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

// The frame's open transaction. The engine's commit call holds it weakly, so
// a store closed (or moved) first is no matter.
struct PreferenceStore::Batch {
  sqlite3* db = nullptr;
  const Engine* engine = nullptr;
  std::uint64_t frame = 0;
  void Commit() {
    if (!db) return;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      Log::Error(Str("Preference store could not commit: ", sqlite3_errmsg(db)));
    db = nullptr;
  }
};

PreferenceStore::PreferenceStore() = default;
PreferenceStore::~PreferenceStore() { Close(); }

PreferenceStore::PreferenceStore(PreferenceStore&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      st_(std::exchange(other.st_, Statements{})),
      path_(std::move(other.path_)),
      checkpointer_(std::move(other.checkpointer_)),
      batch_(std::move(other.batch_)) {
  other.path_.clear();
}

PreferenceStore& PreferenceStore::operator=(PreferenceStore&& other) noexcept {
  if (this != &other) {
    Close();
    db_ = std::exchange(other.db_, nullptr);
    st_ = std::exchange(other.st_, Statements{});
    path_ = std::move(other.path_);
    checkpointer_ = std::move(other.checkpointer_);
    batch_ = std::move(other.batch_);
    other.path_.clear();
  }
  return *this;
}

bool PreferenceStore::Open(const std::string& path) {
  Close();
  std::string reason;
  sqlite3* db = nullptr;
  int rc = OpenDatabase(path, &db, reason);
  if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) {
    Log::Error(Str("Preference store unreadable, starting fresh: ", path, ": ", reason));
    std::string moved;
    if (MoveAside(path, moved, reason)) {
      Log::Info(Str("Preference store: the unreadable file was kept as ", moved));
      rc = OpenDatabase(path, &db, reason);
    }
  }
  if (rc == SQLITE_OK) {
    db_ = db;
    if (Prepare(reason)) {
      path_ = path;
      StartCheckpoints();
      return true;
    }
    Close();
  }
  Log::Error(Str("Preference store could not be opened, keeping preferences in memory this run: ", path, ": ",
                 reason));
  OpenMemory();
  return false;
}

bool PreferenceStore::Prepare(std::string& reason) const {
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

void PreferenceStore::Finalize() const {
  for (sqlite3_stmt* s : {st_.get, st_.set, st_.del, st_.clear}) sqlite3_finalize(s);
  st_ = Statements{};
}

bool PreferenceStore::OpenMemory() const {
  std::string reason;
  sqlite3* db = nullptr;
  if (OpenDatabase(":memory:", &db, reason) == SQLITE_OK) {
    db_ = db;
    if (Prepare(reason)) return true;
    Finalize();
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  Log::Error(Str("Preference store has no storage at all: ", reason));
  return false;
}

bool PreferenceStore::Ready() const {
  if (db_) return true;
  // Play goes on without persistence rather than crashing.
  Log::Warning("Preference store used before Open; keeping preferences in memory");
  return OpenMemory();
}

void PreferenceStore::StartCheckpoints() {
  checkpointer_ = std::make_unique<Checkpointer>(path_);
  // Commits stay free of checkpoints; the worker does them.
  sqlite3_exec(db_, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
  sqlite3_wal_hook(db_, &Checkpointer::OnCommit, checkpointer_.get());
}

void PreferenceStore::Commit() {
  if (batch_) batch_->Commit();
}

void PreferenceStore::BeginWrite() {
  if (batch_ && batch_->db) {
    // Still this frame's (or, written after its commit ran, the next one's).
    if (Engine::Exists() && batch_->engine == &Engine::Get() && Engine::Get().time().frameCount <= batch_->frame + 1)
      return;
    batch_->Commit();  // its engine went away before committing it
  }
  if (!Engine::Exists()) return;  // each write commits by itself
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return;
  if (!batch_) batch_ = std::make_shared<Batch>();
  Engine& e = Engine::Get();
  batch_->db = db_;
  batch_->engine = &e;
  batch_->frame = e.time().frameCount;
  e.Invoke([batch = std::weak_ptr<Batch>(batch_)] {
    if (auto b = batch.lock()) b->Commit();
  }, 0);
}

void PreferenceStore::Close() {
  if (!db_) return;
  Commit();
  batch_.reset();
  sqlite3_wal_hook(db_, nullptr, nullptr);
  checkpointer_.reset();
  // Closing the last connection folds the journal in.
  Finalize();
  sqlite3_close_v2(db_);
  db_ = nullptr;
  path_.clear();
}

void PreferenceStore::Save() {
  Commit();
  if (checkpointer_) checkpointer_->Request();
}

int PreferenceStore::GetInt(const std::string& key, int def) const {
  if (!Ready()) return def;
  Lookup row(db_, st_.get, key);
  if (!row.Holds(static_cast<int>(Kind::Int))) return def;
  return static_cast<int>(sqlite3_column_int64(row.row(), 1));
}

float PreferenceStore::GetFloat(const std::string& key, float def) const {
  if (!Ready()) return def;
  Lookup row(db_, st_.get, key);
  if (!row.Holds(static_cast<int>(Kind::Float))) return def;
  return std::bit_cast<float>(static_cast<std::uint32_t>(sqlite3_column_int64(row.row(), 1)));
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& def) const {
  if (!Ready()) return def;
  Lookup row(db_, st_.get, key);
  if (!row.Holds(static_cast<int>(Kind::String))) return def;
  auto text = reinterpret_cast<const char*>(sqlite3_column_text(row.row(), 1));
  int size = sqlite3_column_bytes(row.row(), 1);
  return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

bool PreferenceStore::HasKey(const std::string& key) const {
  if (!Ready()) return false;
  return Lookup(db_, st_.get, key).Found();
}

void PreferenceStore::SetInt(const std::string& key, int value) { Set(key, Kind::Int, value, {}); }

void PreferenceStore::SetFloat(const std::string& key, float value) {
  Set(key, Kind::Float, std::bit_cast<std::uint32_t>(value), {});
}

void PreferenceStore::SetString(const std::string& key, std::string_view value) {
  Set(key, Kind::String, 0, value);
}

void PreferenceStore::Set(const std::string& key, Kind kind, long long number, std::string_view text) {
  if (!Ready()) return;
  BeginWrite();
  sqlite3_stmt* s = st_.set;
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(s, 2, static_cast<int>(kind));
  if (kind == Kind::String) {
    // A non-null pointer even for "" so the value is empty text, not NULL.
    sqlite3_bind_text(s, 3, text.empty() ? "" : text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  } else {
    sqlite3_bind_int64(s, 3, number);
  }
  if (sqlite3_step(s) != SQLITE_DONE)
    Log::Error(Str("Preference store could not set ", key, ": ", sqlite3_errmsg(db_)));
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
}

void PreferenceStore::DeleteKey(const std::string& key) {
  if (!Ready()) return;
  BeginWrite();
  sqlite3_stmt* s = st_.del;
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (sqlite3_step(s) != SQLITE_DONE)
    Log::Error(Str("Preference store could not delete ", key, ": ", sqlite3_errmsg(db_)));
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
}

void PreferenceStore::DeleteAll() {
  if (!Ready()) return;
  BeginWrite();
  if (sqlite3_step(st_.clear) != SQLITE_DONE)
    Log::Error(Str("Preference store could not delete all keys: ", sqlite3_errmsg(db_)));
  sqlite3_reset(st_.clear);
}

}  // namespace eng
