/*
 * Writes a verdict as JSON and reads one back, taking nothing on faith when reading.
 * VerdictFromJson first checks the fields and their kinds, then copies them under limits of size
 * and range, and last compares them with each other. Both directions share one table of refusal
 * words, and the writer's field names and counts have to match what the reader demands.
 */
#include "hall/verdict.h"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "session/session_file.h"

namespace tipsnake::hall {

namespace {

constexpr std::array<std::pair<Refusal, std::string_view>, 7> kWords = {{
    {Refusal::kNone, "none"},
    {Refusal::kNotASession, "not-a-session"},
    {Refusal::kOtherVersion, "other-version"},
    {Refusal::kOtherData, "other-data"},
    {Refusal::kReplayDiffers, "replay-differs"},
    {Refusal::kOverBudget, "over-budget"},
    {Refusal::kVerifierFailed, "verifier-failed"},
}};

// What a child may say: a verdict of a session of at most 10 hours holds a few hundred games.
constexpr std::size_t kMaxEntries = 100000;
// In bytes, not characters, and for each text by itself.
constexpr std::size_t kMaxText = 4096;
constexpr std::string_view kThisVersion = session::kProgramVersion;

}  // namespace

std::string_view RefusalWord(Refusal refusal) {
  for (const auto& [r, word] : kWords) {
    if (r == refusal) return word;
  }
  return "none";
}

// "none" is a known word and gives kNone; nullopt means that the word is in no row of the table.
std::optional<Refusal> RefusalFromWord(std::string_view word) {
  for (const auto& [r, w] : kWords) {
    if (w == word) return r;
  }
  return std::nullopt;
}

// The version is this program's own, even when the refused session names another.
Verdict Refusing(Refusal refusal, std::string reason) {
  Verdict v;
  v.refusal = refusal;
  v.reason = std::move(reason);
  v.version = std::string(kThisVersion);
  return v;
}

std::string VerdictJson(const Verdict& verdict) {
  nlohmann::json entries = nlohmann::json::array();
  for (const Entry& e : verdict.entries) {
    entries.push_back({{"game", e.game}, {"promille", e.promille}, {"promilleMilli", e.promilleMilli}, {"name", e.name}});
  }
  // The reader insists on exactly these six fields, and on four in an entry: a field added here
  // must be added there too.
  const nlohmann::json j = {{"accepted", verdict.accepted},  {"refusal", RefusalWord(verdict.refusal)},
                            {"reason", verdict.reason},      {"entries", entries},
                            {"retraces", verdict.retraces},  {"version", verdict.version}};
  // With `replace`, bytes that are not valid UTF-8, in a name for instance, come out as U+FFFD;
  // the default handler would throw. The -1 keeps the text on one line.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Verdict> VerdictFromJson(std::string_view text, std::string* error) {
  // With exceptions off, malformed text gives a discarded value, which the first check below
  // catches.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  const auto fail = [&](const std::string& why) -> std::optional<Verdict> {
    *error = "the verdict is not one: " + why;
    return std::nullopt;
  };
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  const auto text_of = [&](const nlohmann::json& v, std::string* out) {
    // The size is checked through a reference, so an overlong text is never copied.
    if (!v.is_string() || v.get_ref<const std::string&>().size() > kMaxText) return false;
    *out = v.get<std::string>();
    return true;
  };
  // Six fields with all six names present leave no room for others. Each `contains` must come
  // before its [], which on a const object requires the key to exist. The parser marks only
  // integers without a minus sign as unsigned, so 5 passes while -5 and 5.0 fail.
  if (j.size() != 6 || !j.contains("accepted") || !j["accepted"].is_boolean() || !j.contains("refusal") ||
      !j.contains("reason") || !j.contains("entries") || !j["entries"].is_array() || !j.contains("retraces") ||
      !j["retraces"].is_number_unsigned() || !j.contains("version")) {
    return fail("fields missing or of the wrong kind");
  }
  Verdict v;
  v.accepted = j["accepted"].get<bool>();
  std::string word;
  if (!text_of(j["refusal"], &word)) return fail("the refusal is not text");
  const auto refusal = RefusalFromWord(word);
  // Accepted and kNone must go together: accepted with "over-budget" fails, and so does rejected
  // with "none".
  if (!refusal || (*refusal == Refusal::kNone) != v.accepted) return fail("an unknown refusal");
  v.refusal = *refusal;
  if (!text_of(j["reason"], &v.reason) || !text_of(j["version"], &v.version)) return fail("the reason or version is not text");
  v.retraces = j["retraces"].get<std::uint64_t>();
  if (j["entries"].size() > kMaxEntries) return fail("too many entries");
  for (const nlohmann::json& e : j["entries"]) {
    Entry entry;
    if (!e.is_object() || e.size() != 4 || !e.contains("game") || !e["game"].is_number_unsigned() ||
        !e.contains("promilleMilli") || !e["promilleMilli"].is_number_integer() || !e.contains("promille") ||
        !e.contains("name") || !text_of(e["promille"], &entry.promille) || !text_of(e["name"], &entry.name)) {
      return fail("an entry is not one");
    }
    // Checked at 64 bits before narrowing: 4294967297 cut to 32 bits would pass as game 1.
    const auto game = e["game"].get<std::uint64_t>();
    if (game < 1 || game > kMaxEntries) return fail("a game number out of range");
    entry.game = static_cast<int>(game);
    entry.promilleMilli = e["promilleMilli"].get<std::int64_t>();
    v.entries.push_back(std::move(entry));
  }
  // Entries are what the ranking is made of, so only an accepted verdict may carry them.
  if (!v.accepted && !v.entries.empty()) return fail("a rejected session with entries");
  return v;
}

}  // namespace tipsnake::hall
