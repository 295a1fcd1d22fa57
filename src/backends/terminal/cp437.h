#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tipsnake {

// The glyphs of the PC's character set (code page 437) as Unicode code points. The control
// bytes 1..31 and 127 have glyphs of their own on the VGA text screen; byte 0 shows a blank.
char32_t Cp437ToUnicode(std::uint8_t byte);

// Appends the glyph of a console byte to `out` as UTF-8.
void AppendCp437AsUtf8(std::uint8_t byte, std::string& out);
// The console bytes of a text as UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);

// The byte of the PC character set that shows a Unicode character (a typed Ä is 142); nullopt
// for characters the PC cannot show. Control characters are not glyphs here: they map to
// themselves only below 32 and 127, as keys produce them.
std::optional<std::uint8_t> UnicodeToCp437(char32_t character);

// The PC bytes of UTF-8 text; characters the PC cannot show, and broken bytes, are dropped.
std::string Utf8ToCp437(std::string_view utf8);

// Appends a code point as UTF-8.
void AppendUtf8(char32_t character, std::string& out);

}  // namespace tipsnake
