// Faults in the game's files, met by the whole program on the data set we ship: each data file
// missing, one byte short, a folder in its place, or unreadable; the high-score file deleted while
// the game runs, write-protected, in a read-only folder, on a full disk, and the game killed in the
// middle of writing it. Each case checks what the player is left with: the message or the
// run-time error report, the exit code, the whole text console, and the files afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "dos/run_time_error.h"
#include "scores/high_scores.h"
#include "scores/replace_file.h"
#include "a_game_for_the_table.h"
#include "support/headless_run.h"
#include "support/keys.h"
#include "support/start_up_dialogue.h"
#include "support/temp_folder.h"

#ifdef TIPSNAKE_GAME_PROGRAM
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#endif

namespace tipsnake {
namespace {

namespace fs = std::filesystem;
using testing::AGameThatTakesRowOne;
using testing::HeadlessRun;
using testing::kDownArrow;
using testing::kEnterKey;
using testing::kEscapeKey;
using testing::LowTable;
using testing::LowTableWithRowOne;
using testing::TempFolder;

const char* const kTemporaryFile = "zlgr22.tmp";

// Our data set, as the build makes it into its game folder; every case works on a copy of its own.
void CopyOurFiles(const TempFolder& to) {
  for (const char* name : {"zuvuri.gfx", "zt22spr.dat", "zlgr2_a1.dat", "ZUVURI.SFX", "zlgr22.doc"}) {
    fs::copy_file(fs::path(TIPSNAKE_OUR_DATA_FOLDER) / name, to / name);
  }
}

enum class Fault { kMissing, kOneByteShort, kFolder, kUnreadable };

const char* NameOf(Fault fault) {
  switch (fault) {
    case Fault::kMissing: return "missing";
    case Fault::kOneByteShort: return "one byte short";
    case Fault::kFolder: return "a folder in its place";
    case Fault::kUnreadable: return "unreadable";
  }
  return "?";
}

void Apply(Fault fault, const fs::path& file) {
  switch (fault) {
    case Fault::kMissing: fs::remove(file); break;
    case Fault::kOneByteShort: fs::resize_file(file, fs::file_size(file) - 1); break;
    case Fault::kFolder:
      fs::remove(file);
      fs::create_directory(file);
      break;
    case Fault::kUnreadable: fs::permissions(file, fs::perms::none); break;
  }
}

// Whether permissions keep this process out of files: not for root (or any user allowed to
// override them), who still reads a file of mode 000 and writes a write-protected one.
bool PermissionsBite() {
  static const bool bite = [] {
    TempFolder probe;
    probe.Write("probe", "x");
    fs::permissions(probe / "probe", fs::perms::none);
    const int fd = ::open((probe / "probe").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    ::close(fd);
    return false;
  }();
  return bite;
}
constexpr const char* kRootReason =
    "this user reads and writes files whatever their permissions (root): chmod cannot stop the game";

// The console rows of the start-up dialogue as the run answers 0, then `rows`.
std::vector<std::string> DialogueThen(std::vector<std::string> rows) {
  std::vector<std::string> all = testing::DialogueRows("0");
  all.insert(all.end(), rows.begin(), rows.end());
  return all;
}
std::vector<std::string> StartUpMessage(const std::string& message) {
  std::vector<std::string> rows = testing::BannerRows();
  rows.push_back(message);
  return rows;
}
std::vector<std::string> Farewell() {
  return {"Quorndelvik's Tipsnake 2.2", "Thanks for playing!", "Type tipsnake /H to read the manual."};
}
std::string ScreenOf(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// No sound card; a key for the title; the menu down to Info and Enter; a key for the info page
// (picture 7, the last of the archive); Escape in the menu and a key for the exit picture.
HeadlessScript ThroughTheInfoPage() {
  return HeadlessScript{}
      .Type(900, "0")
      .Key(5000, kEnterKey)
      .Key(8000, kDownArrow)
      .Key(8500, kDownArrow)
      .Key(9000, kEnterKey)
      .Key(12000, kEnterKey)
      .Key(16000, kEscapeKey)
      .Key(21000, kEnterKey);
}

// ---- the data files ----

struct DataFileCase {
  const char* file;
  Fault fault;
  int exitCode;
  std::vector<std::string> console;  // the whole text console at the end, row by row
};

const std::string kSprites = "Sprites........OK", kSounds = "Sound FX........OK";
const std::string kNoArchive = "ERROR 1: Graphical data file ZUVURI.GFX not found!";
const std::string kNoSprites = "ERROR 2: Datafile ZT22SPR.DAT not found!";
const std::string kNoLogo = "ERROR 2: Datafile ZLGR2_A1.DAT not found!";

// Runs each case through the info page and the exit screen.
void ExpectOutcomes(const std::vector<DataFileCase>& cases) {
  for (const DataFileCase& c : cases) {
    const std::string what = std::string(c.file) + " " + NameOf(c.fault);
    TempFolder folder;
    CopyOurFiles(folder);
    Apply(c.fault, folder / c.file);
    HeadlessRun run(folder.path(), ThroughTheInfoPage());
    EXPECT_EQ(run.Run(), c.exitCode) << what;
    EXPECT_FALSE(run.ended) << what << ": the run waited for more input";
    EXPECT_EQ(run.machine.console().ScreenText(), ScreenOf(c.console)) << what;
    if (c.console.size() == 5) {
      EXPECT_EQ(run.machine.console().Cell(1, 5).attribute, 0x0C) << what << ": the message is light red";
      EXPECT_TRUE(run.host.ModesSet().empty()) << what << ": the graphics mode was never set";
    }
    if (c.exitCode == 0 && c.console.size() == 3) {
      EXPECT_EQ(run.host.ModesSet(), (std::vector<std::uint8_t>{0x13, 3})) << what << ": back in text mode";
      EXPECT_EQ(run.machine.heap().BlocksInUse(), 0u) << what;
    }
  }
}

TEST(FileFaults, EachDataFileMissingShortOrAFolderGivesItsMessageOrError) {
  const std::vector<DataFileCase> cases = {
      // Start-up checks the first three by opening them: whatever stops that is "not found".
      {"zuvuri.gfx", Fault::kMissing, 0, StartUpMessage(kNoArchive)},
      {"zuvuri.gfx", Fault::kFolder, 0, StartUpMessage(kNoArchive)},
      // The archive is read picture by picture: one byte short, the info page's pixels end early.
      {"zuvuri.gfx", Fault::kOneByteShort, 100,
       DialogueThen({kSprites, kSounds, "Runtime error 100 at LoadPicturePixels."})},
      {"zt22spr.dat", Fault::kMissing, 0, StartUpMessage(kNoSprites)},
      {"zt22spr.dat", Fault::kFolder, 0, StartUpMessage(kNoSprites)},
      // The sprites read as a text file: past its end a byte reads as 26, and the game goes on.
      {"zt22spr.dat", Fault::kOneByteShort, 0, Farewell()},
      {"zlgr2_a1.dat", Fault::kMissing, 0, StartUpMessage(kNoLogo)},
      {"zlgr2_a1.dat", Fault::kFolder, 0, StartUpMessage(kNoLogo)},
      {"zlgr2_a1.dat", Fault::kOneByteShort, 100, DialogueThen({kSprites, kSounds, "Runtime error 100 at ShowIntro."})},
      // The sound bank is not checked at start-up: its open fails with the system's error.
      {"ZUVURI.SFX", Fault::kMissing, 2, DialogueThen({kSprites, "Sound FXRuntime error 2 at LoadSoundBank."})},
      {"ZUVURI.SFX", Fault::kFolder, 5, DialogueThen({kSprites, "Sound FXRuntime error 5 at LoadSoundBank."})},
      // Seven full stops: the open, the blocks and five reads; slot 5's read comes up short.
      {"ZUVURI.SFX", Fault::kOneByteShort, 100,
       DialogueThen({kSprites, "Sound FX.......Runtime error 100 at LoadSoundBank."})},
  };
  ExpectOutcomes(cases);
}

// Only the archive is read again after start-up: the sprites, the sound bank and the logo (read
// before the intro's first retrace) are in memory by then.
TEST(FileFaults, ADataFileDeletedOnceTheGameRunsMattersOnlyForTheArchive) {
  struct Case {
    const char* file;
    int exitCode;
    std::vector<std::string> console;
  };
  const Case cases[] = {
      {"zuvuri.gfx", 2, DialogueThen({kSprites, kSounds, "Runtime error 2 at LoadPicturePalette."})},
      {"zt22spr.dat", 0, Farewell()},
      {"zlgr2_a1.dat", 0, Farewell()},
      {"ZUVURI.SFX", 0, Farewell()},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    CopyOurFiles(folder);
    HeadlessRun run(folder.path(), ThroughTheInfoPage());
    run.host.onRetrace = [&](Ticks) { fs::remove(folder / c.file); };
    EXPECT_EQ(run.Run(), c.exitCode) << c.file;
    EXPECT_EQ(run.machine.console().ScreenText(), ScreenOf(c.console)) << c.file;
  }
}

// `tipsnake /H` with the document under `fault`, Escape at once: the text console at the end.
std::string DocumentViewerScreen(std::optional<Fault> fault) {
  TempFolder folder;
  CopyOurFiles(folder);
  if (fault) Apply(*fault, folder / "zlgr22.doc");
  HeadlessRun run(folder.path(), HeadlessScript{}.Key(100, kEscapeKey));
  EXPECT_EQ(run.Run({"/H"}), 1);
  EXPECT_TRUE(run.host.ModesSet().empty());
  return run.machine.console().ScreenText();
}
const std::string kNoDocument = "Document file ZLGR22.DOC doesn't exist!Can't view it\n";

TEST(FileFaults, TheDocumentMissingOrAFolderIsReportedAndOneByteShortStillShowsItsPage) {
  const std::string firstPage = DocumentViewerScreen(std::nullopt);
  ASSERT_NE(firstPage.find("Tipsnake 2.2 - Document viewer"), std::string::npos);
  EXPECT_EQ(DocumentViewerScreen(Fault::kMissing), kNoDocument);
  EXPECT_EQ(DocumentViewerScreen(Fault::kFolder), kNoDocument);
  // The document ends in CR LF: without its last byte the page reads the same.
  EXPECT_EQ(DocumentViewerScreen(Fault::kOneByteShort), firstPage);
}

TEST(FileFaults, EachDataFileUnreadableIsNotFoundForTheCheckedOnesAndAccessDenied5ForTheSoundBank) {
  if (!PermissionsBite()) GTEST_SKIP() << kRootReason;
  ExpectOutcomes({
      {"zuvuri.gfx", Fault::kUnreadable, 0, StartUpMessage(kNoArchive)},
      {"zt22spr.dat", Fault::kUnreadable, 0, StartUpMessage(kNoSprites)},
      {"zlgr2_a1.dat", Fault::kUnreadable, 0, StartUpMessage(kNoLogo)},
      {"ZUVURI.SFX", Fault::kUnreadable, 5, DialogueThen({kSprites, "Sound FXRuntime error 5 at LoadSoundBank."})},
  });
  EXPECT_EQ(DocumentViewerScreen(Fault::kUnreadable), kNoDocument);
}

// ---- the high-score file ----

struct ScoreFileCase {
  const char* what;
  std::function<void(const TempFolder&, HeadlessRun&)> arrange;
  int exitCode;
  std::vector<std::string> console;
  std::optional<std::string> fileAfter;  // nullopt: no zlgr22.hip afterwards
};

// Runs each case with `script` in a copy of our data set holding `startingTable` (none when
// empty), then checks the exit code, the console and the files left.
void ExpectOutcomes(const std::vector<ScoreFileCase>& cases, const HeadlessScript& script,
                    const std::string& startingTable) {
  for (const ScoreFileCase& c : cases) {
    TempFolder folder;
    CopyOurFiles(folder);
    if (!startingTable.empty()) folder.Write(kHighScoreFile, startingTable);
    HeadlessRun run(folder.path(), script);
    c.arrange(folder, run);
    struct stat before {};
    const bool hadFile = ::stat((folder / kHighScoreFile).c_str(), &before) == 0;
    EXPECT_EQ(run.Run(), c.exitCode) << c.what;
    EXPECT_FALSE(run.ended) << c.what << ": the run waited for more input";
    EXPECT_EQ(run.machine.console().ScreenText(), ScreenOf(c.console)) << c.what;
    struct stat now {};
    if (c.fileAfter && hadFile && ::stat((folder / kHighScoreFile).c_str(), &now) == 0) {
      EXPECT_EQ(now.st_mode & 07777, before.st_mode & 07777) << c.what << ": its permissions as they were";
    }
    fs::permissions(folder.path(), fs::perms::owner_all, fs::perm_options::add);
    if (c.fileAfter) {
      ::chmod((folder / kHighScoreFile).c_str(), 0644);
      EXPECT_EQ(folder.Read(kHighScoreFile), *c.fileAfter) << c.what;
    } else {
      EXPECT_FALSE(folder.Exists(kHighScoreFile)) << c.what << ": nothing made it again";
    }
    EXPECT_FALSE(folder.Exists(kTemporaryFile)) << c.what << ": no half-written table is left";
  }
}

void Nothing(const TempFolder&, HeadlessRun&) {}

// A disk that takes the first 16 bytes written and then is full.
void FillTheDiskAfter16Bytes(const TempFolder&, HeadlessRun& run) {
  run.machine.files().SetBlockWriter(
      [written = std::size_t{0}](int fd, const void* bytes, std::size_t count) mutable -> long {
        if (written >= 16) {
          errno = ENOSPC;
          return -1;
        }
        const long n = static_cast<long>(::write(fd, bytes, std::min<std::size_t>(count, 16 - written)));
        if (n > 0) written += static_cast<std::size_t>(n);
        return n;
      });
}

void RemoveWritePermission(const fs::path& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

const std::string kWriteError5 = "Runtime error 5 at WriteHighScores.";

std::vector<std::string> AfterTheLoadingLines(std::string report) {
  return DialogueThen({kSprites, kSounds, std::move(report)});
}

TEST(FileFaults, TheHighScoreFileAtStartUpIsMadeWhenMissingUnlessTheDiskIsFullAndAFolderInItsPlaceIsAccessDenied5) {
  HighScoreTable defaults;
  FillDefaultHighScores(defaults);
  const std::string shortTable = HighScoreFileText(LowTable()).substr(0, HighScoreFileText(LowTable()).size() - 1);
  ExpectOutcomes({{"missing: the default table is written", Nothing, 0, Farewell(), HighScoreFileText(defaults)},
                  {"missing on a full disk: no table, no half file", FillTheDiskAfter16Bytes, 101,
                   DialogueThen({"Runtime error 101 at WriteHighScores."}), std::nullopt}},
                 ThroughTheInfoPage(), "");
  ExpectOutcomes({{"one byte short: start-up leaves an existing file alone", Nothing, 0, Farewell(), shortTable}},
                 ThroughTheInfoPage(), shortTable);

  // Neither read nor replaced, by anyone.
  TempFolder folder;
  CopyOurFiles(folder);
  fs::create_directory(folder / kHighScoreFile);
  HeadlessRun run(folder.path(), ThroughTheInfoPage());
  EXPECT_EQ(run.Run(), 5);
  EXPECT_EQ(run.machine.console().ScreenText(), ScreenOf(DialogueThen({kWriteError5})));
  EXPECT_TRUE(fs::is_directory(folder / kHighScoreFile));
  EXPECT_FALSE(folder.Exists(kTemporaryFile));
}

TEST(FileFaults, AnUnreadableHighScoreFileAtStartUpCountsAsMissingAndMayNotBeReplaced) {
  if (!PermissionsBite()) GTEST_SKIP() << kRootReason;
  const std::string old = HighScoreFileText(LowTable());
  ExpectOutcomes({{"unreadable (chmod 000)",
                   [](const TempFolder& f, HeadlessRun&) { fs::permissions(f / kHighScoreFile, fs::perms::none); }, 5,
                   DialogueThen({kWriteError5}), old}},
                 ThroughTheInfoPage(), old);
}

TEST(FileFaults, TheHighScoreFileDeletedDuringAGameOrOnAFullDiskStopsWithItsErrorAndKeepsWhatWasThere) {
  const std::string old = HighScoreFileText(LowTable());
  ExpectOutcomes(
      {
          {"nothing wrong: row 1 is written", Nothing, 0, Farewell(), LowTableWithRowOne()},
          // Gone between start-up, which found it, and the result screen, which reads it again.
          {"deleted while the game runs",
           [](const TempFolder& f, HeadlessRun& run) {
             run.host.onRetrace = [&f](Ticks) { fs::remove(f / kHighScoreFile); };
           },
           2, AfterTheLoadingLines("Runtime error 2 at ReadHighScores."), std::nullopt},
          {"the disk full", FillTheDiskAfter16Bytes, 101, AfterTheLoadingLines("Runtime error 101 at WriteHighScores."),
           old},
      },
      AGameThatTakesRowOne(), old);
}

TEST(FileFaults, AWriteProtectedHighScoreFileOrFolderIsLeftAsItIsWithAccessDenied5) {
  if (!PermissionsBite()) GTEST_SKIP() << kRootReason;
  const std::string old = HighScoreFileText(LowTable());
  ExpectOutcomes(
      {
          {"write-protected (chmod a-w)",
           [](const TempFolder& f, HeadlessRun&) { RemoveWritePermission(f / kHighScoreFile); }, 5,
           AfterTheLoadingLines(kWriteError5), old},
          {"its folder read-only", [](const TempFolder& f, HeadlessRun&) { RemoveWritePermission(f.path()); }, 5,
           AfterTheLoadingLines(kWriteError5), old},
      },
      AGameThatTakesRowOne(), old);
}

TEST(FileFaults, KilledInTheMiddleOfWritingTheOldTableStaysWholeAndTheNextStartReadsIt) {
  TempFolder folder;
  CopyOurFiles(folder);
  const std::string old = HighScoreFileText(LowTable());
  const std::string next = LowTableWithRowOne();
  folder.Write(kHighScoreFile, old);

  // The game runs in a child that stops itself once half the new table is written; the test
  // kills it there, as a power cut or a kill -9 would end it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HeadlessRun run(folder.path(), AGameThatTakesRowOne());
    run.machine.files().SetBlockWriter([](int fd, const void* bytes, std::size_t count) -> long {
      const long n = static_cast<long>(::write(fd, bytes, count / 2));
      ::fsync(fd);
      ::raise(SIGSTOP);
      return n;
    });
    run.Run();
    std::_Exit(99);  // the write was never reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the child ended with status " << status << " before the write";
  EXPECT_EQ(folder.Read(kHighScoreFile), old) << "while the new table is half written";
  EXPECT_EQ(folder.Read(kTemporaryFile), next.substr(0, next.size() / 2));
  ::kill(child, SIGKILL);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(folder.Read(kHighScoreFile), old) << "after the kill";

  // The next start finds the old table; the stale half file beside it changes nothing...
  {
    HeadlessRun run(folder.path(), ThroughTheInfoPage());
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(folder.Read(kHighScoreFile), old);
    EXPECT_EQ(folder.Read(kTemporaryFile), next.substr(0, next.size() / 2));
  }
  // ... and the next table written takes its place.
  HeadlessRun run(folder.path(), AGameThatTakesRowOne());
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.machine.console().ScreenText(), ScreenOf(Farewell()));
  EXPECT_EQ(folder.Read(kHighScoreFile), next);
  EXPECT_FALSE(folder.Exists(kTemporaryFile));
}

// The writer as the disk may answer: a few bytes at a time, interrupted, or failing.
TEST(FileFaults, ShortAndInterruptedWritesStillWriteTheWholeTableAndFailuresAreTheirErrors) {
  TempFolder folder;
  HeadlessHost host;
  Machine machine(host, folder.path());
  const std::string old = HighScoreFileText(LowTable());
  const std::string next = LowTableWithRowOne();

  // One byte a call, every other call interrupted by a signal before it wrote anything.
  folder.Write(kHighScoreFile, old);
  int calls = 0;
  machine.files().SetBlockWriter([&](int fd, const void* bytes, std::size_t) -> long {
    if (++calls % 2) {
      errno = EINTR;
      return -1;
    }
    return static_cast<long>(::write(fd, bytes, 1));
  });
  ReplaceFile(machine.files(), kHighScoreFile, next, "WriteHighScores");
  EXPECT_EQ(folder.Read(kHighScoreFile), next);
  EXPECT_EQ(calls, static_cast<int>(2 * next.size()));
  EXPECT_FALSE(folder.Exists(kTemporaryFile));

  struct Case {
    int error;
    int code;
  };
  for (const Case& c : {Case{ENOSPC, 101}, Case{EDQUOT, 101}, Case{EFBIG, 101}, Case{EIO, 101}, Case{EROFS, 5}}) {
    folder.Write(kHighScoreFile, old);
    machine.files().SetBlockWriter([&](int, const void*, std::size_t) -> long {
      errno = c.error;
      return -1;
    });
    int code = 0;
    try {
      ReplaceFile(machine.files(), kHighScoreFile, next, "WriteHighScores");
    } catch (const RunTimeError& e) {
      code = e.code;
      EXPECT_EQ(e.location, "WriteHighScores");
    }
    EXPECT_EQ(code, c.code) << std::strerror(c.error);
    EXPECT_EQ(folder.Read(kHighScoreFile), old) << std::strerror(c.error);
    EXPECT_FALSE(folder.Exists(kTemporaryFile)) << std::strerror(c.error);
  }
}

#ifdef TIPSNAKE_GAME_PROGRAM

// ---- the real program on a terminal ----

struct TerminalRun {
  int exitCode = -1;
  std::string output;         // every byte the program sent to the terminal
  termios before{}, after{};  // the terminal's settings before the start and after the end
};

// Runs the game program with `argument` (none when empty) in `folder` on a pseudo-terminal of its
// own, typing `reply` once the terminal shows `prompt` and is in the mode the program reads it in:
// lines edited by the terminal, or (`keys`) single unechoed keys, so a key is never typed ahead
// into the wrong mode. The window, when it opens, is SDL's dummy one.
std::optional<TerminalRun> RunOnTerminal(const fs::path& folder, const std::string& argument, const std::string& prompt,
                                         const std::string& reply, bool keys) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return std::nullopt;
  const std::string slaveName = ::ptsname(master);
  const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) return std::nullopt;
  // A terminal roomier than the console, as a player's would be.
  const winsize size{30, 100, 0, 0};
  ::ioctl(slave, TIOCSWINSZ, &size);
  TerminalRun result;
  ::tcgetattr(slave, &result.before);
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
    if (::chdir(folder.c_str()) != 0) std::_Exit(126);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The window's settings file of the test, never the player's own.
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);  // the runs the game keeps
    if (argument.empty()) {
      ::execl(TIPSNAKE_GAME_PROGRAM, TIPSNAKE_GAME_PROGRAM, static_cast<char*>(nullptr));
    } else {
      ::execl(TIPSNAKE_GAME_PROGRAM, TIPSNAKE_GAME_PROGRAM, argument.c_str(), static_cast<char*>(nullptr));
    }
    std::_Exit(127);
  }
  bool answered = prompt.empty();
  int status = 0;
  bool ended = false;
  // Reads until the program has ended and its last bytes are taken. A run of the cases here takes
  // about a second (the game's own delays); the limit only keeps a broken build from hanging.
  for (int idle = 0; idle < 3000;) {
    pollfd p{master, POLLIN, 0};
    termios now{};
    if (!answered && result.output.find(prompt) != std::string::npos && ::tcgetattr(slave, &now) == 0 &&
        ((now.c_lflag & ICANON) == 0) == keys) {
      if (::write(master, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size())) break;
      answered = true;
    }
    if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) result.output.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (ended) break;
    if (::waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      continue;  // one more look for what it wrote last
    }
    ++idle;
  }
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ::tcgetattr(slave, &result.after);
  ::close(slave);
  ::close(master);
  result.exitCode = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The text lines the terminal shows, escape sequences and carriage returns taken out.
std::vector<std::string> TextLines(const std::string& output) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < output.size(); ++i) {
    const char c = output[i];
    if (c == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
      i += 2;
      while (i < output.size() && !(output[i] >= 0x40 && output[i] <= 0x7E)) ++i;
    } else if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r') {
      lines.back() += c;
    }
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag;
}

TEST(FileFaultsOnATerminal, TheMessageOrReportEndsTheOutputAndTheTerminalIsGivenBack) {
  struct Case {
    const char* file;
    Fault fault;
    std::string argument, prompt, reply;
    bool keys;  // the reply is read as single keys
    int exitCode;
    std::string lastLine;  // of the text the terminal shows
  };
  const Case cases[] = {
      {"zuvuri.gfx", Fault::kMissing, "", "", "", false, 0, kNoArchive},
      {"ZUVURI.SFX", Fault::kMissing, "", "Choose :", "0\r", false, 2, "Sound FXRuntime error 2 at LoadSoundBank."},
      // In the window: the intro's read fails after the switch to the 320 by 200 mode.
      {"zlgr2_a1.dat", Fault::kOneByteShort, "", "Choose :", "0\r", false, 100, "Runtime error 100 at ShowIntro."},
      // The viewer reads keys one by one, unechoed; Escape ends it on its banner.
      {"zlgr22.doc", Fault::kOneByteShort, "/H", "ESC quits", "\x1b", true, 1,
       " Tipsnake 2.2 - Document viewer                      Cursors to move, ESC quits"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.file) + " " + NameOf(c.fault);
    TempFolder folder;
    CopyOurFiles(folder);
    Apply(c.fault, folder / c.file);
    const std::optional<TerminalRun> run = RunOnTerminal(folder.path(), c.argument, c.prompt, c.reply, c.keys);
    if (!run) GTEST_SKIP() << "no pseudo-terminal here";
    if (run->exitCode == 69) {
      std::cout << "[ SKIPPED  ] " << what << ": no window with SDL's dummy video driver\n";
      continue;
    }
    EXPECT_EQ(run->exitCode, c.exitCode) << what << "\n" << run->output;
    const std::vector<std::string> lines = TextLines(run->output);
    ASSERT_FALSE(lines.empty()) << what;
    if (c.argument.empty()) {
      EXPECT_EQ(lines.front(), "Loading Quorndelvik's Tipsnake 2.2") << what;
    }
    EXPECT_TRUE(lines.back().ends_with(c.lastLine)) << what << "\n" << run->output;
    EXPECT_TRUE(run->output.ends_with("\x1b[?25h")) << what << ": the cursor is shown again";
    EXPECT_TRUE(SameSettings(run->before, run->after)) << what << ": the terminal's settings are given back";
  }
}

#endif  // TIPSNAKE_GAME_PROGRAM

}  // namespace
}  // namespace tipsnake
