#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The SQLite store's connections: each keeps its prepared statements, and a pool lends one to
// a thread at a time, so that readers run side by side (WAL) while one writer writes.
namespace tipsnake::hall::sqlite {

// A prepared statement lent for one use: parameters bound in order ($1 first), rows read by
// column (the first is 0). It is reset for its next use when this goes.
class Statement {
 public:
  // `slots`: SQLite's index of $1, $2, ... (SQLite numbers named parameters as they appear).
  Statement(sqlite3* db, sqlite3_stmt* statement, const std::vector<int>* slots) : db_(db), s_(statement), slots_(slots) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Int(std::int64_t value);
  Statement& Text(std::string_view text);
  Statement& OptionalText(const std::optional<std::string>& text);
  Statement& Blob(std::string_view bytes);
  Statement& Null();

  // The next row: true while there is one; false at the end and on an error (then !ok()).
  bool Step();
  // Steps to the end; true when that went without an error.
  bool Run();
  bool ok() const { return ok_; }
  int Changes() const { return sqlite3_changes(db_); }

  bool IsNull(int column) const { return sqlite3_column_type(s_, column) == SQLITE_NULL; }
  std::int64_t IntAt(int column) const { return sqlite3_column_int64(s_, column); }
  std::string TextAt(int column) const;
  std::optional<std::string> BlobAt(int column) const;

 private:
  sqlite3* db_;
  int Next();
  sqlite3_stmt* s_;
  const std::vector<int>* slots_;
  std::size_t next_ = 0;
  bool ok_ = true;
};

class Connection {
 public:
  // Opens the file (made when it is not there) in WAL mode with a busy timeout.
  static std::unique_ptr<Connection> Open(const std::string& path, std::string* error);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The statement of `sql` (a literal: it is kept by its address' text), prepared once per
  // connection; nullopt when it cannot be prepared.
  std::optional<Statement> Use(std::string_view sql);
  // Runs statements without parameters (the tables, a transaction's start and end).
  bool Execute(const char* sql);
  std::string Error() const { return sqlite3_errmsg(db_); }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  bool ToWal();
  sqlite3* db_;
  struct Prepared {
    sqlite3_stmt* statement;
    std::vector<int> slots;
  };
  std::unordered_map<std::string_view, Prepared> statements_;
};

class Pool {
 public:
  explicit Pool(std::string path, std::unique_ptr<Connection> first);

  // A connection lent to the caller until this goes; empty when no connection could be opened.
  class Lent {
   public:
    Lent(Pool* pool, std::unique_ptr<Connection> connection) : pool_(pool), c_(std::move(connection)) {}
    Lent(Lent&&) = default;
    ~Lent();
    explicit operator bool() const { return c_ != nullptr; }
    Connection* operator->() const { return c_.get(); }
    Connection& operator*() const { return *c_; }

   private:
    Pool* pool_;
    std::unique_ptr<Connection> c_;
  };
  Lent Take();

 private:
  static constexpr std::size_t kMostIdle = 16;
  std::string path_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace tipsnake::hall::sqlite
