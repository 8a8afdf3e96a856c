/*
 * Reads and writes a file at explicit positions, tracking where it stands so that needless seeks
 * are skipped. Read-only files bypass the stream: large reads go straight to the caller's buffer,
 * small ones come from a read-ahead window. In the other modes a positioned access first seeks,
 * then settles any change between reading and writing. After a failed seek or positioned transfer
 * the tracked position is -1, so the next positioned access seeks afresh.
 */
#include "files/File.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/Logging.h"
#include "core/Thread.h"
#include "files/PathUtilities.h"

namespace {

const char* const kModeStrings[] = {"rb", "wb", "r+b", "ab"};
constexpr int kOpenAttempts = 5;
constexpr double kRetryDelaySeconds = 0.2;

}  // namespace

File::~File() { Close(); }

bool File::Open(const std::string& path, int mode, int options) {
  Close();
  m_Path = path;
  // The mode indexes kModeStrings, so an out-of-range value falls back to reading.
  if (mode < kReadPermission || mode > kAppendPermission) mode = kReadPermission;
  const std::string absolute = MakeAbsolutePath(path);
  for (int attempt = 1;; ++attempt) {
    m_File = fopen(absolute.c_str(), kModeStrings[mode]);
    m_Position = 0;
    m_LastAccess = kNoAccess;
    if (m_File != nullptr) {
      m_ReadOnly = mode == kReadPermission;
      m_AheadStart = 0;
      m_AheadLength = 0;
      // Tracking starts at the existing length: 100 for a 100-byte file.
      if (mode == kAppendPermission) {
        fseek(m_File, 0, SEEK_END);
        m_Position = static_cast<int>(ftell(m_File));
      }
      return true;
    }
    // Five attempts mean at most four waits, 0.8 s in all.
    if ((options & kRetryOnOpenFail) == 0 || attempt == kOpenAttempts) break;
    Thread::Sleep(kRetryDelaySeconds);
  }
  if ((options & kSilentReturnOnOpenFail) == 0) LogError("Failed to open file at path: " + path);
  m_Path.clear();
  return false;
}

bool File::Close() {
  bool closed = true;
  if (m_File != nullptr && fclose(m_File) != 0) {
    LogError("Closing file " + m_Path);
    closed = false;
  }
  m_File = nullptr;
  m_Path.clear();
  m_LastAccess = kNoAccess;
  return closed;
}

bool File::SeekTo(int position) {
  if (position == m_Position) return true;
  if (fseek(m_File, position, SEEK_SET) != 0) {
    m_Position = -1;
    return false;
  }
  m_Position = position;
  // The seek itself separates reads from writes, so SwitchTo need not seek again.
  m_LastAccess = kNoAccess;
  return true;
}

// Matters when SeekTo had nothing to do: a read starting exactly where a write ended still needs a
// positioning call, and a seek by 0 supplies it.
void File::SwitchTo(LastAccess access) {
  if (m_LastAccess != kNoAccess && m_LastAccess != access) fseek(m_File, 0, SEEK_CUR);
  m_LastAccess = access;
}

int File::Read(int position, void* buffer, int count) {
  if (m_File == nullptr) {
    LogError("Reading failed because the file was not opened");
    return 0;
  }
  if (m_ReadOnly) return ReadAt(position, buffer, count);
  if (!SeekTo(position)) return 0;
  if (count <= 0) return 0;
  SwitchTo(kReadAccess);
  const size_t read = fread(buffer, 1, static_cast<size_t>(count), m_File);
  // A short count alone means the end of the file; ferror tells a failure, whose partial data is
  // reported as 0 bytes.
  if (read < static_cast<size_t>(count) && ferror(m_File)) {
    clearerr(m_File);
    m_Position = -1;
    return 0;
  }
  m_Position += static_cast<int>(read);
  return static_cast<int>(read);
}

int File::ReadFully(int64_t position, char* out, int count) {
  const int fd = fileno(m_File);
  int done = 0;
  while (done < count) {
    const ssize_t got = pread(fd, out + done, static_cast<size_t>(count - done),
                              static_cast<off_t>(position + done));
    // A signal interrupted the call before any byte arrived, so the same range is asked for again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<int>(got);
  }
  return done;
}

int File::ReadAt(int position, void* buffer, int count) {
  if (position < 0) {
    m_Position = -1;
    return 0;
  }
  m_Position = position;
  if (count <= 0) return 0;
  char* out = static_cast<char*>(buffer);
  int done;
  // Anything smaller than this fits in one window, so a single refill is enough below.
  if (count >= kReadAheadBytes) {
    done = ReadFully(position, out, count);
  } else {
    // Small reads come from a window read ahead by one system call, refilled from the asked
    // position whenever a read leaves it.
    if (position < m_AheadStart || position + int64_t(count) > m_AheadStart + m_AheadLength) {
      if (m_Ahead.empty()) m_Ahead.resize(kReadAheadBytes);
      const int got = ReadFully(position, m_Ahead.data(), kReadAheadBytes);
      m_AheadStart = position;
      // An empty window after a failure keeps old bytes from being taken for those at the new
      // start.
      m_AheadLength = got < 0 ? 0 : got;
      if (got < 0) {
        m_Position = -1;
        return 0;
      }
    }
    // The window may be cut short by the end of the file: 20 bytes asked at 90 of a 100-byte file
    // give 10, and a start past the end gives 0.
    done = static_cast<int>(
        std::min<int64_t>(count, m_AheadStart + m_AheadLength - int64_t(position)));
    std::memcpy(out, m_Ahead.data() + (position - m_AheadStart), static_cast<size_t>(done));
  }
  if (done < 0) {
    m_Position = -1;
    return 0;
  }
  m_Position += done;
  return done;
}

bool File::Write(const void* buffer, int count) {
  if (m_File == nullptr) {
    LogError("Writing failed because the file was not opened");
    return false;
  }
  if (count <= 0) return count == 0;
  SwitchTo(kWriteAccess);
  if (fwrite(buffer, 1, static_cast<size_t>(count), m_File) != static_cast<size_t>(count))
    return false;
  m_Position += count;
  return true;
}

bool File::Write(int position, const void* buffer, int count) {
  if (m_File == nullptr) {
    LogError("Writing failed because the file was not opened");
    return false;
  }
  if (!SeekTo(position)) return false;
  if (count <= 0) return count == 0;
  SwitchTo(kWriteAccess);
  if (fwrite(buffer, 1, static_cast<size_t>(count), m_File) != static_cast<size_t>(count)) {
    // Part of the data may have been written, so the stream's offset is no longer known.
    m_Position = -1;
    return false;
  }
  m_Position += count;
  return true;
}
