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
int Send(const std::filesystem::path& file, const std::string& to);
int Show(const std::string& from, int limit);

// The SQLite file `serve` uses without --database.
std::filesystem::path DefaultDatabase();
// This program's own file, and the data set beside it (game/ next to its folder) or ".".
std::filesystem::path OwnProgram();
std::filesystem::path DefaultDataFolder();

}  // namespace tipsnake::hall
