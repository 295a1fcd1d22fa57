#pragma once
#include <httplib.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// What the client commands of tipsnake-hall (send, show, watch) share: the hall's address, the
// connection to it, and the server's words made safe to print.
namespace tipsnake::hall {

inline constexpr int kExitRejected = 1, kExitNoAnswer = 2;
// No answer of the API is read past this (a session's bytes have their own limit).
inline constexpr std::size_t kMaxAnswer = 1u << 20;

// What a server says, as it can be shown in a terminal: at most 2000 bytes, control characters
// (C0, DEL and C1) and bytes that are not UTF-8 as '?', so it cannot steer the terminal.
std::string Printable(std::string_view text);

// "http://host:port/base": the client's "http://host:port" and the base path without its last '/'.
struct Address {
  std::string url, origin, base;
};
// Only what the settings file would take for `hall =` (IsHallAddress).
std::optional<Address> ParseAddress(const std::string& url);

// The hall a command talks to: `given` (its --to or --from) when there is one, else the settings
// file's `hall = URL`. Without either, or with a bad --to, it says so in a line on stderr and
// gives nullopt (the command's usage error).
std::optional<Address> ChooseHall(const std::string& given, const std::string& option);

// A client of the hall that waits at most `seconds` for a connection and for each answer.
std::unique_ptr<httplib::Client> Connect(const Address& address, int seconds);

// Why a request got no answer, in a few words ("nothing answers there").
std::string NoAnswer(httplib::Error error);

// A string field of a JSON object, printable; "" when it is not there.
std::string Field(const nlohmann::json& j, const char* name);
// The server's sentence in a problem answer, or its status.
std::string ProblemText(int status, const std::string& body);

// Sends a session's bytes and waits for the verdict, printing it; `what` names them in messages.
// The exit code is Send's (docs/hall.md); `verdict` is whether the hall gave one (accepted, or
// rejected for good), so the run need not be sent to it again.
struct Sent {
  int exitCode = kExitNoAnswer;
  bool verdict = false;
};
Sent SendSession(const std::string& bytes, const std::string& what, const Address& hall, int seconds);

}  // namespace tipsnake::hall
