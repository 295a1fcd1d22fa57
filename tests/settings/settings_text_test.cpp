#include "settings/settings_text.h"

#include <gtest/gtest.h>

namespace tipsnake {
namespace {

TEST(SettingsText, EverySettingReadsAsItIsWritten) {
  DesktopSettings settings;
  settings.window = DesktopSettings::Size{1280, 960};
  settings.position = DesktopSettings::Position{-1200, 35};
  settings.fullscreen = false;
  settings.scale = ScaleMode::kInteger;
  settings.gamepad = true;
  settings.hall = "https://hall.example.org:8443/tipsnake";
  std::vector<SettingsProblem> problems;
  EXPECT_EQ(ParseSettings(FormatSettings(settings), &problems), settings);
  EXPECT_TRUE(problems.empty());
  // Only what is given is written.
  EXPECT_EQ(FormatSettings(DesktopSettings{}).find("\nwindow"), std::string::npos);
  EXPECT_EQ(ParseSettings(FormatSettings(DesktopSettings{}), &problems), DesktopSettings{});
  EXPECT_TRUE(problems.empty());
}

TEST(SettingsText, CommentsBlanksAndSpacesAreAllowedAndTheLastLineWins) {
  std::vector<SettingsProblem> problems;
  // The text packs several cases together: a tab before a key, a carriage return before the line
  // feed, spaces around the x, and a last line without a line end. A setting given twice is no
  // problem: 800x600 is simply replaced by 1024x768.
  const DesktopSettings settings = ParseSettings(
      "# a comment\n\n   # an indented one\n\twindow=800x600\r\nscale   =   square  \nwindow = 1024 x 768\n"
      "fullscreen = yes\ngamepad = no",
      &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(settings.window, (DesktopSettings::Size{1024, 768}));
  EXPECT_EQ(settings.scale, ScaleMode::kSquare);
  EXPECT_EQ(settings.fullscreen, true);
  EXPECT_EQ(settings.gamepad, false);
  EXPECT_FALSE(settings.position);
}

// Each bad line is ignored with its number and why; the good lines around it are still read.
TEST(SettingsText, ABadLineIsIgnoredAndNamed) {
  // Keys are case-sensitive, an empty key counts as unknown, and 319x240 misses the smallest width
  // by one. Values are quoted in a printable form: the bytes 01 and FF become question marks, and
  // a long value is cut and ends in three dots.
  const struct {
    const char* line;
    const char* what;
  } cases[] = {
      {"colour = green", "unknown setting \"colour\""},
      {"Window = 960x720", "unknown setting \"Window\""},
      {"window 960x720", "not a \"key = value\" line: \"window 960x720\""},
      {"= 960x720", "unknown setting \"\""},
      {"window = 0x0", "window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not \"0x0\""},
      {"window = 99999x99999", "window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not \"99999x99999\""},
      {"window = 319x240", "window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not \"319x240\""},
      {"window = 960x", "window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not \"960x\""},
      {"window = 1e3x720", "window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not \"1e3x720\""},
      {"window =", "window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not \"\""},
      {"position = 10", "position takes X,Y from -32767 to 32767, not \"10\""},
      {"position = 40000,0", "position takes X,Y from -32767 to 32767, not \"40000,0\""},
      {"position = 1,-", "position takes X,Y from -32767 to 32767, not \"1,-\""},
      {"fullscreen = true", "fullscreen takes yes or no, not \"true\""},
      {"gamepad = 1", "gamepad takes yes or no, not \"1\""},
      {"scale = nonsense", "scale takes aspect, integer or square, not \"nonsense\""},
      {"scale = \x01\xff", "scale takes aspect, integer or square, not \"??\""},
      {"scale = aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "scale takes aspect, integer or square, not \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\""},
  };
  for (const auto& c : cases) {
    std::vector<SettingsProblem> problems;
    const DesktopSettings settings =
        ParseSettings(std::string("scale = integer\n# two\n") + c.line + "\nfullscreen = no\n", &problems);
    // Stops here on a wrong count, because problems[0] is read next.
    ASSERT_EQ(problems.size(), 1u) << c.line;
    EXPECT_EQ(problems[0].line, 3) << c.line;
    EXPECT_EQ(problems[0].what, c.what) << c.line;
    EXPECT_EQ(settings.scale, ScaleMode::kInteger) << c.line;
    EXPECT_EQ(settings.fullscreen, false) << c.line;
    EXPECT_FALSE(settings.window) << c.line;
    EXPECT_FALSE(settings.position) << c.line;
  }
}

// The hall's address is taken only as a plain http:// or https:// address the client can use; any
// other value is a bad line like another key's.
TEST(SettingsText, TheHallIsAPlainHttpAddress) {
  const char* good[] = {
      "http://127.0.0.1:8023",
      "http://127.0.0.1:8023/",
      "https://hall.example.org",
      "https://hall.example.org/tipsnake/hall",
      "http://[::1]:8023/",
      "http://localhost:65535/a-b_c.d~e%20",
  };
  for (const char* url : good) {
    std::vector<SettingsProblem> problems;
    const DesktopSettings settings = ParseSettings(std::string("hall = ") + url + "\n", &problems);
    EXPECT_TRUE(problems.empty()) << url;
    EXPECT_EQ(settings.hall, url);
    EXPECT_NE(FormatSettings(settings).find(std::string("\nhall = ") + url + "\n"), std::string::npos) << url;
  }
  const std::string what = "hall takes an http:// or https:// address of at most 200 characters, not \"";
  const struct {
    std::string value, shown;
  } bad[] = {
      {"", ""},
      {"hall.example.org", "hall.example.org"},
      {"ftp://hall.example.org", "ftp://hall.example.org"},
      {"HTTP://hall.example.org", "HTTP://hall.example.org"},
      {"file:///etc/passwd", "file:///etc/passwd"},
      {"http://", "http://"},
      {"http:///v1", "http:///v1"},
      {"http://:8023", "http://:8023"},
      {"http://host:port", "http://host:port"},
      {"http://host:99999", "http://host:99999"},
      {"http://host:123456", "http://host:123456"},
      {"http://user:secret@host", "http://user:secret@host"},
      {"http://host/?q=1", "http://host/?q=1"},
      {"http://host/#top", "http://host/#top"},
      {"http://host/a b", "http://host/a b"},
      {"http://-host", "http://-host"},
      {"http://[::1", "http://[::1"},
      {"http://host/\x1b[2J", "http://host/?[2J"},
      {"http://h\xc3\xb6st", "http://h??st"},
      {"http://" + std::string(194, 'a'), "http://" + std::string(33, 'a') + "..."},
  };
  for (const auto& c : bad) {
    std::vector<SettingsProblem> problems;
    const DesktopSettings settings = ParseSettings("hall = " + c.value + "\ngamepad = no\n", &problems);
    EXPECT_FALSE(settings.hall) << c.value;
    EXPECT_EQ(settings.gamepad, false) << c.value;
    ASSERT_EQ(problems.size(), 1u) << c.value;
    EXPECT_EQ(problems[0].line, 1) << c.value;
    EXPECT_EQ(problems[0].what, what + c.shown + "\"") << c.value;
  }
  // The longest address taken, and one more character.
  const std::string longest = "http://" + std::string(kLongestHallAddress - 7, 'a');
  EXPECT_TRUE(IsHallAddress(longest));
  EXPECT_FALSE(IsHallAddress(longest + "a"));
}

}  // namespace
}  // namespace tipsnake
