// Whole-file replacement for the stores that keep one file each: the bytes go to a temporary
// file beside the target, are flushed to disk and renamed over it, so a reader sees the old file
// or the new one, never a part, also while other processes (two players on one home) replace
// the same file. The file is readable by the owner only.
#pragma once

#include <cstddef>
#include <string>

// False, with the failing step in error (when given), when any step fails; the old file then
// stays as it was.
bool WriteFileAtomically(const std::string& path, const std::string& bytes,
                         std::string* error = nullptr);
// The temporary file this process writes path through: one name for each process, since two
// writing through one file would leave a part of the other's bytes, or none, as the file.
std::string TemporaryPathBeside(const std::string& path);
// The whole file; false when it cannot be read. Only a regular file, or a link to one, is read,
// and opening it never waits: a named pipe, a device or a folder at the path reads as nothing.
bool ReadWholeFile(const std::string& path, std::string* bytes);

// The largest file ReadStoreFile takes unless told otherwise: the stores' files hold a few
// kilobytes, so 16 MiB leaves a wide margin and still ends a read promptly.
constexpr size_t kMaxStoreFileBytes = size_t{16} << 20;

// A store's own file, read as ReadWholeFile reads it and at most maxBytes long: anything else at
// the path (a named pipe, a device, a folder, a larger file) is set aside with SetAsideFile, said
// in one warning, and reads as missing, so that the store's next write replaces it and loses
// nothing.
bool ReadStoreFile(const std::string& path, std::string* bytes,
                   size_t maxBytes = kMaxStoreFileBytes);
// Moves what is at path to the first of path + ".unreadable", path + ".unreadable-2", ... at which
// nothing exists, never over anything that does; the name it now has, or "" (errno set) when it
// could not be moved.
std::string SetAsideFile(const std::string& path);
