/*
 * Fills a KeyboardBuffer to fifteen keystrokes and checks that a refused Push leaves the oldest
 * first and that one Pop frees one place.
 */
#include <gtest/gtest.h>

#include "pc/keyboard_buffer.h"

namespace tipsnake {
namespace {

TEST(KeyboardBuffer, HoldsFifteenKeystrokesAndDropsTheSixteenth) {
  KeyboardBuffer buffer;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(buffer.Push({static_cast<std::uint8_t>('a' + i), 0}));
  EXPECT_FALSE(buffer.Push({'z', 0}));
  EXPECT_EQ(buffer.Pop().character, 'a');
  EXPECT_TRUE(buffer.Push({'z', 0}));
  EXPECT_EQ(buffer.Count(), 15);
}

}  // namespace
}  // namespace tipsnake
