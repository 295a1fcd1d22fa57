#pragma once
#include <filesystem>
#include <optional>
#include <string>

// The commands of tipsnake-hall (docs/hall.md). Each returns the program's exit code.
namespace tipsnake::hall {

inline constexpr int kExitUsage = 64;

struct ServeOptions {
  std::string listen = "127.0.0.1:8023";
  std::string database;            // "" for the SQLite file in the per-user data folder
  std::optional<std::filesystem::path> page;
  std::filesystem::path data;      // the released data set
  std::filesystem::path replayer;  // the program run as the replay child
  int workers = -1;                // -1: 1 under SQLite, none under PostgreSQL
  int leaseSeconds = 30;
  double perMinute = 30;
  int pending = 10;
};

int Serve(const ServeOptions& options);
// `tipsnake-hall verify`: only the workers (options.listen and the API's are not used).
int Verify(const ServeOptions& options);
int Reverify(const ServeOptions& options);

// What the client commands take besides their own argument.
struct ClientOptions {
  std::string hall;                // --to or --from; "" for the settings file's `hall = URL`
  int timeoutSeconds = 30;         // the longest wait for a connection or an answer
  std::filesystem::path data;      // watch: the released data set the replay is shown with
  std::filesystem::path viewer;    // watch: the program shown the replay; "" for tipsnake beside this
};

// `send [RUN]`: RUN is a kept run's number or name, or a session file; without it, the best kept
// run not sent yet. A kept run the hall gives its verdict on is marked sent.
int Send(const std::string& run, const ClientOptions& options);
int Show(const ClientOptions& options, int limit);
// `runs`: the kept runs, one line each.
int Runs();
// `watch ID`: the entry's session fetched and shown by the desktop program.
int Watch(const std::string& id, const ClientOptions& options);

// The SQLite file `serve` uses without --database.
std::filesystem::path DefaultDatabase();
// This program's own file, and the data set beside it (game/ next to its folder) or ".".
std::filesystem::path OwnProgram();
std::filesystem::path DefaultDataFolder();

}  // namespace tipsnake::hall
