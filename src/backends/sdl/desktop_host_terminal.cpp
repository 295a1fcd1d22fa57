// The desktop machine's terminal: the console drawn on it, the typed line read from it, and its
// keys while no window is open.
#include <string>
#include <vector>

#include "backends/sdl/desktop_host.h"
#include "backends/terminal/cp437.h"
#include "dos/machine.h"

namespace tipsnake {

void DesktopHost::FlushConsole() {
  if (ConsoleInWindow()) return;  // the window shows the console at its next frame
  bool wrote = false;
  if (renderer_.HasOutput()) {
    terminal_.Write(renderer_.TakeOutput());
    wrote = true;
  }
  // A resized terminal, or one given back to the program after a stop, is drawn anew for its size
  // (the console, or the notice of the size it needs).
  if (machine_ && terminal_.TakeRedraw()) {
    const TerminalDevice::Size size = terminal_.WindowSize();
    if (terminal_.TakeResume()) {
      renderer_.Resumed(size.columns, size.rows, machine_->console());
    } else {
      renderer_.Resized(size.columns, size.rows, machine_->console());
    }
    terminal_.Write(renderer_.TakeOutput());
    wrote = true;
  }
  if (wrote) terminal_.SetRestoreSequence(renderer_.RestoreSequence());
}

std::optional<std::string> DesktopHost::ReadTypedLine() {
  if (options_.firstTypedLine) {
    std::string line = std::move(*options_.firstTypedLine);
    options_.firstTypedLine.reset();
    if (!ConsoleInWindow()) renderer_.EchoNextTypedLine();  // nobody typed it on the terminal
    return line;
  }
  if (ConsoleInWindow()) return ReadLineInWindow();
  renderer_.SyncCursor();
  FlushConsole();
  std::optional<std::string> line = terminal_.ReadLine([this] { FlushConsole(); });
  if (!line) return std::nullopt;
  return Utf8ToCp437(*line);
}

void DesktopHost::ReadTerminalKeys(int timeoutMs) {
  terminal_.UseRawKeys();
  renderer_.SyncCursor();
  FlushConsole();
  std::string bytes;
  const bool open = terminal_.Read(bytes, timeoutMs);
  std::vector<Keystroke> keys;
  const Ticks now = Now();
  for (char b : bytes) keyParser_.Feed(static_cast<std::uint8_t>(b), keys);
  if (!bytes.empty()) lastTerminalByteAt_ = now;
  // An Escape that nothing followed within the wait is the Escape key itself.
  if (keyParser_.Pending() && (!open || (bytes.empty() && now >= lastTerminalByteAt_ +
                                                                   TerminalKeyParser::kEscapeWaitMilliseconds *
                                                                       kTicksPerMillisecond))) {
    keyParser_.Timeout(keys);
  }
  for (const Keystroke& key : keys) PushKey(key);
}

}  // namespace tipsnake
