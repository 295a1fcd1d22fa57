/*
 * Decides where a screenshot goes and what its two files are called.
 * PicturesFolderSourcesOfThisProcess collects the facts from the environment, the password file
 * and a child process, and PicturesFolderOf chooses among them, so the choice can be run on
 * made-up sources. Collecting can block while the child is silent, so it belongs on a thread that
 * may wait. NewScreenshotPaths then looks for a free pair of names in the chosen folder; it
 * creates nothing.
 */
#include "backends/sdl/screenshots/screenshot_files.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

// POSIX leaves this declaration to the program. The child gets the same environment, so it sees
// the same HOME and XDG settings.
extern char** environ;

namespace tipsnake {

namespace {

bool IsFolder(const std::filesystem::path& path) {
  // With an error code passed in, a path that cannot be examined counts as no folder instead of
  // throwing.
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  // Normalising keeps a trailing slash, so "/home/u/" and "/home/u" still differ; appending an
  // empty part gives both the slash. The comparison is of text only, and symbolic links are not
  // followed.
  return a.lexically_normal() == b.lexically_normal() ||
         (a.lexically_normal() / "") == (b.lexically_normal() / "");
}

// XDG_PICTURES_DIR="..." of a user-dirs.dirs file: "$HOME/..." or an absolute path, as
// xdg-user-dirs writes it.
std::optional<std::filesystem::path> PicturesDirOfUserDirs(const std::filesystem::path& file,
                                                           const std::optional<std::filesystem::path>& home) {
  std::ifstream in(file);
  std::string line;
  std::optional<std::filesystem::path> found;
  while (std::getline(in, line)) {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
    // The key must start the line, so lines commented out with # are passed over. The loop reads
    // to the end of the file, so the last usable entry wins.
    if (line.rfind(kKey, 0) != 0) continue;
    const std::size_t end = line.find('"', kKey.size());
    if (end == std::string::npos) continue;
    const std::string value = line.substr(kKey.size(), end - kKey.size());
    // "$HOME" is five characters and must end there or meet a slash, so "$HOMEWORK/x" is not taken
    // for it. With home "/home/u", "$HOME/Bilder" becomes "/home/u/Bilder".
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      if (!home) continue;
      found = std::filesystem::path(home->string() + value.substr(5));
    } else if (!value.empty() && value[0] == '/') {
      found = std::filesystem::path(value);
    }
  }
  return found;
}

std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

}  // namespace

std::optional<std::filesystem::path> PicturesFolderOf(const PicturesFolderSources& sources) {
  if (sources.xdgUserDirAnswer) {
    // The program ends its answer with a newline, which would otherwise count as part of the
    // folder's name.
    std::string answer = *sources.xdgUserDirAnswer;
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
    const std::filesystem::path named(answer);
    if (named.is_absolute() && IsFolder(named) && !(sources.home && SameFolder(named, *sources.home))) return named;
  }
  if (!sources.home && !sources.configHome) return std::nullopt;
  const std::filesystem::path config = sources.configHome ? *sources.configHome : *sources.home / ".config";
  // Unlike the program's answer above, a folder named in this file is accepted even when it does
  // not exist yet.
  if (auto named = PicturesDirOfUserDirs(config / "user-dirs.dirs", sources.home)) {
    if (!(sources.home && SameFolder(*named, *sources.home))) return named;
  }
  if (!sources.home) return std::nullopt;
  return *sources.home / "Pictures";
}

PicturesFolderSources PicturesFolderSourcesOfThisProcess() {
  PicturesFolderSources sources;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    sources.home = home;
  } else {
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    // A return of 0 with found still null means the user has no entry. The strings of the entry
    // lie in buffer, so the path is copied into sources before buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/') {
      sources.home = found->pw_dir;
    }
  }
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') sources.configHome = config;
  // xdg-user-dir PICTURES, found on PATH and run directly, its answer read from a pipe.
  int out[2];
  // The answer is optional: each early return from here on leaves it unset and keeps the folders
  // found so far.
  if (pipe(out) != 0) return sources;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  char program[] = "xdg-user-dir", which[] = "PICTURES";
  char* arguments[] = {program, which, nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, program, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to close its own copy of the write end, or the read below would never see the
  // end of the output.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return sources;
  }
  std::string answer;
  char chunk[4096];
  bool gaveUp = false;
  for (;;) {
    // A program that hangs is given up after two seconds (the screenshot goes to the fallback).
    pollfd readable{out[0], POLLIN, 0};
    // The time starts again with each wait, so it limits a silence and not the whole run.
    const int ready = poll(&readable, 1, 2000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      gaveUp = true;
      break;
    }
    const ssize_t n = read(out[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || answer.size() > 65536) break;
    answer.append(chunk, static_cast<std::size_t>(n));
  }
  close(out[0]);
  // The kill comes before the wait, which would otherwise block on a program that hangs. The wait
  // is needed in either case, so that no zombie process is left.
  if (gaveUp) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!gaveUp && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !answer.empty()) sources.xdgUserDirAnswer = answer;
  return sources;
}

std::optional<ScreenshotPaths> NewScreenshotPaths(const std::filesystem::path& folder, const std::tm& localTime) {
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 give "2024-01".
  const std::string base = "tipsnake-" + std::to_string(localTime.tm_year + 1900) + "-" +
                           TwoDigits(localTime.tm_mon + 1) + "-" + TwoDigits(localTime.tm_mday) + "-" +
                           TwoDigits(localTime.tm_hour) + "-" + TwoDigits(localTime.tm_min) + "-" +
                           TwoDigits(localTime.tm_sec);
  for (int n = 1; n <= 1000; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    ScreenshotPaths paths{folder / (name + ".png"), folder / (name + "-scaled.png")};
    std::error_code error;
    // Both names must be free, so the two files of one screenshot carry the same number.
    if (!std::filesystem::exists(paths.picture, error) && !std::filesystem::exists(paths.scaled, error)) return paths;
  }
  return std::nullopt;
}

}  // namespace tipsnake
