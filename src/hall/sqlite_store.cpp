/*
 * Keeps submissions, their verification queue and the ranking in one SQLite file. Reads other than
 * the revision take a connection from the pool and run one statement. Changes go through Write,
 * which runs them one at a time inside a transaction. A job goes from queued to verifying in
 * Claim, may be held longer by Renew and ends in Finish; the last two match on the worker's name,
 * so a worker that lost its job changes nothing. Finish raises the revision in the transaction
 * that adds the entries, so the two appear together. Prepare has to make the tables before the
 * other calls can work.
 */
#include "hall/sqlite_store.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <utility>

#include "hall/sqlite_connection.h"
#include "hall/store_columns.h"
#include "hall/store_sql.h"

namespace tipsnake::hall {

namespace {

using sqlite::Connection;
using sqlite::Statement;

// The lease's end: Unix milliseconds, so that a lease of 0 runs out at once.
constexpr std::string_view kClaim =
    "UPDATE submissions SET state = 'verifying', worker = $1, lease_until = $2 + $3, attempts = attempts + 1"
    " WHERE id = (SELECT id FROM submissions WHERE state IN ('queued', 'verifying')"
    " AND (state = 'queued' OR lease_until <= $2) ORDER BY received_at, id LIMIT 1)"
    " RETURNING id, bytes, session_retraces, attempts";
// Looks at the worker, not at the lease's end: a late worker may still renew as long as no other
// has claimed the job.
constexpr std::string_view kRenew =
    "UPDATE submissions SET lease_until = $3 WHERE id = $1 AND state = 'verifying' AND worker = $2";
// $3 to $7: BindVerdict's columns; $8 verified_at.
constexpr std::string_view kFinish =
    "UPDATE submissions SET state = $3, refusal = $4, reason = $5, retraces = $6, version = $7, verified_at = $8,"
    " lease_until = NULL WHERE id = $1 AND state = 'verifying' AND worker = $2 RETURNING received_at";

// Wall-clock time, because lease ends are kept in the file and compared after a restart or by
// another process.
std::int64_t NowMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Widened before multiplying: 3,000,000 seconds are 3,000,000,000 ms, too many for a 32-bit int. A
// negative lease counts as 0.
std::int64_t LeaseMilliseconds(int leaseSeconds) { return std::int64_t{std::max(leaseSeconds, 0)} * 1000; }

// Steps a statement that was set up in the caller's `if`: it is false when it could not be
// prepared or bound.
bool RunAll(std::optional<Statement>& s) { return s && s->Run(); }

class SqliteStore : public Store {
 public:
  // path_ is declared before pool_ and so is initialised first: it copies `path` before pool_
  // moves it away. Swapping the two members would leave path_ with a moved-from string.
  SqliteStore(std::string path, std::unique_ptr<Connection> first) : path_(path), pool_(std::move(path), std::move(first)) {}

  bool Prepare(std::string* error) override {
    const std::string tables = sql::Tables("BLOB", "TEXT", "INTEGER");
    std::string why;
    const bool made = Write([&](Connection& c) {
      if (c.Execute(tables.c_str())) return true;
      // Read here because Write runs ROLLBACK on the same connection once this returns false.
      why = c.Error();
      return false;
    });
    // `why` stays empty when Write failed outside the lambda: no connection, no BEGIN or no
    // COMMIT.
    if (!made) *error = "cannot make the tables in " + path_ + (why.empty() ? "" : ": " + why);
    return made;
  }

  bool Add(const NewSubmission& n) override {
    bool added = false;
    Write([&](Connection& c) {
      std::optional<Statement> s = c.Use(sql::kAdd);
      if (!s) return false;
      BindAdd(*s, n);
      if (!s->Run()) return false;
      // An id that is there already meets ON CONFLICT DO NOTHING: 0 rows change, and that is no
      // error.
      added = s->Changes() == 1;
      return true;
    });
    return added;
  }

  std::optional<Submission> Find(const std::string& id) override {
    // Declared before the statement and so destroyed after it: the statement is gone before the
    // connection is let go.
    auto c = pool_.Take();
    std::optional<Statement> s = c ? c->Use(sql::kFind) : std::nullopt;
    if (!s) return std::nullopt;
    s->Text(id);
    Submission found;
    found.id = id;
    bool first = true;
    // A submission with three entries comes as three rows, one without entries as a single row.
    // `first` is still true afterwards only when no row came, that is, for an unknown id.
    for (; s->Step(); first = false) ReadFindRow(*s, first, &found);
    if (first || !s->ok()) return std::nullopt;
    return found;
  }

  std::optional<std::string> SessionBytes(const std::string& id) override {
    auto c = pool_.Take();
    std::optional<Statement> s = c ? c->Use(sql::kSessionBytes) : std::nullopt;
    if (!s || !s->Text(id).Step()) return std::nullopt;
    return s->BlobAt(0);
  }

  int PendingFrom(const std::string& address) override {
    auto c = pool_.Take();
    std::optional<Statement> s = c ? c->Use(sql::kPendingFrom) : std::nullopt;
    if (!s || !s->Text(address).Step()) return 0;
    return static_cast<int>(s->IntAt(0));
  }

  std::vector<HallRow> Hall(int limit, const std::optional<HallCursor>& after) override {
    std::vector<HallRow> rows;
    auto c = pool_.Take();
    std::optional<Statement> s = c ? c->Use(after ? sql::kHallAfter : sql::kHallTop) : std::nullopt;
    if (!s) return rows;
    if (after) BindCursor(*s, *after);
    // The limit is the last parameter of both statements, $1 or $5. SQLite reads a negative LIMIT
    // as no limit, so -1 has to become 0; 5000 becomes 1000.
    s->Int(std::clamp(limit, 0, kMostHallRows));
    while (s->Step()) rows.push_back(HallRowAt(*s));
    // A page cut short by an error would look like the end of the ranking.
    if (!s->ok()) rows.clear();
    return rows;
  }

  std::optional<HallCursor> CursorOf(const std::string& submission, int game) override {
    auto c = pool_.Take();
    std::optional<Statement> s = c ? c->Use(sql::kCursorOf) : std::nullopt;
    if (!s || !s->Text(submission).Int(game).Step()) return std::nullopt;
    return HallCursor{s->IntAt(0), s->IntAt(1), submission, game};
  }

  // Every read of the ranking asks for it first: on a connection of its own, so that many
  // readers at once do not each open one.
  std::int64_t HallRevision() override {
    // Guards both the first opening and the use of the one connection. The statement below is
    // declared later, so it ends before the lock is released.
    std::lock_guard lock(revisionMutex_);
    std::string error;
    // Opened at the first call and then kept; after a failure the pointer stays null and the next
    // call tries again.
    if (!revision_ && !(revision_ = Connection::Open(path_, &error))) return 0;
    std::optional<Statement> s = revision_->Use(sql::kRevision);
    if (!s || !s->Step()) return 0;
    return s->IntAt(0);
  }

  std::optional<Job> Claim(const std::string& worker, int leaseSeconds) override {
    std::optional<Job> job;
    Write([&](Connection& c) {
      std::optional<Statement> s = c.Use(kClaim);
      if (!s) return false;
      // One reading of the clock both judges old leases and starts the new one: at 1,000,000 with
      // 60 seconds the lease ends at 1,060,000, and a claim at that very millisecond may take the
      // job.
      const std::int64_t now = NowMilliseconds();
      s->Text(worker).Int(now).Int(LeaseMilliseconds(leaseSeconds));
      if (s->Step()) job = Job{s->TextAt(0), s->BlobAt(1).value_or(""), Unsigned(s->IntAt(2)), static_cast<int>(s->IntAt(3))};
      // Steps the statement to its end after its row has been read; an error there drops the job.
      // With nothing to claim, `job` is empty and the transaction is rolled back.
      if (!s->Run()) job.reset();
      return job.has_value();
    });
    return job;
  }

  bool Renew(const std::string& id, const std::string& worker, int leaseSeconds) override {
    bool renewed = false;
    Write([&](Connection& c) {
      std::optional<Statement> s = c.Use(kRenew);
      if (!s) return false;
      s->Text(id).Text(worker).Int(NowMilliseconds() + LeaseMilliseconds(leaseSeconds));
      renewed = s->Run() && s->Changes() == 1;
      return renewed;
    });
    return renewed;
  }

  bool Finish(const std::string& id, const std::string& worker, const Verdict& verdict) override {
    return Write([&](Connection& c) {
      std::int64_t receivedAt = 0;
      {
        std::optional<Statement> s = c.Use(kFinish);
        if (!s) return false;
        s->Text(id).Text(worker);
        BindVerdict(*s, verdict);
        // Whole seconds, as received_at has, while lease_until is in milliseconds.
        s->Int(NowMilliseconds() / 1000);
        if (!s->Step()) return false;  // not this worker's job (or an error)
        receivedAt = s->IntAt(0);
        if (!s->Run()) return false;
      }
      int added = 0;
      // A rejected verdict adds no entries. A failure in this loop returns false, so Write also
      // takes back the new state and the job stays verifying.
      for (std::size_t i = 0; verdict.accepted && i < verdict.entries.size(); ++i) {
        std::optional<Statement> s = c.Use(sql::kAddEntry);
        if (!s) return false;
        BindEntry(*s, id, verdict.entries[i], receivedAt, verdict.version);
        if (!s->Run()) return false;
        added += s->Changes();
      }
      // Raised once however many entries were added; an accepted session without entries leaves
      // the ranking, and so the revision, as it was.
      std::optional<Statement> bump = added > 0 ? c.Use(sql::kBumpRevision) : std::nullopt;
      return added == 0 || RunAll(bump);
    });
  }

  std::vector<std::string> Accepted() override {
    std::vector<std::string> ids;
    auto c = pool_.Take();
    std::optional<Statement> s = c ? c->Use(sql::kAccepted) : std::nullopt;
    if (!s) return ids;
    while (s->Step()) ids.push_back(s->TextAt(0));
    if (!s->ok()) ids.clear();
    return ids;
  }

 private:
  // Runs `work` in a write transaction, committed when it returns true; true when it was.
  // Writers of this process wait for each other here, not in SQLite's busy handler, which
  // sleeps; the busy timeout is left for writers of other processes.
  template <class Work>
  bool Write(Work&& work) {
    // Taken before the connection, so that waiting writers hold none. The mutex is not recursive:
    // `work` must not call Write.
    std::lock_guard lock(writer_);
    auto c = pool_.Take();
    // IMMEDIATE takes SQLite's write lock at the start. A transaction that began as a reader could
    // be refused when it turns to writing, without the busy timeout being waited out.
    if (!c || !Step(*c, "BEGIN IMMEDIATE")) return false;
    if (work(*c) && Step(*c, "COMMIT")) return true;
    // Also reached when COMMIT fails, which can leave the transaction open on a connection that
    // others will use.
    Step(*c, "ROLLBACK");
    return false;
  }

  static bool Step(Connection& c, std::string_view sql) {
    std::optional<Statement> s = c.Use(sql);
    return RunAll(s);
  }

  std::string path_;
  sqlite::Pool pool_;
  std::mutex writer_;
  // Apart from writer_, so that HallRevision does not wait for a running write.
  std::mutex revisionMutex_;
  std::unique_ptr<Connection> revision_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string* error) {
  // An absolute path is never taken for one of SQLite's URIs ("file:...").
  std::error_code ec;
  const std::string absolute = std::filesystem::absolute(path, ec).string();
  // If no absolute path can be worked out, the path is used as given. The store gets the same
  // string, since it opens its revision connection from it later.
  std::unique_ptr<Connection> first = Connection::Open(ec ? path : absolute, error);
  if (!first) return nullptr;
  return std::make_unique<SqliteStore>(ec ? path : absolute, std::move(first));
}

}  // namespace tipsnake::hall
