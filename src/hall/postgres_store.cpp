/*
 * Keeps submissions, their verdicts and the hall's entries in PostgreSQL, so that several
 * processes can share one queue. A submission is added, claimed by a worker under a lease that the
 * worker renews, and finished with a verdict; an accepted one also yields hall entries. All state
 * is in the database, and the object holds just the connection pool. Every operation goes through
 * Pool::Retry, so a statement may have taken effect although its answer was lost, which Add and
 * Finish check for on later tries. Prepare makes the tables that the rest work on.
 */
#include "hall/postgres_store.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "hall/postgres_connection.h"
#include "hall/store_columns.h"
#include "hall/store_sql.h"

namespace tipsnake::hall {

namespace {

using postgres::Link;
using postgres::Params;
using postgres::Result;

// How long an operation waits for the database to come back; a verdict is kept trying longer,
// as long as a verification may wait for its store.
constexpr std::chrono::milliseconds kPatience(20000);
// 900000 ms, or 15 minutes.
constexpr std::chrono::milliseconds kFinishPatience(15 * 60 * 1000);

// Every process takes this lock (pg_advisory_xact_lock) while it makes the tables.
constexpr std::int64_t kTablesLock = 0x7469'7073'6861'6c6c;  // "tipshall"

// Leases run on the database's clock, so that workers on machines whose clocks differ agree.
constexpr std::string_view kClaim =
    "UPDATE submissions SET state = 'verifying', worker = $1, lease_until = now() + make_interval(secs => $2),"
    " attempts = attempts + 1 WHERE id = (SELECT id FROM submissions WHERE state IN ('queued', 'verifying')"
    " AND (state = 'queued' OR lease_until <= now()) ORDER BY received_at, id LIMIT 1 FOR UPDATE SKIP LOCKED)"
    " RETURNING id, bytes, session_retraces, attempts";
// The worker must still be the one on the row: once another has claimed the job, no row matches. A
// lease that has run out can still be renewed as long as nobody else has taken the job.
constexpr std::string_view kRenew =
    "UPDATE submissions SET lease_until = now() + make_interval(secs => $3)"
    " WHERE id = $1 AND state = 'verifying' AND worker = $2";
// $3 to $7: BindVerdict's columns.
constexpr std::string_view kFinish =
    "UPDATE submissions SET state = $3, refusal = $4, reason = $5, retraces = $6, version = $7,"
    " verified_at = floor(extract(epoch FROM now()))::bigint, lease_until = NULL"
    " WHERE id = $1 AND state = 'verifying' AND worker = $2 RETURNING received_at";
// After a try whose answer was lost: whether it was done all the same.
constexpr std::string_view kFinishedBy =
    "SELECT 1 FROM submissions WHERE id = $1 AND worker = $2 AND state IN ('accepted', 'rejected')";
// The address and time tell this very submission from an earlier one with the same id.
constexpr std::string_view kAddedAs = "SELECT 1 FROM submissions WHERE id = $1 AND address = $2 AND received_at = $3";

class PostgresStore : public Store {
 public:
  explicit PostgresStore(std::unique_ptr<postgres::Pool> pool) : pool_(std::move(pool)) {}

  // The encoding is checked first, and a wrong one ends the retries at once, since no statement
  // failed. The advisory lock belongs to the transaction, so COMMIT or a rollback frees it; it
  // makes processes that start together create the tables one after the other.
  bool Prepare(std::string* error) override {
    const std::string tables = sql::Tables("BYTEA", "TEXT COLLATE \"C\"", "TIMESTAMPTZ");
    std::string why;
    const bool made = pool_->Retry(
        [&](Link& l, int) {
          std::optional<Result> encoding = l.Run("SHOW server_encoding");
          if (encoding && encoding->Rows() == 1 && encoding->TextAt(0, 0) != "UTF8") {
            why = "the database's encoding is " + encoding->TextAt(0, 0) + ", not UTF8";
            return false;
          }
          // The chain stops at the first statement that fails, and Retry then rolls back the open
          // transaction.
          const bool done = encoding && l.Run("BEGIN") && l.Run("SELECT pg_advisory_xact_lock($1)", Params().Int(kTablesLock)) &&
                            l.RunScript(tables) && l.Run("COMMIT");
          if (!done) why = l.Error();
          return done;
        },
        kPatience);
    if (!made) *error = "cannot make the tables: " + why;
    return made;
  }

  // True only if this call's row went in; false covers both an id already there and a database
  // that could not be reached in time.
  bool Add(const NewSubmission& n) override {
    bool added = false;
    pool_->Retry(
        [&](Link& l, int tries) {
          Params p;
          BindAdd(p, n);
          std::optional<Result> r = l.Run(sql::kAdd, p);
          if (!r) return false;
          added = r->Changed() == 1;
          // On the first try, a row that was not added simply means that the id was taken. On a
          // later one it may be this call's own row, so it is looked up by id, address and time.
          if (!added && tries > 0) {
            // The first try may have added it and lost only the answer.
            std::optional<Result> mine = l.Run(kAddedAs, Params().Text(n.id).Text(n.address).Int(n.receivedAt));
            if (!mine) return false;
            added = mine->Rows() == 1;
          }
          return true;
        },
        kPatience);
    return added;
  }

  std::optional<Submission> Find(const std::string& id) override {
    std::optional<Submission> found;
    Read(sql::kFind, Params().Text(id), [&](const Result& r) {
      if (r.Rows() == 0) return;
      found.emplace();
      found->id = id;
      // A submission may span several rows; the flag marks the first, and all are read into the
      // same object.
      for (int i = 0; i < r.Rows(); ++i) ReadFindRow(r.At(i), i == 0, &*found);
    });
    return found;
  }

  std::optional<std::string> SessionBytes(const std::string& id) override {
    std::optional<std::string> bytes;
    Read(
        sql::kSessionBytes, Params().Text(id),
        [&](const Result& r) {
          // No row and a NULL column both leave the result empty. The binary form asked for below
          // brings the bytes as they are, where the text form would bring them escaped.
          if (r.Rows() == 1 && !r.IsNull(0, 0)) bytes = r.TextAt(0, 0);
        },
        true);
    return bytes;
  }

  int PendingFrom(const std::string& address) override {
    int n = 0;
    Read(sql::kPendingFrom, Params().Text(address), [&](const Result& r) { n = static_cast<int>(r.IntAt(0, 0)); });
    return n;
  }

  std::vector<HallRow> Hall(int limit, const std::optional<HallCursor>& after) override {
    Params p;
    if (after) BindCursor(p, *after);
    // The limit is bound last, after the cursor's parameters if there are any, so its number
    // differs between the two statements. A negative limit becomes 0.
    p.Int(std::clamp(limit, 0, kMostHallRows));
    std::vector<HallRow> rows;
    Read(after ? sql::kHallAfter : sql::kHallTop, p, [&](const Result& r) {
      rows.clear();
      for (int i = 0; i < r.Rows(); ++i) rows.push_back(HallRowAt(r.At(i)));
    });
    return rows;
  }

  std::optional<HallCursor> CursorOf(const std::string& submission, int game) override {
    std::optional<HallCursor> cursor;
    Read(sql::kCursorOf, Params().Text(submission).Int(game), [&](const Result& r) {
      // The row supplies the cursor's first two fields; the submission and game are those asked
      // for.
      if (r.Rows() == 1) cursor = HallCursor{r.IntAt(0, 0), r.IntAt(0, 1), submission, game};
    });
    return cursor;
  }

  std::int64_t HallRevision() override {
    std::int64_t revision = 0;
    Read(sql::kRevision, Params(), [&](const Result& r) {
      if (r.Rows() == 1) revision = r.IntAt(0, 0);
    });
    return revision;
  }

  // Takes the oldest job that is queued or whose lease has run out, and raises its count of
  // attempts. Rows locked by another claim are skipped, so workers asking at once do not wait for
  // each other or get the same job.
  std::optional<Job> Claim(const std::string& worker, int leaseSeconds) override {
    std::optional<Job> job;
    // Binary form, for the session's bytes; the integers then come as big-endian bytes, which
    // IntAt reads in 4 or 8 of them.
    Read(
        kClaim, Params().Text(worker).Int(std::max(leaseSeconds, 0)),
        [&](const Result& r) {
          if (r.Rows() == 1) job = Job{r.TextAt(0, 0), r.TextAt(0, 1), Unsigned(r.IntAt(0, 2)), static_cast<int>(r.IntAt(0, 3))};
        },
        true);
    return job;
  }

  // False tells the worker that the job is no longer its own, or that the database could not be
  // reached in time.
  bool Renew(const std::string& id, const std::string& worker, int leaseSeconds) override {
    bool renewed = false;
    Read(kRenew, Params().Text(id).Text(worker).Int(std::max(leaseSeconds, 0)),
         [&](const Result& r) { renewed = r.Changed() == 1; });
    return renewed;
  }

  bool Finish(const std::string& id, const std::string& worker, const Verdict& verdict) override {
    return pool_->Retry([&](Link& l, int tries) { return FinishOnce(l, tries, id, worker, verdict); }, kFinishPatience);
  }

  std::vector<std::string> Accepted() override {
    std::vector<std::string> ids;
    Read(sql::kAccepted, Params(), [&](const Result& r) {
      ids.clear();
      for (int i = 0; i < r.Rows(); ++i) ids.push_back(r.TextAt(i, 0));
    });
    return ids;
  }

 private:
  // Runs one statement, tried again on a new connection when the old one is lost, and hands
  // its result to `take`.
  template <class Take>
  void Read(std::string_view sql, const Params& params, Take&& take, bool binary = false) {
    // `take` runs once at most, because a result ends the retries. If none comes it is not called,
    // and the caller's starting value (nullopt, 0, false or an empty list) is what gets returned.
    pool_->Retry(
        [&](Link& l, int) {
          std::optional<Result> r = l.Run(sql, params, binary);
          if (r) take(*r);
          return r.has_value();
        },
        kPatience);
  }

  // One try at storing a verdict: the submission's new state, its entries and the hall's revision
  // go into a single transaction, so that readers see all of them or none. Each early false leaves
  // it to Retry to roll back and to decide on another try.
  static bool FinishOnce(Link& l, int tries, const std::string& id, const std::string& worker, const Verdict& verdict) {
    Params p;
    p.Text(id).Text(worker);
    BindVerdict(p, verdict);
    if (!l.Run("BEGIN")) return false;
    std::optional<Result> r = l.Run(kFinish, p);
    if (!r) return false;
    if (r->Rows() == 0) {
      l.Run("ROLLBACK");
      // On the first try, no matching row means that the worker has lost the job. No statement
      // failed, so Retry stops there quietly.
      if (tries == 0) return false;
      // The try before may have committed and lost only the answer.
      std::optional<Result> done = l.Run(kFinishedBy, Params().Text(id).Text(worker));
      return done && done->Rows() == 1;
    }
    // The entries carry the time the submission was received, not the time of its verdict.
    const std::int64_t receivedAt = r->IntAt(0, 0);
    std::int64_t added = 0;
    // A rejected verdict skips the loop, so `added` stays 0 and the revision is left alone.
    for (std::size_t i = 0; verdict.accepted && i < verdict.entries.size(); ++i) {
      Params e;
      BindEntry(e, id, verdict.entries[i], receivedAt, verdict.version);
      std::optional<Result> inserted = l.Run(sql::kAddEntry, e);
      if (!inserted) return false;
      added += inserted->Changed();
    }
    // The revision moves only when at least one entry row was really inserted.
    if (added > 0 && !l.Run(sql::kBumpRevision)) return false;
    // If the answer to COMMIT is lost, the next try finds the row no longer 'verifying' and
    // settles the matter with kFinishedBy.
    return l.Run("COMMIT").has_value();
  }

  std::unique_ptr<postgres::Pool> pool_;
};

}  // namespace

// Connects once, so a wrong URL or an absent database shows here, with `error` set. The tables are
// not touched until Prepare.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, std::string* error) {
  std::unique_ptr<postgres::Pool> pool = postgres::Pool::Open(url, error);
  if (!pool) return nullptr;
  return std::make_unique<PostgresStore>(std::move(pool));
}

}  // namespace tipsnake::hall
