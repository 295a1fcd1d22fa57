#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "hall/store.h"

namespace tipsnake::hall {

// Text made safe for HTML, in elements and in quoted attributes alike.
std::string EscapeHtml(std::string_view text);

// The hall as a plain page: the rows from `firstRank` on, each with "download" and, when the
// server also serves the game's page under /page/, "watch"; `nextAfter` ("" for none) links the
// page after.
std::string HallPageHtml(const std::vector<HallRow>& rows, int firstRank, bool watch, const std::string& nextAfter);

}  // namespace tipsnake::hall
