#include "session/promille_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tipsnake::session {

namespace {

// The shortest digits (no point) and the decimal exponent of the first digit of a finite,
// non-zero, positive double: the fewest significant digits that read back as the same value.
void ShortestDigits(double value, std::string& digits, int& exponent) {
  char text[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
    if (std::strtod(text, nullptr) == value || precision == 17) break;
  }
  // text is d.ddde[+-]xx
  const std::string_view all(text);
  const std::size_t e = all.find('e');
  digits.clear();
  for (char c : all.substr(0, e)) {
    if (c != '.') digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  exponent = std::atoi(text + e + 1);
}

}  // namespace

std::string PromilleText(double promille) {
  if (std::isnan(promille)) return std::signbit(promille) ? "-nan" : "nan";
  std::string sign = std::signbit(promille) ? "-" : "";
  if (std::isinf(promille)) return sign + "inf";
  if (promille == 0) return sign + "0";
  std::string digits;
  int exponent = 0;
  ShortestDigits(std::fabs(promille), digits, exponent);
  const int count = static_cast<int>(digits.size());
  // Fixed: the digits with the point where the exponent puts it, zeros filled in.
  std::string fixed;
  if (exponent < 0) {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (exponent + 1 >= count) {
    // A whole number: all its digits exactly, as to_chars writes them (not the shortest digits
    // filled with zeros, which differ above 2^53).
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(promille));
    fixed = whole;
  } else {
    fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
            digits.substr(static_cast<std::size_t>(exponent + 1));
  }
  // Scientific: d.ddd, then e, the exponent's sign and at least two digits.
  std::string scientific = digits.substr(0, 1);
  if (count > 1) scientific += "." + digits.substr(1);
  char exponentText[16];
  std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  scientific += exponentText;
  return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

bool IsPromilleText(std::string_view word) {
  std::string_view rest = word;
  if (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
  std::string lower;
  for (char c : rest) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "inf" || lower == "infinity" || lower == "nan") return true;
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
    return i > from;
  };
  bool any = digits();
  if (i < rest.size() && rest[i] == '.') {
    ++i;
    any = digits() || any;
  }
  if (!any) return false;
  if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
    ++i;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) ++i;
    if (!digits()) return false;
  }
  if (i != rest.size()) return false;
  const std::string text(word);
  errno = 0;
  std::strtod(text.c_str(), nullptr);
  return errno != ERANGE;
}

}  // namespace tipsnake::session
