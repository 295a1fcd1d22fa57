#pragma once
#include <string>
#include <string_view>

#include "dos/dos_files.h"

namespace tipsnake {

// Replaces the named file of the game's folder with `bytes`, so that at every moment the file is
// either the old one, whole, or the new one, whole: the bytes go to a temporary file beside it
// (the name with the extension .tmp), which is flushed to the disk and then renamed over it. A
// crash, a kill or a full disk while writing leaves the old file as it was.
//
// An existing file that may not be written (write-protected, or a folder) is left alone, as DOS
// would refuse to rewrite it. Every failure stops the program with the run-time error of the
// system's errno, named after `who`:
//   ENOENT                          3  path not found (the folder is gone)
//   ENOTDIR                         3  path not found
//   EMFILE, ENFILE                  4  too many open files
//   EACCES, EPERM, EROFS, EISDIR    5  file access denied
//   anything else (ENOSPC, EDQUOT, EFBIG, EIO, ...)  101  disk write error
void ReplaceFile(const DosFiles& files, std::string_view name, std::string_view bytes, const std::string& who);

}  // namespace tipsnake
