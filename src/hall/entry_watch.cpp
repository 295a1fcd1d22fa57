/*
 * Works out which name belongs to each Hard game of a replay by comparing the high-score file
 * before and after the name is typed. GameOver first settles the previous game's name, then
 * records the new game with the table and the row it will take; RunEnded settles the last one.
 * Entries then builds the list, lending names to games that asked for none. ReadScoreRows parses
 * the file by the game's own reading rules.
 */
#include "hall/entry_watch.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "dos/dos_names.h"
#include "hall/code_page.h"
#include "session/promille_text.h"
#include "session/session_folders.h"

namespace tipsnake::hall {

namespace {

constexpr char kCarriageReturn = 13, kLineFeed = 10, kEndOfFile = 26;
constexpr std::size_t kNameLength = 8;

// The file as the game's text reader sees it: past its end, or at a Ctrl-Z, every read is 26.
class Characters {
 public:
  explicit Characters(std::string_view text) : text_(text) {}
  char Peek() const { return at_ < text_.size() && text_[at_] != kEndOfFile ? text_[at_] : kEndOfFile; }
  void Take() {
    if (Peek() != kEndOfFile) ++at_;
  }
  // CR, LF and CR LF each end one line.
  void SkipLine() {
    for (char c = Peek(); c != kEndOfFile; c = Peek()) {
      Take();
      if (c == kLineFeed) return;
      if (c == kCarriageReturn) {
        if (Peek() == kLineFeed) Take();
        return;
      }
    }
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The cast keeps bytes above 127 from being negative and so blank. The end mark, 26, counts as
// blank, which is what ends the word loop in ReadNumber.
bool Blank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The end has to be tested beside Blank: Take does not move there, so skipping blanks alone would
// never stop.
std::optional<double> ReadNumber(Characters& in) {
  while (in.Peek() != kEndOfFile && Blank(in.Peek())) in.Take();
  if (in.Peek() == kEndOfFile) return 0.0;
  std::string word;
  while (!Blank(in.Peek())) {
    word += in.Peek();
    in.Take();
  }
  // The game takes only a plain real number (sign, digits, point and digits, exponent).
  std::size_t i = 0;
  // Moves i over a run of digits and tells whether there was at least one.
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < word.size() && word[i] >= '0' && word[i] <= '9') ++i;
    return i > from;
  };
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
  if (!digits()) return std::nullopt;
  // Steps over the point before asking for digits, so "7.5" passes and "7." fails; ".5" has
  // already failed above.
  if (i < word.size() && word[i] == '.' && (++i, !digits())) return std::nullopt;
  if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
    ++i;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
    if (!digits()) return std::nullopt;
  }
  if (i != word.size()) return std::nullopt;
  errno = 0;
  const double value = std::strtod(word.c_str(), nullptr);
  // A number out of double's range, such as 1e999, is refused.
  if (errno == ERANGE) return std::nullopt;
  return value;
}

}  // namespace


// A short file is no error: missing numbers read as 0 and missing names as empty.
std::optional<ScoreRows> ReadScoreRows(std::string_view text) {
  Characters in(text);
  ScoreRows rows;
  for (double& promille : rows.promille) {
    const auto value = ReadNumber(in);
    if (!value) return std::nullopt;
    promille = *value;
    in.SkipLine();
  }
  for (std::string& name : rows.name) {
    for (char c = in.Peek(); c != kEndOfFile && c != kCarriageReturn && c != kLineFeed; c = in.Peek()) {
      in.Take();
      // Characters past the eighth are read but dropped, so the next name still starts on its own
      // line.
      if (name.size() < kNameLength) name += c;
    }
    in.SkipLine();
  }
  return rows;
}

// The base is built before folder_, so it gets the path before the move empties it.
EntryWatch::EntryWatch(Host& inner, const session::Session& session, std::filesystem::path folder)
    : ReplayHost(inner, session, folder, true), folder_(std::move(folder)) {}

void EntryWatch::TakeTypedName() {
  if (games_.empty() || games_.back().row == 0 || games_.back().name) return;
  Game& game = games_.back();
  const auto text = session::ReadScores(folder_);
  // A run that ended before its name was entered left the table as it was.
  if (!text || *text == game.tableBefore) return;
  const auto rows = ReadScoreRows(*text);
  // The row must hold this game's score, within the rounding of two decimals: 12.346 matches a
  // stored 12.35.
  if (!rows || std::abs(rows->promille[game.row - 1] - game.promilleValue) > 0.005) return;
  std::string name = rows->name[game.row - 1];
  while (!name.empty() && name.back() == ' ') name.pop_back();
  game.name = Cp437ToUtf8(name);
}

void EntryWatch::GameOver(double promille, bool hard) {
  ReplayHost::GameOver(promille, hard);
  // Must come before push_back, as it looks at the last game in the list, here still the previous
  // one.
  TakeTypedName();
  Game game;
  game.number = static_cast<int>(games_.size()) + 1;
  game.hard = hard;
  game.promille = session::PromilleText(promille);
  // llround has no defined result for infinity or NaN, so those become 0.
  game.promilleMilli = std::isfinite(promille) ? std::llround(promille * 1000) : 0;
  // The table the result screen reads next: the first row it beats is where the name goes.
  game.promilleValue = promille;
  if (hard) {
    const auto text = session::ReadScores(folder_);
    game.tableBefore = text.value_or("");
    if (const auto rows = text ? ReadScoreRows(*text) : std::nullopt) {
      for (int row = 1; row <= 10 && game.row == 0; ++row) {
        // A tie does not beat a row: 50 against 80, 50, 20 takes row 3.
        if (promille > rows->promille[row - 1]) game.row = row;
      }
    }
  }
  games_.push_back(std::move(game));
}

void EntryWatch::RunEnded() { TakeTypedName(); }

std::vector<Entry> EntryWatch::Entries() const {
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < games_.size(); ++i) {
    if (!games_[i].hard) continue;
    Entry e{games_[i].number, games_[i].promille, games_[i].promilleMilli, ""};
    // A game that asked for no name takes the nearest one typed before it, else after it.
    const auto typed = [&](std::size_t j) { return games_[j].hard && games_[j].name.has_value(); };
    // The backward search starts at the game itself, so its own name wins. Hard games typed as
    // none, ANN, none, BOB get ANN, ANN, ANN, BOB.
    std::optional<std::size_t> from;
    for (std::size_t j = i + 1; j-- > 0 && !from;) {
      if (typed(j)) from = j;
    }
    for (std::size_t j = i + 1; j < games_.size() && !from; ++j) {
      if (typed(j)) from = j;
    }
    if (from) e.name = *games_[*from].name;
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace tipsnake::hall
