/*
 * Chooses and opens the store that a URL names, and translates states and refusals to and from the
 * words in the stores' text columns. Each translation searches one table of pairs, in either
 * direction. OpenStore settles the path and its folder before SQLite is asked to open the file.
 */
#include "hall/store.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "hall/postgres_store.h"
#include "hall/sqlite_store.h"
#include "hall/store_columns.h"

namespace tipsnake::hall {

namespace {

// The SQL spells these words out too, in the CHECK on `state`, the queue's index and the claim: a
// word changed only here would be refused by the table.
constexpr std::array<std::pair<State, std::string_view>, 4> kStateWords{{
    {State::kQueued, "queued"},
    {State::kVerifying, "verifying"},
    {State::kAccepted, "accepted"},
    {State::kRejected, "rejected"},
}};

// The store keeps its own copy of the words, so that what its tables hold does not follow a
// change of the API's wording.
constexpr std::array<std::pair<Refusal, std::string_view>, 7> kRefusalWords{{
    {Refusal::kNone, "none"},
    {Refusal::kNotASession, "not-a-session"},
    {Refusal::kOtherVersion, "other-version"},
    {Refusal::kOtherData, "other-data"},
    {Refusal::kReplayDiffers, "replay-differs"},
    {Refusal::kOverBudget, "over-budget"},
    {Refusal::kVerifierFailed, "verifier-failed"},
}};

// A table above read one way and the other.
template <class Table, class Value>
std::optional<std::string_view> WordOf(const Table& table, Value value) {
  for (const auto& [v, word] : table) {
    if (v == value) return word;
  }
  return std::nullopt;
}

// The match is exact: "queued" is found, "Queued" gives nullopt.
template <class Table>
auto ValueOf(const Table& table, std::string_view word) -> std::optional<typename Table::value_type::first_type> {
  for (const auto& [v, w] : table) {
    if (w == word) return v;
  }
  return std::nullopt;
}

// substr stops at the end of a text shorter than the prefix, which then simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string_view StateWord(State state) { return WordOf(kStateWords, state).value_or("queued"); }
// An unknown word is left to the caller: ReadFindRow takes such a state as rejected and such a
// refusal as kVerifierFailed.
std::optional<State> StateOfWord(std::string_view word) { return ValueOf(kStateWords, word); }
std::string_view RefusalColumn(Refusal refusal) { return WordOf(kRefusalWords, refusal).value_or("none"); }
std::optional<Refusal> RefusalOfColumn(std::string_view word) { return ValueOf(kRefusalWords, word); }

void Complain(std::string_view what) {
  // The length is passed along because a string_view need not end in a null character.
  std::fprintf(stderr, "tipsnake-hall: store: %.*s\n", static_cast<int>(what.size()), what.data());
}

std::unique_ptr<Store> OpenStore(const std::string& url, std::string* error) {
  if (StartsWith(url, "postgresql://") || StartsWith(url, "postgres://")) return OpenPostgresStore(url, error);
  // 7 is the length of "sqlite:", so "sqlite:data/hall.db" becomes "data/hall.db".
  const std::string path = StartsWith(url, "sqlite:") ? url.substr(7) : url;
  if (path.empty()) {
    *error = "the SQLite store needs a file's path (sqlite:PATH)";
    return nullptr;
  }
  // Each connection to ":memory:" gets an empty database of its own, without the tables made on
  // another.
  if (path == ":memory:") {
    *error = "the SQLite store needs a file: every thread has a connection of its own";
    return nullptr;
  }
  // SQLite creates a missing file but not its folders. A bare "hall.db" has an empty parent and
  // needs none; a folder that exists already is no error.
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec) {
    *error = "cannot make the folder " + parent.string() + ": " + ec.message();
    return nullptr;
  }
  return OpenSqliteStore(path, error);
}

}  // namespace tipsnake::hall
