/*
 * Serves the hall over HTTP: it takes in sessions, reports their state, hands their bytes back and
 * shows the ranking as JSON or as a page. Install binds the routes to the methods of Impl, which
 * share the store, the rate limit and a cache of ranking pages. A submission is named by the hash
 * of its bytes, checked, stored and left for a worker, so the client gets an address to poll and
 * not a verdict. Refusals are sent as problem documents through Answer.
 */
#include "hall/hall_api.h"

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

#include "hall/api_json.h"
#include "hall/hall_page.h"
#include "hall/rate_limit.h"
#include "hall/replay_child.h"
#include "hall/session_check.h"
#include "hall/sha256.h"
#include "hall/store.h"

namespace tipsnake::hall {

namespace {

constexpr int kDefaultLimit = 50, kMaxLimit = 100, kPageRows = 100;
constexpr auto kBodySeconds = std::chrono::seconds(10);
constexpr const char* kJson = "application/json";

// The body set here is also what makes the error handler in Install leave the answer as it is.
void Answer(httplib::Response& res, const Problem& p) {
  res.status = p.status;
  res.set_content(ProblemJson(p), "application/problem+json");
}

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A whole number from 1 to `most`, in plain digits.
std::optional<int> SmallNumber(const std::string& text, int most) {
  // Six digits at most keep n below a million, so the sum cannot overflow an int. Signs and spaces
  // are refused, leading zeros are not: "007" is 7.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > most) return std::nullopt;
  return n;
}

// "ID.GAME" of a row of the ranking.
std::optional<std::pair<std::string, int>> ParseCursor(const std::string& text) {
  const auto dot = text.find('.');
  // With the dot at 64 the text has at least 65 characters, so substr(65) cannot throw; when
  // nothing follows the dot it is "", which SmallNumber refuses.
  if (dot != 64 || !IsSubmissionId(text.substr(0, 64))) return std::nullopt;
  const auto game = SmallNumber(text.substr(65), 999999);
  if (!game) return std::nullopt;
  return std::make_pair(text.substr(0, 64), *game);
}

// Tells whether an If-None-Match header names the tag. The header may list several, and a weak
// mark is ignored: W/"a", "b" matches both "a" and "b". Splitting at commas works because the
// hall's own tags contain none.
bool EtagMatches(const std::string& header, const std::string& etag) {
  if (header == "*") return true;
  for (std::size_t at = 0; at < header.size();) {
    std::size_t end = header.find(',', at);
    if (end == std::string::npos) end = header.size();
    std::string one = header.substr(at, end - at);
    while (!one.empty() && one.front() == ' ') one.erase(0, 1);
    while (!one.empty() && one.back() == ' ') one.pop_back();
    if (one.rfind("W/", 0) == 0) one.erase(0, 2);
    if (one == etag) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

struct HallApi::Impl {
  Store& store;
  ApiOptions options;
  RateLimit submissions;
  // Pages of the ranking already made, by their query, with the revision they were made at.
  struct Made {
    // Marks a page not made yet; Hall relies on the store's revision never being -1.
    std::int64_t revision = -1;
    std::string body, next;
  };
  // Guards made, since the server runs its handlers on several threads.
  std::mutex madeMutex;
  std::map<std::string, Made> made;

  void Submit(const httplib::Request& req, const httplib::ContentReader& content, httplib::Response& res);
  void ShowSubmission(const std::string& id, httplib::Response& res);
  void SessionBytes(const std::string& id, httplib::Response& res);
  void Hall(const httplib::Request& req, httplib::Response& res);
  void Page(const httplib::Request& req, httplib::Response& res);
  // The rows of a page of the ranking after `after` ("" for the top), or nullopt for a cursor
  // that names no row.
  std::optional<std::vector<HallRow>> Rows(int limit, const std::string& after);
};

// The initialiser follows the order of Impl's fields, so a new field has to be added in the same
// place in both. The store is held by reference and must outlive this object.
HallApi::HallApi(Store& store, ApiOptions options)
    : impl_(new Impl{store, options, RateLimit(options.perMinute), {}, {}}) {}
HallApi::~HallApi() = default;

std::optional<std::vector<HallRow>> HallApi::Impl::Rows(int limit, const std::string& after) {
  std::optional<HallCursor> cursor;
  if (!after.empty()) {
    const auto parsed = ParseCursor(after);
    // A cursor has to be well formed and also name a row the store knows; the assignment inside
    // the condition keeps what the store found.
    if (!parsed || !(cursor = store.CursorOf(parsed->first, parsed->second))) return std::nullopt;
  }
  return store.Hall(limit, cursor);
}

// The steps run from cheap to dear: the rate limit and the declared length before the body is
// read, the known id and the waiting count before the session is parsed. Each refusal returns at
// once, so a later step can count on the earlier ones.
void HallApi::Impl::Submit(const httplib::Request& req, const httplib::ContentReader& content, httplib::Response& res) {
  if (const int wait = submissions.Take(req.remote_addr); wait > 0) {
    res.set_header("Retry-After", std::to_string(wait));
    return Answer(res, {429, "too-many", "Too many submissions",
                        "This address has sent too many sessions in the last minute; try again in " + std::to_string(wait) + " s."});
  }
  // The body as it arrives: refused once it passes the limit, and cut off when it takes too
  // long in all (a client that sends a byte now and then never meets the socket's timeout).
  std::string body;
  const std::string declared = req.get_header_value("Content-Length");
  // More than nine digits are refused unread, so strtoul gets a number that fits. A missing or
  // false length passes here, and the count of the bytes that arrive decides.
  if (!declared.empty() && (declared.size() > 9 || std::strtoul(declared.c_str(), nullptr, 10) > kMaxSubmissionBytes)) {
    return Answer(res, {413, "too-large", "The session is too large", "A session file may hold at most 4 MiB."});
  }
  bool tooLarge = false, tooSlow = false;
  const auto deadline = std::chrono::steady_clock::now() + kBodySeconds;
  // Returning false stops the reading. The size is tested before the append, so body never grows
  // past the limit; the assignments inside the returns record why the reading stopped. The
  // deadline is tested as each piece arrives.
  content([&](const char* data, std::size_t length) {
    if (body.size() + length > kMaxSubmissionBytes) return !(tooLarge = true);
    body.append(data, length);
    return !(tooSlow = std::chrono::steady_clock::now() > deadline);
  });
  if (tooLarge) return Answer(res, {413, "too-large", "The session is too large", "A session file may hold at most 4 MiB."});
  if (tooSlow) {
    // Part of the body may still be on its way, so this connection should not carry another
    // request.
    res.set_header("Connection", "close");
    return Answer(res, {408, "too-slow", "The session came too slowly", "A session must arrive within 10 s; send it again."});
  }
  // Equal bytes give an equal id, so a session sent twice finds its first record and is not queued
  // again.
  const std::string id = Sha256Hex(body);
  if (const auto known = store.Find(id)) {
    // Bytes that were no session get the same 415 as the first time; any other known submission is
    // answered with a redirect to its record.
    if (!known->hasSession && known->state == State::kRejected && known->verdict.refusal == Refusal::kNotASession) {
      return Answer(res, RefusalProblem(known->verdict, 415));
    }
    res.status = 303;
    res.set_header("Location", SubmissionLocation(id));
    res.set_content(SubmissionJson(*known), kJson);
    return;
  }
  // Comes after the lookup, so asking again about a known session works even with the queue full.
  // A limit of 0 or less turns the check off.
  if (options.pending > 0 && store.PendingFrom(req.remote_addr) >= options.pending) {
    res.set_header("Retry-After", "30");
    return Answer(res, {429, "too-many", "Too many submissions waiting",
                        "This address has " + std::to_string(options.pending) + " sessions waiting for their verdict; send more once they have one."});
  }
  // Bytes and retraces are filled in only when the session can be read, so a refused one is stored
  // with its verdict and no bytes.
  NewSubmission added{id, "", req.remote_addr, Now(), 0, std::nullopt};
  Verdict refused;
  if (const auto recorded = ReadSubmission(body, *options.data, &refused)) {
    added.bytes = body;
    added.retraces = recorded->retraces;
  } else {
    added.refused = refused;
  }
  // Refused sessions are stored too, which lets the lookup above answer when they are sent again.
  store.Add(added);
  // Other refusals go on to the 202 below, and the client reads the rejection from the record.
  if (added.refused && added.refused->refusal == Refusal::kNotASession) return Answer(res, RefusalProblem(refused, 415));
  // Called after Add, so that whoever it wakes can find the session in the store.
  if (!added.refused && options.queued) options.queued();
  // Read back so that the answer shows the state as stored; finding nothing means the session was
  // not kept.
  const auto stored = store.Find(id);
  if (!stored) return Answer(res, {503, "unavailable", "The hall cannot store sessions now", "Try again in a while."});
  res.status = 202;
  res.set_header("Location", SubmissionLocation(id));
  res.set_content(SubmissionJson(*stored), kJson);
}

void HallApi::Impl::ShowSubmission(const std::string& id, httplib::Response& res) {
  if (!IsSubmissionId(id)) return Answer(res, {400, "bad-id", "Not a submission's id", "An id is 64 hex digits, the SHA-256 of the session file."});
  const auto found = store.Find(id);
  if (!found) return Answer(res, {404, "no-such-submission", "No such submission", "This hall has no session of that id."});
  res.set_header("Cache-Control", "no-cache");
  res.set_content(SubmissionJson(*found), kJson);
}

void HallApi::Impl::SessionBytes(const std::string& id, httplib::Response& res) {
  // A malformed id never reaches the store and gets the same 404 as an unknown one.
  const auto bytes = IsSubmissionId(id) ? store.SessionBytes(id) : std::nullopt;
  if (!bytes) return Answer(res, {404, "no-such-submission", "No such session", "This hall keeps no session of that id."});
  // The address is the hash of the content, so the bytes behind it cannot change and may be cached
  // for a year.
  res.set_header("Cache-Control", "public, max-age=31536000, immutable");
  res.set_header("Content-Disposition", "attachment; filename=\"" + id.substr(0, 16) + ".session\"");
  res.set_content(*bytes, "application/octet-stream");
}

void HallApi::Impl::Hall(const httplib::Request& req, httplib::Response& res) {
  int limit = kDefaultLimit;
  if (req.has_param("limit")) {
    const auto n = SmallNumber(req.get_param_value("limit"), kMaxLimit);
    if (!n) return Answer(res, {400, "bad-query", "A wrong limit", "limit is a number from 1 to 100."});
    limit = *n;
  }
  const std::string after = req.has_param("after") ? req.get_param_value("after") : "";
  // Read before the rows: an entry added in between leaves the page filed under the older
  // revision, and the next request makes it again. Read afterwards, it could file an old page as
  // current.
  const std::int64_t revision = store.HallRevision();
  // Built from the parsed values, so no limit and limit=50 share one cached page.
  const std::string query = std::to_string(limit) + "." + after;
  // Changes with the ranking and differs by query. Hashing the query keeps the client's text out
  // of the header and the tag short.
  const std::string etag = "\"" + std::to_string(revision) + "-" + Sha256Hex(query).substr(0, 16) + "\"";
  res.set_header("ETag", etag);
  res.set_header("Cache-Control", "no-cache");
  Made page;
  {
    // The lock is not held while the store is read. Two requests may then make the same page at
    // once, which costs only the double work.
    std::lock_guard lock(madeMutex);
    if (const auto it = made.find(query); it != made.end() && it->second.revision == revision) page = it->second;
  }
  if (page.revision != revision) {
    // One row more than asked tells whether a page follows.
    auto rows = Rows(limit + 1, after);
    if (!rows) return Answer(res, {400, "bad-query", "A wrong place in the hall", "after names no entry of the hall: use the next link of a page."});
    page.revision = revision;
    // With a limit of 50, 51 rows are asked for. If all 51 come, the last is dropped and the next
    // link continues after row 50; with fewer, next stays empty and no Link is sent.
    if (static_cast<int>(rows->size()) > limit) {
      rows->resize(static_cast<std::size_t>(limit));
      page.next = "/v1/hall?limit=" + std::to_string(limit) + "&after=" + CursorText(rows->back());
    }
    page.body = HallJson(*rows, page.next);
    std::lock_guard lock(madeMutex);
    // Cursors make many different queries possible, so the cache is emptied when it grows past
    // this; pages are simply made again.
    if (made.size() > 4096) made.clear();
    made[query] = page;
  }
  if (!page.next.empty()) res.set_header("Link", "<" + page.next + ">; rel=\"next\"");
  // Tested once the page is known to exist, so a wrong cursor gets its 400 and not a 304.
  if (req.has_header("If-None-Match") && EtagMatches(req.get_header_value("If-None-Match"), etag)) {
    res.status = 304;
    return;
  }
  res.set_content(page.body, kJson);
}

void HallApi::Impl::Page(const httplib::Request& req, httplib::Response& res) {
  int from = 1;
  std::string after;
  if (req.has_param("after")) {
    after = req.get_param_value("after");
    // Counts only together with after, and is taken as given, without a check against the cursor;
    // a missing or malformed one becomes 1.
    from = SmallNumber(req.has_param("from") ? req.get_param_value("from") : "", 999999).value_or(1);
  }
  auto rows = Rows(kPageRows + 1, after);
  if (!rows) return Answer(res, {400, "bad-query", "A wrong place in the hall", "This page of the hall does not exist."});
  res.set_header("Cache-Control", "no-cache");
  std::string next;
  if (static_cast<int>(rows->size()) > kPageRows) {
    rows->resize(kPageRows);
    next = CursorText(rows->back());
  }
  res.set_content(HallPageHtml(*rows, from, options.watch, next), "text/html; charset=utf-8");
}

// The handlers keep a reference to Impl, so this object must live as long as the server answers
// requests.
void HallApi::Install(httplib::Server& server) {
  Impl& s = *impl_;
  // Taking a ContentReader makes the library hand over the body unread, which lets Submit apply
  // its own size and time limits.
  server.Post("/v1/submissions", [&s](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& content) {
    s.Submit(req, content, res);
  });
  // The id pattern takes no slash, so ".../session" falls to the next route. An empty id does
  // match and gets the 400 of ShowSubmission.
  server.Get(R"(/v1/submissions/([^/]*))", [&s](const httplib::Request& req, httplib::Response& res) { s.ShowSubmission(req.matches[1], res); });
  server.Get(R"(/v1/submissions/([^/]*)/session)", [&s](const httplib::Request& req, httplib::Response& res) { s.SessionBytes(req.matches[1], res); });
  server.Get("/v1/hall", [&s](const httplib::Request& req, httplib::Response& res) { s.Hall(req, res); });
  server.Get("/", [&s](const httplib::Request& req, httplib::Response& res) { s.Page(req, res); });
  // The game's page served from anywhere may send runs here and read the hall: the API is public,
  // with no cookies or logins, so any origin may use it.
  server.set_default_headers({{"Access-Control-Allow-Origin", "*"},
                              {"Access-Control-Expose-Headers", "Location, Link, ETag, Retry-After"}});
  // Browsers ask this before a cross-origin POST of a binary body or a request with If-None-Match;
  // the answer may be kept for a day.
  server.Options(R"(/v1/.*)", [](const httplib::Request&, httplib::Response& res) {
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST");
    res.set_header("Access-Control-Allow-Headers", "Content-Type, If-None-Match");
    res.set_header("Access-Control-Max-Age", "86400");
  });
  // Whatever the library answers by itself (a body over the limit, no such route) is a problem too.
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;  // a problem of the API's own
    if (res.status == 413) {
      return Answer(res, {413, "too-large", "The session is too large", "A session file may hold at most 4 MiB."});
    }
    if (res.status == 404) return Answer(res, {404, "not-found", "Nothing here", "The hall has nothing at this address."});
    Answer(res, {res.status, "http-" + std::to_string(res.status), "The request was refused", "The hall could not answer this request."});
  });
  // The exception's text is not passed on; the client sees a general 500.
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    Answer(res, {500, "internal", "The hall failed", "The hall failed to answer; try again later."});
  });
}

}  // namespace tipsnake::hall
