#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tipsnake {

// The terminal the program was started from: standard output for the console, standard input
// for typed lines and keys. It keeps the terminal's settings as they were at the start and puts
// them back on every way out: a normal end, an exception unwinding main, exit(), and the
// signals that end the program (Ctrl+C, kill), whose handler restores and then ends the program
// by the same signal (the shell shows 128 + its number; SIGQUIT exits with that code, no core).
// A standard stream the program was started without (closed, as `0<&-` does) is
// opened on /dev/null first, so no file the game opens later takes its number: closed input
// reads as input that has ended. A change of the terminal's size (SIGWINCH) is noted and wakes a
// wait for input. Ctrl+Z (SIGTSTP) gives the shell its terminal back before the program stops;
// when it goes on (SIGCONT) it takes the terminal again and the console is drawn anew.
// True when the program's standard input is the null device or closed, as when a desktop
// starts it from a launcher: there is nobody at a terminal to answer on it.
bool StandardInputIsNullOrClosed();

class TerminalDevice {
 public:
  TerminalDevice();
  ~TerminalDevice();
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  bool OutputIsTerminal() const { return outputIsTerminal_; }
  bool InputIsTerminal() const { return inputIsTerminal_; }
  struct Size {
    int columns = 80;
    int rows = 25;
  };
  // The size of the output terminal (80 by 25 where it is not a terminal or does not say).
  Size WindowSize() const;
  // True once after each change of the terminal's size and each return from a stop (Ctrl+Z,
  // then fg): the console is to be drawn whole.
  bool TakeRedraw();
  // True once after each return from a stop (asked after TakeRedraw).
  bool TakeResume();

  void Write(std::string_view bytes);
  // What to write to the terminal when the program ends, so it is left as the shell expects.
  void SetRestoreSequence(std::string_view bytes);

  // Key presses one by one, unseen (no echo, no line editing); Ctrl+C still interrupts.
  void UseRawKeys();
  // Lines edited and echoed by the terminal, as at the start.
  void UseTypedLines();

  // Waits up to `timeoutMs` (negative: without limit) for input and appends what arrived; a
  // change of the terminal's size ends the wait early. False when the input has ended (and
  // nothing is left).
  bool Read(std::string& bytes, int timeoutMs);
  bool InputEnded() const { return inputEnded_; }
  // One line of input without its line end; nullopt when the input has ended before a line.
  // `woken` is called whenever the wait ends without a whole line (after a change of size).
  std::optional<std::string> ReadLine(const std::function<void()>& woken = {});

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
