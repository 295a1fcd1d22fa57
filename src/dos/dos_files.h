#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tipsnake {

// The run-time error number for a failed system call, by its errno:
// ENOENT 2 (file not found); ENOTDIR 3 (path not found); EMFILE and ENFILE 4 (too many open files);
// EACCES, EPERM, EROFS and EISDIR 5 (file access denied); anything else the given fallback
// (100 disk read error for reads, 101 disk write error for writes, ENOSPC and EIO included).
int RunTimeErrorForErrno(int error, int fallback);

// The program's files, all in one folder (the current directory of the game), found by their
// names in any case, as DOS finds them (dos_names.h).
class DosFiles {
 public:
  explicit DosFiles(std::filesystem::path folder = ".") : folder_(std::move(folder)) {}
  // The file `name` finds in the folder: the one of that name in any case, else the name as
  // given (a new file is made so). Where several differ only in case, the choice is noted.
  std::filesystem::path PathOf(std::string_view name) const;
  const std::filesystem::path& Folder() const { return folder_; }
  // One line for each name that found several files differing only in case, saying which was
  // used and which ignored; each once, in the order they were met.
  const std::vector<std::string>& NameChoices() const { return nameChoices_; }

  // Opens the named file for reading and closes it again, reporting nothing: true when both
  // worked and the name is not empty. Changes nothing on disk.
  bool FileExists(std::string_view name) const;

  // Writes up to `count` bytes to an open file as write(2) does: the number written, or -1 with
  // errno set. Every file the game writes goes through it. It is write(2) itself unless another
  // writer was put in, which is how the tests play a full disk or a crash in the middle of
  // writing the high-score table.
  using BlockWriter = std::function<long(int fd, const void* bytes, std::size_t count)>;
  void SetBlockWriter(BlockWriter writer) { writer_ = std::move(writer); }
  long WriteBlock(int fd, const void* bytes, std::size_t count) const;

 private:
  std::filesystem::path folder_;
  BlockWriter writer_;
  mutable std::vector<std::string> nameChoices_;
};

// A binary file opened for reading with a record size of one byte. Every failure stops the
// program with a run-time error named after `who`.
class BinaryFileReader {
 public:
  BinaryFileReader(const DosFiles& files, std::string_view name, std::string who);
  ~BinaryFileReader();
  BinaryFileReader(const BinaryFileReader&) = delete;
  BinaryFileReader& operator=(const BinaryFileReader&) = delete;

  void Seek(std::uint32_t position);
  // Reads exactly bytes.size() bytes; a file that ends sooner is run-time error 100.
  void BlockRead(std::span<std::uint8_t> bytes);
  std::uint64_t Size() const;
  void Close();

 private:
  std::FILE* file_ = nullptr;
  std::string who_;
};

// A text file read one character at a time. Past its end every read gives 26 (Ctrl-Z), the
// character that marks the end of a DOS text file.
class TextFileReader {
 public:
  static constexpr std::uint8_t kEndOfFile = 26;
  TextFileReader(const DosFiles& files, std::string_view name, std::string who);
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  std::uint8_t ReadCharacter();
  std::uint8_t PeekCharacter();
  // True at the physical end of the file or at a Ctrl-Z.
  bool AtEnd();
  void Close();

 private:
  std::FILE* file_ = nullptr;
  std::string who_;
};

}  // namespace tipsnake
