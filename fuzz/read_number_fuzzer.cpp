// Typed lines of any bytes (the input split at line feeds, then the end of the input): ReadNumber
// gives the number the first word is, or run-time error 106 when that word is no integer of 32
// bits, or 100 when the input ends before any word.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "dos/services.h"
#include "fuzz_machine.h"
#include "fuzz_support.h"

using namespace tipsnake;

namespace {

bool Blank(char c) { return static_cast<unsigned char>(c) <= 32; }

// What the number must be: the first word of the first line that has one, read digit by digit.
// nullopt for no word at all, an error code for a word that is no number.
struct Expected {
  std::optional<std::int32_t> value;
  int error = 0;
};

Expected ExpectedNumber(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::size_t begin = 0;
    while (begin < line.size() && Blank(line[begin])) ++begin;
    std::size_t end = begin;
    while (end < line.size() && !Blank(line[end])) ++end;
    if (begin == end) continue;
    const std::string word = line.substr(begin, end - begin);
    std::size_t i = 0;
    bool negative = false;
    if (word[0] == '+' || word[0] == '-') negative = word[i++] == '-';
    if (i == word.size()) return {std::nullopt, kErrorInvalidNumericFormat};
    std::int64_t value = 0;
    for (; i < word.size(); ++i) {
      if (word[i] < '0' || word[i] > '9') return {std::nullopt, kErrorInvalidNumericFormat};
      value = value * 10 + (word[i] - '0');
      if (value > std::int64_t{INT32_MAX} + 1) return {std::nullopt, kErrorInvalidNumericFormat};
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return {std::nullopt, kErrorInvalidNumericFormat};
    return {static_cast<std::int32_t>(value), 0};
  }
  return {std::nullopt, kErrorDiskReadError};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return -1;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (std::size_t from = 0; from <= text.size();) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  if (!text.empty() && text.back() == '\n') lines.pop_back();
  HeadlessScript script;
  double at = 0;
  for (const std::string& line : lines) script.Type(at += 10, line);
  script.EndOfInput(at + 10);
  HeadlessHost host(script);
  Machine& machine = fuzzing::FreshMachine(host, fuzzing::Scratch().path());
  const Expected expected = ExpectedNumber(lines);
  try {
    const std::int32_t value = ReadNumber(machine);
    FUZZ_REQUIRE(expected.error == 0 && expected.value == value);
  } catch (const RunTimeError& e) {
    FUZZ_REQUIRE(e.code == expected.error);
    FUZZ_REQUIRE(e.location == "ReadNumber");
  }
  return 0;
}
