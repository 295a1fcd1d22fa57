/*
 * Implements the game's services as thin calls on the Pc and its host. Keys travel from the host
 * into the keyboard buffer and from there to GetKey, while the Pc holds back the second half of an
 * extended key. Ending the program and run-time errors leave by exception.
 */
#include "platform/services.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/run_time_error.h"

namespace tipsnake {

bool KeyAvailable(Pc& pc) {
  if (pc.HasPendingScanCode()) return true;
  pc.host().PollInput();
  return !pc.keyboard().Empty();
}

std::uint8_t GetKey(Pc& pc) {
  // The held-back scan code goes out before the host is asked for anything. The up arrow,
  // character 0 with scan code 72, gives 0 on one call and 72 on the next.
  if (pc.HasPendingScanCode()) return pc.TakePendingScanCode();
  pc.host().PollInput();
  while (pc.keyboard().Empty()) pc.host().WaitForKeystroke();
  const Keystroke key = pc.keyboard().Pop();
  if (key.character == 0) pc.SetPendingScanCode(key.scanCode);
  return key.character;
}

// GetKey cannot block here, since KeyAvailable has just found something; a held-back scan code is
// dropped too.
void FlushKeys(Pc& pc) {
  while (KeyAvailable(pc)) GetKey(pc);
}

void DelayMs(Pc& pc, std::uint32_t milliseconds) {
  if (milliseconds == 0) return;
  pc.host().WaitUntil(pc.Now() + milliseconds * kTicksPerMillisecond);
}

void SetTextColor(Pc& pc, int colour) { pc.console().SetTextColor(colour); }
void SetTextBackground(Pc& pc, int colour) { pc.console().SetTextBackground(colour); }
void ClearTextScreen(Pc& pc) { pc.console().ClearScreen(); }
void MoveTextCursor(Pc& pc, int column, int row) { pc.console().MoveCursor(column, row); }
int TextCursorRow(Pc& pc) { return pc.console().CursorRow(); }
void WriteText(Pc& pc, std::string_view text) { pc.console().Write(text); }
void WriteLine(Pc& pc, std::string_view text) { pc.console().WriteLine(text); }

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::int32_t ReadNumber(Pc& pc) {
  std::string word;
  while (word.empty()) {
    std::optional<std::string> line = pc.host().ReadTypedLine();
    if (!line) RaiseRunTimeError(kErrorDiskReadError, "ReadNumber");
    pc.console().EchoTypedLine(*line);
    std::size_t begin = 0;
    while (begin < line->size() && IsBlank((*line)[begin])) ++begin;
    std::size_t end = begin;
    while (end < line->size() && !IsBlank((*line)[end])) ++end;
    word = line->substr(begin, end - begin);  // the rest of the line is dropped
  }
  // strtol reports overflow through errno alone and does not clear it, so an old value would look
  // like an error.
  errno = 0;
  char* stop = nullptr;
  const long value = std::strtol(word.c_str(), &stop, 10);
  const bool digitsOnly = word.find_first_not_of("+-0123456789") == std::string::npos;
  // The stop check refuses "12-3" and a lone "+", which pass the character test. The range check
  // matters where long has 64 bits.
  if (!digitsOnly || stop != word.c_str() + word.size() || errno == ERANGE || value < INT32_MIN ||
      value > INT32_MAX) {
    RaiseRunTimeError(kErrorInvalidNumericFormat, "ReadNumber");
  }
  return static_cast<std::int32_t>(value);
}

void EndProgram(int exitCode) { throw ProgramEnd{exitCode}; }

bool FileExists(Pc& pc, std::string_view name) { return pc.files().FileExists(name); }

void SeedRandom(Pc& pc) { pc.random().SeedFromTime(pc.host().LocalTime()); }

std::uint32_t RandomBelow(Pc& pc, std::uint32_t n) { return pc.random().Below(n); }

}  // namespace tipsnake
