// A game's promille in a session file: written and read as std::to_chars and std::from_chars do.
#include "session/promille_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <system_error>

namespace tipsnake::session {
namespace {

std::string ToChars(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  // std::to_chars writes no terminating zero, so the text ends at result.ptr and not at a '\0'.
  return std::string(text, result.ptr);
}

bool FromChars(const std::string& word) {
  double value = 0;
  const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
  // std::from_chars stops at the first character it cannot use and still reports success: "1.2.3"
  // gives 1.2 with ptr at the second point. A word therefore counts only when ptr reached its end.
  // "1e999" is consumed whole but fails on ec, being out of range.
  return result.ec == std::errc{} && result.ptr == word.data() + word.size();
}

TEST(PromilleText, IsWhatToCharsWrites) {
  const double values[] = {0.0, -0.0, 0.5, 1.5, 0.1, 0.30000000000000004, 2.25, 10.0, 1200.0, 123456.0, 1e15,
                           1e16, 1e21, 1.5e-5, 0.0001, 0.001234, 5e-324, 1.7976931348623157e308,
                           -3.75, std::numeric_limits<double>::infinity(), 100.0, 1e5, 12345678.9};
  // The texts are compared, not the numbers, so 0.0 and -0.0 must come out differently though they
  // are equal as doubles.
  for (double v : values) EXPECT_EQ(PromilleText(v), ToChars(v)) << v;
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    // A fraction from 0.5 up to 1 times a power of two from -40 to 60 spreads the values over many
    // magnitudes; 0.75 with exponent 3 gives 6.
    const double v = std::ldexp(std::uniform_real_distribution<double>(0.5, 1.0)(random),
                                std::uniform_int_distribution<int>(-40, 60)(random));
    ASSERT_EQ(PromilleText(v), ToChars(v)) << v;
    // Rounding before the division leaves whole hundredths from 0 to 20: 1234.56 becomes 1235,
    // then 12.35.
    const double promille = std::round(std::uniform_real_distribution<double>(0, 2000)(random)) / 100;
    ASSERT_EQ(PromilleText(promille), ToChars(promille)) << promille;
  }
}

TEST(PromilleText, ReadsWhatFromCharsReads) {
  const char* words[] = {"0", "1.5", "-2.25", "1e5", "1E+05", "2.5e-3", ".5", "5.", "inf", "-inf", "nan", "INF",
                         "Infinity", "1e999", "+1", " 1", "1 ", "0x1p3", "1e", "1e+", "-", ".", "", "1.2.3", "e5",
                         "1,5", "abc"};
  for (const char* w : words) EXPECT_EQ(IsPromilleText(w), FromChars(w)) << '"' << w << '"';
}

}  // namespace
}  // namespace tipsnake::session
