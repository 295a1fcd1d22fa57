/*
 * Decodes terminal input one byte at a time as a state machine. The state is kept between calls,
 * so a sequence or a UTF-8 character may arrive split over several reads. Feed appends finished
 * keystrokes to the caller's vector and may append none, one or two for a byte. A lone Escape byte
 * stays pending until another byte or a call to Timeout settles it.
 */
#include "backends/terminal/terminal_key_parser.h"

#include <cstdlib>
#include <string_view>
#include <utility>

#include "backends/terminal/cp437.h"

namespace tipsnake {


namespace {

Keystroke Extended(std::uint8_t scanCode) { return Keystroke{0, scanCode}; }

// The keys of "ESC [ n ~" sequences (VT220 and xterm numbering).
std::uint8_t ScanCodeOfTildeSequence(int n) {
  switch (n) {
    case 1: case 7: return scan::kHome;
    case 2: return scan::kInsert;
    case 3: return scan::kDelete;
    case 4: case 8: return scan::kEnd;
    case 5: return scan::kPageUp;
    case 6: return scan::kPageDown;
    case 11: case 12: case 13: case 14: case 15: return static_cast<std::uint8_t>(scan::kF1 + n - 11);
    // The numbering skips 16: 15 gives kF1 + 4 and 17 gives kF1 + 5.
    case 17: case 18: case 19: case 20: case 21: return static_cast<std::uint8_t>(scan::kF1 + 5 + n - 17);
    case 23: return scan::kF11;
    case 24: return scan::kF12;
    default: return 0;
  }
}

// The keys whose sequence ends in a letter ("ESC [ A", "ESC O P", "ESC [ 1 ; 5 A").
std::uint8_t ScanCodeOfFinalLetter(std::uint8_t final) {
  switch (final) {
    case 'A': return scan::kUp;
    case 'B': return scan::kDown;
    case 'C': return scan::kRight;
    case 'D': return scan::kLeft;
    case 'H': return scan::kHome;
    case 'F': return scan::kEnd;
    case 'P': case 'Q': case 'R': case 'S': return static_cast<std::uint8_t>(scan::kF1 + final - 'P');
    default: return 0;
  }
}

}  // namespace

void TerminalKeyParser::Character(std::uint8_t c, std::vector<Keystroke>& keys) {
  keys.push_back(Keystroke{c, ScanCodeOfCharacter(c)});
}

void TerminalKeyParser::FinishControlSequence(std::uint8_t final, std::vector<Keystroke>& keys) {
  std::uint8_t scanCode = 0;
  if (final == '~') {
    // atoi stops at the semicolon, so "5;2" is still 5 (Page Up); without digits it gives 0, which
    // is no key.
    scanCode = ScanCodeOfTildeSequence(std::atoi(parameters_.c_str()));
  } else {
    scanCode = ScanCodeOfFinalLetter(final);  // modifiers ("1;5") do not change the key
  }
  if (scanCode != 0) keys.push_back(Extended(scanCode));
  parameters_.clear();
  state_ = State::kGround;
}

void TerminalKeyParser::Feed(std::uint8_t byte, std::vector<Keystroke>& keys) {
  // Cleared by every byte, so only a line feed directly after the carriage return is swallowed: CR
  // LF LF is two Enters.
  const bool afterCarriageReturn = std::exchange(afterCarriageReturn_, false);
  switch (state_) {
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kControlSequence;
        return;
      }
      if (byte == 'O') {
        state_ = State::kSingleShift;
        return;
      }
      // Escape and then something else: the Escape key, then that byte on its own.
      keys.push_back(Keystroke{27, scan::kEscape});
      // Leaves the switch instead of returning, so this byte is handled below; a second Escape
      // starts a new wait.
      state_ = State::kGround;
      break;
    case State::kControlSequence:
      if (byte >= 0x40 && byte <= 0x7E) {
        FinishControlSequence(byte, keys);
      } else if (parameters_.size() < 16) {
        // Bytes past 16 are dropped, but the sequence is still consumed up to its final byte.
        parameters_.push_back(static_cast<char>(byte));
      }
      return;
    case State::kSingleShift:
      FinishControlSequence(byte, keys);
      return;
    case State::kUtf8:
      if ((byte & 0xC0) == 0x80) {
        codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
        if (--continuationBytes_ == 0) {
          state_ = State::kGround;
          if (auto c = UnicodeToCp437(codePoint_)) Character(*c, keys);
        }
        return;
      }
      // The byte that broke it off is then read below as a fresh one.
      state_ = State::kGround;  // a broken character is dropped
      break;
    case State::kGround: break;
  }

  if (byte == 27) {
    state_ = State::kEscape;
  } else if (byte == 13) {
    Character(13, keys);
    afterCarriageReturn_ = true;
  } else if (byte == 10) {
    if (!afterCarriageReturn) Character(13, keys);  // a line end from a pipe is Enter, CR LF once
  } else if (byte == 127 || byte == 8) {
    Character(8, keys);
  } else if (byte >= 0xC0 && byte < 0xF8) {
    state_ = State::kUtf8;
    continuationBytes_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    // The mask keeps the lead byte's payload: 0xC3 has one continuation byte, so & 0x1F leaves 3,
    // and 0x84 then makes it 0xC4 (Ä).
    codePoint_ = byte & (0x3F >> continuationBytes_);
  } else if (byte < 0x80) {
    Character(byte, keys);
  }
}

void TerminalKeyParser::Timeout(std::vector<Keystroke>& keys) {
  if (state_ == State::kEscape) keys.push_back(Keystroke{27, scan::kEscape});
  // The code point and its count need no reset, since the next lead byte sets both.
  state_ = State::kGround;
  parameters_.clear();
}

}  // namespace tipsnake
