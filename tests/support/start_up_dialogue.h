// The console's rows of the start-up dialogue, as the program prints them, for the tests that
// check what a start shows.
#pragma once
#include <string>
#include <vector>

namespace tipsnake::testing {

// The banner's three lines and the blank line after them.
inline std::vector<std::string> BannerRows() {
  return {"Loading Quorndelvik's Tipsnake 2.2", "This version relased 05.10.1996",
          "Give parameter /H to view documents!!!", ""};
}

// The banner, the port question answered with `answer`, and the heading of the loading.
inline std::vector<std::string> DialogueRows(const std::string& answer) {
  std::vector<std::string> rows = BannerRows();
  for (const char* row : {"", "Select base I/O address of Sound Blaster card:", "  0 - NO SOUND", "  1 - 210",
                          "  2 - 220", "  3 - 230", "  4 - 240", "  5 - 250", "  6 - 260"}) {
    rows.emplace_back(row);
  }
  rows.push_back("Choose :    " + answer);
  rows.emplace_back("");
  rows.emplace_back("Loading Data:");
  return rows;
}

}  // namespace tipsnake::testing
