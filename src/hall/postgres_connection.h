#pragma once
#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The PostgreSQL store's connections: a small pool, and the retries that carry an operation
// over a restart of the database (or a lost network) on a new connection.
namespace tipsnake::hall::postgres {

// One statement's parameters, bound in order ($1 first): text and bytes as they are (binary
// form, with their length), numbers as decimal text, each with its type.
class Params {
 public:
  Params& Int(std::int64_t value);
  Params& Text(std::string_view text);
  Params& Blob(std::string_view bytes);
  Params& Null();

 private:
  friend class Link;
  Params& Add(Oid type, std::string_view value, int format);
  std::vector<Oid> types_;
  std::vector<std::string> values_;
  std::vector<bool> null_;
  std::vector<int> formats_;
};

// A statement's result.
class Result {
 public:
  explicit Result(PGresult* result) : r_(result, PQclear) {}
  int Rows() const { return PQntuples(r_.get()); }
  // The rows the statement changed (INSERT, UPDATE).
  std::int64_t Changed() const;
  bool IsNull(int row, int column) const { return PQgetisnull(r_.get(), row, column) != 0; }
  std::int64_t IntAt(int row, int column) const;  // bigint, in text or binary form
  std::string TextAt(int row, int column) const;  // text, or bytea in binary form

  // One row, for the readers both stores share.
  struct Row {
    const Result* result;
    int row;
    bool IsNull(int column) const { return result->IsNull(row, column); }
    std::int64_t IntAt(int column) const { return result->IntAt(row, column); }
    std::string TextAt(int column) const { return result->TextAt(row, column); }
  };
  Row At(int row) const { return Row{this, row}; }

 private:
  std::unique_ptr<PGresult, void (*)(PGresult*)> r_;
};

// A connection lent for one try of an operation.
class Link {
 public:
  explicit Link(PGconn* connection) : c_(connection) {}
  // Runs one statement; nullopt when it failed. Results come in text form unless `binary`.
  std::optional<Result> Run(std::string_view sql, const Params& params = {}, bool binary = false);
  // Runs statements without parameters (the tables).
  bool RunScript(const std::string& sql);
  // The last failure is worth another try on a new connection: the connection or the server
  // went away, the server is starting or stopping, or the transaction lost a race.
  bool Retryable() const { return retryable_; }
  const std::string& Error() const { return error_; }
  PGconn* connection() const { return c_; }

 private:
  bool Failed(PGresult* result);
  PGconn* c_;
  bool retryable_ = false;
  std::string error_;
};

class Pool {
 public:
  // Connects once to see that the database is there.
  static std::unique_ptr<Pool> Open(const std::string& url, std::string* error);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Runs `work` (given a connection and how many tries came before) until it returns true, or
  // it fails in a way another try would not mend, or `patience` has passed; true when it did.
  // A transaction `work` left open is rolled back.
  bool Retry(const std::function<bool(Link&, int tries)>& work, std::chrono::milliseconds patience);

 private:
  explicit Pool(std::string url) : url_(std::move(url)) {}
  PGconn* Connect(std::string* error) const;
  PGconn* Take(std::string* error);
  void Give(PGconn* connection);

  static constexpr int kMostConnections = 8;
  std::string url_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<PGconn*> idle_;
  int open_ = 0;
};

}  // namespace tipsnake::hall::postgres
