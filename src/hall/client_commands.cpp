/*
 * Carries the network side of the client commands. SendSession posts a session's bytes, takes the
 * submission's address from the answer, and polls it until the hall accepts or rejects the session
 * or half an hour has passed; PrintVerdict then turns the final JSON into lines on stdout and an
 * exit code. Show fetches the top of the ranking once and prints it. Progress and errors go to
 * stderr, which leaves stdout to the results.
 */
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "hall/client_http.h"
#include "hall/commands.h"

namespace tipsnake::hall {

namespace {

constexpr auto kPollEvery = std::chrono::milliseconds(250);
constexpr auto kWaitAtMost = std::chrono::minutes(30);

// Expects a final verdict: whatever is not "accepted" is printed as a rejection.
int PrintVerdict(const nlohmann::json& j) {
  if (Field(j, "state") == "accepted") {
    std::cout << "accepted";
    // One branch is a temporary, so the expression yields a copy, which the const reference keeps
    // alive to the end of the block.
    const auto& entries = j.contains("entries") && j["entries"].is_array() ? j["entries"] : nlohmann::json::array();
    if (entries.empty()) std::cout << ": no Hard-mode game, no entry";
    std::cout << "\n";
    for (const auto& e : entries) {
      // The type is tested first because get throws on a string or an object; a missing number
      // shows as "?".
      const std::string game = e.is_object() && e.contains("game") && e["game"].is_number_unsigned() ? std::to_string(e["game"].get<unsigned>()) : "?";
      const std::string name = Field(e, "name");
      std::cout << "  game " << game << ": " << Field(e, "promille") << " promille, "
                << (name.empty() ? "no name typed" : name) << "\n";
    }
    return 0;
  }
  std::cout << "rejected (" << Field(j, "refusal") << "): " << Field(j, "reason") << "\n";
  return kExitRejected;
}

}  // namespace

Sent SendSession(const std::string& bytes, const std::string& what, const Address& hall, int seconds) {
  auto client = Connect(hall, seconds);
  const auto posted = client->Post((hall.base + "/v1/submissions").c_str(), bytes, "application/octet-stream");
  if (!posted) {
    std::cerr << "tipsnake-hall: cannot reach the hall at " << Printable(hall.url) << ": "
              << NoAnswer(posted.error()) << "\n";
    return {};
  }
  // 202 is a new submission, 303 one the hall already has; the client follows no redirect unless
  // told to, so both arrive here with a Location.
  if (posted->status != 202 && posted->status != 303) {
    // The strict reader's refusal is the hall's last word on these bytes; anything else may
    // go another way later.
    const bool refused = posted->status == 415;
    std::cerr << "tipsnake-hall: the hall " << (posted->status >= 500 ? "failed on " : "refused ") << what << ": "
              << ProblemText(posted->status, posted->body) << "\n";
    return {refused ? kExitRejected : kExitNoAnswer, refused};
  }
  const std::string location = posted->get_header_value("Location");
  // The prefix has 16 characters and an id 64, so a proper address has 80. The prefix check is
  // also what makes substr(16, 12) below valid.
  if (location.rfind("/v1/submissions/", 0) != 0 || location.size() > 100) {
    std::cerr << "tipsnake-hall: the hall answered without the submission's address\n";
    return {};
  }
  const auto until = std::chrono::steady_clock::now() + kWaitAtMost;
  std::string shown;
  while (std::chrono::steady_clock::now() < until) {
    const auto r = client->Get((hall.base + location).c_str());
    // A failed request, another status and broken JSON all leave j without a state; Field then
    // gives "", and the wait ends without a verdict.
    const auto j = r && r->status == 200 ? nlohmann::json::parse(r->body.substr(0, kMaxAnswer), nullptr, false) : nlohmann::json();
    const std::string state = Field(j, "state");
    if (state == "accepted" || state == "rejected") {
      if (!shown.empty()) std::cerr << "\n";
      return {PrintVerdict(j), true};
    }
    if (state != "queued" && state != "verifying") {
      if (!shown.empty()) std::cerr << "\n";
      if (!r) {
        std::cerr << "tipsnake-hall: the hall stopped answering before its verdict: " << NoAnswer(r.error()) << "\n";
      } else {
        std::cerr << "tipsnake-hall: the hall's answer makes no sense\n";
      }
      return {};
    }
    // The line is rewritten in place: the three spaces cover the tail of "verifying" (9 letters)
    // if "queued" (6) follows it.
    if (state != shown) std::cerr << "\r" << Printable(location.substr(16, 12)) << "...: " << state << "   " << std::flush;
    shown = state;
    std::this_thread::sleep_for(kPollEvery);
  }
  std::cerr << "\ntipsnake-hall: no verdict after 30 minutes\n";
  return {};
}

int Show(const ClientOptions& options, int limit) {
  const auto address = ChooseHall(options.hall, "--from");
  if (!address) return kExitUsage;
  auto client = Connect(*address, options.timeoutSeconds);
  const auto r = client->Get((address->base + "/v1/hall?limit=" + std::to_string(limit)).c_str());
  if (!r || r->status != 200) {
    std::cerr << "tipsnake-hall: cannot read the hall at " << Printable(address->url) << ": "
              << (r ? ProblemText(r->status, r->body) : NoAnswer(r.error())) << "\n";
    return kExitNoAnswer;
  }
  const auto j = nlohmann::json::parse(r->body.substr(0, kMaxAnswer), nullptr, false);
  if (!j.is_object() || !j.contains("entries") || !j["entries"].is_array()) {
    std::cerr << "tipsnake-hall: the hall's answer makes no sense\n";
    return kExitNoAnswer;
  }
  if (j["entries"].empty()) std::cout << "The hall has no entry yet.\n";
  int rank = 0;
  for (const auto& e : j["entries"]) {
    char line[64];
    // A promille text too long for the buffer is cut by snprintf, which still ends the line with a
    // zero.
    std::snprintf(line, sizeof line, "%3d. %8s promille  ", ++rank, Field(e, "promille").c_str());
    const std::string name = Field(e, "name");
    std::cout << line << (name.empty() ? "(no name)" : name) << "  " << Field(e, "date") << "  " << Field(e, "submission").substr(0, 12) << "\n";
  }
  return 0;
}

}  // namespace tipsnake::hall
