/*
 * Gathers a session from the stream, has CheckSession judge it and prints the verdict as one line.
 * A refusal is a verdict too, so the exit code tells whether the output was written.
 */
#include "hall/replay_child.h"

#include <istream>
#include <ostream>
#include <string>

#include "hall/sandbox.h"
#include "hall/session_check.h"

namespace tipsnake::hall {

int RunReplayChild(const std::filesystem::path& data, const std::filesystem::path& scratch, std::istream& in,
                   std::ostream& out) {
  std::string bytes;
  char block[65536];
  // Stops at most one block past the limit, enough to know the session is too large.
  while (in && bytes.size() <= kMaxSubmissionBytes) {
    in.read(block, sizeof block);
    bytes.append(block, static_cast<std::size_t>(in.gcount()));
  }
  Verdict verdict;
  if (bytes.size() > kMaxSubmissionBytes) {
    verdict.refusal = Refusal::kNotASession;
    verdict.reason = "The session is larger than 4 MiB.";
  } else {
    verdict = CheckSession(bytes, data, scratch, [](const std::filesystem::path& s, std::string* e) { return LockDown(s, e); });
  }
  out << VerdictJson(verdict) << '\n';
  out.flush();
  return out ? 0 : 74;
}

}  // namespace tipsnake::hall
