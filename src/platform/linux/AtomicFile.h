// Whole-file replacement for the stores that keep one file each: the bytes go to a temporary
// file beside the target, are flushed to disk and renamed over it, so a reader sees the old file
// or the new one, never a part, also while other processes (two players on one home) replace
// the same file. The file is readable by the owner only.
#pragma once

#include <string>

// False, with the failing step in error (when given), when any step fails; the old file then
// stays as it was.
bool WriteFileAtomically(const std::string& path, const std::string& bytes,
                         std::string* error = nullptr);
// The temporary file this process writes path through: one name for each process, since two
// writing through one file would leave a part of the other's bytes, or none, as the file.
std::string TemporaryPathBeside(const std::string& path);
// The whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* bytes);
