#pragma once

#include "program/program.h"

namespace tipsnake {

// Shows zlgr22.doc on the text console, 23 lines at a time, scrolled with the arrow keys; Escape
// ends the program with exit code 1.
[[noreturn]] void RunDocumentViewer(Program& program);

}  // namespace tipsnake
