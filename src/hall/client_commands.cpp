#include <httplib.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "hall/commands.h"
#include "hall/replay_child.h"

namespace tipsnake::hall {

namespace {

constexpr int kExitRejected = 1, kExitNoAnswer = 2;
constexpr auto kPollEvery = std::chrono::milliseconds(250);
constexpr auto kWaitAtMost = std::chrono::minutes(30);
constexpr std::size_t kMaxAnswer = 1u << 20;

// What a server says is shown with its control characters as '?', so it cannot steer the terminal.
std::string Printable(std::string_view text) {
  std::string out(text.substr(0, 2000));
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return out;
}

// "http://host:port/base" into the client's "http://host:port" and the base path.
struct Address {
  std::string origin, base;
};
std::optional<Address> ParseAddress(std::string url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return std::nullopt;
  const auto slash = url.find('/', url.find("//") + 2);
  Address a{url.substr(0, slash), slash == std::string::npos ? "" : url.substr(slash)};
  while (!a.base.empty() && a.base.back() == '/') a.base.pop_back();
  if (a.origin.size() <= url.find("//") + 2) return std::nullopt;
  return a;
}

std::unique_ptr<httplib::Client> Connect(const Address& a) {
  auto client = std::make_unique<httplib::Client>(a.origin);
  client->set_connection_timeout(10, 0);
  client->set_read_timeout(30, 0);
  client->set_write_timeout(30, 0);
  return client;
}

std::string Field(const nlohmann::json& j, const char* name) {
  return j.is_object() && j.contains(name) && j[name].is_string() ? Printable(j[name].get<std::string>()) : "";
}

// The server's sentence in a problem, or the status.
std::string ProblemText(const httplib::Result& r) {
  const auto j = nlohmann::json::parse(r->body.substr(0, kMaxAnswer), nullptr, false);
  const std::string detail = Field(j, "detail");
  return detail.empty() ? "the server answered " + std::to_string(r->status) : detail;
}

int PrintVerdict(const nlohmann::json& j) {
  if (Field(j, "state") == "accepted") {
    std::cout << "accepted";
    const auto& entries = j.contains("entries") && j["entries"].is_array() ? j["entries"] : nlohmann::json::array();
    if (entries.empty()) std::cout << ": no Hard-mode game, no entry";
    std::cout << "\n";
    for (const auto& e : entries) {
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

int Send(const std::filesystem::path& file, const std::string& to) {
  const auto address = ParseAddress(to);
  if (!address) {
    std::cerr << "tipsnake-hall: --to takes the hall's address, http://HOST:PORT, not " << Printable(to) << "\n";
    return kExitUsage;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in || bytes.str().size() > kMaxSubmissionBytes) {
    std::cerr << "tipsnake-hall: cannot read " << file.string() << (in ? " (it is larger than 4 MiB)" : "") << "\n";
    return kExitUsage;
  }
  auto client = Connect(*address);
  const auto posted = client->Post((address->base + "/v1/submissions").c_str(), bytes.str(), "application/octet-stream");
  if (!posted) {
    std::cerr << "tipsnake-hall: cannot reach the hall at " << Printable(to) << ": " << httplib::to_string(posted.error()) << "\n";
    return kExitNoAnswer;
  }
  if (posted->status != 202 && posted->status != 303) {
    std::cerr << "tipsnake-hall: the hall refused " << file.string() << ": " << ProblemText(posted) << "\n";
    return posted->status == 415 ? kExitRejected : kExitNoAnswer;
  }
  const std::string location = posted->get_header_value("Location");
  if (location.rfind("/v1/submissions/", 0) != 0 || location.size() > 100) {
    std::cerr << "tipsnake-hall: the hall answered without the submission's address\n";
    return kExitNoAnswer;
  }
  const auto until = std::chrono::steady_clock::now() + kWaitAtMost;
  std::string shown;
  while (std::chrono::steady_clock::now() < until) {
    const auto r = client->Get((address->base + location).c_str());
    const auto j = r && r->status == 200 ? nlohmann::json::parse(r->body.substr(0, kMaxAnswer), nullptr, false) : nlohmann::json();
    const std::string state = Field(j, "state");
    if (state == "accepted" || state == "rejected") {
      if (!shown.empty()) std::cerr << "\n";
      return PrintVerdict(j);
    }
    if (state != "queued" && state != "verifying") {
      if (!shown.empty()) std::cerr << "\n";
      std::cerr << "tipsnake-hall: the hall's answer makes no sense" << (r ? "" : " (it cannot be reached now)") << "\n";
      return kExitNoAnswer;
    }
    if (state != shown) std::cerr << "\r" << location.substr(16, 12) << "...: " << state << "   " << std::flush;
    shown = state;
    std::this_thread::sleep_for(kPollEvery);
  }
  std::cerr << "\ntipsnake-hall: no verdict after 30 minutes\n";
  return kExitNoAnswer;
}

int Show(const std::string& from, int limit) {
  const auto address = ParseAddress(from);
  if (!address) {
    std::cerr << "tipsnake-hall: --from takes the hall's address, http://HOST:PORT, not " << Printable(from) << "\n";
    return kExitUsage;
  }
  auto client = Connect(*address);
  const auto r = client->Get((address->base + "/v1/hall?limit=" + std::to_string(limit)).c_str());
  if (!r || r->status != 200) {
    std::cerr << "tipsnake-hall: cannot read the hall at " << Printable(from) << ": "
              << (r ? ProblemText(r) : httplib::to_string(r.error())) << "\n";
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
    std::snprintf(line, sizeof line, "%3d. %8s promille  ", ++rank, Field(e, "promille").c_str());
    const std::string name = Field(e, "name");
    std::cout << line << (name.empty() ? "(no name)" : name) << "  " << Field(e, "date") << "  " << Field(e, "submission").substr(0, 12) << "\n";
  }
  return 0;
}

}  // namespace tipsnake::hall
