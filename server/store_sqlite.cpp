// The embedded store: one SQLite file in WAL mode, one connection behind a lock.
#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <variant>

#include "store.hpp"

namespace cascade::server {

namespace {

using Value = std::variant<std::string, std::int64_t>;

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class SqliteStore : public Store {
 public:
  explicit SqliteStore(const std::string& path) {
    // NOMUTEX turns off SQLite's own locking of the connection, so each method that touches db_
    // must hold mutex_ first.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open can still hand back a handle, which owns the message and has to be closed.
      // The text is therefore copied before the close.
      std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error("cannot open " + path + ": " + why);
    }
    // Another connection's lock is waited for up to five seconds before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    Exec("PRAGMA journal_mode=WAL");
    // With WAL, NORMAL does not sync at every commit: a power cut may lose the latest commits but
    // leaves the database consistent.
    Exec("PRAGMA synchronous=NORMAL");
    for (const char* const* s = sql::kSchema; *s; ++s) Exec(*s);
  }
  ~SqliteStore() override { sqlite3_close(db_); }

  std::string kind() const override { return "sqlite"; }

  std::optional<std::string> ChainEnd(const std::string& key) override {
    std::lock_guard lock(mutex_);
    std::optional<std::string> out;
    Query(sql::kChainEnd, {key}, [&](sqlite3_stmt* st) {
      if (sqlite3_column_type(st, 0) != SQLITE_NULL) out = Text(st, 0);
    });
    return out;
  }

  bool AddDaily(const std::string& day, const Entry& e, const std::optional<std::string>& left) override {
    std::lock_guard lock(mutex_);
    // Declared after the lock, so it is destroyed first and a rollback still runs under mutex_.
    Transaction t(*this);
    Run(sql::kUpsertPlayer, {e.key, e.name});
    Run(sql::kInsertDaily, {DailyBoard(day), e.key, e.score, std::int64_t{e.highest}, std::int64_t{e.moves}, Now()});
    // sqlite3_changes speaks of the latest write only, so nothing may run between the insert and
    // this test. Zero means the day's game exists already, and the early return rolls back the new
    // name as well.
    if (sqlite3_changes(db_) == 0) return false;
    if (left) Run(sql::kLeaveDaily, {DailyBoard(day), e.key, *left});
    return t.Commit();
  }

  std::optional<std::string> DailyLeft(const std::string& day, const std::string& key) override {
    std::lock_guard lock(mutex_);
    std::optional<std::string> out;
    Query(sql::kDailyLeft, {DailyBoard(day), key}, [&](sqlite3_stmt* st) { out = Text(st, 0); });
    return out;
  }

  bool ContinueDaily(const std::string& day, const Entry& e, const std::string& from,
                     const std::optional<std::string>& to) override {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    if (to)
      Run(sql::kMoveDaily, {*to, DailyBoard(day), e.key, from});
    else
      Run(sql::kCloseDaily, {DailyBoard(day), e.key, from});
    // Zero means no row stood at `from`: the game was left elsewhere, is over or was never ranked.
    // Testing before the next statements keeps its moves from being added.
    if (sqlite3_changes(db_) == 0) return false;
    Run(sql::kUpsertPlayer, {e.key, e.name});
    Run(sql::kContinueDaily, {e.score, std::int64_t{e.highest}, std::int64_t{e.moves}, DailyBoard(day), e.key});
    return t.Commit();
  }

  bool AddAllTime(const Entry& e, const std::optional<std::string>& from, const std::string& to) override {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    Run(sql::kUpsertPlayer, {e.key, e.name});
    if (from)
      Run(sql::kAdvanceChain, {to, e.key, *from});
    else
      Run(sql::kNewChain, {to, e.key});
    // Zero means the chain did not stand at `from`, or was already begun when `from` is nothing.
    // The upsert above has made sure the player's row exists, so a missing row is not the cause.
    if (sqlite3_changes(db_) == 0) return false;
    Run(sql::kUpsertBest, {kAllTimeBoard, e.key, e.score, std::int64_t{e.highest}, std::int64_t{e.moves}, Now()});
    return t.Commit();
  }

  std::vector<Row> Top(const std::string& board, int limit) override {
    std::lock_guard lock(mutex_);
    return Ranked(board, limit, 0);
  }

  std::vector<Row> Around(const std::string& board, const std::string& key, int n) override {
    std::lock_guard lock(mutex_);
    std::int64_t rank = 0;
    Query(sql::kRankOf, {board, key}, [&](sqlite3_stmt* st) { rank = sqlite3_column_int64(st, 0); });
    // kRankOf gives at least 1, so 0 can only mean that it returned no row.
    if (rank == 0) return {};
    // Rank 12 with n 2 skips 9 rows and reads 5, places 10 to 14 when no scores tie. For rank 1
    // the offset would be -2 and is raised to 0.
    return Ranked(board, 2 * n + 1, std::max<std::int64_t>(0, rank - 1 - n));
  }

 private:
  struct Transaction {
    // IMMEDIATE takes the write lock at the start, so any wait for another writer happens here and
    // not halfway through the caller's steps.
    explicit Transaction(SqliteStore& s) : s(s) { s.Exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
      // Calls SQLite directly because Exec throws on failure, and an exception leaving a
      // destructor would end the program.
      if (!done) sqlite3_exec(s.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool Commit() {
      // If this throws, done stays false and the destructor rolls back.
      s.Exec("COMMIT");
      return done = true;
    }
    SqliteStore& s;
    bool done = false;
  };

  std::vector<Row> Ranked(const std::string& board, std::int64_t limit, std::int64_t offset) {
    std::vector<Row> rows;
    Query(sql::kRanked, {board, limit, offset}, [&](sqlite3_stmt* st) {
      rows.push_back({static_cast<int>(sqlite3_column_int64(st, 0)), Text(st, 1), Text(st, 2),
                      sqlite3_column_int64(st, 3), static_cast<int>(sqlite3_column_int64(st, 4))});
    });
    return rows;
  }

  static std::string Text(sqlite3_stmt* st, int col) {
    // SQLite owns this memory and may free it at the next step or finalize, so the caller gets a
    // copy. NULL becomes an empty string.
    auto* t = sqlite3_column_text(st, col);
    return t ? reinterpret_cast<const char*>(t) : "";
  }

  void Fail(const std::string& what) { throw std::runtime_error("sqlite: " + what + ": " + sqlite3_errmsg(db_)); }

  void Exec(const char* text) {
    if (sqlite3_exec(db_, text, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(text);
  }

  template <typename RowFn>
  void Query(const char* text, const std::vector<Value>& params, RowFn&& row) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, text, -1, &st, nullptr) != SQLITE_OK) Fail(text);
    for (std::size_t i = 0; i < params.size(); ++i) {
      // Bind positions start at 1, so params[0] fills $1. A parameter used twice, like $1 in
      // kRankOf, keeps one position and is passed once.
      int at = static_cast<int>(i) + 1;
      if (auto* s = std::get_if<std::string>(&params[i]))
        sqlite3_bind_text(st, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
      else
        sqlite3_bind_int64(st, at, std::get<std::int64_t>(params[i]));
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
    // Finalized before the result is judged, so a statement that failed is released before Fail
    // throws.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) Fail(text);
  }

  void Run(const char* text, const std::vector<Value>& params) {
    Query(text, params, [](sqlite3_stmt*) {});
  }

  sqlite3* db_ = nullptr;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }

}  // namespace cascade::server
