/*
 * Stores sound as RIFF chunks: a four-letter tag, a 4-byte size, then the body, with numbers
 * lowest byte first. The writer builds the whole file in memory before saving it. The reader loads
 * the whole file and walks its chunks, stepping over unknown ones until it reaches the samples.
 */
#include "wave_file.h"

#include <cstring>

namespace tipsnake::kit {

namespace {

void PutText(Bytes& out, const char* text) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(text[i]));
}
// 12500 (0x30D4) in 4 bytes becomes D4 30 00 00.
void PutLittle(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// Starts at the highest byte; the caller ensures that the bytes lie inside the input.
std::uint32_t GetLittle(const Bytes& in, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | in[at + static_cast<std::size_t>(i)];
  return value;
}

}  // namespace

void WriteWaveFile(const std::filesystem::path& path, const Bytes& samples, int sampleRate) {
  Bytes out;
  const auto dataBytes = static_cast<std::uint32_t>(samples.size());
  PutText(out, "RIFF");
  // Counts everything after this field: 4 for WAVE, 24 for the format chunk, 8 for the data
  // header, then samples and padding. Five samples give 42.
  PutLittle(out, 36 + dataBytes + (dataBytes & 1), 4);
  PutText(out, "WAVE");
  PutText(out, "fmt ");
  PutLittle(out, 16, 4);
  PutLittle(out, 1, 2);  // PCM
  PutLittle(out, 1, 2);  // mono
  PutLittle(out, static_cast<std::uint32_t>(sampleRate), 4);
  PutLittle(out, static_cast<std::uint32_t>(sampleRate), 4);  // bytes per second
  PutLittle(out, 1, 2);  // block align
  PutLittle(out, 8, 2);  // bits per sample
  PutText(out, "data");
  PutLittle(out, dataBytes, 4);
  out.insert(out.end(), samples.begin(), samples.end());
  if (dataBytes & 1) out.push_back(0);  // chunks are padded to an even length
  WriteWholeFile(path, out);
}

Bytes ReadWaveFile(const std::filesystem::path& path, int* sampleRate) {
  const Bytes in = ReadWholeFile(path);
  const auto fail = [&](const std::string& why) { return KitError(path.string() + ": " + why); };
  if (in.size() < 12 || std::memcmp(in.data(), "RIFF", 4) != 0 || std::memcmp(in.data() + 8, "WAVE", 4) != 0) {
    throw fail("not a WAVE file");
  }
  bool haveFormat = false;
  for (std::size_t at = 12; at + 8 <= in.size();) {
    const std::size_t size = GetLittle(in, at + 4, 4);
    const std::size_t body = at + 8;
    // Checked before the body is touched, so a format chunk of 16 bytes or more can be read below.
    if (body + size > in.size()) throw fail("a chunk runs past the end of the file");
    if (std::memcmp(in.data() + at, "fmt ", 4) == 0) {
      if (size < 16 || GetLittle(in, body, 2) != 1 || GetLittle(in, body + 2, 2) != 1 || GetLittle(in, body + 14, 2) != 8) {
        throw fail("the sound must be 8-bit mono PCM");
      }
      if (sampleRate) *sampleRate = static_cast<int>(GetLittle(in, body + 4, 4));
      haveFormat = true;
    } else if (std::memcmp(in.data() + at, "data", 4) == 0) {
      // Samples are returned only after a format chunk has passed the test above.
      if (!haveFormat) throw fail("the data comes before the format");
      return Bytes(in.begin() + static_cast<std::ptrdiff_t>(body), in.begin() + static_cast<std::ptrdiff_t>(body + size));
    }
    // Skips the pad byte of an odd chunk: a body at 20 of size 5 leads to 26.
    at = body + size + (size & 1);
  }
  throw fail("no sound data in it");
}

}  // namespace tipsnake::kit
