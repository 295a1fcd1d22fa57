/*
 * Runs parameterized libpq statements on a pool of at most eight connections and repeats work that
 * a lost connection or a lost race cut short. Pool::Retry takes a connection, lends it to the work
 * as a Link, rolls back what was left open and gives it back. The Link remembers its last failure
 * and whether that is worth another try, which decides if Retry goes on. The mutex guards the idle
 * list and the count of open connections, and is not held while connecting, working or closing.
 */
#include "hall/postgres_connection.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <thread>

#include "hall/store_columns.h"

namespace tipsnake::hall::postgres {

namespace {

// The types of pg_type.h, which only the server's headers have.
constexpr Oid kByteaType = 17;
constexpr Oid kInt8Type = 20;
constexpr Oid kTextType = 25;

// SQLSTATEs (and classes) after which the same work may be tried again on a new connection.
bool RetryableState(std::string_view state) {
  // Class 08 is matched by its first two characters, so 08006 counts as well as 08000; the others
  // must match in full.
  return state.substr(0, 2) == "08" ||                                     // connection exception
         state == "57P01" || state == "57P02" || state == "57P03" ||      // shutting down, starting up
         state == "40001" || state == "40P01";                           // serialization, deadlock
}

// libpq ends its messages with a newline and may put several lines in one; a null message gives an
// empty text.
std::string OneLine(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

}  // namespace

// The four vectors grow together, so that one index means the same parameter in each. The value is
// copied, so the caller's text need not outlive the call.
Params& Params::Add(Oid type, std::string_view value, int format) {
  types_.push_back(type);
  values_.emplace_back(value);
  null_.push_back(false);
  formats_.push_back(format);
  return *this;
}

Params& Params::Int(std::int64_t value) { return Add(kInt8Type, std::to_string(value), 0); }
Params& Params::Text(std::string_view text) { return Add(kTextType, text, 1); }
Params& Params::Blob(std::string_view bytes) { return Add(kByteaType, bytes, 1); }

Params& Params::Null() {
  // An empty value keeps the vectors in step; the flag set next makes Run pass a null pointer,
  // which libpq sends as SQL NULL.
  Add(0, {}, 0);  // the type follows from where it stands
  null_.back() = true;
  return *this;
}

std::int64_t Result::Changed() const {
  std::int64_t n = 0;
  const char* text = PQcmdTuples(r_.get());
  // PQcmdTuples gives an empty string for a command that has no row count; nothing is parsed then
  // and n stays 0.
  std::from_chars(text, text + std::strlen(text), n);
  return n;
}

std::int64_t Result::IntAt(int row, int column) const {
  const char* value = PQgetvalue(r_.get(), row, column);
  const int length = PQgetlength(r_.get(), row, column);
  std::int64_t n = 0;
  if (PQfformat(r_.get(), column) == 0) {
    std::from_chars(value, value + length, n);
    return n;
  }
  std::uint64_t u = 0;  // big-endian, 8 or 4 bytes
  // The bytes 00 00 01 02 give 258. The cast to unsigned char keeps bytes from 0x80 up from being
  // sign-extended.
  for (int i = 0; i < length; ++i) u = (u << 8) | static_cast<unsigned char>(value[i]);
  // A 4-byte value needs its sign restored at its own width: ff ff ff fe is 4294967294 in u and
  // becomes -2 here.
  if (length == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
  return static_cast<std::int64_t>(u);
}

std::string Result::TextAt(int row, int column) const {
  // The length is passed along because bytea may hold zero bytes, at which a plain C string would
  // end.
  return std::string(PQgetvalue(r_.get(), row, column), static_cast<std::size_t>(PQgetlength(r_.get(), row, column)));
}

// Returns false always. `result` may be null, and then the connection alone supplies the message.
// A bad connection is retryable even when no SQLSTATE came with the failure.
bool Link::Failed(PGresult* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  retryable_ = PQstatus(c_) == CONNECTION_BAD || (state && RetryableState(state));
  error_ = OneLine(result && *PQresultErrorMessage(result) ? PQresultErrorMessage(result) : PQerrorMessage(c_));
  return false;
}

std::optional<Result> Link::Run(std::string_view sql, const Params& params, bool binary) {
  // A string_view need not end in a zero byte, which libpq expects of the command.
  const std::string command(sql);
  const int n = static_cast<int>(params.types_.size());
  std::vector<const char*> values(params.values_.size());
  std::vector<int> lengths(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // These pointers reach into `params`, which must therefore stay unchanged until PQexecParams
    // returns.
    values[i] = params.null_[i] ? nullptr : params.values_[i].data();
    lengths[i] = static_cast<int>(params.values_[i].size());
  }
  PGresult* r = PQexecParams(c_, command.c_str(), n, params.types_.data(), values.data(), lengths.data(),
                             params.formats_.data(), binary ? 1 : 0);
  const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  // On success the Result takes ownership of r. On failure it is cleared below, after Failed has
  // copied the message out of it.
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return Result(r);
  Failed(r);
  PQclear(r);
  return std::nullopt;
}

bool Link::RunScript(const std::string& sql) {
  // PQexec runs all the statements but returns the last result only, so the script must end in a
  // command that returns no rows.
  PGresult* r = PQexec(c_, sql.c_str());
  const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!ok) Failed(r);
  PQclear(r);
  return ok;
}

std::unique_ptr<Pool> Pool::Open(const std::string& url, std::string* error) {
  std::unique_ptr<Pool> pool(new Pool(url));
  PGconn* first = pool->Connect(error);
  if (!first) return nullptr;
  pool->idle_.push_back(first);
  pool->open_ = 1;
  return pool;
}

// Closes the idle connections only, so no Retry may still be running when the pool goes.
Pool::~Pool() {
  for (PGconn* c : idle_) PQfinish(c);
}

PGconn* Pool::Connect(std::string* error) const {
  // Before the URL: what it may set otherwise (a lost network is noticed within half a minute).
  // After it: the encoding every text is kept and read in.
  const std::array<const char*, 8> keys{"connect_timeout", "keepalives_idle", "tcp_user_timeout", "application_name",
                                        "dbname", "client_encoding", nullptr};
  const std::array<const char*, 8> values{"10", "15", "30000", "tipsnake-hall", url_.c_str(), "UTF8", nullptr};
  // The last argument lets dbname be a whole connection URL, whose settings override the keywords
  // before it and yield to those after it.
  PGconn* c = PQconnectdbParams(keys.data(), values.data(), 1);
  if (c && PQstatus(c) == CONNECTION_OK) {
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);  // "already exists, skipping"
    return c;
  }
  *error = "cannot connect to PostgreSQL: " + OneLine(c ? PQerrorMessage(c) : "out of memory");
  PQfinish(c);
  return nullptr;
}

PGconn* Pool::Take(std::string* error) {
  {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return !idle_.empty() || open_ < kMostConnections; });
    if (!idle_.empty()) {
      PGconn* c = idle_.back();
      idle_.pop_back();
      return c;
    }
    // The place is counted before the lock is released, so that threads connecting at the same
    // time cannot exceed the limit together. A failed connect hands it back and wakes one waiter.
    ++open_;
  }
  PGconn* c = Connect(error);
  if (!c) {
    std::lock_guard lock(mutex_);
    --open_;
    freed_.notify_one();
  }
  return c;
}

// Only a sound connection with no transaction open goes back to the idle list. Otherwise the idle
// ones are dropped with it: with three idle, open_ falls by four. As several places may come free
// at once, all waiters are woken, and the closing is done outside the lock.
void Pool::Give(PGconn* connection) {
  std::vector<PGconn*> dead;
  {
    std::lock_guard lock(mutex_);
    if (PQstatus(connection) == CONNECTION_OK && PQtransactionStatus(connection) == PQTRANS_IDLE) {
      idle_.push_back(connection);
    } else {
      // Lost: the idle ones most likely went with it (the server restarted).
      dead.swap(idle_);
      dead.push_back(connection);
      open_ -= static_cast<int>(dead.size());
    }
  }
  freed_.notify_all();
  for (PGconn* c : dead) PQfinish(c);
}

// The pauses run 50, 100, 200, 400, 800 and then 1000 ms each. `work` may run several times, so it
// must bear repeating; `tries` also counts the rounds in which no connection was made.
bool Pool::Retry(const std::function<bool(Link&, int tries)>& work, std::chrono::milliseconds patience) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + patience;
  std::chrono::milliseconds pause(50);
  for (int tries = 0;; ++tries) {
    std::string error;
    if (PGconn* c = Take(&error)) {
      Link link(c);
      const bool done = work(link, tries);
      if (PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) != PQTRANS_IDLE) {
        // Without this, Give would take the open transaction for a lost connection and drop the
        // idle ones too.
        PQclear(PQexec(c, "ROLLBACK"));
      }
      Give(c);
      if (done) return true;
      if (!link.Retryable()) {
        // Work may return false with no statement having failed, as a plain "no"; the error is
        // then empty and nothing is logged.
        if (!link.Error().empty()) Complain(link.Error());
        return false;
      }
      error = link.Error();
    }
    // Gives up before a pause that would end past the deadline; a try already running is not cut
    // short.
    if (Clock::now() + pause > deadline) {
      Complain("gave up after " + std::to_string(tries + 1) + " tries: " + error);
      return false;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(1000));
  }
}

}  // namespace tipsnake::hall::postgres
