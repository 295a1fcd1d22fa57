#include "shell/document_viewer.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/dos_files.h"
#include "platform/services.h"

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
void ReadDocument(Pc& pc, DocumentLines& lines) {
  TextFileReader file(pc.files(), "zlgr22.doc", "RunDocumentViewer");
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
  Pc& pc = program.pc;
  if (!FileExists(pc, "zlgr22.doc")) {
    WriteText(pc, "Document file ZLGR22.DOC doesn't exist!");
    WriteText(pc, "Can't view it");
    EndProgram(1);
  }
  ClearTextScreen(pc);
  DocumentLines lines;
  ReadDocument(pc, lines);
  int topLine = 0;
  SetTextBackground(pc, 1);
  SetTextColor(pc, 7);
  do {
    ClearTextScreen(pc);
    for (int n = topLine; n <= topLine + 22; ++n) {
      if (n <= kLastShownLine) WriteLine(pc, lines[static_cast<std::size_t>(n)]);
    }
    MoveTextCursor(pc, 1, 25);
    SetTextColor(pc, 15);
    SetTextBackground(pc, 4);
    WriteText(pc, kBanner);
    SetTextColor(pc, 7);
    SetTextBackground(pc, 1);
    program.LastKey = GetKey(pc);
    if (program.LastKey == 80) ++topLine;
    if (program.LastKey == 72) --topLine;
    topLine = std::clamp(topLine, 0, kMaxTopLine);
  } while (program.LastKey != 27);
  EndProgram(1);
}

}  // namespace tipsnake
