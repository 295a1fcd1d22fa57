#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the verification of one submitted session found: accepted with the hall entries it
// proved, or rejected with the reason. The replaying child writes it as one JSON object on its
// standard output; the worker reads it back strictly and stores it.
namespace tipsnake::hall {

// One Hard-mode game the session played.
struct Entry {
  int game = 0;                   // 1 for the session's first game, counting Easy games too
  std::string promille;           // as the session has it ("2.3")
  std::int64_t promilleMilli = 0; // the same in thousandths, for the ranking
  std::string name;               // UTF-8, as typed (the game's code page 437), trailing spaces cut
};

// Why a session was refused. The words are the API's problem types (/problems/WORD).
enum class Refusal {
  kNone,
  kNotASession,     // the strict reader refused it: reason holds "line N: ..."
  kOtherVersion,    // recorded by a version this hall cannot replay
  kOtherData,       // recorded with other data files: reason names the file
  kReplayDiffers,   // reason: at which retrace, on which screen
  kOverBudget,      // over 10 hours of play, or stopped by its CPU, memory or time limit
  kVerifierFailed,  // the replaying child failed for reasons of its own (it crashed, say)
};
std::string_view RefusalWord(Refusal refusal);
std::optional<Refusal> RefusalFromWord(std::string_view word);

struct Verdict {
  bool accepted = false;
  Refusal refusal = Refusal::kNone;
  std::string reason;  // a sentence a player understands; empty when accepted
  std::vector<Entry> entries;
  std::uint64_t retraces = 0;
  std::string version;  // the program version that replayed it
};

// A refusal with its reason, by the version of this program.
Verdict Refusing(Refusal refusal, std::string reason);

std::string VerdictJson(const Verdict& verdict);
// Strict: nullopt with `error` for anything that is not a verdict as VerdictJson writes it.
std::optional<Verdict> VerdictFromJson(std::string_view text, std::string* error);

}  // namespace tipsnake::hall
