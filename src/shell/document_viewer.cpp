#include "shell/document_viewer.h"

#include <algorithm>
#include <array>
#include <string>

#include "dos/dos_files.h"
#include "dos/keys.h"
#include "dos/services.h"

namespace tipsnake {

namespace {

constexpr int kMaxDocumentLines = 150;
constexpr int kLastShownLine = 94;
constexpr int kMaxTopLine = 95;
constexpr std::size_t kMaxLineLength = 80;
constexpr char kBanner[] = " Tipsnake 2.2 - Document viewer                      Cursors to move, ESC quits";

// Line 0 is always empty; lines 1..150 are read from the file.
using DocumentLines = std::array<std::string, kMaxDocumentLines + 1>;

// Reads up to 150 lines. A line ends at CR (its LF is skipped with it); a lone LF also ends a
// line, so a document saved with Unix line ends reads the same. Ctrl-Z ends the document.
void ReadDocument(Machine& machine, DocumentLines& lines) {
  TextFileReader file(machine.files(), "zlgr22.doc", "RunDocumentViewer");
  for (int n = 1;; ++n) {
    std::string& line = lines[static_cast<std::size_t>(n)];
    for (;;) {
      const std::uint8_t c = file.PeekCharacter();
      if (c == TextFileReader::kEndOfFile || c == 13 || c == 10) break;
      file.ReadCharacter();
      if (line.size() < kMaxLineLength) line.push_back(static_cast<char>(c));
    }
    if (file.PeekCharacter() == 13) file.ReadCharacter();
    if (file.PeekCharacter() == 10) file.ReadCharacter();
    if (file.AtEnd() || n == kMaxDocumentLines) break;
  }
  file.Close();
}

}  // namespace

void RunDocumentViewer(Program& program) {
  Machine& machine = program.machine;
  if (!FileExists(machine, "zlgr22.doc")) {
    WriteText(machine, "Document file ZLGR22.DOC doesn't exist!");
    WriteText(machine, "Can't view it");
    EndProgram(1);
  }
  ClearTextScreen(machine);
  DocumentLines lines;
  ReadDocument(machine, lines);
  int topLine = 0;
  SetTextBackground(machine, 1);
  SetTextColor(machine, 7);
  do {
    ClearTextScreen(machine);
    for (int n = topLine; n <= topLine + 22; ++n) {
      if (n <= kLastShownLine) WriteLine(machine, lines[static_cast<std::size_t>(n)]);
    }
    MoveTextCursor(machine, 1, 25);
    SetTextColor(machine, 15);
    SetTextBackground(machine, 4);
    WriteText(machine, kBanner);
    SetTextColor(machine, 7);
    SetTextBackground(machine, 1);
    program.LastKey = GetKey(machine);
    if (program.LastKey == kKeyDown) ++topLine;
    if (program.LastKey == kKeyUp) --topLine;
    topLine = std::clamp(topLine, 0, kMaxTopLine);
  } while (program.LastKey != kKeyEscape);
  EndProgram(1);
}

}  // namespace tipsnake
