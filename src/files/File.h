// A file opened through the system's buffered streams, read and written at explicit positions.
// Not shared between threads. Paths go through MakeAbsolutePath before the system sees them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class File {
 public:
  enum Mode {
    kReadPermission = 0,
    kWritePermission = 1,
    kReadWritePermission = 2,
    kAppendPermission = 3
  };
  enum Options { kNormalBehavior = 0, kSilentReturnOnOpenFail = 0x1, kRetryOnOpenFail = 0x2 };

  File() = default;
  // Closes the stream when still open, so that buffered writes reach the file.
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // mode: Mode ("rb", "wb", "r+b", "ab"). options: Options bits; with kRetryOnOpenFail up to 5
  // attempts 0.2 s apart. A failed open is logged unless kSilentReturnOnOpenFail is set.
  bool Open(const std::string& path, int mode, int options = kNormalBehavior);
  // False when closing failed (the data may not have reached the file); logged then.
  bool Close();
  bool IsOpen() const { return m_File != nullptr; }
  const std::string& GetPath() const { return m_Path; }
  // The position this object believes in; -1 after a failed seek or read, so that the next
  // positioned access seeks again.
  int GetPosition() const { return m_Position; }

  // Up to count bytes from position; fewer at the end of the file, 0 on error.
  int Read(int position, void* buffer, int count);
  bool Write(const void* buffer, int count);  // at the current position
  bool Write(int position, const void* buffer, int count);

 private:
  enum LastAccess { kNoAccess, kReadAccess, kWriteAccess };
  bool SeekTo(int position);
  // Read-only files are read at positions by the system directly, past the stream's buffer.
  int ReadAt(int position, void* buffer, int count);
  // pread until count bytes or the end of the file; -1 on an error.
  int ReadFully(int64_t position, char* out, int count);
  static constexpr int kReadAheadBytes = 64 * 1024;
  // Streams opened for update need a positioning call between reads and writes.
  void SwitchTo(LastAccess access);

  int m_Position = 0;
  FILE* m_File = nullptr;
  std::string m_Path;
  LastAccess m_LastAccess = kNoAccess;
  bool m_ReadOnly = false;
  std::vector<char> m_Ahead;  // read-only files: bytes from m_AheadStart, m_AheadLength valid
  int64_t m_AheadStart = 0;
  int m_AheadLength = 0;
};
