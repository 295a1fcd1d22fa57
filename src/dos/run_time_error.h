#pragma once
#include <stdexcept>
#include <string>

namespace tipsnake {

// Ends the program: thrown by EndProgram, by a closed window and by the run-time error report,
// and caught only in main, so every exit unwinds the whole program and restores the terminal.
struct ProgramEnd {
  int exitCode = 0;
};

// A run-time error of the program (file not found, disk read error, invalid numeric format,
// heap overflow, ...). main reports it as "Runtime error N at LOC." and exits with N.
struct RunTimeError {
  int code = 0;
  std::string location;
};

// Run-time error numbers the program can meet.
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorTooManyOpenFiles = 4;
inline constexpr int kErrorFileAccessDenied = 5;
inline constexpr int kErrorDiskReadError = 100;
inline constexpr int kErrorDiskWriteError = 101;
inline constexpr int kErrorInvalidNumericFormat = 106;
inline constexpr int kErrorHeapOverflow = 203;

[[noreturn]] inline void RaiseRunTimeError(int code, std::string location) {
  throw RunTimeError{code, std::move(location)};
}

// The text of the run-time error report, without a line end.
inline std::string RunTimeErrorReport(const RunTimeError& error) {
  return "Runtime error " + std::to_string(error.code) + " at " + error.location + ".";
}

}  // namespace tipsnake
