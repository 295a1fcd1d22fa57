#include "monkey.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <span>
#include <sstream>
#include <stdexcept>

#include "backends/headless/headless_host.h"
#include "dos/heap.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "dos/text_console.h"
#include "program/program.h"
#include "scores/high_scores.h"
#include "shell/run_tipsnake.h"
#include "support/screen_probes.h"

namespace tipsnake::monkey {

namespace {

namespace fs = std::filesystem;

// The headless runner ends a run this long after its last step; the monkey's runs end the same
// way so that a script gives the same run in both.
constexpr double kIdleAfterScriptMs = 60000;

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // Plain modulo of the engine's output: the same numbers with every standard library.
  std::uint64_t Below(std::uint64_t n) { return engine_() % n; }
  std::uint64_t Between(std::uint64_t low, std::uint64_t high) { return low + Below(high - low + 1); }
  bool PerMille(std::uint64_t chance) { return Below(1000) < chance; }

 private:
  std::mt19937_64 engine_;
};

// The keys a player hits, with how often. Arrows and Enter (select, start, the boss key) lead
// the screens on; letters and Backspace feed the name entry; capitals P and H move the menu's
// selection as the arrows' scan codes do; h, p, k and m steer in a game; control codes go into
// names too. Escape leaves every
// screen and ends the run from the menu, so it is rare until the budget is spent (its weight is
// drawn for each run).
struct WeightedKey {
  const char* name;  // a script key name, or "letter", "capital", "digit" for one of them
  int weight;
};
constexpr WeightedKey kKeys[] = {
    {"up", 12},    {"down", 12},     {"left", 12},  {"right", 12}, {"enter", 14}, {"esc", 1},
    {"backspace", 5}, {"letter", 10}, {"h", 2},     {"p", 2},      {"k", 2},      {"m", 2},
    {"P", 3},      {"H", 3},         {"capital", 2}, {"digit", 3},  {"space", 3},  {"f1", 1},
    {"tab", 1},    {"control", 2},
};

// `escapeWeight` replaces Escape's weight: some runs leave screens (and the program) sooner.
std::string PickKey(Random& random, int escapeWeight) {
  const auto weight = [&](const WeightedKey& k) { return std::string_view(k.name) == "esc" ? escapeWeight : k.weight; };
  int total = 0;
  for (const WeightedKey& k : kKeys) total += weight(k);
  int pick = static_cast<int>(random.Below(static_cast<std::uint64_t>(total)));
  for (const WeightedKey& k : kKeys) {
    if (pick < weight(k)) {
      const std::string name = k.name;
      if (name == "letter") return std::string(1, static_cast<char>('a' + random.Below(26)));
      if (name == "capital") return std::string(1, static_cast<char>('A' + random.Below(26)));
      if (name == "digit") return std::string(1, static_cast<char>('0' + random.Below(10)));
      // Ctrl+A..Ctrl+Z as the keyboard types them: their control code and no scan code.
      if (name == "control") return "char:" + std::to_string(1 + random.Below(26));
      return name;
    }
    pick -= weight(k);
  }
  return "enter";
}

// Answers to the sound-card question other than a plain 0 or 2, by what the program does with
// them: asks again, stops with run-time error 106, or ends at the card that is not there.
struct OddAnswer {
  const char* line;
  enum { kAsksAgain, kNotANumber, kNoCardThere, kTaken } effect;
};
constexpr OddAnswer kOddAnswers[] = {
    {"7", OddAnswer::kAsksAgain},        {"99", OddAnswer::kAsksAgain},      {"-1", OddAnswer::kAsksAgain},
    {"263", OddAnswer::kAsksAgain},      {"x", OddAnswer::kNotANumber},      {"2x", OddAnswer::kNotANumber},
    {"two", OddAnswer::kNotANumber},     {"99999999999", OddAnswer::kNotANumber},
    {"1", OddAnswer::kNoCardThere},      {"3", OddAnswer::kNoCardThere},     {"6", OddAnswer::kNoCardThere},
    {"257", OddAnswer::kNoCardThere},    {"258", OddAnswer::kTaken},         {"+2", OddAnswer::kTaken},
    {"2 3", OddAnswer::kTaken},          {"000", OddAnswer::kTaken},
};

std::string DefaultScores() {
  HighScoreTable table;
  FillDefaultHighScores(table);
  return HighScoreFileText(table);
}

// 0.9 down to 0.0: a game that drank anything takes a row.
std::string LadderScores() {
  HighScoreTable table;
  for (int row = 1; row <= kHighScoreRows; ++row) table[row] = {0.1 * (kHighScoreRows - row), "Monkey"};
  return HighScoreFileText(table);
}

// -0.1 down to -1.0, a table the format holds though no game writes it: every Hard game takes
// the first row, so the name entry comes up after each.
std::string BelowZeroScores() {
  HighScoreTable table;
  for (int row = 1; row <= kHighScoreRows; ++row) table[row] = {-0.1 * row, "Sober"};
  return HighScoreFileText(table);
}

std::optional<std::string> StartScores(const std::string& name) {
  if (name == "default") return DefaultScores();
  if (name == "ladder") return LadderScores();
  if (name == "below zero") return BelowZeroScores();
  return std::nullopt;
}
constexpr const char* kStartScoreNames[] = {"none", "default", "ladder", "below zero"};

// The eight pictures of the archive, to tell the screens apart by a sample of their pixels.
struct ScreenNames {
  static constexpr const char* kPictureNames[] = {"result",    "title",       "playfield", "hall of fame",
                                                  "main menu", "work screen", "exit",      "info"};
  std::vector<std::pair<std::string, std::string>> pictures;  // name, 64000 pixels
  static constexpr int kMenu = 4;
};

constexpr std::size_t kSampleStep = 61;  // about a thousand pixels of the 64000

// Of the sampled pixels where the picture is not black (a cleared screen is), how many the
// screen shows, and how many there are.
struct Matches {
  std::size_t shown = 0, of = 0;
  bool AtLeast(std::size_t numerator, std::size_t denominator) const { return of > 0 && shown * denominator >= of * numerator; }
};
Matches SampleMatches(std::span<const std::uint8_t> screen, const std::string& pixels) {
  Matches m;
  for (std::size_t i = 0; i < 64000; i += kSampleStep) {
    const auto p = static_cast<std::uint8_t>(pixels[i]);
    if (p == 0) continue;
    ++m.of;
    m.shown += screen[i] == p;
  }
  return m;
}

using testing::MenuEntriesShown;
using testing::NameEntryShown;

// Tells where the text console is written outside its 80 by 25 cells.
class BoundsCheckingSink : public ConsoleSink {
 public:
  void Text(int column, int row, std::string_view bytes, std::uint8_t) override {
    if (row < 1 || row > TextConsole::kRows || column < 1 || column + static_cast<int>(bytes.size()) - 1 > TextConsole::kColumns) {
      Note("text written at column " + std::to_string(column) + ", row " + std::to_string(row) + ", " +
           std::to_string(bytes.size()) + " characters");
    }
  }
  void NewRow(bool) override {}
  void CursorMoved(int column, int row) override {
    if (row < 1 || row > TextConsole::kRows || column < 1 || column > TextConsole::kColumns) {
      Note("the cursor went to column " + std::to_string(column) + ", row " + std::to_string(row));
    }
  }
  void Cleared(std::uint8_t) override {}
  void TypedLineEchoed(int column, int row, std::string_view, std::uint8_t) override { CursorMoved(column, row); }
  std::vector<std::string> problems;

 private:
  void Note(std::string what) {
    if (problems.size() < 3) problems.push_back("the text console: " + std::move(what));
  }
};

// The program polls or waits again and again without the clock moving.
struct Stalled {
  Ticks at = 0;
};

// The headless machine with the monkey's checks on it: the text console's bounds, the heap at
// each moment the menu polls the keyboard, the high-score file each time the menu comes back,
// and the screens shown.
class MonkeyHost : public HeadlessHost {
 public:
  MonkeyHost(HeadlessScript script, const ScreenNames& names, fs::path folder)
      : HeadlessHost(std::move(script)), names_(names), folder_(std::move(folder)) {
    idleLimit = MillisecondsToTicks(kIdleAfterScriptMs);
    onRetrace = [this](Ticks) {
      if (++retraces_ % 35 == 0) NoteScreen(false);
    };
  }
  void Attach(Machine& machine) override {
    HeadlessHost::Attach(machine);
    machine_ = &machine;
  }
  ConsoleSink* Console() override { return &sink; }
  void VideoModeSet(std::uint8_t mode) override {
    HeadlessHost::VideoModeSet(mode);
    mode_ = mode;
    if (mode == 0x13) graphicsShown = true;
  }
  void WaitUntil(Ticks deadline) override {
    CountStall();
    HeadlessHost::WaitUntil(deadline);
  }
  void WaitForKeystroke() override {
    CountStall();
    NoteScreen(true);
    HeadlessHost::WaitForKeystroke();
  }
  void PollInput() override {
    CountStall();
    HeadlessHost::PollInput();
    const bool inMenu = MenuShown();
    if (inMenu) CheckMenu();
    wasInMenu_ = inMenu;
  }
  std::optional<std::string> ReadTypedLine() override {
    CountStall();
    return HeadlessHost::ReadTypedLine();
  }

  BoundsCheckingSink sink;
  std::vector<std::string> problems;
  std::set<std::string> screens;
  bool graphicsShown = false;
  int menuReturns = 0;

 private:
  void Note(std::string what) {
    if (problems.size() < 5) problems.push_back(std::move(what));
  }
  void CountStall() {
    if (Now() != lastCall_) {
      lastCall_ = Now();
      stalledCalls_ = 0;
    } else if (++stalledCalls_ > 2'000'000) {
      throw Stalled{Now()};
    }
  }
  bool MenuShown() {
    if (mode_ != 0x13 || names_.pictures.empty() || !MenuEntriesShown(machine_->vga().Dac())) return false;
    const std::string& menu = names_.pictures[ScreenNames::kMenu].second;
    return SampleMatches(machine_->DisplayWindow(), menu).AtLeast(3, 4);
  }
  void CheckMenu() {
    screens.insert("main menu");
    const Heap& heap = machine_->heap();
    if (!menuHeap_) {
      menuHeap_ = {heap.BytesInUse(), heap.BlocksInUse()};
    } else if (menuHeap_->first != heap.BytesInUse() || menuHeap_->second != heap.BlocksInUse()) {
      Note("at " + Milliseconds() + " the menu's heap holds " + std::to_string(heap.BytesInUse()) + " bytes in " +
           std::to_string(heap.BlocksInUse()) + " blocks; at its first poll it held " + std::to_string(menuHeap_->first) +
           " bytes in " + std::to_string(menuHeap_->second) + " blocks");
      menuHeap_ = {heap.BytesInUse(), heap.BlocksInUse()};  // one note per change
    }
    if (!wasInMenu_) {
      ++menuReturns;
      if (const std::string why = CheckScoresFile(folder_, true); !why.empty()) Note("at " + Milliseconds() + " " + why);
    }
  }
  // `waitingForAKey`: the program waits for a key now; the options screen is the one that does
  // so on a black screen with text in colour 15 (the others show a picture).
  void NoteScreen(bool waitingForAKey) {
    if (mode_ != 0x13 || names_.pictures.empty()) return;
    const DacPalette& dac = machine_->vga().Dac();
    if (NameEntryShown(dac)) {
      screens.insert("name entry");
      return;
    }
    const auto window = machine_->DisplayWindow();
    // The picture that shows best, in at least half its samples, names the screen.
    double best = 0.5;
    const std::string* name = nullptr;
    for (const auto& [pictureName, pixels] : names_.pictures) {
      const Matches m = SampleMatches(window, pixels);
      const double share = m.of ? static_cast<double>(m.shown) / static_cast<double>(m.of) : 0.0;
      if (share >= best) best = share, name = &pictureName;
    }
    if (name) {
      screens.insert(*name);
    } else if (waitingForAKey) {
      std::size_t black = 0, ink = 0;
      for (std::size_t i = 0; i < 64000; i += kSampleStep) black += window[i] == 0;
      for (std::size_t i = 0; i < 64000; ++i) ink += window[i] == 15;
      if (black * 10 >= (64000 / kSampleStep) * 9 && ink > 0) screens.insert("options");
    }
  }
  std::string Milliseconds() { return std::to_string(static_cast<long long>(TicksToMilliseconds(Now()))) + " ms"; }

 public:
  // What is wrong with the high-score file in the folder, or "" when it reads back as the game
  // writes it: ten rows, best first, each name at most eight characters.
  static std::string CheckScoresFile(const fs::path& folder, bool mustExist) {
    std::ifstream in(folder / kHighScoreFile, std::ios::binary);
    if (!in) return mustExist ? std::string("zlgr22.hip is missing") : std::string();
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    HeadlessHost readerHost;
    Machine reader(readerHost, folder);
    HighScoreTable table;
    try {
      ReadHighScores(reader, table);
    } catch (const RunTimeError& e) {
      return "zlgr22.hip does not read: " + RunTimeErrorReport(e);
    }
    for (int row = 2; row <= kHighScoreRows; ++row) {
      if (table[row].promille > table[row - 1].promille) return "zlgr22.hip: row " + std::to_string(row) + " is above row " + std::to_string(row - 1);
    }
    if (HighScoreFileText(table) != bytes) return "zlgr22.hip is not as the game writes its table (cut short or damaged)";
    return "";
  }

 private:
  const ScreenNames& names_;
  fs::path folder_;
  Machine* machine_ = nullptr;
  std::uint8_t mode_ = 3;
  std::uint64_t retraces_ = 0;
  Ticks lastCall_ = ~Ticks{0};
  std::uint64_t stalledCalls_ = 0;
  bool wasInMenu_ = false;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> menuHeap_;
};

const ScreenNames& NamesFor(const DataFiles& data) {
  // One set of names per data set; runs on several threads share it once made.
  static std::mutex lock;
  static std::map<const DataFiles*, ScreenNames> made;
  std::lock_guard guard(lock);
  auto [it, fresh] = made.try_emplace(&data);
  if (!fresh) return it->second;
  ScreenNames& names = it->second;
  const auto archive = data.files.find("zuvuri.gfx");
  for (std::size_t n = 0; archive != data.files.end() && n < std::size(ScreenNames::kPictureNames); ++n) {
    const std::size_t offset = n * 64768 + 768;
    if (archive->second.size() < offset + 64000) break;
    names.pictures.emplace_back(ScreenNames::kPictureNames[n], archive->second.substr(offset, 64000));
  }
  if (names.pictures.size() != std::size(ScreenNames::kPictureNames)) names.pictures.clear();
  return names;
}

}  // namespace

Plan MakePlan(std::uint64_t seed, double longestBudgetMs) {
  Random random(seed);
  Plan plan;
  plan.seed = seed;
  std::ostringstream script;

  const bool manual = random.PerMille(30);
  if (manual) plan.arguments = {"/H"};
  plan.startScoresName = kStartScoreNames[random.Below(std::size(kStartScoreNames))];
  plan.startScores = StartScores(plan.startScoresName);

  // The sound-card question: now and then an odd answer or two before 0 or 2.
  long long at = 900;
  int exitCode = manual ? 1 : 0;
  bool decided = false;
  if (random.PerMille(100)) {
    for (std::uint64_t n = random.Between(1, 2); n > 0; --n) {
      const OddAnswer& odd = kOddAnswers[random.Below(std::size(kOddAnswers))];
      script << at << " type " << odd.line << "\n";
      at += 500;
      if (!decided && odd.effect != OddAnswer::kAsksAgain) {
        decided = true;
        if (odd.effect == OddAnswer::kNotANumber && !manual) exitCode = kErrorInvalidNumericFormat;
      }
    }
  }
  script << at << " type " << (random.Below(2) ? "2" : "0") << "\n";
  plan.allowedExitCodes = {exitCode};

  // Random keys at random moments up to the budget: mostly a few a second, now and then a long
  // pause (a game runs on, a screen finishes its show) or a burst that fills the key buffer.
  const auto longest = static_cast<std::uint64_t>(std::max(longestBudgetMs, 3000.0));
  const auto budget = static_cast<long long>(manual ? random.Between(3000, 20000) : random.Between(std::max<std::uint64_t>(longest / 10, 3000), longest));
  constexpr int kEscapeWeights[] = {1, 1, 3, 8};
  const int escapeWeight = kEscapeWeights[random.Below(std::size(kEscapeWeights))];
  at += 600;
  while (at < budget) {
    const std::uint64_t kind = random.Below(100);
    if (kind < 2) {
      for (std::uint64_t n = random.Between(5, 25); n > 0; --n) script << at << " key " << PickKey(random, escapeWeight) << "\n";
    } else {
      script << at << " key " << PickKey(random, escapeWeight) << "\n";
    }
    at += static_cast<long long>(kind < 72 ? random.Between(20, 350) : kind < 92 ? random.Between(350, 2000) : random.Between(2000, 8000));
  }
  // Then Escape a few times a second: it ends a game, the name entry and every screen that waits
  // for a key, and from the menu leads to the exit screen, whose next key is the last.
  const long long hardLimit = budget + 90000;
  for (at = budget; at < hardLimit - 1000; at += 300) script << at << " key esc\n";
  script << hardLimit << " end\n";
  plan.budgetMs = static_cast<double>(budget);
  plan.hardLimitMs = static_cast<double>(hardLimit);
  std::ostringstream header;
  header << "# tipsnake-monkey seed " << seed << "\n"
         << "# arguments: " << (manual ? "/H" : "none") << "\n"
         << "# zlgr22.hip at the start: " << plan.startScoresName << "\n"
         << "# exit code: " << exitCode << "\n";
  plan.script = header.str() + script.str();
  return plan;
}

std::optional<Plan> PlanFromScript(const std::string& text, std::string* error) {
  Plan plan;
  plan.script = text;
  std::istringstream in(text);
  bool arguments = false, scores = false, exitCode = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto value = [&](std::string_view key) -> std::optional<std::string> {
      if (line.rfind(key, 0) != 0) return std::nullopt;
      return line.substr(key.size());
    };
    if (auto v = value("# arguments: ")) {
      arguments = true;
      if (*v != "none") {
        std::istringstream words(*v);
        for (std::string w; words >> w;) plan.arguments.push_back(w);
      }
    } else if (auto v2 = value("# zlgr22.hip at the start: ")) {
      scores = true;
      plan.startScoresName = *v2;
      plan.startScores = StartScores(*v2);
      if (std::ranges::find(kStartScoreNames, *v2) == std::end(kStartScoreNames)) {
        *error = "unknown starting table \"" + *v2 + "\"";
        return std::nullopt;
      }
    } else if (auto v3 = value("# exit code: ")) {
      exitCode = true;
      plan.allowedExitCodes = {std::atoi(v3->c_str())};
    }
  }
  if (!arguments || !scores || !exitCode) {
    *error = "the script lacks its \"# arguments:\", \"# zlgr22.hip at the start:\" or \"# exit code:\" line";
    return std::nullopt;
  }
  return plan;
}

DataFiles DataFiles::Read(const fs::path& folder) {
  DataFiles data;
  for (const char* name : {"zuvuri.gfx", "zt22spr.dat", "zlgr2_a1.dat", "ZUVURI.SFX", "zlgr22.doc"}) {
    std::ifstream in(folder / name, std::ios::binary);
    if (!in) throw std::runtime_error("no " + std::string(name) + " in " + folder.string());
    data.files[name] = std::string((std::istreambuf_iterator<char>(in)), {});
  }
  return data;
}

void DataFiles::WriteInto(const fs::path& folder) const {
  fs::create_directories(folder);
  for (const auto& [name, bytes] : files) {
    std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

Outcome Run(const Plan& plan, const DataFiles& data, const fs::path& folder) {
  Outcome outcome;
  auto fail = [&](std::string what) { outcome.failures.push_back(std::move(what)); };

  // The folder as a fresh install leaves it: the data files, and the starting table if any.
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!data.files.contains(entry.path().filename().string())) fs::remove_all(entry.path());
  }
  for (const auto& [name, bytes] : data.files) {
    if (!fs::exists(folder / name) || fs::file_size(folder / name) != bytes.size()) {
      std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
  }
  if (plan.startScores) {
    std::ofstream(folder / kHighScoreFile, std::ios::binary) << *plan.startScores;
  }

  std::string error;
  std::optional<HeadlessScript> script = HeadlessScript::Parse(plan.script, &error);
  if (!script) {
    fail("the script does not parse: " + error);
    return outcome;
  }
  MonkeyHost host(std::move(*script), NamesFor(data), folder);
  Machine machine(host, folder);
  try {
    outcome.exitCode = RunTipsnake(machine, plan.arguments);
  } catch (const ScriptEnded& e) {
    fail("the run did not end: at " + std::to_string(static_cast<long long>(TicksToMilliseconds(e.at))) +
         " ms it still waited for " + e.waitingFor);
  } catch (const Stalled& s) {
    fail("the program went on without the clock moving at " + std::to_string(static_cast<long long>(TicksToMilliseconds(s.at))) + " ms");
  } catch (const std::exception& e) {
    fail(std::string("the program threw: ") + e.what());
  }
  outcome.virtualSeconds = TicksToMilliseconds(host.Now()) / 1000.0;
  outcome.console = machine.console().ScreenText();
  outcome.screens = host.screens;
  outcome.menuReturns = host.menuReturns;
  if (outcome.console.find("Thanks for playing!") != std::string::npos) outcome.screens.insert("farewell");
  if (plan.arguments == std::vector<std::string>{"/H"}) outcome.screens.insert("manual");

  if (outcome.exitCode) {
    if (!plan.allowedExitCodes.contains(*outcome.exitCode)) {
      std::string allowed;
      for (int code : plan.allowedExitCodes) allowed += (allowed.empty() ? "" : " or ") + std::to_string(code);
      fail("exit code " + std::to_string(*outcome.exitCode) + ", not " + allowed);
    }
    if (machine.heap().BlocksInUse() != 0) {
      fail("the heap holds " + std::to_string(machine.heap().BlocksInUse()) + " blocks (" + std::to_string(machine.heap().BytesInUse()) + " bytes) at the exit");
    }
    if (*outcome.exitCode == 0 && host.graphicsShown && !outcome.screens.contains("farewell")) {
      fail("the run ended with 0 after graphics without the farewell text");
    }
  }
  for (const std::string& p : host.sink.problems) fail(p);
  for (const std::string& p : host.problems) fail(p);

  // Below the heap and above the display window nothing of the PC's memory is the game's.
  const auto low = machine.memory().Range(0, Heap::kStart);
  const auto high = machine.memory().Range(kDisplayWindowAddress + kDisplayWindowSize, kPhysicalMemorySize - kDisplayWindowAddress - kDisplayWindowSize);
  if (std::ranges::any_of(low, [](std::uint8_t b) { return b != 0; }) || std::ranges::any_of(high, [](std::uint8_t b) { return b != 0; })) {
    fail("memory outside the heap and the display window was written");
  }

  if (const std::string why = MonkeyHost::CheckScoresFile(folder, outcome.menuReturns > 0); !why.empty()) fail("at the end " + why);
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!data.files.contains(name) && name != kHighScoreFile) fail("the run left " + name + " in its folder");
  }
  if (std::ifstream in(folder / kHighScoreFile, std::ios::binary); in) {
    outcome.finalScores = std::string((std::istreambuf_iterator<char>(in)), {});
  }
  return outcome;
}

std::string HeadlessCommand(const Plan& plan, const fs::path& runner, const fs::path& gameFolder, const fs::path& scriptFile) {
  std::string command = runner.string() + " --folder " + gameFolder.string() + " " + scriptFile.string();
  if (!plan.arguments.empty()) {
    command += " --";
    for (const std::string& a : plan.arguments) command += " " + a;
  }
  return command;
}

}  // namespace tipsnake::monkey
