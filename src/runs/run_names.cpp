/*
 * Builds, checks and takes apart the names of kept runs, as text alone, without touching the disk.
 * RunOf and RunFileName make a name; ParseRunFileName goes the other way and lets IsRun judge the
 * RUN part. RunDate and RunBefore count on the fixed width of the time and check nothing, so they
 * need a RUN that IsRun accepts.
 */
#include "runs/run_names.h"

#include <charconv>
#include <cstdio>

#include "session/promille_text.h"

namespace tipsnake::runs {

namespace {

constexpr std::string_view kTimePattern = "dddd-dd-dd_dd-dd-dd";
constexpr std::string_view kHard = "_hard-";
constexpr std::size_t kLongestPromille = 32;

// The number after "-" of a second run in the same second (2 to kMostRunsInASecond); 1 for none.
int NumberOf(std::string_view run) {
  if (run.size() == kTimePattern.size()) return 1;
  int number = 0;
  // The 1 skips the "-", so "2027-01-04_20-22-15-12" gives 12.
  const std::string_view digits = run.substr(kTimePattern.size() + 1);
  std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return number;
}

}  // namespace

std::string RunOf(const std::tm& local, int number) {
  char text[64];
  // The remainders keep a large field from growing wider than the pattern. tm_year counts from
  // 1900 and tm_mon from 0, so 127 and 0 give "2027-01".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d-%02d-%02d", (local.tm_year + 1900) % 10000, (local.tm_mon + 1) % 100,
                local.tm_mday % 100, local.tm_hour % 100, local.tm_min % 100, local.tm_sec % 100);
  std::string run = text;
  if (number > 1) run += "-" + std::to_string(number);
  return run;
}

bool IsRun(std::string_view run) {
  if (run.size() < kTimePattern.size()) return false;
  for (std::size_t i = 0; i < kTimePattern.size(); ++i) {
    const bool digit = run[i] >= '0' && run[i] <= '9';
    // Only a `d` stands for a digit; any other character must match itself. The calendar is not
    // checked: "9999-99-99_99-99-99" passes.
    if (kTimePattern[i] == 'd' ? !digit : run[i] != kTimePattern[i]) return false;
  }
  if (run.size() == kTimePattern.size()) return true;
  const std::string_view number = run.substr(kTimePattern.size());
  // A dash and one to four digits, so at most 9999, which is kMostRunsInASecond. Without leading
  // zeros each number has one spelling.
  if (number.size() < 2 || number.size() > 5 || number[0] != '-' || number[1] == '0') return false;
  if (number.substr(1).find_first_not_of("0123456789") != std::string_view::npos) return false;
  // "-1" is refused, because the first run of a second has no number.
  return NumberOf(run) >= 2;
}

std::string RunFileName(const std::string& run, const std::optional<std::string>& bestHardText) {
  return run + (bestHardText ? std::string(kHard) + *bestHardText : "") + std::string(kSessionSuffix);
}

std::optional<RunName> ParseRunFileName(std::string_view name) {
  if (name.size() <= kSessionSuffix.size() || name.substr(name.size() - kSessionSuffix.size()) != kSessionSuffix) {
    return std::nullopt;
  }
  name.remove_suffix(kSessionSuffix.size());
  RunName parsed;
  const std::size_t hard = name.find(kHard);
  // Without a Hard part `hard` is npos, and substr takes the whole name.
  parsed.run = std::string(name.substr(0, hard));
  if (!IsRun(parsed.run)) return std::nullopt;
  if (hard == std::string_view::npos) return parsed;
  const std::string_view promille = name.substr(hard + kHard.size());
  // A bad promille refuses the whole name; it is not read as a run without a Hard game.
  if (promille.empty() || promille.size() > kLongestPromille || !session::IsPromilleText(promille)) return std::nullopt;
  parsed.bestHardText = std::string(promille);
  double value = 0;
  std::from_chars(promille.data(), promille.data() + promille.size(), value);
  parsed.bestHard = value;
  return parsed;
}

std::string RunDate(std::string_view run) {
  // The seconds and the number are cut off, so runs of the same minute show the same date.
  std::string date(run.substr(0, 16));  // "2027-01-04_20-22"
  date[10] = ' ';
  date[13] = ':';
  return date;
}

bool RunBefore(std::string_view a, std::string_view b) {
  const std::string_view timeA = a.substr(0, kTimePattern.size()), timeB = b.substr(0, kTimePattern.size());
  // Zero-padded times sort as text in order of time. The numbers are not padded: as text "-10"
  // would come before "-2", so they are compared as integers.
  if (timeA != timeB) return timeA < timeB;
  return NumberOf(a) < NumberOf(b);
}

}  // namespace tipsnake::runs
