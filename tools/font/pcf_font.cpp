/*
 * Turns the bytes of a PCF bitmap font into a PcfFont. ReadPcfFont loads the whole file, unpacking
 * gzip on the way, and hands the bytes to PcfParser, which first reads the table of contents and
 * then looks up each table it needs by type. Every table is read through a TableReader, which
 * holds the table's byte order and its end. Metrics, bitmaps and encodings are joined by glyph
 * number, so the first two are read before the third. Parsing errors do not name the file;
 * ReadPcfFont puts the path in front of them.
 */
#include "pcf_font.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace tipsnake::font {

namespace {

// The kinds of table in a PCF file, and the bits of each table's format word.
constexpr std::uint32_t kProperties = 1u << 0;
constexpr std::uint32_t kAccelerators = 1u << 1;
constexpr std::uint32_t kMetrics = 1u << 2;
constexpr std::uint32_t kBitmaps = 1u << 3;
constexpr std::uint32_t kBdfEncodings = 1u << 5;
constexpr std::uint32_t kBdfAccelerators = 1u << 8;

// The upper 24 bits tell a table's layout; the low byte holds the padding and order bits below, so
// it is masked off before a layout is compared.
constexpr std::uint32_t kFormatMask = 0xFFFFFF00u;
constexpr std::uint32_t kDefaultFormat = 0x000u;
// The same bit means ink bounds in an accelerator table and one-byte numbers in a metrics table,
// so it has a meaning only together with the table's type.
constexpr std::uint32_t kAcceleratorsWithInkBounds = 0x100u;
constexpr std::uint32_t kCompressedMetrics = 0x100u;
constexpr std::uint32_t kGlyphPadMask = 3u << 0;  // rows padded to 1, 2, 4 or 8 bytes
constexpr std::uint32_t kMostSignificantByteFirst = 1u << 2;
constexpr std::uint32_t kMostSignificantBitFirst = 1u << 3;
constexpr std::uint32_t kScanUnitMask = 3u << 4;  // bytes swapped in units of 1, 2, 4 or 8

// Bounds the loop over the table of contents before a damaged count can drive it.
constexpr int kMostTables = 64;
constexpr std::uint16_t kNoGlyph = 0xFFFF;

using Bytes = std::vector<std::uint8_t>;

// The problem is worded to follow "path: ", so it starts with a verb, as in "is damaged".
[[noreturn]] void Fail(const std::string& problem) { throw std::runtime_error(problem); }

// Reads one table's numbers in its own byte order; every read stays inside the table.
class TableReader {
 public:
  // `end` is one past the table's last byte and must not be below `begin`, since Need subtracts
  // them unsigned. Constructing the reader already consumes the format word, so the first read
  // after it gets the table's contents; a table of under four bytes fails here.
  TableReader(const Bytes& bytes, std::size_t begin, std::size_t end, std::string name)
      : bytes_(&bytes), position_(begin), end_(end), name_(std::move(name)) {
    format_ = static_cast<std::uint32_t>(Number(4, false));  // the format word is always LSB first
    msb_first_ = (format_ & kMostSignificantByteFirst) != 0;
  }

  std::uint32_t format() const { return format_; }
  std::uint8_t U8() { return static_cast<std::uint8_t>(Number(1, msb_first_)); }
  std::int16_t I16() { return static_cast<std::int16_t>(static_cast<std::uint16_t>(Number(2, msb_first_))); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Number(2, msb_first_)); }
  // A stored value above 0x7FFFFFFF comes out negative, which is why callers test counts and sizes
  // for being below zero.
  std::int32_t I32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Number(4, msb_first_))); }
  void Skip(std::size_t count) {
    Need(count);
    position_ += count;
  }
  std::size_t position() const { return position_; }
  std::size_t left() const { return end_ - position_; }
  [[noreturn]] void Damaged(const std::string& what) const { Fail("is damaged: its " + name_ + " table " + what); }

 private:
  // Compares with what is left instead of adding to position_, so a huge count cannot overflow
  // past the check.
  void Need(std::size_t count) const {
    if (count > end_ - position_) Damaged("ends early");
  }
  // Puts the bytes 01 02 together as 0x0102 when the most significant comes first and as 0x0201
  // otherwise. The position moves on only after the whole number was found to fit.
  std::uint64_t Number(int size, bool msb_first) {
    Need(static_cast<std::size_t>(size));
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
      const std::uint64_t byte = (*bytes_)[position_ + static_cast<std::size_t>(i)];
      value |= byte << (8 * (msb_first ? size - 1 - i : i));
    }
    position_ += static_cast<std::size_t>(size);
    return value;
  }

  const Bytes* bytes_;
  std::size_t position_;
  std::size_t end_;
  std::string name_;
  std::uint32_t format_ = 0;
  bool msb_first_ = false;
};

struct TableEntry {
  std::size_t offset = 0;
  std::size_t size = 0;
};

struct Metrics {
  int left_bearing = 0, right_bearing = 0, width = 0, ascent = 0, descent = 0;
};

// A compressed record is five bytes, each stored with 0x80 added so that it can be negative: 0x88
// is 8 and 0x7E is -2. A full record is six 16-bit numbers, 12 bytes. Callers rely on these sizes
// when they check a glyph count.
Metrics ReadMetrics(TableReader& table, bool compressed) {
  Metrics m;
  if (compressed) {
    m.left_bearing = table.U8() - 0x80;
    m.right_bearing = table.U8() - 0x80;
    m.width = table.U8() - 0x80;
    m.ascent = table.U8() - 0x80;
    m.descent = table.U8() - 0x80;
  } else {
    m.left_bearing = table.I16();
    m.right_bearing = table.I16();
    m.width = table.I16();
    m.ascent = table.I16();
    m.descent = table.I16();
    // Unused, but it must be read so that the next record starts in the right place.
    table.U16();  // the attributes
  }
  return m;
}

class PcfParser {
 public:
  // Keeps a reference, so the bytes must outlive the parser.
  explicit PcfParser(const Bytes& bytes) : bytes_(bytes) {}

  // The order matters: the contents fill tables_ for all later steps, the metrics give the bitmaps
  // their row sizes, and ReadEncodings needs both, as well as has_accelerators_ from
  // ReadAccelerators.
  PcfFont Parse() {
    ReadTableOfContents();
    PcfFont font;
    ReadProperties(font);
    ReadAccelerators(font);
    const std::vector<Metrics> metrics = ReadAllMetrics();
    const std::vector<Bytes> bitmaps = ReadBitmaps(metrics);
    ReadEncodings(font, metrics, bitmaps);
    return font;
  }

 private:
  void ReadTableOfContents() {
    // The size is tested first, so the four-byte reader is not built on a shorter file; eight
    // bytes also leave room for the table count.
    if (bytes_.size() < 8 || TableReader(bytes_, 0, 4, "").format() != 0x70636601u) {
      Fail("is not a PCF font (it does not begin with \\1fcp)");
    }
    // Here the reader takes the file's signature as its format word. The signature's low byte is
    // 0x01, without the byte-order bit 0x04, so the contents are read least significant byte
    // first.
    TableReader header(bytes_, 0, bytes_.size(), "table of contents");
    const std::int32_t count = header.I32();
    if (count < 1 || count > kMostTables) Fail("is damaged: it says it has " + std::to_string(count) + " tables");
    for (std::int32_t i = 0; i < count; ++i) {
      const auto type = static_cast<std::uint32_t>(header.I32());
      TableEntry entry;
      header.I32();  // the format, which the table itself begins with again
      entry.size = static_cast<std::uint32_t>(header.I32());
      entry.offset = static_cast<std::uint32_t>(header.I32());
      // bdftopcf says 100 bytes for the accelerators even where they take 72, also in the last
      // table of the file; its reads are what must stay inside the file.
      if (entry.offset >= bytes_.size()) Fail("is damaged: it ends before its tables do");
      // With the size cut to the file's end, offset + size cannot pass it; a table that is really
      // too short fails later, when a read needs the lost bytes.
      entry.size = std::min(entry.size, bytes_.size() - entry.offset);
      // When a type is listed twice, emplace keeps the first entry.
      tables_.emplace(type, entry);
    }
  }

  // An absent table gives nullopt, for callers that can do without it; one that is present but too
  // short for its format word throws.
  std::optional<TableReader> Table(std::uint32_t type, const std::string& name) const {
    const auto found = tables_.find(type);
    if (found == tables_.end()) return std::nullopt;
    const TableEntry& entry = found->second;
    return TableReader(bytes_, entry.offset, entry.offset + entry.size, name);
  }
  TableReader NeededTable(std::uint32_t type, const std::string& name) const {
    auto table = Table(type, name);
    if (!table) Fail("has no " + name + " table");
    return *table;
  }

  // Only the character set is taken from the properties.
  void ReadProperties(PcfFont& font) const {
    // Without this table the charset stays empty and parsing goes on.
    auto table = Table(kProperties, "properties");
    if (!table) return;
    if ((table->format() & kFormatMask) != kDefaultFormat) table->Damaged("has an unknown format");
    const std::int32_t count = table->I32();
    // A property takes nine bytes: name, one-byte flag, value. Dividing what is left avoids an
    // overflowing product and stops a false count before the loop allocates for it.
    if (count < 0 || static_cast<std::size_t>(count) > table->left() / 9) table->Damaged("says it has too many properties");
    struct Property {
      std::int32_t name;
      bool is_string;
      std::int32_t value;
    };
    std::vector<Property> properties;
    for (std::int32_t i = 0; i < count; ++i) {
      Property p{};
      p.name = table->I32();
      p.is_string = table->U8() != 0;
      p.value = table->I32();
      properties.push_back(p);
    }
    // The texts start at a multiple of four bytes after the properties. As 9 * count leaves the
    // same remainder as count, five properties take 45 bytes and 4 - 5 % 4 = 3 are skipped to
    // reach 48.
    if (count % 4 != 0) table->Skip(static_cast<std::size_t>(4 - count % 4));
    const std::int32_t strings_size = table->I32();
    if (strings_size < 0 || static_cast<std::size_t>(strings_size) > table->left()) table->Damaged("ends early");
    const std::size_t strings = table->position();
    // Offsets count from the start of the texts. The search for the closing zero stops at the end
    // of the texts, so an unterminated one is cut there and does not run on into other bytes.
    auto text = [&](std::int32_t offset) {
      if (offset < 0 || offset >= strings_size) table->Damaged("names a text past its end");
      const auto* begin = reinterpret_cast<const char*>(bytes_.data() + strings + static_cast<std::size_t>(offset));
      return std::string(begin, std::find(begin, begin + (strings_size - offset), '\0'));
    };
    std::string registry, encoding;
    // Each name is looked up, so a bad name offset fails the parse even for a property we do not
    // use. A value is an offset only when the property is a string.
    for (const Property& p : properties) {
      const std::string name = text(p.name);
      if (name == "CHARSET_REGISTRY" && p.is_string) registry = text(p.value);
      if (name == "CHARSET_ENCODING" && p.is_string) encoding = text(p.value);
    }
    if (!registry.empty()) font.charset = registry + "-" + encoding;
  }

  // The font's ascent and descent and its narrowest and widest advance: from the accelerators,
  // or, when it has none, from the glyphs' own metrics.
  void ReadAccelerators(PcfFont& font) {
    // The BDF accelerators are preferred when a font has both tables.
    auto table = Table(kBdfAccelerators, "accelerators");
    if (!table) table = Table(kAccelerators, "accelerators");
    if (!table) return;
    const std::uint32_t format = table->format() & kFormatMask;
    if (format != kDefaultFormat && format != kAcceleratorsWithInkBounds) table->Damaged("has an unknown format");
    table->Skip(8);  // the flags: no overlap, constant metrics, and so on
    font.ascent = table->I32();
    font.descent = table->I32();
    table->I32();  // the most overlap
    // The bounds are full 12-byte records in both layouts; the 0x100 bit does not mean compressed
    // here.
    const Metrics min_bounds = ReadMetrics(*table, false);
    const Metrics max_bounds = ReadMetrics(*table, false);
    if (format == kAcceleratorsWithInkBounds) table->Skip(2 * 12);  // the bounds of the ink, not needed
    font.min_width = min_bounds.width;
    font.max_width = max_bounds.width;
    // Keeps ReadEncodings from replacing these values with ones worked out from the glyphs.
    has_accelerators_ = true;
  }

  std::vector<Metrics> ReadAllMetrics() const {
    TableReader table = NeededTable(kMetrics, "metrics");
    const std::uint32_t format = table.format() & kFormatMask;
    if (format != kDefaultFormat && format != kCompressedMetrics) table.Damaged("has an unknown format");
    const bool compressed = format == kCompressedMetrics;
    // The count itself is narrower in the compressed layout: 16 bits instead of 32.
    const std::int32_t count = compressed ? table.I16() : table.I32();
    if (count < 1 || static_cast<std::size_t>(count) > table.left() / (compressed ? 5 : 12)) {
      table.Damaged("says it has " + std::to_string(count) + " glyphs");
    }
    std::vector<Metrics> metrics;
    for (std::int32_t i = 0; i < count; ++i) {
      const Metrics m = ReadMetrics(table, compressed);
      // ReadBitmaps casts both differences to size_t, where a negative one would become enormous.
      // Zero is allowed and gives a glyph without pixels.
      if (m.right_bearing < m.left_bearing || m.ascent + m.descent < 0) table.Damaged("has a glyph of negative size");
      metrics.push_back(m);
    }
    return metrics;
  }

  // Each glyph's rows, unpadded and turned into bit 7 leftmost.
  std::vector<Bytes> ReadBitmaps(const std::vector<Metrics>& metrics) const {
    TableReader table = NeededTable(kBitmaps, "bitmaps");
    const std::uint32_t format = table.format();
    if ((format & kFormatMask) != kDefaultFormat) table.Damaged("has an unknown format");
    // Glyph number i means the same glyph in both tables, so the counts must agree before the two
    // are indexed together.
    const std::int32_t count = table.I32();
    if (count < 0 || static_cast<std::size_t>(count) != metrics.size()) {
      table.Damaged("has " + std::to_string(count) + " glyphs and the metrics " + std::to_string(metrics.size()));
    }
    std::vector<std::size_t> offsets;
    // Converted by way of uint32_t so that a large offset stays positive; whether it lies inside
    // the data is checked per glyph below.
    for (std::int32_t i = 0; i < count; ++i) offsets.push_back(static_cast<std::uint32_t>(table.I32()));
    // The table gives the data's size for each of the four row paddings; the one that matches this
    // font's padding is the length of the data that follows.
    std::int32_t sizes[4];
    for (std::int32_t& size : sizes) size = table.I32();
    const std::uint32_t pad_index = format & kGlyphPadMask;
    const std::int32_t data_size = sizes[pad_index];
    if (data_size < 0 || static_cast<std::size_t>(data_size) > table.left()) table.Damaged("ends early");
    // A copy, because the bytes are reordered in place below while bytes_ is const.
    Bytes data(bytes_.begin() + static_cast<std::ptrdiff_t>(table.position()),
               bytes_.begin() + static_cast<std::ptrdiff_t>(table.position() + static_cast<std::size_t>(data_size)));

    // Into the most significant bit first, and the bytes of each scan unit in that order too.
    const bool msb_bit_first = (format & kMostSignificantBitFirst) != 0;
    const bool msb_byte_first = (format & kMostSignificantByteFirst) != 0;
    if (!msb_bit_first) {
      for (std::uint8_t& byte : data) {
        std::uint8_t reversed = 0;
        // Mirrors the byte: bit 0 moves to bit 7, so 0x06 becomes 0x60.
        for (int bit = 0; bit < 8; ++bit) reversed = static_cast<std::uint8_t>(reversed | (((byte >> bit) & 1) << (7 - bit)));
        byte = reversed;
      }
    }
    // The two bits hold a power of two: 0, 1, 2, 3 stand for units of 1, 2, 4 and 8 bytes.
    const std::size_t unit = std::size_t{1} << ((format & kScanUnitMask) >> 4);
    // When bit and byte order agree, the bytes already run from left to right. When they differ,
    // each unit is turned round: with four-byte units, bytes 0 1 2 3 become 3 2 1 0.
    if (msb_bit_first != msb_byte_first && unit > 1) {
      if (data.size() % unit != 0) table.Damaged("has a bitmap that is not whole scan units");
      for (std::size_t i = 0; i < data.size(); i += unit) {
        for (std::size_t k = 0; k < unit / 2; ++k) std::swap(data[i + k], data[i + unit - 1 - k]);
      }
    }

    const std::size_t pad = std::size_t{1} << pad_index;
    std::vector<Bytes> bitmaps;
    for (std::size_t g = 0; g < metrics.size(); ++g) {
      const Metrics& m = metrics[g];
      const auto bits = static_cast<std::size_t>(m.right_bearing - m.left_bearing);
      const std::size_t row_bytes = (bits + 7) / 8;
      // Rounds the row up to the padding: a glyph 8 pixels wide has one byte of pixels, but with a
      // padding of 4 its rows lie (1 + 3) / 4 * 4 = 4 bytes apart.
      const std::size_t stride = (row_bytes + pad - 1) / pad * pad;
      const auto height = static_cast<std::size_t>(m.ascent + m.descent);
      // The offset is tested first, so the subtraction after it cannot wrap below zero.
      if (offsets[g] > data.size() || stride * height > data.size() - offsets[g]) {
        table.Damaged("has a glyph past its end");
      }
      Bytes rows;
      for (std::size_t row = 0; row < height; ++row) {
        const auto from = data.begin() + static_cast<std::ptrdiff_t>(offsets[g] + row * stride);
        // Drops the padding, leaving the row length that PcfGlyph::RowBytes() counts on.
        rows.insert(rows.end(), from, from + static_cast<std::ptrdiff_t>(row_bytes));
      }
      bitmaps.push_back(std::move(rows));
    }
    return bitmaps;
  }

  // Joins each character code to its metrics and bitmap through the glyph index, and fills in the
  // font's overall sizes when no accelerators gave them.
  void ReadEncodings(PcfFont& font, const std::vector<Metrics>& metrics, const std::vector<Bytes>& bitmaps) const {
    TableReader table = NeededTable(kBdfEncodings, "encodings");
    if ((table.format() & kFormatMask) != kDefaultFormat) table.Damaged("has an unknown format");
    const int min_byte2 = table.I16();
    const int max_byte2 = table.I16();
    const int min_byte1 = table.I16();
    const int max_byte1 = table.I16();
    table.I16();  // the default character
    // These limits keep every code within 16 bits and the ranges non-empty.
    if (min_byte2 < 0 || max_byte2 > 255 || min_byte2 > max_byte2 || min_byte1 < 0 || max_byte1 > 255 ||
        min_byte1 > max_byte1) {
      table.Damaged("has codes outside 0..0xFFFF");
    }
    for (int byte1 = min_byte1; byte1 <= max_byte1; ++byte1) {
      for (int byte2 = min_byte2; byte2 <= max_byte2; ++byte2) {
        // The table is a grid with byte1 as the row and byte2 as the column. The index is read
        // before anything is skipped, or all later codes would shift.
        const std::uint16_t index = table.U16();
        if (index == kNoGlyph) continue;
        if (index >= metrics.size()) table.Damaged("names a glyph the font does not have");
        const Metrics& m = metrics[index];
        PcfGlyph glyph{m.left_bearing, m.right_bearing, m.width, m.ascent, m.descent, bitmaps[index]};
        // The code is byte1 above byte2: 0x25 and 0x88 make 0x2588. Codes that share an index each
        // get their own copy of the glyph.
        font.glyphs.emplace(static_cast<char32_t>(byte1 << 8 | byte2), std::move(glyph));
      }
    }
    if (!has_accelerators_) {
      bool first = true;
      // Goes over all metrics, also those of glyphs no code names. ReadAllMetrics rejects an empty
      // table, so the values do get set.
      for (const Metrics& m : metrics) {
        font.ascent = first ? m.ascent : std::max(font.ascent, m.ascent);
        font.descent = first ? m.descent : std::max(font.descent, m.descent);
        font.min_width = first ? m.width : std::min(font.min_width, m.width);
        font.max_width = first ? m.width : std::max(font.max_width, m.width);
        first = false;
      }
    }
  }

  const Bytes& bytes_;
  std::map<std::uint32_t, TableEntry> tables_;
  bool has_accelerators_ = false;
};

}  // namespace

std::vector<std::uint8_t> ReadMaybeGzipFile(const std::filesystem::path& path) {
  // gzopen can fail without setting errno when memory runs out; clearing it first lets the message
  // tell the two cases apart.
  errno = 0;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw FontError(path.string() + ": cannot be opened: " + (errno != 0 ? std::strerror(errno) : "out of memory"));
  }
  Bytes bytes;
  std::uint8_t chunk[16384];
  // gzread gives 0 at the end and a negative number on an error, and passes a file that is not
  // gzip'd through unchanged.
  int read = 0;
  while ((read = gzread(file, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + read);
  int error = Z_OK;
  // Must be asked before gzclose, which frees the state it reads.
  gzerror(file, &error);
  // Saved because closing the file may change errno before the message is made.
  const int saved_errno = errno;
  // Closed before the checks, so their throws do not leave the file open.
  const int closed = gzclose(file);
  if (read < 0 || (error != Z_OK && error != Z_STREAM_END)) {
    if (error == Z_ERRNO) throw FontError(path.string() + ": cannot be read: " + std::strerror(saved_errno));
    if (error == Z_BUF_ERROR) throw FontError(path.string() + ": is damaged: its compressed data ends early");
    if (error == Z_DATA_ERROR) throw FontError(path.string() + ": is damaged: its compressed data is broken");
    throw FontError(path.string() + ": cannot be read (zlib error " + std::to_string(error) + ")");
  }
  // A stream that ends without its gzip trailer is found only here.
  if (closed == Z_BUF_ERROR) throw FontError(path.string() + ": is damaged: its compressed data ends early");
  if (closed != Z_OK) throw FontError(path.string() + ": cannot be read to its end");
  return bytes;
}

PcfFont ParsePcfFont(const std::vector<std::uint8_t>& bytes) { return PcfParser(bytes).Parse(); }

PcfFont ReadPcfFont(const std::filesystem::path& path) {
  // Outside the try because its errors already carry the path.
  const Bytes bytes = ReadMaybeGzipFile(path);
  try {
    return ParsePcfFont(bytes);
  } catch (const FontError&) {
    // Caught first because a FontError is a std::exception too, and the handler below would add
    // the path to it.
    throw;
  } catch (const std::exception& e) {
    throw FontError(path.string() + ": " + e.what());
  }
}

}  // namespace tipsnake::font
