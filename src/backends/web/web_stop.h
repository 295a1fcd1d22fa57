#pragma once
// Why the program stopped before its end, for the page to say (web_stop_library.js).

extern "C" {
// The program stops for `reason` (UTF-8, one line), which the page shows as the player's sentence.
void web_program_stopped(const char* reason);
}
