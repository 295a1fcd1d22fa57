#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/format_fixed.h"
#include "dos/machine.h"

// The services the game asks of its surroundings: keyboard, delay, text console, program end,
// file existence and random numbers.
namespace tipsnake {

// Keyboard. An extended key gives 0 first and its scan code on the next GetKey.
bool KeyAvailable(Machine& machine);
std::uint8_t GetKey(Machine& machine);
void FlushKeys(Machine& machine);

// Waits n milliseconds (0 returns at once).
void DelayMs(Machine& machine, std::uint32_t milliseconds);

// Text console.
void SetTextColor(Machine& machine, int colour);
void SetTextBackground(Machine& machine, int colour);
void ClearTextScreen(Machine& machine);
void MoveTextCursor(Machine& machine, int column, int row);
int TextCursorRow(Machine& machine);
void WriteText(Machine& machine, std::string_view text);
void WriteLine(Machine& machine, std::string_view text = {});
// Reads an integer from the typed lines: blanks and line ends are skipped, the word up to the
// next blank is the number, the rest of its line is dropped. A word that is not a number is
// run-time error 106; input that ends before a number is run-time error 100.
std::int32_t ReadNumber(Machine& machine);

// Stops the program at once with the exit code.
[[noreturn]] void EndProgram(int exitCode);

bool FileExists(Machine& machine, std::string_view name);

void SeedRandom(Machine& machine);
std::uint32_t RandomBelow(Machine& machine, std::uint32_t n);

}  // namespace tipsnake
