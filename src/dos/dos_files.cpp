#include "dos/dos_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "dos/dos_names.h"
#include "dos/run_time_error.h"

namespace tipsnake {

int RunTimeErrorForErrno(int error, int fallback) {
  switch (error) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kErrorFileAccessDenied;
    default: return fallback;
  }
}

namespace {

std::FILE* OpenForReading(const DosFiles& files, std::string_view name, const std::string& who) {
  // An empty name would otherwise resolve to the folder itself and give error 5 instead of 2.
  if (name.empty()) RaiseRunTimeError(kErrorFileNotFound, who);
  const std::filesystem::path path = files.PathOf(name);
  std::error_code ec;
  // On Linux fopen opens a directory for reading and only the first read fails, so directories are
  // turned away here. With `ec` the test does not throw; a missing path falls through to fopen,
  // whose errno picks the error.
  if (std::filesystem::is_directory(path, ec)) RaiseRunTimeError(kErrorFileAccessDenied, who);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) RaiseRunTimeError(RunTimeErrorForErrno(errno, kErrorDiskReadError), who);
  return file;
}

}  // namespace

std::filesystem::path DosFiles::PathOf(std::string_view name) const {
  const DosNameMatch match = FindDosName(folder_, name);
  if (!match.ignored.empty()) {
    std::string line = DosNameChoiceLine(folder_, match);
    if (std::find(nameChoices_.begin(), nameChoices_.end(), line) == nameChoices_.end()) {
      nameChoices_.push_back(std::move(line));
    }
  }
  return folder_ / match.found;
}

bool DosFiles::FileExists(std::string_view name) const {
  if (name.empty()) return false;
  const std::filesystem::path path = PathOf(name);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  return std::fclose(file) == 0;
}

long DosFiles::WriteBlock(int fd, const void* bytes, std::size_t count) const {
  if (writer_) return writer_(fd, bytes, count);
  return static_cast<long>(::write(fd, bytes, count));
}

// `file_` is declared before `who_` and so initialised first: OpenForReading still sees the name
// before it is moved.
BinaryFileReader::BinaryFileReader(const DosFiles& files, std::string_view name, std::string who)
    : file_(OpenForReading(files, name, who)), who_(std::move(who)) {}

BinaryFileReader::~BinaryFileReader() {
  if (file_) std::fclose(file_);
}

// Seeking past the end succeeds; the next BlockRead then fails with error 100.
void BinaryFileReader::Seek(std::uint32_t position) {
  if (std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0) {
    RaiseRunTimeError(RunTimeErrorForErrno(errno, kErrorDiskReadError), who_);
  }
}

void BinaryFileReader::BlockRead(std::span<std::uint8_t> bytes) {
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file_);
  if (got != bytes.size()) {
    // A short read without a stream error is the end of the file, which sets no errno, so errno is
    // consulted only after ferror.
    const int error = std::ferror(file_) ? RunTimeErrorForErrno(errno, kErrorDiskReadError) : kErrorDiskReadError;
    RaiseRunTimeError(error, who_);
  }
}

// Puts the read position back afterwards, so it can be called between reads; a size that cannot be
// told is 0.
std::uint64_t BinaryFileReader::Size() const {
  const long here = std::ftell(file_);
  std::fseek(file_, 0, SEEK_END);
  const long size = std::ftell(file_);
  std::fseek(file_, here, SEEK_SET);
  return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

void BinaryFileReader::Close() {
  if (!file_) return;
  const int result = std::fclose(file_);
  // Cleared before raising, or the destructor would close the stream again.
  file_ = nullptr;
  if (result != 0) RaiseRunTimeError(RunTimeErrorForErrno(errno, kErrorDiskReadError), who_);
}

TextFileReader::TextFileReader(const DosFiles& files, std::string_view name, std::string who)
    : file_(OpenForReading(files, name, who)), who_(std::move(who)) {}

TextFileReader::~TextFileReader() {
  if (file_) std::fclose(file_);
}

std::uint8_t TextFileReader::ReadCharacter() {
  const int c = std::fgetc(file_);
  if (c == EOF) {
    if (std::ferror(file_)) RaiseRunTimeError(RunTimeErrorForErrno(errno, kErrorDiskReadError), who_);
    return kEndOfFile;
  }
  return static_cast<std::uint8_t>(c);
}

// The byte goes back to the stream, so the next ReadCharacter returns it. A Ctrl-Z in the file
// gives the same 26 as the physical end, though ReadCharacter can still read on beyond it.
std::uint8_t TextFileReader::PeekCharacter() {
  const int c = std::fgetc(file_);
  if (c == EOF) {
    if (std::ferror(file_)) RaiseRunTimeError(RunTimeErrorForErrno(errno, kErrorDiskReadError), who_);
    return kEndOfFile;
  }
  std::ungetc(c, file_);
  return static_cast<std::uint8_t>(c);
}

bool TextFileReader::AtEnd() { return PeekCharacter() == kEndOfFile; }

void TextFileReader::Close() {
  if (!file_) return;
  const int result = std::fclose(file_);
  file_ = nullptr;
  if (result != 0) RaiseRunTimeError(RunTimeErrorForErrno(errno, kErrorDiskReadError), who_);
}

}  // namespace tipsnake
