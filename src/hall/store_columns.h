#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hall/store.h"

// How both stores write a submission's state and a verdict's refusal in their text columns, read
// the rows of the statements they share (store_sql.h), and say what went wrong: the store's
// callers get an empty answer, the log gets the reason.
namespace tipsnake::hall {

std::optional<State> StateOfWord(std::string_view word);
// The refusal's column: its word, as the API's problem types spell it ("none" for kNone).
std::string_view RefusalColumn(Refusal refusal);
std::optional<Refusal> RefusalOfColumn(std::string_view word);

// One line on the standard error: "tipsnake-hall: store: WHAT".
void Complain(std::string_view what);

// The stores keep counts as SQL's signed 64-bit integers.
inline std::int64_t Signed(std::uint64_t n) { return static_cast<std::int64_t>(n); }
inline std::uint64_t Unsigned(std::int64_t n) { return static_cast<std::uint64_t>(n); }

// sql::kAdd's parameters. A Binder binds the next parameter with Int, Text, Blob or Null, each
// returning the Binder.
template <class Binder>
void BindAdd(Binder& b, const NewSubmission& n) {
  b.Text(n.id);
  if (n.refused && n.bytes.empty()) {
    b.Null();
  } else {
    b.Blob(n.bytes);
  }
  b.Text(n.address).Int(n.receivedAt).Int(Signed(n.retraces));
  if (!n.refused) {
    b.Text(StateWord(State::kQueued)).Null().Null().Null().Null().Null();
    return;
  }
  const Verdict& v = *n.refused;
  b.Text(StateWord(State::kRejected)).Int(n.receivedAt).Text(RefusalColumn(v.refusal)).Text(v.reason);
  b.Int(Signed(v.retraces)).Text(v.version);
}

// The verdict's columns as Finish sets them: state, refusal, reason, retraces, version.
template <class Binder>
void BindVerdict(Binder& b, const Verdict& v) {
  b.Text(StateWord(v.accepted ? State::kAccepted : State::kRejected)).Text(RefusalColumn(v.refusal)).Text(v.reason);
  b.Int(Signed(v.retraces)).Text(v.version);
}

// sql::kAddEntry's parameters.
template <class Binder>
void BindEntry(Binder& b, const std::string& submission, const Entry& e, std::int64_t receivedAt, const std::string& version) {
  b.Text(submission).Int(e.game).Text(e.promille).Int(e.promilleMilli).Text(e.name).Int(receivedAt).Text(version);
}

// sql::kHallAfter's parameters before its limit.
template <class Binder>
void BindCursor(Binder& b, const HallCursor& c) {
  b.Int(c.promilleMilli).Int(c.receivedAt).Text(c.submission).Int(c.game);
}

// One row of sql::kFind into `s` (the first row fills the submission, each its entry). A Row
// answers IsNull(column), IntAt(column) and TextAt(column), columns counted from 0.
template <class Row>
void ReadFindRow(const Row& row, bool first, Submission* s) {
  if (first) {
    const std::string state = row.TextAt(0);
    s->state = StateOfWord(state).value_or(State::kRejected);
    s->receivedAt = row.IntAt(1);
    s->verifiedAt = row.IsNull(2) ? 0 : row.IntAt(2);
    s->attempts = static_cast<int>(row.IntAt(3));
    s->verdict.accepted = s->state == State::kAccepted;
    s->verdict.refusal = row.IsNull(4) ? Refusal::kNone : RefusalOfColumn(row.TextAt(4)).value_or(Refusal::kVerifierFailed);
    s->verdict.reason = row.IsNull(5) ? "" : row.TextAt(5);
    s->verdict.retraces = row.IsNull(6) ? 0 : Unsigned(row.IntAt(6));
    s->verdict.version = row.IsNull(7) ? "" : row.TextAt(7);
    s->hasSession = row.IntAt(8) != 0;
  }
  if (row.IsNull(9)) return;
  s->verdict.entries.push_back(Entry{static_cast<int>(row.IntAt(9)), row.TextAt(10), row.IntAt(11), row.TextAt(12)});
}

// One row of sql::kHallTop or sql::kHallAfter.
template <class Row>
HallRow HallRowAt(const Row& row) {
  return HallRow{row.TextAt(0), static_cast<int>(row.IntAt(1)), row.TextAt(2), row.IntAt(3),
                 row.TextAt(4), row.IntAt(5), row.TextAt(6)};
}

}  // namespace tipsnake::hall
