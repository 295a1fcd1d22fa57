#pragma once
#include <functional>
#include <string>

#include "dos/machine.h"
#include "monitor/shown_frame.h"

namespace tipsnake {

// DOS's line input on the text screen, as the window and the page read a typed line: each key
// that comes is typed into the line (TypeIntoLine), which shows at the console's cursor as DOS
// echoes it, until Enter ends it. `takeKeys` puts what came meanwhile into the keyboard buffer;
// `showAndWait` shows the frame and waits for what may come next (a key, a blink).
std::string ReadLineOnScreen(Machine& machine, ShownFrame& frame, const std::function<void()>& takeKeys,
                             const std::function<void()>& showAndWait);

}  // namespace tipsnake
