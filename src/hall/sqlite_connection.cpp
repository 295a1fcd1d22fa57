#include "hall/sqlite_connection.h"

#include <chrono>
#include <thread>
#include <utility>

#include "hall/store_columns.h"

namespace tipsnake::hall::sqlite {

namespace {

// How long a writer of another process (a second command on the same file) is waited for.
constexpr int kBusyMilliseconds = 10000;

int Length(std::string_view text) { return static_cast<int>(text.size()); }

}  // namespace

Statement::~Statement() {
  sqlite3_reset(s_);
  sqlite3_clear_bindings(s_);
}

int Statement::Next() {
  if (next_ < slots_->size()) return (*slots_)[next_++];
  ok_ = false;
  return 0;
}

Statement& Statement::Int(std::int64_t value) {
  if (sqlite3_bind_int64(s_, Next(), value) != SQLITE_OK) ok_ = false;
  return *this;
}

Statement& Statement::Text(std::string_view text) {
  // SQLITE_STATIC: the text outlives the statement's use, which ends with this object. No
  // pointer at all would bind NULL.
  if (sqlite3_bind_text(s_, Next(), text.data() ? text.data() : "", Length(text), SQLITE_STATIC) != SQLITE_OK) ok_ = false;
  return *this;
}

Statement& Statement::OptionalText(const std::optional<std::string>& text) {
  return text ? Text(*text) : Null();
}

Statement& Statement::Blob(std::string_view bytes) {
  // An empty blob is still a blob (sqlite3_bind_blob would bind NULL for no bytes).
  const int r = bytes.empty() ? sqlite3_bind_zeroblob(s_, Next(), 0)
                              : sqlite3_bind_blob(s_, Next(), bytes.data(), Length(bytes), SQLITE_STATIC);
  if (r != SQLITE_OK) ok_ = false;
  return *this;
}

Statement& Statement::Null() {
  if (sqlite3_bind_null(s_, Next()) != SQLITE_OK) ok_ = false;
  return *this;
}

bool Statement::Step() {
  if (!ok_) return false;
  const int r = sqlite3_step(s_);
  if (r == SQLITE_ROW) return true;
  if (r != SQLITE_DONE) {
    ok_ = false;
    Complain(std::string(sqlite3_errmsg(db_)) + " in: " + sqlite3_sql(s_));
  }
  return false;
}

bool Statement::Run() {
  while (Step()) {
  }
  return ok_;
}

std::string Statement::TextAt(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s_, column))) : std::string();
}

std::optional<std::string> Statement::BlobAt(int column) const {
  if (IsNull(column)) return std::nullopt;
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s_, column));
  return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(s_, column))) : std::string();
}

std::unique_ptr<Connection> Connection::Open(const std::string& path, std::string* error) {
  sqlite3* db = nullptr;
  const int r = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<Connection> c(db ? new Connection(db) : nullptr);
  if (r != SQLITE_OK) {
    *error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(r));
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  sqlite3_extended_result_codes(db, 1);
  if (!c->ToWal()) {
    *error = "cannot put " + path + " in WAL mode: " + c->Error();
    return nullptr;
  }
  // NORMAL: in WAL mode a commit is synced to the disk at the next checkpoint (a power cut may
  // lose the last commits, never the file).
  for (const char* setting : {"PRAGMA synchronous = NORMAL", "PRAGMA foreign_keys = ON"}) {
    if (!c->Execute(setting)) {
      *error = "cannot set up " + path + ": " + c->Error();
      return nullptr;
    }
  }
  return c;
}

bool Connection::ToWal() {
  // Another process may be putting a new file in WAL mode at the same moment; SQLite's busy
  // handler does not wait for that one, so this does.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
  for (;;) {
    sqlite3_stmt* s = nullptr;
    bool wal = false;
    int r = sqlite3_prepare_v2(db_, "PRAGMA journal_mode = WAL", -1, &s, nullptr);
    if (r == SQLITE_OK && (r = sqlite3_step(s)) == SQLITE_ROW) {
      const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      wal = mode && std::string_view(mode) == "wal";
    }
    sqlite3_finalize(s);
    if (wal) return true;
    if ((r & 0xff) != SQLITE_BUSY && (r & 0xff) != SQLITE_LOCKED) return false;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

Connection::~Connection() {
  for (auto& [sql, prepared] : statements_) sqlite3_finalize(prepared.statement);
  sqlite3_close_v2(db_);
}

std::optional<Statement> Connection::Use(std::string_view sql) {
  auto found = statements_.find(sql);
  if (found == statements_.end()) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), Length(sql), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
      Complain(Error() + " in: " + std::string(sql));
      return std::nullopt;
    }
    // Written for PostgreSQL too: its parameters are $1 to $N, each used at least once.
    Prepared p{s, {}};
    for (int i = 1; i <= sqlite3_bind_parameter_count(s); ++i) {
      const int slot = sqlite3_bind_parameter_index(s, ("$" + std::to_string(i)).c_str());
      if (slot == 0) {
        Complain("no parameter $" + std::to_string(i) + " in: " + std::string(sql));
        sqlite3_finalize(s);
        return std::nullopt;
      }
      p.slots.push_back(slot);
    }
    found = statements_.emplace(sql, std::move(p)).first;
  }
  return std::optional<Statement>(std::in_place, db_, found->second.statement, &found->second.slots);
}

bool Connection::Execute(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  Complain(std::string(message ? message : "failed") + " in: " + sql);
  sqlite3_free(message);
  return false;
}

Pool::Pool(std::string path, std::unique_ptr<Connection> first) : path_(std::move(path)) {
  idle_.push_back(std::move(first));
}

Pool::Lent::~Lent() {
  if (!c_) return;
  std::lock_guard lock(pool_->mutex_);
  if (pool_->idle_.size() < kMostIdle) pool_->idle_.push_back(std::move(c_));
}

Pool::Lent Pool::Take() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<Connection> c = std::move(idle_.back());
      idle_.pop_back();
      return Lent(this, std::move(c));
    }
  }
  std::string error;
  std::unique_ptr<Connection> c = Connection::Open(path_, &error);
  if (!c) Complain(error);
  return Lent(this, std::move(c));
}

}  // namespace tipsnake::hall::sqlite
