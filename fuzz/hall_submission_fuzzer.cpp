// A submission to the hall of fame, of any bytes, down the server's path: the strict reader, the
// version and data checks against our data set and the play-time limit either refuse it with a
// reason or give a session within the limit. The same bytes as a verdict from a replaying child
// and as a high-score file read for a name: refused, or read within their bounds.
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "hall/budget.h"
#include "hall/entry_watch.h"
#include "hall/session_check.h"
#include "hall/verdict.h"
#include "kit_data.h"

using namespace tipsnake;
using namespace tipsnake::hall;

namespace {

const ReleasedData& Released() {
  static const ReleasedData data(fuzzing::BuiltKitData().data);
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Verdict refused;
  if (const auto recorded = ReadSubmission(bytes, Released(), &refused)) {
    FUZZ_REQUIRE(!OverPlayLimit(*recorded));
    const Limits limits = ReplayLimits(*recorded);
    FUZZ_REQUIRE(limits.cpuSeconds > 0 && limits.cpuSeconds <= 5 + kMaxPlaySeconds / 100);
  } else {
    FUZZ_REQUIRE(!refused.accepted && refused.refusal != Refusal::kNone && !refused.reason.empty());
  }
  std::string error;
  if (const auto verdict = VerdictFromJson(bytes, &error)) {
    FUZZ_REQUIRE(verdict->accepted == (verdict->refusal == Refusal::kNone));
    FUZZ_REQUIRE(verdict->accepted || verdict->entries.empty());
    for (const Entry& e : verdict->entries) FUZZ_REQUIRE(e.game >= 1);
    const auto again = VerdictFromJson(VerdictJson(*verdict), &error);
    FUZZ_REQUIRE(again && again->entries.size() == verdict->entries.size());
  } else {
    FUZZ_REQUIRE(!error.empty());
  }
  if (const auto rows = ReadScoreRows(bytes)) {
    for (const std::string& name : rows->name) FUZZ_REQUIRE(name.size() <= 8);
  }
  return 0;
}
