#pragma once
#include <filesystem>

#include "data_set.h"

namespace tipsnake::kit {

// RIFF WAVE files of unsigned 8-bit mono samples.
void WriteWaveFile(const std::filesystem::path& path, const Bytes& samples, int sampleRate);
// The samples of an 8-bit mono PCM wave file; anything else is a KitError.
Bytes ReadWaveFile(const std::filesystem::path& path, int* sampleRate = nullptr);

}  // namespace tipsnake::kit
