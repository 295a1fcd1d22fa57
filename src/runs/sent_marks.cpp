/*
 * Keeps the list of sent runs as a text file with one tab-separated line for each sending.
 * MarkSent adds a line at the end, and ReadSentMarks sorts the lines into lists by RUN. Both put
 * the fields through IsMarkField, so what one writes the other accepts. Neither takes a lock; the
 * reader instead passes over a last line that has no line end yet.
 */
#include "runs/sent_marks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "runs/kept_runs.h"
#include "runs/run_files.h"
#include "runs/run_names.h"

namespace tipsnake::runs {

namespace {

constexpr std::size_t kLargestSentFile = 1u << 20;
constexpr std::size_t kLongestMarkField = 2000;

// A hall's address or a submission's id: printable ASCII, without a tab.
bool IsMarkField(std::string_view text) {
  // A tab or a line end inside a field would break the line apart on reading. Bytes from 0x80 up
  // fail whether char is signed (below 0x20) or not (above 0x7F).
  return !text.empty() && text.size() <= kLongestMarkField &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

std::map<std::string, std::vector<SentMark>> ReadSentMarks(const std::filesystem::path& folder,
                                                           std::vector<std::string>& problems) {
  std::map<std::string, std::vector<SentMark>> marks;
  const std::string name(kSentFile);
  std::string why, bytes;
  std::error_code ec;
  // symlink_status looks at the link itself, so a link that leads nowhere does not count as a
  // missing file; OpenPlainFile then reports it.
  if (!std::filesystem::exists(std::filesystem::symlink_status(folder / name, ec))) return marks;  // none sent yet
  const OpenFile file = OpenPlainFile(folder / name, &why);
  if (!file.IsOpen()) {
    problems.push_back(name + ": " + why);
    return marks;
  }
  if (!ReadAll(file, kLargestSentFile, bytes, &why)) {
    problems.push_back(name + ": " + why);
    return marks;
  }
  int number = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    // Without another line end find gives npos, which min turns into the file's size; `at` then
    // passes the end and the loop stops.
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    const std::string_view line = std::string_view(bytes).substr(at, end - at);
    at = end + 1;
    // Damaged lines count too, so the number in a problem is the line's place in the file.
    ++number;
    // For "R\tH\tI" the tabs are at 1 and 3, which makes the hall the one character from 2 and the
    // id the rest from 4.
    const std::size_t tab1 = line.find('\t'), tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    const std::string_view run = line.substr(0, tab1);
    const bool whole = end < bytes.size();  // a line the writer finished
    // A third tab falls into the id, where IsMarkField refuses it, so a line has exactly three
    // fields. An empty line is reported as well.
    if (!whole || tab2 == std::string_view::npos || !IsRun(run) || !IsMarkField(line.substr(tab1 + 1, tab2 - tab1 - 1)) ||
        !IsMarkField(line.substr(tab2 + 1))) {
      problems.push_back(name + ":" + std::to_string(number) + ": not a line RUN, HALL, ID (by tabs); it is ignored");
      continue;
    }
    // Marks of one run keep the file's order, and a repeated sending stays twice.
    marks[std::string(run)].push_back(
        SentMark{std::string(line.substr(tab1 + 1, tab2 - tab1 - 1)), std::string(line.substr(tab2 + 1))});
  }
  return marks;
}

bool MarkSent(const std::filesystem::path& folder, const KeptRun& run, const std::string& hall, const std::string& id,
              std::string* error) {
  const auto parsed = ParseRunFileName(run.name);
  // The comma sets `error` first and then returns false.
  if (!parsed) return *error = run.name + " is not a kept run's name", false;
  if (!IsMarkField(hall) || !IsMarkField(id)) return *error = "a hall's address and an id are printable text", false;
  const std::filesystem::path file = folder / std::string(kSentFile);
  // One write of the whole line at the end of the file, so marks written at once never mix.
  const OpenFile out(::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
  // The line goes under the RUN from the name, without any Hard part, which is the form IsRun asks
  // for on reading.
  if (!out.IsOpen() || !WriteAll(out.Fd(), parsed->run + "\t" + hall + "\t" + id + "\n")) {
    *error = "cannot write " + file.string() + ": " + Reason(errno);
    return false;
  }
  return true;
}

}  // namespace tipsnake::runs
