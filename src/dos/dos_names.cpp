/*
 * Resolves a requested name against a folder's entries without regard to ASCII case, and words the
 * notice for competing spellings. FindDosName gathers the entries SameDosName accepts and picks
 * one; DosPathOf keeps only that pick, while DosNameChoiceLine needs the whole match. Nothing is
 * cached, so each lookup scans the folder again.
 */
#include "dos/dos_names.h"

#include <algorithm>
#include <system_error>

namespace tipsnake {

namespace {

char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool SameDosName(std::string_view a, std::string_view b) {
  // The sizes must be compared first: std::equal takes its length from a alone and would read past
  // a shorter b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperCase(x) == UpperCase(y); });
}

DosNameMatch FindDosName(const std::filesystem::path& folder, std::string_view name) {
  std::vector<std::string> spellings;
  std::error_code ec;
  // An error ends the scan without throwing, and names gathered before it still count.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (SameDosName(entry, name)) spellings.push_back(std::move(entry));
  }
  std::sort(spellings.begin(), spellings.end());
  DosNameMatch match{std::string(name), {}};
  if (spellings.empty()) return match;
  const auto asked = std::find(spellings.begin(), spellings.end(), name);
  const auto used = asked != spellings.end() ? asked : spellings.begin();
  // Copied before the erase, which invalidates `used`; erasing keeps the rest sorted.
  match.found = *used;
  spellings.erase(used);
  match.ignored = std::move(spellings);
  return match;
}

std::filesystem::path DosPathOf(const std::filesystem::path& folder, std::string_view name) {
  return folder / FindDosName(folder, name).found;
}

std::string DosNameChoiceLine(const std::filesystem::path& folder, const DosNameMatch& match) {
  std::vector<std::string> all = match.ignored;
  all.push_back(match.found);
  std::sort(all.begin(), all.end());
  std::string names;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Only the last name gets " and ": three names read "A, B and C".
    if (i > 0) names += i + 1 == all.size() ? " and " : ", ";
    names += all[i];
  }
  std::string ignored;
  for (std::size_t i = 0; i < match.ignored.size(); ++i) ignored += (i > 0 ? ", " : "") + match.ignored[i];
  return names + " in " + folder.string() + " are one name for DOS: used " + match.found + ", ignored " + ignored;
}

}  // namespace tipsnake
