#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tipsnake {

// The terminal the program was started from: standard output for the console, standard input
// for typed lines and keys. It keeps the terminal's settings as they were at the start and puts
// them back on every way out: a normal end, an exception unwinding main, exit(), and the
// signals that end the program (Ctrl+C, kill), whose handler restores and exits with 128 + the
// signal number.
class TerminalDevice {
 public:
  TerminalDevice();
  ~TerminalDevice();
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  bool OutputIsTerminal() const { return outputIsTerminal_; }
  bool InputIsTerminal() const { return inputIsTerminal_; }
  // The width of the output terminal (80 when it is not a terminal or does not say).
  int Columns() const;

  void Write(std::string_view bytes);
  // What to write to the terminal when the program ends, so it is left as the shell expects.
  void SetRestoreSequence(std::string_view bytes);

  // Key presses one by one, unseen (no echo, no line editing); Ctrl+C still interrupts.
  void UseRawKeys();
  // Lines edited and echoed by the terminal, as at the start.
  void UseTypedLines();

  // Waits up to `timeoutMs` (negative: without limit) for input and appends what arrived.
  // False when the input has ended (and nothing is left).
  bool Read(std::string& bytes, int timeoutMs);
  bool InputEnded() const { return inputEnded_; }
  // One line of input without its line end; nullopt when the input has ended before a line.
  std::optional<std::string> ReadLine();

  // Writes the restore sequence and gives the terminal its settings back; safe to call twice.
  void Restore();

 private:
  bool ReadMore(std::string& bytes, int timeoutMs);

  bool outputIsTerminal_ = false;
  bool inputIsTerminal_ = false;
  bool raw_ = false;
  bool inputEnded_ = false;
  std::string pendingInput_;  // read from the input and not taken yet
};

}  // namespace tipsnake
