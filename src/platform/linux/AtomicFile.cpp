#include "platform/linux/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/Logging.h"

namespace {

std::string AtomicFileFailure(const char* step, const std::string& path) {
  return std::string("cannot ") + step + " " + path + ": " + std::strerror(errno);
}

bool WriteAllBytes(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The temporaries of path that writers killed while writing left behind: those whose process is
// gone, and ".new" alone, the name every process once shared. A running writer keeps its own.
void RemoveStaleTemporaries(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path file(path);
  const std::string prefix = file.filename().string() + ".new";
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string suffix = name.substr(prefix.size());
    bool stale = suffix.empty();
    if (suffix.size() > 1 && suffix[0] == '-' &&
        suffix.find_first_not_of("0123456789", 1) == std::string::npos && suffix.size() < 12) {
      const pid_t writer = static_cast<pid_t>(std::stoll(suffix.substr(1)));
      stale = writer > 0 && kill(writer, 0) != 0 && errno == ESRCH;
    }
    if (stale) unlink(it->path().c_str());
  }
}

}  // namespace

std::string TemporaryPathBeside(const std::string& path) {
  return path + ".new-" + std::to_string(getpid());
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
  const std::string temporary = TemporaryPathBeside(path);
  std::string failure;
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    failure = AtomicFileFailure("create", temporary);
  } else {
    // An earlier file made with wider permissions keeps them through open: narrow them.
    if (fchmod(fd, 0600) != 0) failure = AtomicFileFailure("protect", temporary);
    if (failure.empty() && !WriteAllBytes(fd, bytes))
      failure = AtomicFileFailure("write", temporary);
    if (failure.empty() && fsync(fd) != 0) failure = AtomicFileFailure("flush", temporary);
    if (close(fd) != 0 && failure.empty()) failure = AtomicFileFailure("close", temporary);
    if (failure.empty() && rename(temporary.c_str(), path.c_str()) != 0)
      failure = AtomicFileFailure("replace", path);
    if (!failure.empty()) unlink(temporary.c_str());
  }
  if (failure.empty()) RemoveStaleTemporaries(path);
  if (error != nullptr) *error = failure;
  return failure.empty();
}

namespace {

// What is at the path in a few words, for the line that says why it is not read.
std::string KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Renames from to to unless something exists at to; false with errno EEXIST when it does.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: the name is checked first.
  struct stat existing;
  if (lstat(to.c_str(), &existing) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(from.c_str(), to.c_str()) == 0;
}

void SetAsideAndSay(const std::string& path, const std::string& why) {
  const std::string kept = SetAsideFile(path);
  if (kept.empty())
    LogWarning(path + " is " + why + ": not read, and left in place (" + std::strerror(errno) +
               ")");
  else
    LogWarning(path + " is " + why + ": not read, and set aside as " + kept);
}

enum class FileRead { Read, Unreadable, NotAFile, TooLarge };

FileRead ReadRegularFile(const std::string& path, std::string* bytes, size_t maxBytes,
                         mode_t* mode) {
  bytes->clear();
  // Not blocking: a named pipe would otherwise hold the open until a writer comes.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return FileRead::Unreadable;
  struct stat status;
  if (fstat(fd, &status) != 0) {
    close(fd);
    return FileRead::Unreadable;
  }
  *mode = status.st_mode;
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    return FileRead::NotAFile;
  }
  if (static_cast<uint64_t>(status.st_size) > maxBytes) {
    close(fd);
    return FileRead::TooLarge;
  }
  // The size said is only a hint (a file may grow, and some report none): at most one byte more
  // than the bound is read, which tells a file that is too large.
  char buffer[65536];
  for (;;) {
    const size_t room = maxBytes - bytes->size() + 1;
    const ssize_t n = read(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      bytes->clear();
      return FileRead::Unreadable;
    }
    if (n == 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
    if (bytes->size() > maxBytes) {
      close(fd);
      bytes->clear();
      return FileRead::TooLarge;
    }
  }
  close(fd);
  return FileRead::Read;
}

}  // namespace

std::string SetAsideFile(const std::string& path) {
  const std::string base = path + ".unreadable";
  // Bounded, so that a folder filled with the names cannot hold the caller for ever.
  for (int n = 1; n <= 1000; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    if (RenameWithoutReplacing(path, name)) return name;
    if (errno != EEXIST && errno != ENOTEMPTY) return "";
  }
  errno = EEXIST;
  return "";
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  mode_t mode = 0;
  return ReadRegularFile(path, bytes, std::string().max_size() - 1, &mode) == FileRead::Read;
}

bool ReadStoreFile(const std::string& path, std::string* bytes, size_t maxBytes) {
  mode_t mode = 0;
  switch (ReadRegularFile(path, bytes, maxBytes, &mode)) {
    case FileRead::Read:
      return true;
    case FileRead::Unreadable:
      return false;
    case FileRead::NotAFile:
      SetAsideAndSay(path, KindOf(mode));
      return false;
    case FileRead::TooLarge:
      SetAsideAndSay(path, "larger than " + std::to_string(maxBytes) + " bytes");
      return false;
  }
  return false;
}
