/*
 * Checks the conversions between code page 437 bytes and Unicode text in both directions,
 * including what is dropped when a character or byte has no counterpart.
 */
#include <gtest/gtest.h>

#include "backends/terminal/cp437.h"

namespace tipsnake {
namespace {

TEST(Cp437, EveryUpperHalfGlyphMapsBackToItsByte) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the loop.
  for (int byte = 128; byte < 256; ++byte) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(byte))), byte);
  }
  EXPECT_EQ(Cp437ToUnicode(0x8E), U'\u00C4');
  EXPECT_EQ(Cp437ToUnicode(0xE1), U'\u00DF');
  EXPECT_EQ(Cp437ToUnicode(1), U'\u263A');
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUtf8("A\x81"), "A\xC3\xBC");
}

TEST(Cp437, Utf8TextKeepsWhatThePcCanShow) {
  EXPECT_EQ(Utf8ToCp437("Gr\xC3\xBC\xC3\x9F" "e"), "Gr\x81\xE1" "e");   // Grüße
  EXPECT_EQ(Utf8ToCp437("5\xE2\x82\xAC"), "5");                         // no euro sign on a PC
  EXPECT_EQ(Utf8ToCp437("\xFF" "7\xC3"), "7");                          // broken bytes are dropped
}

}  // namespace
}  // namespace tipsnake
