/*
 * Wraps stdio and POSIX calls in functions that report failure through their return value.
 * Whole-file reads open the file through File but measure it through a second handle in
 * GetFileLength, so size and bytes come from separate opens. Creating, deleting and testing for
 * use walk a tree by recursion. No state is kept here, but relative paths depend on the current
 * directory held by the path utilities.
 */
#include "files/FileUtilities.h"

#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "core/Logging.h"
#include "files/File.h"
#include "files/PathUtilities.h"
#include "platform/PlatformServices.h"
#include "strings/StringUtilities.h"

namespace {

// The empty test comes first because name[0] and back() need a character. "Build.TMP" is ignored
// through its last four characters, "tmp" is not.
bool IsIgnoredName(const std::string& name) {
  if (name.empty() || name[0] == '.') return true;
  if (StrICmp(name.c_str(), "cvs") == 0) return true;
  if (name.back() == '~') return true;
  return name.size() >= 4 && StrICmp(name.c_str() + name.size() - 4, ".tmp") == 0;
}

std::string EnsureFolder(const std::string& folder) {
  if (folder.empty()) return std::string();
  if (DirectoryExists(folder) || CreateDirectoryRecursive(folder)) return folder;
  return std::string();
}

}  // namespace

// A result of 0 means an empty file or one that could not be measured. ReadStringFromFile tells
// the two apart by opening the file first.
int64_t GetFileLength(const std::string& path) {
  FILE* file = fopen(MakeAbsolutePath(path).c_str(), "rb");
  if (file == nullptr) return 0;
  int64_t length = 0;
  if (fseek(file, 0, SEEK_END) == 0) length = ftell(file);
  fclose(file);
  // ftell reports failure as -1, which becomes 0 here.
  return length < 0 ? 0 : length;
}

bool ReadStringFromFile(std::string* out, const std::string& path) {
  File file;
  if (!file.Open(path, File::kReadPermission)) return false;
  const int64_t length = GetFileLength(path);
  // File::Read takes its count as an int, so 0x7fffffff bytes is the most one call can ask for.
  if (length < 0 || length > 0x7fffffff) {
    out->clear();
    return false;
  }
  out->resize(static_cast<size_t>(length));
  const int read = length == 0 ? 0 : file.Read(0, out->data(), static_cast<int>(length));
  if (read != length) {
    out->clear();
    return false;
  }
  return true;
}

bool ReadFromFile(const std::string& path, void* buffer, int length) {
  File file;
  if (!file.Open(path, File::kReadPermission)) return false;
  // Checked before reading, so a file that is too short leaves the buffer untouched.
  if (GetFileLength(path) < length) return false;
  return file.Read(0, buffer, length) == length;
}

bool WriteBytesToFile(const void* data, int length, const std::string& path) {
  File file;
  if (!file.Open(path, File::kWritePermission)) return false;
  const bool written = file.Write(data, length);
  // Close stands first so that it runs even after a failed write.
  return file.Close() && written;
}

bool FileExists(const std::string& path) {
  struct stat status;
  // stat follows symbolic links: a link to a regular file counts as one, a dangling link does not
  // exist.
  return stat(MakeAbsolutePath(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat status;
  return stat(MakeAbsolutePath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool CreateDirectory(const std::string& path) {
  if (FileExists(path)) return false;
  if (DirectoryExists(path)) return true;
  // mkdir makes one level, so the parent must exist already. The process umask can take bits away
  // from 0755.
  return mkdir(MakeAbsolutePath(path).c_str(), 0755) == 0;
}

// Climbs until a parent exists, then creates on the way back. With only "a" present, "a/b/c"
// recurses into "a/b", makes that, then makes "a/b/c".
bool CreateDirectoryRecursive(const std::string& path) {
  const std::string parent = PathParentFolder(path);
  if (DirectoryExists(parent)) {
    if (DirectoryExists(path)) return true;
    if (FileExists(path)) return false;
    return CreateDirectory(path);
  }
  const size_t slash = path.rfind('/');
  // Without a slash the parent was "", which resolves to the current directory; when that is
  // missing there is nothing left to climb to.
  if (slash == std::string::npos) return false;
  return CreateDirectoryRecursive(path.substr(0, slash)) && CreateDirectory(path);
}

bool DeleteFileOrDirectory(const std::string& path) {
  const std::string absolute = MakeAbsolutePath(path);
  struct stat status;
  if (lstat(absolute.c_str(), &status) != 0) return false;
  if (!S_ISDIR(status.st_mode)) return unlink(absolute.c_str()) == 0;
  DIR* directory = opendir(absolute.c_str());
  if (directory == nullptr) return false;
  bool deleted = true;
  while (dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    // Following these two would lead the recursion back into this folder or up into its parent.
    if (name == "." || name == "..") continue;
    if (!DeleteFileOrDirectory(JoinPath(absolute, name))) {
      // The first failure ends the walk; entries already removed stay removed.
      deleted = false;
      break;
    }
  }
  closedir(directory);
  // rmdir accepts an empty directory only, so the contents have to go first.
  return deleted && rmdir(absolute.c_str()) == 0;
}

bool ListFolderContents(const std::string& path, std::set<std::string>& out) {
  DIR* directory = opendir(MakeAbsolutePath(path).c_str());
  if (directory == nullptr) return false;
  while (dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || IsIgnoredName(name)) continue;
    // Joined to the path as given, so a relative folder yields relative entries. Earlier contents
    // of out are kept.
    out.insert(JoinPath(path, name));
  }
  closedir(directory);
  return true;
}

bool IsFileOrDirectoryInUse(const std::string& path) {
  if (DirectoryExists(path)) {
    std::set<std::string> entries;
    ListFolderContents(path, entries);
    for (const std::string& entry : entries)
      if (IsFileOrDirectoryInUse(entry)) return true;
    return false;
  }
  if (!FileExists(path)) return false;
  FILE* file = fopen(MakeAbsolutePath(path).c_str(), "rb");
  if (file == nullptr) {
    LogError("Failed to open file at path: " + path);
    return true;
  }
  const int descriptor = fileno(file);
  // LOCK_NB makes flock fail at once instead of waiting for the holder. The lock belongs to this
  // fresh open, so one held through another open in the same process conflicts too.
  const bool locked = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
  if (!locked) flock(descriptor, LOCK_UN);
  fclose(file);
  return locked;
}

std::string GetDataFolder() { return JoinPath(GetAppBundlePath(), "Data"); }

std::string GetStreamingAssetsFolder() { return JoinPath(GetDataFolder(), "Raw"); }

std::string GetPersistentDataPath() { return EnsureFolder(GetPersistentDataFolder()); }

std::string GetTemporaryCachePath() { return EnsureFolder(GetUserCachesFolder()); }
