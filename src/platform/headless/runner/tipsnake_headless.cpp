// tipsnake-headless: runs the game on the test machine in a folder, from a script of timed keys
// and typed lines, writing the console text and screen snapshots the script asks for.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/pc.h"
#include "shell/program.h"

namespace {

constexpr int kExitScriptEnded = 124;
// The menu and a game poll the keyboard without waiting for it: with the script's steps all
// done, a run that goes on this long (virtual milliseconds) ends as one waiting for a key.
constexpr double kIdleAfterScriptMs = 60000;
constexpr int kExitUsage = 125;

void Usage() {
  std::cerr << "usage: tipsnake-headless [--folder DIR] [--output DIR] [--console FILE] SCRIPT [-- ARGUMENTS...]\n"
               "  Runs Tipsnake in DIR (default: the current directory) with the keys and typed lines\n"
               "  of SCRIPT (\"-\" for standard input). Snapshots and console dumps go to the output\n"
               "  folder (default: the current directory). At the end the console text is printed (or\n"
               "  written to FILE). The exit code is the program's, or 124 when the script ended first.\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = ".", output = ".", scriptFile, consoleFile;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else if (a == "--output" && i + 1 < argc) {
      output = argv[++i];
    } else if (a == "--console" && i + 1 < argc) {
      consoleFile = argv[++i];
    } else if (a == "--") {
      arguments.assign(argv + i + 1, argv + argc);
      break;
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (scriptFile.empty()) {
      scriptFile = a;
    } else {
      Usage();
      return kExitUsage;
    }
  }
  if (scriptFile.empty()) {
    Usage();
    return kExitUsage;
  }
  std::stringstream text;
  if (scriptFile == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream in(scriptFile, std::ios::binary);
    if (!in) {
      std::cerr << "tipsnake-headless: cannot read " << scriptFile << "\n";
      return kExitUsage;
    }
    text << in.rdbuf();
  }
  std::string error;
  auto script = tipsnake::HeadlessScript::Parse(text.str(), &error);
  if (!script) {
    std::cerr << "tipsnake-headless: " << scriptFile << ": " << error << "\n";
    return kExitUsage;
  }

  tipsnake::HeadlessHost host(*script);
  host.outputFolder = output;
  host.idleLimit = tipsnake::MillisecondsToTicks(kIdleAfterScriptMs);
  tipsnake::Pc pc(host, folder);
  int exitCode = 0;
  try {
    exitCode = tipsnake::RunTipsnake(pc, arguments);
  } catch (const tipsnake::ScriptEnded& ended) {
    std::cerr << "tipsnake-headless: the script ended at " << tipsnake::TicksToMilliseconds(ended.at)
              << " ms while the program waited for " << ended.waitingFor << "\n";
    exitCode = kExitScriptEnded;
  }
  for (const std::string& e : host.outputErrors) std::cerr << "tipsnake-headless: " << e << "\n";

  const std::string screen = pc.console().ScreenText();
  if (consoleFile.empty()) {
    std::cout << screen;
  } else {
    std::ofstream(consoleFile, std::ios::binary) << screen;
  }
  return exitCode;
}
