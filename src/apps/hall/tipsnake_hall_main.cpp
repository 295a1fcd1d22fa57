// tipsnake-hall: the hall of fame. serve answers the API and the page, verify replays the queued
// sessions, runs, send, show and watch are the player's client, reverify checks every entry
// again, and replay-child is what the workers run for each replay.
#include <iostream>
#include <string>
#include <vector>

#include "hall/commands.h"
#include "hall/replay_child.h"

namespace {

namespace hall = tipsnake::hall;

// The stream is the caller's choice: standard output when help was asked for, standard error after
// a mistake.
void Usage(std::ostream& out) {
  out << "usage: tipsnake-hall serve [--listen HOST:PORT] [--database URL] [--page DIR] [--data DIR]\n"
         "                          [--workers N] [--lease SECONDS] [--per-minute N] [--pending N]\n"
         "       tipsnake-hall verify --database URL [--workers N] [--data DIR] [--lease SECONDS]\n"
         "       tipsnake-hall reverify [--database URL] [--data DIR]\n"
         "       tipsnake-hall runs\n"
         "       tipsnake-hall send [RUN] [--to URL]\n"
         "       tipsnake-hall show [--from URL] [--limit N]\n"
         "       tipsnake-hall watch ID [--from URL]\n"
         "  serve keeps the hall in SQLite in the per-user data folder unless --database names\n"
         "  another file (sqlite:PATH) or a PostgreSQL database (postgresql://...).\n"
         "  runs lists the runs the game keeps; send sends one (RUN: its number or name in that\n"
         "  list, or a session file; without RUN the best one not sent yet), waits for the verdict\n"
         "  and exits 0 only when it is accepted; watch shows an entry's session in the game's\n"
         "  window. The hall's address is --to or --from, else the line \"hall = URL\" of the\n"
         "  game's settings file (~/.config/tipsnake/settings).\n";
}

// Reads a whole argument as a number from low to high, both included. stod stops at the first
// character it cannot use, so the count of characters used must equal the length: "10x" uses 2 of
// 3 and is refused. Forms such as "1e3" pass as 1000. On false, *out is not written.
bool Number(const std::string& text, double low, double high, double* out) {
  try {
    std::size_t used = 0;
    const double value = std::stod(text, &used);
    // Written as a negated "inside the range" so that NaN, which stod reads from "nan" and which
    // fails both comparisons, is refused as well.
    if (used != text.size() || !(value >= low && value <= high)) return false;
    *out = value;
    return true;
  } catch (const std::exception&) {
    // stod throws when there is no number at all or when it is too large for a double.
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The order matters: args[0] may be read only once args is known not to be empty.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    Usage(args.empty() ? std::cerr : std::cout);
    return args.empty() ? hall::kExitUsage : 0;
  }
  const std::string& command = args[0];
  hall::ServeOptions options;
  // The defaults are set before the options are read, so --data and --replayer can replace them.
  options.data = hall::DefaultDataFolder();
  options.replayer = hall::OwnProgram();
  hall::ClientOptions client;
  std::string argument, to, from, scratch;
  double limit = 20;
  const bool takesArgument = command == "send" || command == "watch";
  // One loop serves all the commands, filling the server's and the client's options side by side;
  // the dispatch below decides which set is used. An option in last place that lacks its value
  // matches no branch and ends in the error at the bottom.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool more = i + 1 < args.size();
    double n = 0;
    if (a == "--listen" && more) {
      options.listen = args[++i];
    } else if (a == "--database" && more) {
      options.database = args[++i];
    } else if (a == "--page" && more) {
      options.page = args[++i];
    } else if (a == "--data" && more) {
      options.data = args[++i];
    } else if (a == "--replayer" && more) {
      options.replayer = args[++i];
    } else if (a == "--scratch" && more) {
      scratch = args[++i];
    } else if (a == "--workers" && more && Number(args[i + 1], 0, 256, &n)) {
      options.workers = static_cast<int>(n), ++i;
    } else if (a == "--lease" && more && Number(args[i + 1], 1, 3600, &n)) {
      options.leaseSeconds = static_cast<int>(n), ++i;
    } else if (a == "--per-minute" && more && Number(args[i + 1], 1, 1e6, &n)) {
      options.perMinute = n, ++i;
    } else if (a == "--pending" && more && Number(args[i + 1], 0, 1e6, &n)) {
      options.pending = static_cast<int>(n), ++i;
    } else if (a == "--timeout" && more && Number(args[i + 1], 1, 600, &n)) {
      client.timeoutSeconds = static_cast<int>(n), ++i;
    } else if (a == "--viewer" && more) {
      client.viewer = args[++i];
    } else if (a == "--limit" && more && Number(args[i + 1], 1, 100, &n)) {
      limit = n, ++i;
    } else if (a == "--to" && more) {
      to = args[++i];
    } else if (a == "--from" && more) {
      from = args[++i];
    } else if (takesArgument && argument.empty() && !a.empty() && a.rfind("--", 0) != 0) {
      argument = a;
    } else {
      std::cerr << "tipsnake-hall: " << command << ": unknown or incomplete option " << a << "\n";
      Usage(std::cerr);
      return hall::kExitUsage;
    }
  }
  if (command == "serve") return hall::Serve(options);
  if (command == "verify") {
    if (options.database.empty()) {
      std::cerr << "tipsnake-hall: verify needs --database (under SQLite, serve verifies by itself)\n";
      return hall::kExitUsage;
    }
    return hall::Verify(options);
  }
  if (command == "reverify") return hall::Reverify(options);
  if (command == "runs" || command == "send" || command == "show" || command == "watch") {
    client.data = options.data;
    // Stays empty when the option was not given.
    client.hall = command == "send" ? to : from;
    if (command == "runs") return hall::Runs();
    if (command == "send") return hall::Send(argument, client);
    if (command == "show") return hall::Show(client, static_cast<int>(limit));
    // send may go without an argument, but watch needs its ID: without one it falls through to the
    // usage and kExitUsage at the end.
    if (!argument.empty()) return hall::Watch(argument, client);
  }
  // The child is given standard input and output for its exchange, so nothing on the way here may
  // print to standard output.
  if (command == "replay-child" && !scratch.empty()) return hall::RunReplayChild(options.data, scratch, std::cin, std::cout);
  Usage(std::cerr);
  return hall::kExitUsage;
}
