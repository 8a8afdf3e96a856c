// Whole-file reads and writes, directory tests, creation, listing and deletion, and the
// application's well-known folders. Every path goes through MakeAbsolutePath first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

int64_t GetFileLength(const std::string& path);  // bytes; 0 when it cannot be opened
// The whole file into out; false (out emptied) when it cannot be opened or not all was read.
bool ReadStringFromFile(std::string* out, const std::string& path);
// True when the file holds at least length bytes and exactly length were read from its start.
bool ReadFromFile(const std::string& path, void* buffer, int length);
// Creates or truncates the file; true when all bytes were written and the file was closed.
bool WriteBytesToFile(const void* data, int length, const std::string& path);

bool FileExists(const std::string& path);       // a regular file
bool DirectoryExists(const std::string& path);  // a directory
// True when the directory exists or was made (0755); false when a regular file has the name.
bool CreateDirectory(const std::string& path);
// Creates the missing parent folders too.
bool CreateDirectoryRecursive(const std::string& path);
// Removes a file, or a directory with everything below it. Symbolic links are removed, never
// followed. A missing path is a failure.
bool DeleteFileOrDirectory(const std::string& path);
// Adds JoinPath(path, name) of each entry to out, leaving out ".", "..", names starting with
// ".", "cvs" in any case, names ending in "~" and names of 4 or more characters ending in ".tmp"
// in any case. False when the folder cannot be opened.
bool ListFolderContents(const std::string& path, std::set<std::string>& out);
// A file is in use when it cannot be opened for reading or another holder has an advisory lock
// on it; a folder when any file below it is.
bool IsFileOrDirectoryInUse(const std::string& path);

// Well-known folders.
std::string GetDataFolder();             // the bundle's "Data"
std::string GetStreamingAssetsFolder();  // "Raw" inside the data folder
// The documents folder (persistent data) and the caches folder (temporary cache), created when
// missing; "" when the platform has none or it cannot be created.
std::string GetPersistentDataPath();
std::string GetTemporaryCachePath();
