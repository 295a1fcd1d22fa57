/*
 * Builds the text of the hall's API: JSON bodies for submissions, hall rows and problems, plus
 * times, paths and cursors. Each body is assembled as an nlohmann::json value and serialised
 * through Dump, so bad bytes are handled in one place. A refused verdict first becomes a Problem,
 * which ProblemJson can then write out.
 */
#include "hall/api_json.h"

#include <ctime>

#include <nlohmann/json.hpp>

namespace tipsnake::hall {

namespace {

std::string Utc(std::int64_t unixSeconds, const char* format) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // The longest format used here gives 20 characters for a four-digit year, 1970-01-01T00:00:00Z
  // for 0, so the terminator fits too.
  char text[32];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

// Bytes that are not valid UTF-8 become U+FFFD; the default handler would throw, and one bad name
// would lose the whole body.
std::string Dump(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

}  // namespace

std::string IsoTime(std::int64_t unixSeconds) { return Utc(unixSeconds, "%Y-%m-%dT%H:%M:%SZ"); }
std::string IsoDate(std::int64_t unixSeconds) { return Utc(unixSeconds, "%Y-%m-%d"); }
std::string SubmissionLocation(const std::string& id) { return "/v1/submissions/" + id; }
std::string CursorText(const HallRow& row) { return row.submission + "." + std::to_string(row.game); }

std::string SubmissionJson(const Submission& s) {
  nlohmann::json j = {{"id", s.id}, {"state", StateWord(s.state)}, {"received", IsoTime(s.receivedAt)}, {"attempts", s.attempts}};
  // 0 stands for no time: the key is left out instead of showing 1970.
  if (s.verifiedAt != 0) j["verified"] = IsoTime(s.verifiedAt);
  if (s.state == State::kAccepted || s.state == State::kRejected) j["version"] = s.verdict.version;
  if (s.state == State::kAccepted) {
    nlohmann::json entries = nlohmann::json::array();
    for (const Entry& e : s.verdict.entries) entries.push_back({{"game", e.game}, {"promille", e.promille}, {"name", e.name}});
    j["entries"] = entries;
  } else if (s.state == State::kRejected) {
    j["refusal"] = RefusalWord(s.verdict.refusal);
    j["reason"] = s.verdict.reason;
  }
  if (s.hasSession) j["session"] = SubmissionLocation(s.id) + "/session";
  return Dump(j);
}

std::string HallJson(const std::vector<HallRow>& rows, const std::string& next) {
  nlohmann::json entries = nlohmann::json::array();
  for (const HallRow& r : rows) {
    entries.push_back({{"promille", r.promille}, {"name", r.name}, {"date", IsoDate(r.receivedAt)},
                       {"submission", r.submission}, {"game", r.game}, {"version", r.version}});
  }
  nlohmann::json j = {{"entries", entries}};
  // The key is present either way, null when there is no cursor.
  j["next"] = next.empty() ? nlohmann::json(nullptr) : nlohmann::json(next);
  return Dump(j);
}

std::string ProblemJson(const Problem& p) {
  return Dump({{"type", "/problems/" + p.type}, {"title", p.title}, {"status", p.status}, {"detail", p.detail}});
}

Problem RefusalProblem(const Verdict& verdict, int status) {
  // The refusal word becomes the type, which ProblemJson puts after /problems/.
  return {status, std::string(RefusalWord(verdict.refusal)), "The session was refused", verdict.reason};
}

}  // namespace tipsnake::hall
