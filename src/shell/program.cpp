/*
 * Runs the program on one Program object and turns the exception that ends it, ProgramEnd or
 * RunTimeError, into the exit code returned.
 */
#include "shell/program.h"

#include "platform/run_time_error.h"
#include "platform/services.h"
#include "shell/start_up.h"

namespace tipsnake {

int RunTipsnake(Pc& pc, const std::vector<std::string>& arguments) {
  Program program(pc);
  try {
    StartTipsnake(program, arguments);
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  } catch (const RunTimeError& error) {
    WriteLine(pc, RunTimeErrorReport(error));
    return error.code;
  }
}

}  // namespace tipsnake
