/*
 * Chooses the backend from the connection string and holds the SQL that both backends run. Much of
 * the rule-keeping sits in the statements themselves: they name the state they expect in WHERE or
 * ON CONFLICT, and the store reads the count of changed rows to learn whether it still held. For a
 * first daily game, a left game or a chain move, a count of zero makes the store drop the whole
 * transaction, so earlier steps leave no trace.
 */
#include "store.hpp"

#include <stdexcept>

namespace cascade::server {

std::string DailyBoard(const std::string& day) { return "daily:" + day; }

std::unique_ptr<Store> OpenSqliteStore(const std::string& path);
std::unique_ptr<Store> OpenPostgresStore(const std::string& url);

std::unique_ptr<Store> OpenStore(const std::string& db) {
  if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0) return OpenPostgresStore(db);
  return OpenSqliteStore(db);
}

namespace sql {

// Run in order at every open until the nullptr, so each statement must be harmless to repeat.
// Changing a column here does not alter a table that already exists.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS players (key TEXT PRIMARY KEY, name TEXT NOT NULL, chain TEXT)",
    "CREATE TABLE IF NOT EXISTS scores (board TEXT NOT NULL, key TEXT NOT NULL, score BIGINT NOT NULL,"
    " highest INTEGER NOT NULL, moves INTEGER NOT NULL, at BIGINT NOT NULL, PRIMARY KEY (board, key))",
    "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (board, score DESC, at)",
    // A daily game left before its end (the app quit, the menu opened):
    // where its next part must start.
    "CREATE TABLE IF NOT EXISTS daily_left (board TEXT NOT NULL, key TEXT NOT NULL, records TEXT NOT NULL,"
    " PRIMARY KEY (board, key))",
    nullptr};

const char* const kChainEnd = "SELECT chain FROM players WHERE key = $1";
const char* const kUpsertPlayer =
    "INSERT INTO players (key, name) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET name = excluded.name";
// `at` keeps the earlier of two equal scores ahead.
const char* const kInsertDaily =
    "INSERT INTO scores (board, key, score, highest, moves, at) VALUES ($1, $2, $3, $4, $5, $6)"
    " ON CONFLICT (board, key) DO NOTHING";
// Only a strictly better score replaces the row: after 500, another 500 keeps the old figures and
// the earlier `at`, while 501 replaces them all.
const char* const kUpsertBest =
    "INSERT INTO scores (board, key, score, highest, moves, at) VALUES ($1, $2, $3, $4, $5, $6)"
    " ON CONFLICT (board, key) DO UPDATE SET score = excluded.score, highest = excluded.highest,"
    " moves = excluded.moves, at = excluded.at WHERE excluded.score > scores.score";
const char* const kAdvanceChain = "UPDATE players SET chain = $1 WHERE key = $2 AND chain = $3";
// A separate statement because "chain = NULL" is never true in SQL.
const char* const kNewChain = "UPDATE players SET chain = $1 WHERE key = $2 AND chain IS NULL";
const char* const kDailyLeft = "SELECT records FROM daily_left WHERE board = $1 AND key = $2";
const char* const kLeaveDaily = "INSERT INTO daily_left (board, key, records) VALUES ($1, $2, $3)";
const char* const kMoveDaily = "UPDATE daily_left SET records = $1 WHERE board = $2 AND key = $3 AND records = $4";
const char* const kCloseDaily = "DELETE FROM daily_left WHERE board = $1 AND key = $2 AND records = $3";
// The game's figures as its latest part leaves them.
const char* const kContinueDaily =
    "UPDATE scores SET score = $1, highest = $2, moves = moves + $3 WHERE board = $4 AND key = $5";
// RANK leaves gaps after ties: 900, 700, 700, 500 rank 1, 2, 2, 4. kRankOf agrees, counting three
// higher scores for 500 and adding one. Ordering by key last keeps the order fixed when `at` is
// equal too.
const char* const kRanked =
    "SELECT rank, key, name, score, highest FROM (SELECT s.key AS key, p.name AS name, s.score AS score,"
    " s.highest AS highest, s.at AS at, RANK() OVER (ORDER BY s.score DESC) AS rank FROM scores s"
    " JOIN players p ON p.key = s.key WHERE s.board = $1) AS ranked ORDER BY rank, at, key LIMIT $2 OFFSET $3";
// No row for a player not on the board.
const char* const kRankOf =
    "SELECT (SELECT COUNT(*) FROM scores o WHERE o.board = $1 AND o.score > me.score) + 1 FROM scores me"
    " WHERE me.board = $1 AND me.key = $2";

}  // namespace sql

}  // namespace cascade::server
