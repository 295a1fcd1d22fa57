#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hall/store.h"

// The API's JSON: submissions, pages of the ranking and problems (RFC 9457).
namespace tipsnake::hall {

std::string IsoTime(std::int64_t unixSeconds);  // "2027-01-04T17:40:02Z"
std::string IsoDate(std::int64_t unixSeconds);  // "2027-01-04"
std::string SubmissionLocation(const std::string& id);

std::string SubmissionJson(const Submission& submission);
std::string HallJson(const std::vector<HallRow>& rows, const std::string& next);
// The cursor of a row for ?after=: "ID.GAME".
std::string CursorText(const HallRow& row);

struct Problem {
  int status = 400;
  std::string type;  // the word after /problems/
  std::string title;
  std::string detail;
};
std::string ProblemJson(const Problem& problem);
// The problem a refusal is: its type is the refusal's word.
Problem RefusalProblem(const Verdict& verdict, int status);

}  // namespace tipsnake::hall
