// A headless script of any text: Parse gives either a script whose steps are in time order, or
// no script and a reason "line N: ..." naming a line of the text.
#include <algorithm>
#include <string>

#include "backends/headless/headless_script.h"
#include "fuzz_support.h"

using namespace tipsnake;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto script = HeadlessScript::Parse(text, &error);
  if (!script) {
    FUZZ_REQUIRE(error.rfind("line ", 0) == 0);
    const long line = std::strtol(error.c_str() + 5, nullptr, 10);
    FUZZ_REQUIRE(line >= 1 && line <= static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1);
    return 0;
  }
  FUZZ_REQUIRE(script->events.size() <= static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  for (std::size_t i = 1; i < script->events.size(); ++i) FUZZ_REQUIRE(script->events[i - 1].at <= script->events[i].at);
  for (const ScriptEvent& e : script->events) {
    if (e.kind == ScriptEvent::Kind::kSnapshot || e.kind == ScriptEvent::Kind::kConsoleDump) FUZZ_REQUIRE(!e.text.empty());
  }
  return 0;
}
