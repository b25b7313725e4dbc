#pragma once
// Where the leaderboard keeps its players and their ranked games: SQLite in a
// file by default (nothing else to run), PostgreSQL from a connection string
// once one machine is outgrown. Both behind this one interface, each call its
// own transaction; the verifiers beside them hold no state.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cascade::server {

// One ranked game.
struct Entry {
  std::string key;   // the player's public key
  std::string name;  // the display name it was sent with
  std::int64_t score = 0;
  int highest = 0;
  int moves = 0;
};

struct Row {
  int rank = 0;  // equal scores share a rank
  std::string key, name;
  std::int64_t score = 0;
  int highest = 0;
};

// A board's name: "alltime", or "daily:" and the day.
std::string DailyBoard(const std::string& day);
inline const std::string kAllTimeBoard = "alltime";

class Store {
 public:
  virtual ~Store() = default;
  virtual std::string kind() const = 0;
  // The records the player's next all-time game must start from; nothing for
  // a player with no verified game.
  virtual std::optional<std::string> ChainEnd(const std::string& key) = 0;
  // Ranks the player's one daily game for the day; false when it has one.
  // `left`: the records the game was left at, for its next part to start
  // from; nothing when it is over.
  virtual bool AddDaily(const std::string& day, const Entry& e, const std::optional<std::string>& left) = 0;
  // Where the player's daily game of the day was left; nothing when it is
  // over or was never ranked.
  virtual std::optional<std::string> DailyLeft(const std::string& day, const std::string& key) = 0;
  // The next part of a daily game left at `from`: its figures are the game's
  // now (the moves add up), and it is left at `to` (nothing: it is over).
  // False when it stood elsewhere, as when two parts from one place race.
  virtual bool ContinueDaily(const std::string& day, const Entry& e, const std::string& from,
                             const std::optional<std::string>& to) = 0;
  // Ranks an all-time game (the player's best counts) and moves the player's
  // chain from `from` (nothing: a new player) to `to`; false when the chain
  // stood elsewhere, as when two games from the same start race.
  virtual bool AddAllTime(const Entry& e, const std::optional<std::string>& from, const std::string& to) = 0;
  virtual std::vector<Row> Top(const std::string& board, int limit) = 0;
  // The player's row with up to n on either side; empty when not on the board.
  virtual std::vector<Row> Around(const std::string& board, const std::string& key, int n) = 0;
};

// "postgresql://..." or "postgres://..." is PostgreSQL, anything else a SQLite
// file. Throws std::runtime_error when the store cannot be opened.
std::unique_ptr<Store> OpenStore(const std::string& db);

// The statements both stores run, with $1.. parameters in order of first use
// (SQLite numbers "$N" that way too).
namespace sql {
extern const char* const kSchema[];
extern const char* const kChainEnd;
extern const char* const kUpsertPlayer;
extern const char* const kInsertDaily;
extern const char* const kUpsertBest;
extern const char* const kAdvanceChain;
extern const char* const kNewChain;
extern const char* const kDailyLeft;       // board, key
extern const char* const kLeaveDaily;      // board, key, records
extern const char* const kMoveDaily;       // records, board, key, from
extern const char* const kCloseDaily;      // board, key, from
extern const char* const kContinueDaily;   // score, highest, moves, board, key
extern const char* const kRanked;     // board, limit, offset
extern const char* const kRankOf;     // board, key
}  // namespace sql

}  // namespace cascade::server
