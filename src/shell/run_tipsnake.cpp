/*
 * Builds the Program for one run on the given machine and turns its ending exception into an exit
 * code; exceptions of other types pass to the caller.
 */
#include "shell/run_tipsnake.h"

#include "dos/run_time_error.h"
#include "dos/services.h"
#include "program/program.h"
#include "shell/start_up.h"

namespace tipsnake {

int RunTipsnake(Machine& machine, const std::vector<std::string>& arguments) {
  Program program(machine);
  try {
    StartTipsnake(program, arguments);
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  } catch (const RunTimeError& error) {
    WriteLine(machine, RunTimeErrorReport(error));
    return error.code;
  }
}

}  // namespace tipsnake
