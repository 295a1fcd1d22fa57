#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "program/program.h"
#include "shell/run_tipsnake.h"

namespace tipsnake::testing {

// One whole run of the program on the test machine.
struct HeadlessRun {
  HeadlessRun(const std::filesystem::path& folder, HeadlessScript script)
      : host(std::move(script)), machine(host, folder) {
    // The menu polls the keyboard: a run left there by its script ends a minute later.
    host.idleLimit = MillisecondsToTicks(60000);
  }

  // Runs the program; the exit code, or nullopt when the script ended first (see `ended`).
  std::optional<int> Run(const std::vector<std::string>& arguments = {}) {
    try {
      return RunTipsnake(machine, arguments);
    } catch (const ScriptEnded& e) {
      ended = e;
      return std::nullopt;
    }
  }

  HeadlessHost host;
  Machine machine;
  std::optional<ScriptEnded> ended;
};

}  // namespace tipsnake::testing
