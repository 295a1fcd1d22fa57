/*
 * Holds the groundwork of the client commands: finding the hall's address, opening a connection to
 * it, and turning its answers into text for a terminal. ChooseHall takes the command's option or
 * else the settings file, and ParseAddress splits the result for Connect. What a server sends
 * passes through Field, and so through Printable, before it is shown.
 */
#include "hall/client_http.h"

#include <cstdlib>
#include <iostream>

#include "settings/settings_file.h"
#include "settings/settings_text.h"

namespace tipsnake::hall {

namespace {

// The length of the UTF-8 sequence starting at text[at] and the code point it encodes; 0 when
// the bytes there are not one (a stray, overlong or cut-off sequence, or a surrogate).
std::size_t Utf8At(std::string_view text, std::size_t at, char32_t* point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // The lead byte's top bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
  // 11110xxx is 4.
  const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  // The shift leaves the lead's payload bits: for C3 A9 the mask is 0x1f, C3 gives 3, and 3 << 6 |
  // 0x29 is U+00E9.
  char32_t value = length == 1 ? lead : lead & (0x7f >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0) != 0x80) return 0;
    value = (value << 6) | (byte(at + i) & 0x3f);
  }
  // The smallest code point each length may encode, indexed by length: C0 AF decodes to 0x2f,
  // below 0x80, so it is overlong.
  static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kShortest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return 0;
  *point = value;
  return length;
}

}  // namespace

std::string Printable(std::string_view text) {
  // The cut may split a sequence; each byte left of it then becomes a '?'.
  text = text.substr(0, 2000);
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    char32_t point = 0;
    const std::size_t length = Utf8At(text, at, &point);
    if (length == 0 || point < 32 || (point >= 127 && point < 160)) {
      out += '?';
      // A bad byte is passed alone, so that a valid sequence right after it is still found.
      at += length == 0 ? 1 : length;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::optional<Address> ParseAddress(const std::string& url) {
  if (!IsHallAddress(url)) return std::nullopt;
  const auto slash = url.find('/', url.find("//") + 2);
  Address a{url, url.substr(0, slash), slash == std::string::npos ? "" : url.substr(slash)};
  while (!a.base.empty() && a.base.back() == '/') a.base.pop_back();
  return a;
}

std::optional<Address> ChooseHall(const std::string& given, const std::string& option) {
  // A wrong option ends here with nullopt and does not fall back to the settings file.
  if (!given.empty()) {
    auto address = ParseAddress(given);
    if (!address) {
      std::cerr << "tipsnake-hall: " << option << " takes the hall's address, http://HOST:PORT, not " << Printable(given)
                << "\n";
    }
    return address;
  }
  const auto file = SettingsFileOf(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  const SettingsRead read = file.empty() ? SettingsRead{} : ReadSettingsFile(file);
  // Problems in the file are reported but do not stop the command if an address was read.
  for (const std::string& problem : read.problems) std::cerr << "tipsnake-hall: " << Printable(problem) << "\n";
  if (read.settings.hall) return ParseAddress(*read.settings.hall);
  std::cerr << "tipsnake-hall: no hall's address: give " << option << " URL"
            << (file.empty() ? "" : ", or write a line \"hall = URL\" in " + Printable(file.string())) << "\n";
  return std::nullopt;
}

std::unique_ptr<httplib::Client> Connect(const Address& address, int seconds) {
  auto client = std::make_unique<httplib::Client>(address.origin);
  client->set_connection_timeout(seconds, 0);
  client->set_read_timeout(seconds, 0);
  client->set_write_timeout(seconds, 0);
  return client;
}

std::string NoAnswer(httplib::Error error) {
  switch (error) {
    case httplib::Error::Connection: return "nothing answers there";
    case httplib::Error::ConnectionTimeout: return "it does not take the connection";
    case httplib::Error::Read: return "no answer came in time, or it was not HTTP";
    case httplib::Error::Write: return "it stopped taking the request";
    case httplib::Error::SSLConnection:
    case httplib::Error::SSLLoadingCerts:
    case httplib::Error::SSLServerVerification: return "the secure connection failed";
    default: return httplib::to_string(error);
  }
}

// Tests object, presence and type in turn, so a discarded parse, an array or a number gives "" and
// no exception.
std::string Field(const nlohmann::json& j, const char* name) {
  return j.is_object() && j.contains(name) && j[name].is_string() ? Printable(j[name].get<std::string>()) : "";
}

// A body that is not JSON, such as a proxy's page, has no detail: the result is then "the server
// answered 502".
std::string ProblemText(int status, const std::string& body) {
  const auto j = nlohmann::json::parse(body.substr(0, kMaxAnswer), nullptr, false);
  const std::string detail = Field(j, "detail");
  return detail.empty() ? "the server answered " + std::to_string(status) : detail;
}

}  // namespace tipsnake::hall
