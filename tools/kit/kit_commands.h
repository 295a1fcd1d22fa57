#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "data_set.h"

namespace tipsnake::kit {

// Our whole data set, made from the sources of this folder.
DataSet BuildDataSet();

// tipsnake-kit build DIR: writes the five data files.
void BuildCommand(const std::filesystem::path& folder);
// tipsnake-kit unpack DIR OUT: every picture, sprite, sound and the document as files an image
// editor, an audio editor and a text editor open, plus previews in the palettes the game uses.
void UnpackCommand(const std::filesystem::path& folder, const std::filesystem::path& out, std::vector<std::string>& notes);
// tipsnake-kit pack OUT DIR: the five data files back from what unpack wrote.
void PackCommand(const std::filesystem::path& out, const std::filesystem::path& folder, std::vector<std::string>& notes);

// The names of the unpacked files.
std::string PictureFileName(int picture);         // picture0.png .. picture7.png
std::string PicturePreviewFileName(int picture);  // picture0_preview.png, picture6_preview.png
std::string SpriteFileName(int block);            // sprite1.png .. sprite8.png
std::string SoundFileName(int slot);              // sound1.wav .. sound6.wav
inline constexpr const char* kLogoImageName = "logo.png";
inline constexpr const char* kDocumentTextName = "document.txt";
inline constexpr const char* kExitScreenPreviewName = "exit_screen_preview.png";
inline constexpr const char* kPlayScenePreviewName = "play_scene_preview.png";

}  // namespace tipsnake::kit
