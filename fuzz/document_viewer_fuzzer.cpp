// zlgr22.doc of any bytes, paged with the input's first byte's worth of Down keys (and a few
// more Up and Down at the edges) and left with Escape: the viewer ends the program with exit
// code 1, and its last page shows the document's lines from the top line the keys lead to.
#include <algorithm>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "fuzz_machine.h"
#include "fuzz_support.h"
#include "program/program.h"
#include "shell/document_viewer.h"

using namespace tipsnake;

namespace {

// The document's lines as the viewer keeps them: line 0 empty, then up to 150 lines, each ended
// by CR, CR LF or LF, at most 80 characters kept; Ctrl-Z or the file's end ends the document.
std::vector<std::string> DocumentLines(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines(151);
  std::size_t at = 0;
  auto peek = [&]() -> int { return at < size ? data[at] : 26; };
  for (int n = 1;; ++n) {
    while (peek() != 26 && peek() != 13 && peek() != 10) {
      if (lines[n].size() < 80) lines[n].push_back(static_cast<char>(data[at]));
      ++at;
    }
    if (peek() == 13) ++at;
    if (peek() == 10) ++at;
    if (peek() == 26 || n == 150) break;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 20000) return -1;
  const int downs = data[0] % 112;
  auto& folder = fuzzing::Scratch();
  folder.Write("zlgr22.doc", data + 1, size - 1);
  HeadlessScript script;
  double at = 0;
  script.Key(at += 1, Keystroke{0, scan::kUp});  // already at the top: stays there
  for (int i = 0; i < downs; ++i) script.Key(at += 1, Keystroke{0, scan::kDown});
  script.Key(at += 1, Keystroke{27, scan::kEscape});
  HeadlessHost host(script);
  Machine& machine = fuzzing::FreshMachine(host, folder.path());
  Program program(machine);
  try {
    RunDocumentViewer(program);
    FUZZ_REQUIRE(false);
  } catch (const ProgramEnd& end) {
    FUZZ_REQUIRE(end.exitCode == 1);
  }
  const std::vector<std::string> lines = DocumentLines(data + 1, size - 1);
  const int top = std::min(downs, 95);
  // Lines of plain characters shorter than a row show as they are; control codes move the
  // cursor and a full row wraps, so a page holding such a line is not compared.
  auto plain = [](const std::string& line) {
    return line.size() < 80 && std::all_of(line.begin(), line.end(), [](char c) { return c >= 32 && c < 127; });
  };
  const int last = std::min(top + 22, 94);
  for (int n = top; n <= last; ++n) {
    if (!plain(lines[static_cast<std::size_t>(n)])) return 0;
  }
  // A row shows the line; the console's rows come without their trailing blanks.
  auto trimmed = [](std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  for (int n = top; n <= last; ++n) {
    FUZZ_REQUIRE(trimmed(machine.console().RowText(n - top + 1)) == trimmed(lines[static_cast<std::size_t>(n)]));
  }
  return 0;
}
