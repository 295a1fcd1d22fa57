#include "graphics/picture_archive.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "graphics/vga_primitives.h"
#include "platform/dos_files.h"

namespace tipsnake {

namespace {

std::span<std::uint8_t> PicturePixelsOf(Pc& pc, const HeapBlock& buffer, const char* what) {
  if (!buffer.Allocated()) throw std::logic_error(std::string(what) + " is not allocated");
  return pc.Bytes(buffer).first(kPicturePixelBytes);
}

}  // namespace

void SelectPicture(PictureBuffers& pictures, std::uint16_t n) {
  pictures.PictureOffset = std::uint32_t{n} * kPicturePixelBytes + std::uint32_t{n} * kPicturePaletteBytes;
}

void LoadPicturePalette(Pc& pc, const PictureBuffers& pictures, std::string_view fileName) {
  std::array<std::uint8_t, kPicturePaletteBytesRead> block{};
  BinaryFileReader file(pc.files(), fileName, "LoadPicturePalette");
  file.Seek(pictures.PictureOffset);
  file.BlockRead(block);
  file.Close();
  for (std::size_t i = 0; i < 255; ++i) {
    SetPaletteEntry(pc, static_cast<std::uint8_t>(i), block[3 * i], block[3 * i + 1], block[3 * i + 2]);
  }
  SetPaletteEntry(pc, 255, 0, 0, 0);
}

void LoadPicturePixels(Pc& pc, const PictureBuffers& pictures, std::string_view fileName) {
  const std::span<std::uint8_t> pixels = PicturePixelsOf(pc, pictures.WorkPicture, "WorkPicture");
  BinaryFileReader file(pc.files(), fileName, "LoadPicturePixels");
  file.Seek(pictures.PictureOffset + kPicturePaletteBytes);
  file.BlockRead(pixels);
  file.Close();
}

void ShowWorkPicture(Pc& pc, const PictureBuffers& pictures, PictureDestination destination) {
  const std::span<std::uint8_t> from = PicturePixelsOf(pc, pictures.WorkPicture, "WorkPicture");
  const std::span<std::uint8_t> to = destination == PictureDestination::kScreen
                                         ? pc.DisplayWindow().first(kPicturePixelBytes)
                                         : PicturePixelsOf(pc, pictures.BackgroundCopy, "BackgroundCopy");
  std::copy(from.begin(), from.end(), to.begin());
}

void AllocWorkPicture(Pc& pc, PictureBuffers& pictures) {
  pictures.WorkPicture = pc.heap().Allocate(kPictureBufferBytes, "AllocWorkPicture");
}

void FreeWorkPicture(Pc& pc, PictureBuffers& pictures) { pc.heap().Release(pictures.WorkPicture); }

void AllocBackgroundCopy(Pc& pc, PictureBuffers& pictures) {
  pictures.BackgroundCopy = pc.heap().Allocate(kPictureBufferBytes, "AllocBackgroundCopy");
}

void FreeBackgroundCopy(Pc& pc, PictureBuffers& pictures) { pc.heap().Release(pictures.BackgroundCopy); }

}  // namespace tipsnake
