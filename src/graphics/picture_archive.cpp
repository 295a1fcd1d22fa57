/*
 * Reads full-screen pictures from an archive file and passes them through an off-screen buffer to
 * the screen or the background copy. SelectPicture sets the offset that both loaders seek to, so
 * it comes first, and WorkPicture has to be allocated before pixels are loaded or shown. Palette
 * and pixels load separately, which lets a caller prepare the pixels while the DAC still holds
 * other colours.
 */
#include "graphics/picture_archive.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "dos/dos_files.h"
#include "graphics/vga_primitives.h"

namespace tipsnake {

namespace {

std::span<std::uint8_t> PicturePixelsOf(Machine& machine, const HeapBlock& buffer, const char* what) {
  // An unallocated buffer stops here with an exception, before the callers open a file or copy a
  // byte.
  if (!buffer.Allocated()) throw std::logic_error(std::string(what) + " is not allocated");
  // Cuts the 64001-byte buffer to 64000, so a block read of this span asks for exactly one
  // picture's pixels.
  return machine.Bytes(buffer).first(kPicturePixelBytes);
}

}  // namespace

void SelectPicture(PictureBuffers& pictures, std::uint16_t n) {
  // Widened to 32 bits before multiplying because offsets soon outgrow 16 bits: picture 2 starts
  // at 2 * 64000 + 2 * 768 = 129536.
  pictures.PictureOffset = std::uint32_t{n} * kPicturePixelBytes + std::uint32_t{n} * kPicturePaletteBytes;
}

void LoadPicturePalette(Machine& machine, const PictureBuffers& pictures, std::string_view fileName) {
  std::array<std::uint8_t, kPicturePaletteBytesRead> block{};
  BinaryFileReader file(machine.files(), fileName, "LoadPicturePalette");
  file.Seek(pictures.PictureOffset);
  file.BlockRead(block);
  file.Close();
  // The block holds 255 triples, so the last one, entry 254, uses bytes 762..764.
  for (std::size_t i = 0; i < 255; ++i) {
    SetPaletteEntry(machine, static_cast<std::uint8_t>(i), block[3 * i], block[3 * i + 1], block[3 * i + 2]);
  }
  SetPaletteEntry(machine, 255, 0, 0, 0);
}

void LoadPicturePixels(Machine& machine, const PictureBuffers& pictures, std::string_view fileName) {
  const std::span<std::uint8_t> pixels = PicturePixelsOf(machine, pictures.WorkPicture, "WorkPicture");
  BinaryFileReader file(machine.files(), fileName, "LoadPicturePixels");
  // Skips the full 768-byte palette block, including the three bytes the palette loader leaves
  // unread.
  file.Seek(pictures.PictureOffset + kPicturePaletteBytes);
  file.BlockRead(pixels);
  file.Close();
}

void ShowWorkPicture(Machine& machine, const PictureBuffers& pictures, PictureDestination destination) {
  const std::span<std::uint8_t> from = PicturePixelsOf(machine, pictures.WorkPicture, "WorkPicture");
  const std::span<std::uint8_t> to = destination == PictureDestination::kScreen
                                         ? machine.DisplayWindow().first(kPicturePixelBytes)
                                         : PicturePixelsOf(machine, pictures.BackgroundCopy, "BackgroundCopy");
  std::copy(from.begin(), from.end(), to.begin());
}

void AllocWorkPicture(Machine& machine, PictureBuffers& pictures) {
  pictures.WorkPicture = machine.heap().Allocate(kPictureBufferBytes, "AllocWorkPicture");
}

void FreeWorkPicture(Machine& machine, PictureBuffers& pictures) { machine.heap().Release(pictures.WorkPicture); }

void AllocBackgroundCopy(Machine& machine, PictureBuffers& pictures) {
  pictures.BackgroundCopy = machine.heap().Allocate(kPictureBufferBytes, "AllocBackgroundCopy");
}

void FreeBackgroundCopy(Machine& machine, PictureBuffers& pictures) { machine.heap().Release(pictures.BackgroundCopy); }

}  // namespace tipsnake
