// The base of the file streams that turn the payload of a web data file into the archive it
// carries, piece by piece, and keep the archive's directory.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Memory streams keep the archive in blocks of this size; archive byte n is in block
// n / kWebStreamBlockSize at n % kWebStreamBlockSize.
constexpr int kWebStreamBlockSize = 102400;

struct DirectoryEntry {
  std::string name;
  int32_t endOffset = 0;       // one past the file's last archive byte
  uint8_t** blocks = nullptr;  // the memory stream's block table (borrowed); null on disk
  int32_t startOffset = 0;
};

enum FileStreamType {
  kCompressedFileStreamMemory = 0,
  kCompressedFileStreamDiskCache = 1,
  kUncompressedFileStream = 2,
  kUncompressedFileStreamDiskCache = 3,
};

class FileStream {
 public:
  FileStream() = default;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  virtual void AddFile(const std::string& name, int32_t start, int32_t end) = 0;
  virtual ~FileStream();
  // Called once after the whole payload was processed and the produced size matched.
  virtual void Finish() = 0;
  virtual void ProcessData(const uint8_t* bytes, int count) = 0;  // the next piece of payload
  virtual int GetStreamType() const = 0;
  virtual int32_t GetExpectedSize() const = 0;
  // Archive bytes produced so far; safe to read from another thread, as a lower bound.
  virtual int32_t GetProcessedSize() const = 0;

  // Clears the directory and reads it from the archive's first bytes, handing every entry that
  // lies within the expected size to AddFile. Stores the directory message and returns false
  // when the bytes end before the directory does.
  bool ReadDirectory(const uint8_t* data, int size);

  const std::vector<DirectoryEntry>& GetDirectory() const { return m_Directory; }
  // Empty while there is no error. Another thread may read it once HasError() is true.
  const std::string& GetError() const { return m_Error; }
  bool HasError() const { return m_HasError.load(std::memory_order_acquire); }

 protected:
  // Keeps the first error: later ones are dropped.
  void SetError(const std::string& text);
  // The directory read behind ReadDirectory; with reportError false a failure is not stored.
  bool ReadDirectoryInternal(const uint8_t* data, int size, bool reportError);
  // Appends the entry of an archive file; blocks is the memory stream's block table, or null.
  void AppendDirectoryEntry(const std::string& name, int32_t start, int32_t end,
                            uint8_t** blocks = nullptr);

  std::vector<DirectoryEntry> m_Directory;

 private:
  std::string m_Error;
  std::atomic<bool> m_HasError{false};
};

// Shared by the memory variants: a table of lazily allocated blocks covering an expected size.
class WebMemoryBlocks {
 public:
  enum Source { kFileLabel, kNewDelete };
  explicit WebMemoryBlocks(Source source) : m_Source(source) {}
  ~WebMemoryBlocks();
  WebMemoryBlocks(const WebMemoryBlocks&) = delete;
  WebMemoryBlocks& operator=(const WebMemoryBlocks&) = delete;

  // Allocates the table of expectedSize / kWebStreamBlockSize + 1 entries (none for a
  // negative size). False, with the console message, when it cannot be allocated.
  bool AllocateTable(int32_t expectedSize);
  // Copies count bytes to archive position, allocating the blocks it reaches. The range must lie
  // within the table. False, with the console message, when a block cannot be allocated.
  bool Write(int64_t position, const uint8_t* bytes, int64_t count);
  uint8_t** GetTable() const { return m_Table; }
  int GetBlockCount() const { return m_BlockCount; }

 private:
  Source m_Source;
  uint8_t** m_Table = nullptr;
  int m_BlockCount = 0;
};

extern const char* const kWebBlockTableAllocationMessage;  // console, "%d": the expected size
extern const char* const kWebBlockAllocationMessage;       // console, "%d": the block size
