// A session file of any bytes: session::Parse either refuses it with a reason "line N: ..."
// naming a line of the file (or the line after its last, for a file cut off), or reads a session
// that keeps the bounds the reader promises, which written again reads back the same and writes
// the same text.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "session/session_file.h"

using namespace tipsnake;
using namespace tipsnake::session;

namespace {

bool SameEvent(const Event& a, const Event& b) {
  if (a.kind != b.kind || a.call != b.call || a.at != b.at) return false;
  switch (a.kind) {
    case Event::Kind::kKey: return a.key.character == b.key.character && a.key.scanCode == b.key.scanCode;
    case Event::Kind::kLine:
    case Event::Kind::kGame: return a.text == b.text;
    case Event::Kind::kTime:
      return a.time.hours == b.time.hours && a.time.minutes == b.time.minutes && a.time.seconds == b.time.seconds &&
             a.time.hundredths == b.time.hundredths;
    case Event::Kind::kFrame: return a.retrace == b.retrace && a.checksum == b.checksum;
    case Event::Kind::kScreen: return a.checksum == b.checksum;
    case Event::Kind::kError: return a.code == b.code && a.text == b.text;
    case Event::Kind::kInputEnded:
    case Event::Kind::kStop: return true;
  }
  return false;
}

bool SameSession(const Session& a, const Session& b) {
  return a.version == b.version && a.data == b.data && a.scores == b.scores && a.arguments == b.arguments &&
         a.calls == b.calls && a.retraces == b.retraces && a.exitCode == b.exitCode &&
         a.finalScores == b.finalScores && a.events.size() == b.events.size() &&
         std::equal(a.events.begin(), a.events.end(), b.events.begin(), SameEvent);
}

// The bounds a session read from a file keeps.
void CheckBounds(const Session& s, std::size_t lines) {
  FUZZ_REQUIRE(s.data.size() == kDataFiles.size());
  for (std::size_t i = 0; i < s.data.size(); ++i) FUZZ_REQUIRE(s.data[i].name == kDataFiles[i]);
  FUZZ_REQUIRE(s.arguments.size() <= kMaxArguments);
  FUZZ_REQUIRE(s.events.size() <= lines);
  FUZZ_REQUIRE(s.calls <= kMaxCalls && s.retraces <= kMaxCalls);
  FUZZ_REQUIRE(s.exitCode >= 0 && s.exitCode <= 255);
  std::uint64_t lastCall = 0, lastRetrace = 0;
  Ticks lastAt = 0;
  for (const Event& e : s.events) {
    FUZZ_REQUIRE(e.call >= lastCall && e.call <= s.calls);
    FUZZ_REQUIRE(e.at >= lastAt && e.at <= kMaxTicks);
    lastCall = e.call;
    lastAt = e.at;
    if (e.kind == Event::Kind::kTime) {
      FUZZ_REQUIRE(e.time.hours >= 0 && e.time.hours <= 23 && e.time.minutes >= 0 && e.time.minutes <= 59);
      FUZZ_REQUIRE(e.time.seconds >= 0 && e.time.seconds <= 59 && e.time.hundredths >= 0 && e.time.hundredths <= 99);
    }
    if (e.kind == Event::Kind::kError) FUZZ_REQUIRE(e.code >= 0 && e.code <= 255);
    if (e.kind == Event::Kind::kFrame) {
      // A frame check at every 70th retrace, none left out, up to the session's end.
      FUZZ_REQUIRE(e.retrace == lastRetrace + kFrameCheckEvery);
      lastRetrace = e.retrace;
    }
  }
  FUZZ_REQUIRE(lastRetrace == s.retraces - s.retraces % kFrameCheckEvery);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The file's lines: the last one may lack its line feed.
  const std::size_t lines =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + (!text.empty() && text.back() != '\n');
  std::string error;
  const auto session = Parse(text, &error);
  if (!session) {
    if (text.empty()) {
      FUZZ_REQUIRE(error == "the file is empty");
      return 0;
    }
    FUZZ_REQUIRE(error.rfind("line ", 0) == 0);
    char* end = nullptr;
    const unsigned long line = std::strtoul(error.c_str() + 5, &end, 10);
    FUZZ_REQUIRE(line >= 1 && line <= lines + 1);
    FUZZ_REQUIRE(std::string_view(end).rfind(": ", 0) == 0 && std::string_view(end).size() > 2);
    return 0;
  }
  CheckBounds(*session, lines);
  const std::string written = Format(*session);
  std::string again;
  const auto reread = Parse(written, &again);
  FUZZ_REQUIRE(reread.has_value());
  FUZZ_REQUIRE(SameSession(*session, *reread));
  FUZZ_REQUIRE(Format(*reread) == written);
  return 0;
}
