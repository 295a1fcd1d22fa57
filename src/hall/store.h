#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hall/verdict.h"

// Where the hall keeps its submissions, its verification queue and its entries: an embedded
// SQLite file, or a PostgreSQL database that any number of servers and workers share. Every
// value reaches SQL as a bound parameter.
namespace tipsnake::hall {

enum class State { kQueued, kVerifying, kAccepted, kRejected };
std::string_view StateWord(State state);  // "queued", "verifying", "accepted", "rejected"

struct NewSubmission {
  std::string id;       // the SHA-256 of the bytes, 64 lowercase hex digits
  std::string bytes;    // the session file; empty for one refused at once (not a session)
  std::string address;  // who sent it
  std::int64_t receivedAt = 0;  // Unix seconds
  std::uint64_t retraces = 0;   // the session's own count (it sets the budget)
  // Set for a submission refused before it is queued (not a session, another version, over
  // budget): it is stored rejected and never queued.
  std::optional<Verdict> refused;
};

struct Submission {
  std::string id;
  State state = State::kQueued;
  std::int64_t receivedAt = 0;
  std::int64_t verifiedAt = 0;  // 0 while not verified
  int attempts = 0;             // how many times a worker took it
  Verdict verdict;              // for kAccepted and kRejected
  bool hasSession = false;      // the bytes are kept (every queued or verified session)
};

struct Job {
  std::string id;
  std::string bytes;
  std::uint64_t retraces = 0;
  int attempts = 0;  // counting this one
};

struct HallRow {
  std::string submission;  // the session's id
  int game = 0;
  std::string promille;
  std::int64_t promilleMilli = 0;
  std::string name;
  std::int64_t receivedAt = 0;
  std::string version;
};

// Where a page of the ranking starts: after this row (nullopt: from the top).
struct HallCursor {
  std::int64_t promilleMilli = 0;
  std::int64_t receivedAt = 0;
  std::string submission;
  int game = 0;
};

// The most rows one call of Store::Hall returns.
inline constexpr int kMostHallRows = 1000;

// A Store is used by many threads at once. An operation whose database cannot be reached (a
// PostgreSQL store tries again on new connections for a while first) gives its empty answer
// (false, nullopt, 0, no rows) and says why on the standard error: an Add that returns false
// for a submission that Find does not find has failed.
class Store {
 public:
  virtual ~Store() = default;

  // Creates the tables when they are not there (every process does this at start; it is safe
  // to do at once from several).
  virtual bool Prepare(std::string* error) = 0;

  // Adds a submission: true when it is new, false when the same id is there already (then
  // nothing changes).
  virtual bool Add(const NewSubmission& submission) = 0;
  virtual std::optional<Submission> Find(const std::string& id) = 0;
  // The session's bytes, kept for every submission that was queued.
  virtual std::optional<std::string> SessionBytes(const std::string& id) = 0;
  // Submissions from `address` not yet verified (queued or verifying).
  virtual int PendingFrom(const std::string& address) = 0;

  // The ranking: the best promille first; on a tie the earlier submission, then the id, then the
  // game. At most `limit` rows (and never more than kMostHallRows) after `after`.
  virtual std::vector<HallRow> Hall(int limit, const std::optional<HallCursor>& after) = 0;
  // The cursor of one row of the ranking, for ?after=ID.GAME; nullopt when there is no such row.
  virtual std::optional<HallCursor> CursorOf(const std::string& submission, int game) = 0;
  // A number that changes whenever the ranking does, and only then.
  virtual std::int64_t HallRevision() = 0;

  // The verification queue. Claim takes the oldest queued submission, or one whose lease ran out
  // (its worker died), for `worker` for `leaseSeconds`; two claims never get the same job while
  // its lease lasts (PostgreSQL: SELECT ... FOR UPDATE SKIP LOCKED).
  virtual std::optional<Job> Claim(const std::string& worker, int leaseSeconds) = 0;
  // Extends the lease; false when the job is not this worker's any more.
  virtual bool Renew(const std::string& id, const std::string& worker, int leaseSeconds) = 0;
  // Stores the verdict and, when accepted, its entries, in one transaction; false (and nothing
  // changes) when the job is not this worker's any more.
  virtual bool Finish(const std::string& id, const std::string& worker, const Verdict& verdict) = 0;

  // Every accepted submission, oldest first (for reverify).
  virtual std::vector<std::string> Accepted() = 0;
};

// "postgresql://..." or "postgres://...": PostgreSQL; "sqlite:PATH", or a plain path: SQLite
// (WAL mode). nullptr with `error` when it cannot be opened.
std::unique_ptr<Store> OpenStore(const std::string& url, std::string* error);

}  // namespace tipsnake::hall
