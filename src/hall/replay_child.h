#pragma once
#include <cstddef>
#include <filesystem>
#include <iosfwd>

// The replaying child: `tipsnake-hall replay-child --data DIR --scratch DIR` reads one session
// on its standard input, locks itself down to the scratch folder, replays it and writes its
// verdict as JSON on its standard output.
namespace tipsnake::hall {

inline constexpr std::size_t kMaxSubmissionBytes = 4u << 20;

int RunReplayChild(const std::filesystem::path& data, const std::filesystem::path& scratch, std::istream& in,
                   std::ostream& out);

}  // namespace tipsnake::hall
