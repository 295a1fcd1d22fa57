#pragma once
// What the page (web_page_library.js) does for the program: the canvas, the key events, the
// waits that give the browser its turn, the clock of day, Web Audio and the browser's storage.
#include <cstdint>

inline constexpr int kWebModifierBits = 0xFF, kWebKeyReleased = 0x100, kWebKeysLost = 0x200;

extern "C" {
// Shows a width x height picture of 8-bit red, green, blue, alpha pixels in the canvas, of which
// only the area at x, y of areaWidth x areaHeight is new. The page reads the pixels where they
// are, so `rgba` stays as it is until the next call. `retrace` is the emulated retrace it is shown
// at, counted from the program's start, with how far into its frame time the drawing begins as
// the fraction (for measuring the pace).
void web_present(const std::uint32_t* rgba, int width, int height, int x, int y, int areaWidth, int areaHeight,
                 double retrace);
// Takes the oldest key event the page has queued: its event's code and key (UTF-8, cut to the
// sizes given) and time (performance.now()), and as the result the modifier bits (kWebShift, ...)
// with kWebKeyReleased for a release or kWebKeysLost when the page lost the focus (and with it
// the releases of the keys held); -1 when none is queued. The browser's own repeats of a held key
// are not queued.
int web_next_key(char* code, int codeSize, char* key, int keySize, double* atMs);
// Gives the browser its turn for `milliseconds` (the program's state stays as it is meanwhile);
// with `wakeOnKey`, a key press ends the wait early.
void web_wait(double milliseconds, int wakeOnKey);
// The time of day as hours << 24 | minutes << 16 | seconds << 8 | hundredths: the page's local
// time, or the one its address pins (?time=HH:MM:SS.hh).
int web_time_of_day();
// The text console as UTF-8 rows and the video mode, for the page's readers (its tests).
void web_publish_screen(const char* text, int mode);
// Keeps the game folder's file `name` in the browser's storage when it changed since last kept.
void web_keep_file(const char* name);
// The program has ended with this exit code.
void web_program_ended(int exitCode);
// The sound card's output: a transfer of unsigned 8-bit samples at `rate`, a stop, the speaker.
void web_audio_start(const std::uint8_t* samples, int count, int rate);
void web_audio_stop();
void web_audio_speaker(int on);
}
