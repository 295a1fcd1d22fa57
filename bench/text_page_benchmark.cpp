// tipsnake-bench-text-page: the cost of drawing the text screen's picture (720 by 400 palette
// indexes) when the whole page is new, as at the manual's every key, and when only the cursor's
// cell blinks. The window's scaling of the picture is measured by tipsnake-bench-present.
#include <benchmark/benchmark.h>

#include <random>

#include "monitor/text_screen_picture.h"

namespace {

using tipsnake::TextConsole;
using tipsnake::TextCursor;
using tipsnake::TextScreenPicture;

// A page of the manual's kind: 24 rows of words, the banner on row 25.
TextConsole Page(unsigned seed) {
  TextConsole console;
  console.SetTextBackground(1);
  console.SetTextColor(7);
  console.ClearScreen();
  std::mt19937 random(seed);
  for (int row = 1; row <= 24; ++row) {
    std::string line;
    while (line.size() < 70) line += std::string(1 + random() % 9, static_cast<char>('a' + random() % 26)) + " ";
    console.MoveCursor(1, row);
    console.Write(line);
  }
  console.SetTextBackground(4);
  console.SetTextColor(15);
  console.MoveCursor(1, 25);
  console.Write(" Tipsnake 2.2 - Document viewer                      Cursors to move, ESC quits");
  return console;
}

void NewPage(benchmark::State& state) {
  const TextConsole pages[2] = {Page(1), Page(2)};
  TextScreenPicture picture;
  int page = 0;
  for (auto _ : state) {
    page ^= 1;
    benchmark::DoNotOptimize(picture.Update(pages[page], TextCursor{80, 25, true}, 0));
    benchmark::DoNotOptimize(picture.Pixels());
  }
}
BENCHMARK(NewPage);

void CursorBlink(benchmark::State& state) {
  const TextConsole page = Page(1);
  TextScreenPicture picture;
  std::uint64_t frame = 0;
  for (auto _ : state) {
    frame += TextScreenPicture::kCursorBlinkFrames;
    benchmark::DoNotOptimize(picture.Update(page, TextCursor{80, 25, true}, frame));
  }
}
BENCHMARK(CursorBlink);

}  // namespace
