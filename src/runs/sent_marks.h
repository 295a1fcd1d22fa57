#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The runs sent to a hall of fame, in the folder's file `sent`: a line "RUN<TAB>HALL<TAB>ID" for
// each sending (RUN as run_names.h has it, so a mark stays through the renames of the run).
namespace tipsnake::runs {

struct SentMark {
  std::string hall, id;
};

// The marks by run. A damaged line is left out with a problem line ("sent:3: why").
std::map<std::string, std::vector<SentMark>> ReadSentMarks(const std::filesystem::path& folder,
                                                           std::vector<std::string>& problems);

}  // namespace tipsnake::runs
