#pragma once
#include <string>
#include <string_view>

// The statements both stores run as they are. Parameters are $1, $2, ... in the order they
// first appear: PostgreSQL's numbered parameters, SQLite's named ones (bound by position).
namespace tipsnake::hall::sql {

// The tables, in either database's types for bytes, for an id (compared byte by byte) and for
// the end of a lease.
inline std::string Tables(std::string_view bytes, std::string_view id, std::string_view time) {
  const std::string i(id);
  return "CREATE TABLE IF NOT EXISTS submissions ("
         " id " + i + " PRIMARY KEY,"
         " bytes " + std::string(bytes) + ","  // NULL for one refused before it was read
         " address TEXT NOT NULL,"
         " received_at BIGINT NOT NULL,"
         " session_retraces BIGINT NOT NULL,"
         " state TEXT NOT NULL CHECK (state IN ('queued', 'verifying', 'accepted', 'rejected')),"
         " worker TEXT,"
         " lease_until " + std::string(time) + ","
         " attempts BIGINT NOT NULL DEFAULT 0,"
         " verified_at BIGINT,"
         " refusal TEXT,"
         " reason TEXT,"
         " retraces BIGINT,"
         " version TEXT);"
         // The queue: what Claim looks through, oldest first.
         "CREATE INDEX IF NOT EXISTS submissions_pending ON submissions (received_at, id)"
         " WHERE state IN ('queued', 'verifying');"
         "CREATE INDEX IF NOT EXISTS submissions_by_address ON submissions (address, state);"
         // An entry keeps its submission's time and version, so the ranking reads one table.
         "CREATE TABLE IF NOT EXISTS entries ("
         " submission " + i + " NOT NULL REFERENCES submissions (id),"
         " game BIGINT NOT NULL,"
         " promille TEXT NOT NULL,"
         " promille_milli BIGINT NOT NULL,"
         " name TEXT NOT NULL,"
         " received_at BIGINT NOT NULL,"
         " version TEXT NOT NULL,"
         " PRIMARY KEY (submission, game));"
         "CREATE INDEX IF NOT EXISTS entries_ranking ON entries (promille_milli DESC, received_at, submission, game);"
         "CREATE TABLE IF NOT EXISTS hall_revision (singleton INTEGER PRIMARY KEY CHECK (singleton = 1), revision BIGINT NOT NULL);"
         "INSERT INTO hall_revision (singleton, revision) VALUES (1, 0) ON CONFLICT DO NOTHING;";
}

// $1 id, $2 bytes, $3 address, $4 received_at, $5 session_retraces, $6 state, $7 verified_at,
// $8 refusal, $9 reason, $10 retraces, $11 version.
inline constexpr std::string_view kAdd =
    "INSERT INTO submissions (id, bytes, address, received_at, session_retraces, state, verified_at, refusal, reason,"
    " retraces, version) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) ON CONFLICT (id) DO NOTHING";

// A submission and its entries, a row an entry (one with NULL entry columns when it has none).
inline constexpr std::string_view kFind =
    "SELECT s.state, s.received_at, s.verified_at, s.attempts, s.refusal, s.reason, s.retraces, s.version,"
    " CASE WHEN s.bytes IS NULL THEN 0 ELSE 1 END, e.game, e.promille, e.promille_milli, e.name"
    " FROM submissions s LEFT JOIN entries e ON e.submission = s.id WHERE s.id = $1 ORDER BY e.game";

inline constexpr std::string_view kSessionBytes = "SELECT bytes FROM submissions WHERE id = $1";

inline constexpr std::string_view kPendingFrom =
    "SELECT count(*) FROM submissions WHERE address = $1 AND state IN ('queued', 'verifying')";

// The ranking's first rows; $1 limit.
inline constexpr std::string_view kHallTop =
    "SELECT submission, game, promille, promille_milli, name, received_at, version FROM entries"
    " ORDER BY promille_milli DESC, received_at, submission, game LIMIT $1";
// The rows after the cursor $1 promille_milli, $2 received_at, $3 submission, $4 game; $5 limit.
// The first term bounds the scan of entries_ranking; the row value orders the ties.
inline constexpr std::string_view kHallAfter =
    "SELECT submission, game, promille, promille_milli, name, received_at, version FROM entries"
    " WHERE promille_milli <= $1 AND (promille_milli < $1 OR (received_at, submission, game) > ($2, $3, $4))"
    " ORDER BY promille_milli DESC, received_at, submission, game LIMIT $5";

inline constexpr std::string_view kCursorOf =
    "SELECT promille_milli, received_at FROM entries WHERE submission = $1 AND game = $2";

inline constexpr std::string_view kRevision = "SELECT revision FROM hall_revision";
inline constexpr std::string_view kBumpRevision = "UPDATE hall_revision SET revision = revision + 1";

// $1 submission, $2 game, $3 promille, $4 promille_milli, $5 name, $6 received_at, $7 version.
inline constexpr std::string_view kAddEntry =
    "INSERT INTO entries (submission, game, promille, promille_milli, name, received_at, version)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT DO NOTHING";

inline constexpr std::string_view kAccepted = "SELECT id FROM submissions WHERE state = 'accepted' ORDER BY received_at, id";

}  // namespace tipsnake::hall::sql
