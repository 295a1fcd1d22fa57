/*
 * Stateless functions that turn requests into calls on the parts of the Machine passed in. Key
 * input takes two steps: the host moves keystrokes into the keyboard buffer, and GetKey pops them,
 * parking an extended key's scan code in the machine between two calls.
 */
#include "dos/services.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "dos/run_time_error.h"

namespace tipsnake {

bool KeyAvailable(Machine& machine) {
  // A parked scan code counts as a key. Without this, FlushKeys could stop after the 0 of an arrow
  // key and leave its scan code for the next GetKey.
  if (machine.HasPendingScanCode()) return true;
  machine.host().PollInput();
  return !machine.keyboard().Empty();
}

std::uint8_t GetKey(Machine& machine) {
  if (machine.HasPendingScanCode()) return machine.TakePendingScanCode();
  machine.host().PollInput();
  while (machine.keyboard().Empty()) machine.host().WaitForKeystroke();
  const Keystroke key = machine.keyboard().Pop();
  // For the up arrow, character 0 with scan code 72, this call returns 0 and the next returns 72
  // without touching the buffer.
  if (key.character == 0) machine.SetPendingScanCode(key.scanCode);
  return key.character;
}

void FlushKeys(Machine& machine) {
  while (KeyAvailable(machine)) GetKey(machine);
}

void DelayMs(Machine& machine, std::uint32_t milliseconds) {
  if (milliseconds == 0) return;
  machine.host().WaitUntil(machine.Now() + milliseconds * kTicksPerMillisecond);
}

void SetTextColor(Machine& machine, int colour) { machine.console().SetTextColor(colour); }
void SetTextBackground(Machine& machine, int colour) { machine.console().SetTextBackground(colour); }
void ClearTextScreen(Machine& machine) { machine.console().ClearScreen(); }
void MoveTextCursor(Machine& machine, int column, int row) { machine.console().MoveCursor(column, row); }
int TextCursorRow(Machine& machine) { return machine.console().CursorRow(); }
void WriteText(Machine& machine, std::string_view text) { machine.console().Write(text); }
void WriteLine(Machine& machine, std::string_view text) { machine.console().WriteLine(text); }

namespace {

// The cast keeps bytes from 128 up from counting as blanks where char is signed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::int32_t ReadNumber(Machine& machine) {
  std::string word;
  while (word.empty()) {
    std::optional<std::string> line = machine.host().ReadTypedLine();
    if (!line) RaiseRunTimeError(kErrorDiskReadError, "ReadNumber");
    machine.console().EchoTypedLine(*line);
    std::size_t begin = 0;
    while (begin < line->size() && IsBlank((*line)[begin])) ++begin;
    std::size_t end = begin;
    while (end < line->size() && !IsBlank((*line)[end])) ++end;
    // "  12 34" gives begin 2 and end 4, so the word is "12"; a blank line gives an empty word and
    // another line is read.
    word = line->substr(begin, end - begin);  // the rest of the line is dropped
  }
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  char* stop = nullptr;
  const long value = std::strtol(word.c_str(), &stop, 10);
  const bool digitsOnly = word.find_first_not_of("+-0123456789") == std::string::npos;
  // "12-3" passes the character test, but strtol stops at the minus. The INT32 bounds matter where
  // long has 64 bits: 3000000000 fits there without ERANGE.
  if (!digitsOnly || stop != word.c_str() + word.size() || errno == ERANGE || value < INT32_MIN ||
      value > INT32_MAX) {
    RaiseRunTimeError(kErrorInvalidNumericFormat, "ReadNumber");
  }
  return static_cast<std::int32_t>(value);
}

void EndProgram(int exitCode) { throw ProgramEnd{exitCode}; }

bool FileExists(Machine& machine, std::string_view name) { return machine.files().FileExists(name); }

void SeedRandom(Machine& machine) { machine.random().SeedFromTime(machine.host().LocalTime()); }

std::uint32_t RandomBelow(Machine& machine, std::uint32_t n) { return machine.random().Below(n); }

}  // namespace tipsnake
