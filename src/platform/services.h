#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/format_fixed.h"
#include "platform/pc.h"

// The services the game asks of its surroundings: keyboard, delay, text console, program end,
// file existence and random numbers.
namespace tipsnake {

// Keyboard. An extended key gives 0 first and its scan code on the next GetKey.
bool KeyAvailable(Pc& pc);
std::uint8_t GetKey(Pc& pc);
void FlushKeys(Pc& pc);

// Waits n milliseconds (0 returns at once).
void DelayMs(Pc& pc, std::uint32_t milliseconds);

// Text console.
void SetTextColor(Pc& pc, int colour);
void SetTextBackground(Pc& pc, int colour);
void ClearTextScreen(Pc& pc);
void MoveTextCursor(Pc& pc, int column, int row);
int TextCursorRow(Pc& pc);
void WriteText(Pc& pc, std::string_view text);
void WriteLine(Pc& pc, std::string_view text = {});
// Reads an integer from the typed lines: blanks and line ends are skipped, the word up to the
// next blank is the number, the rest of its line is dropped. A word that is not a number is
// run-time error 106; input that ends before a number is run-time error 100.
std::int32_t ReadNumber(Pc& pc);

// Stops the program at once with the exit code.
[[noreturn]] void EndProgram(int exitCode);

bool FileExists(Pc& pc, std::string_view name);

void SeedRandom(Pc& pc);
std::uint32_t RandomBelow(Pc& pc, std::uint32_t n);

}  // namespace tipsnake
