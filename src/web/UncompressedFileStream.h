// The file stream of a stored payload ("KorvaRaw"): the payload bytes are the archive, kept in
// memory blocks.
#pragma once

#include "web/FileStream.h"

extern const char* const kProcessingMoreThanExpectedMessage;  // logged, "%d < %d"
extern const char* const kUnsupportedArchiveSizeMessage;

class UncompressedFileStream : public FileStream {
 public:
  UncompressedFileStream();
  ~UncompressedFileStream() override;

  // Set by the loader right after creation: complete file size minus header size.
  void SetExpectedSize(int32_t size) { m_ExpectedSize = size; }

  // Records the entry only once the archive has been stored up to its end.
  void AddFile(const std::string& name, int32_t start, int32_t end) override;
  void Finish() override {}
  // A piece that would go beyond the expected size is logged and dropped; the received size
  // still counts it, so the loader's final length check fails.
  void ProcessData(const uint8_t* bytes, int count) override;
  int GetStreamType() const override { return kUncompressedFileStream; }
  int32_t GetExpectedSize() const override { return m_ExpectedSize; }
  int32_t GetProcessedSize() const override {
    return m_ReceivedSize.load(std::memory_order_acquire);
  }
  // As CompressedFileStreamMemory::ParseDirectory.
  bool ParseDirectory(bool keepQuiet);
  uint8_t** GetBlocks() const { return m_Blocks.GetTable(); }

 private:
  int32_t m_ExpectedSize = 0;
  std::atomic<int32_t> m_ReceivedSize{0};
  // Bytes really in the blocks; below the received size once a piece was dropped.
  std::atomic<int32_t> m_StoredSize{0};
  bool m_Started = false;
  std::atomic<bool> m_HasBlocks{false};
  WebMemoryBlocks m_Blocks;
};
