// PostgreSQL, for the scale where one machine is outgrown: the same
// statements as SQLite, a connection per store behind a lock (run more
// servers beside it rather than more connections in one), and one new
// connection when the old one breaks.
#include <pqxx/pqxx>

#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "store.hpp"

namespace cascade::server {

namespace {

// Wall-clock milliseconds, not a steady clock, because `at` is compared with times stored before a
// restart or by another server.
std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class PostgresStore : public Store {
 public:
  explicit PostgresStore(const std::string& url) : url_(url) {
    Connect();
    Work([](pqxx::work& w) {
      // The nullptr that ends kSchema stops the loop, and all the statements commit as one
      // transaction.
      for (const char* const* s = sql::kSchema; *s; ++s) w.exec(*s);
      return true;
    });
  }

  std::string kind() const override { return "postgresql"; }

  std::optional<std::string> ChainEnd(const std::string& key) override {
    std::optional<std::string> out;
    Work([&](pqxx::work& w) {
      auto r = w.exec_params(sql::kChainEnd, key);
      // A player known only from daily games has a row whose chain is NULL, which must read the
      // same as having no row.
      if (!r.empty() && !r[0][0].is_null()) out = r[0][0].as<std::string>();
      return true;
    });
    return out;
  }

  bool AddDaily(const std::string& day, const Entry& e, const std::optional<std::string>& left) override {
    return Work([&](pqxx::work& w) {
      w.exec_params(sql::kUpsertPlayer, e.key, e.name);
      auto r = w.exec_params(sql::kInsertDaily, DailyBoard(day), e.key, e.score, e.highest, e.moves, Now());
      // Zero rows means the day already holds a game for this key. Returning false leaves the
      // transaction uncommitted, so the name written above is undone too.
      if (r.affected_rows() != 1) return false;
      if (left) w.exec_params(sql::kLeaveDaily, DailyBoard(day), e.key, *left);
      return true;
    });
  }

  std::optional<std::string> DailyLeft(const std::string& day, const std::string& key) override {
    std::optional<std::string> out;
    Work([&](pqxx::work& w) {
      auto r = w.exec_params(sql::kDailyLeft, DailyBoard(day), key);
      if (!r.empty()) out = r[0][0].as<std::string>();
      return true;
    });
    return out;
  }

  bool ContinueDaily(const std::string& day, const Entry& e, const std::string& from,
                     const std::optional<std::string>& to) override {
    return Work([&](pqxx::work& w) {
      // Moving or deleting the row doubles as the check, since it matches only while the stored
      // records equal `from`. It comes before the figures change, so a part that starts from the
      // wrong place adds no moves.
      auto moved = to ? w.exec_params(sql::kMoveDaily, *to, DailyBoard(day), e.key, from)
                      : w.exec_params(sql::kCloseDaily, DailyBoard(day), e.key, from);
      if (moved.affected_rows() != 1) return false;
      w.exec_params(sql::kUpsertPlayer, e.key, e.name);
      w.exec_params(sql::kContinueDaily, e.score, e.highest, e.moves, DailyBoard(day), e.key);
      return true;
    });
  }

  bool AddAllTime(const Entry& e, const std::optional<std::string>& from, const std::string& to) override {
    return Work([&](pqxx::work& w) {
      w.exec_params(sql::kUpsertPlayer, e.key, e.name);
      // The upsert above must come first: it gives a new player the row, with its NULL chain, that
      // kNewChain needs to match.
      auto moved = from ? w.exec_params(sql::kAdvanceChain, to, e.key, *from) : w.exec_params(sql::kNewChain, to, e.key);
      if (moved.affected_rows() != 1) return false;
      // The row count is not checked here: a game below the player's best leaves the score alone,
      // but its chain move must still commit.
      w.exec_params(sql::kUpsertBest, kAllTimeBoard, e.key, e.score, e.highest, e.moves, Now());
      return true;
    });
  }

  std::vector<Row> Top(const std::string& board, int limit) override {
    std::vector<Row> rows;
    Work([&](pqxx::work& w) {
      rows = Ranked(w, board, limit, 0);
      return true;
    });
    return rows;
  }

  std::vector<Row> Around(const std::string& board, const std::string& key, int n) override {
    std::vector<Row> rows;
    Work([&](pqxx::work& w) {
      auto r = w.exec_params(sql::kRankOf, board, key);
      if (r.empty()) return true;
      std::int64_t rank = r[0][0].as<std::int64_t>();
      // Rank 10 with n 3 skips 6 rows and reads 7, which are places 7 to 13 when no scores tie.
      // Near the top the offset is held at 0.
      rows = Ranked(w, board, 2 * n + 1, std::max<std::int64_t>(0, rank - 1 - n));
      return true;
    });
    return rows;
  }

 private:
  // Works inside the caller's transaction. Calling Work again from here would lock mutex_ a second
  // time on the same thread.
  static std::vector<Row> Ranked(pqxx::work& w, const std::string& board, std::int64_t limit, std::int64_t offset) {
    std::vector<Row> rows;
    for (const auto& r : w.exec_params(sql::kRanked, board, limit, offset))
      rows.push_back({r[0].as<int>(), r[1].as<std::string>(), r[2].as<std::string>(), r[3].as<std::int64_t>(),
                      r[4].as<int>()});
    return rows;
  }

  void Connect() {
    try {
      conn_ = std::make_unique<pqxx::connection>(url_);
    } catch (const std::exception& e) {
      // Becomes a plain runtime_error, which the handlers in Work do not catch, so a failed
      // connect goes straight to the caller instead of being tried again.
      throw std::runtime_error(std::string("postgresql: cannot connect: ") + e.what());
    }
  }

  // One transaction, committed when `body` says so; a broken connection is
  // made again and the transaction run once more.
  bool Work(const std::function<bool(pqxx::work&)>& body) {
    std::lock_guard lock(mutex_);
    for (int attempt = 0;; ++attempt) {
      try {
        if (!conn_ || !conn_->is_open()) Connect();
        pqxx::work w(*conn_);
        // May run twice, so a body must set its results afresh and have no lasting effect outside
        // the database. When it returns false or throws, w is destroyed uncommitted and the
        // database rolls back.
        bool ok = body(w);
        if (ok) w.commit();
        return ok;
      } catch (const pqxx::broken_connection&) {
        conn_.reset();
        if (attempt > 0) throw std::runtime_error("postgresql: connection lost");
      } catch (const pqxx::unique_violation&) {
        // Two first games of one player racing past ON CONFLICT: the chain moved.
        return false;
      }
    }
  }

  std::string url_;
  // Null between losing a connection and making the next one. After construction it is used only
  // under mutex_.
  std::unique_ptr<pqxx::connection> conn_;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url) { return std::make_unique<PostgresStore>(url); }

}  // namespace cascade::server
