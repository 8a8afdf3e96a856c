#include "platform/linux/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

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

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes->clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}
