#pragma once
#include <cstdint>
#include <string_view>

#include "dos/heap.h"
#include "dos/machine.h"

namespace tipsnake {

// The archive of full-screen pictures: a plain run of pictures, each a 768-byte palette block
// (256 entries of red, green, blue) followed by 64000 pixels in the screen's layout.
inline constexpr std::string_view kPictureArchiveName = "zuvuri.gfx";
inline constexpr std::uint32_t kPicturePaletteBytes = 768;
inline constexpr std::uint32_t kPicturePixelBytes = 64000;
inline constexpr std::uint32_t kPictureBytes = kPicturePaletteBytes + kPicturePixelBytes;
// Only entries 0..254 of a palette block are read; entry 255 is always loaded black.
inline constexpr std::uint32_t kPicturePaletteBytesRead = 765;
// WorkPicture and BackgroundCopy are one byte longer than a picture; that byte is never used.
inline constexpr std::uint32_t kPictureBufferBytes = 64001;

// The selected picture and the two full-frame off-screen buffers.
struct PictureBuffers {
  // Where the selected picture starts in the archive; picture 0 until the first selection.
  std::uint32_t PictureOffset = 0;
  // Receives the pixels of archive pictures.
  HeapBlock WorkPicture;
  // The background of the current screen, from which sprites and the snake's tail are put back.
  HeapBlock BackgroundCopy;
};

enum class PictureDestination { kScreen, kBackgroundCopy };

void SelectPicture(PictureBuffers& pictures, std::uint16_t n);
// Reads the selected picture's palette entries 0..254 with one seek and one block read, then
// writes entries 0..255 to the DAC in order, 255 as black. No retrace wait.
void LoadPicturePalette(Machine& machine, const PictureBuffers& pictures, std::string_view fileName);
// Reads the selected picture's 64000 pixels into WorkPicture with one seek and one block read.
void LoadPicturePixels(Machine& machine, const PictureBuffers& pictures, std::string_view fileName);
// Copies the first 64000 bytes of WorkPicture to the screen or to BackgroundCopy.
void ShowWorkPicture(Machine& machine, const PictureBuffers& pictures, PictureDestination destination);

void AllocWorkPicture(Machine& machine, PictureBuffers& pictures);
void FreeWorkPicture(Machine& machine, PictureBuffers& pictures);
void AllocBackgroundCopy(Machine& machine, PictureBuffers& pictures);
void FreeBackgroundCopy(Machine& machine, PictureBuffers& pictures);

}  // namespace tipsnake
