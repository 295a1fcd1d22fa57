/*
 * Alternates between draining the keyboard buffer into a line and showing that line, until a key
 * ends it.
 */
#include "monitor/typed_line_on_screen.h"

#include "dos/typed_line.h"

namespace tipsnake {

std::string ReadLineOnScreen(Machine& machine, ShownFrame& frame, const std::function<void()>& takeKeys,
                             const std::function<void()>& showAndWait) {
  std::string line;
  for (;;) {
    takeKeys();
    KeyboardBuffer& keyboard = machine.keyboard();
    while (!keyboard.Empty()) {
      // Returns at once, so keys behind the ending one stay buffered.
      if (TypeIntoLine(line, keyboard.Pop())) {
        frame.StopTyping();
        return line;
      }
    }
    frame.ShowTyping(machine.console(), line);
    showAndWait();
  }
}

}  // namespace tipsnake
