// The file streams whose payload is one stand-alone LZMA stream ("KorvaWeb"): the decoding
// base, and the variant that keeps the decoded archive in memory blocks.
#pragma once

#include <memory>

#include "web/FileStream.h"

struct CompressedFileStreamDecoder;  // the LZMA SDK decoder state, kept out of this header

extern const char* const kLzmaHeaderTooShortMessage;     // "%d, %d": bytes got, 13
extern const char* const kLzmaHeaderDecodeErrorMessage;  // "%d" error, then 5 props "%02x"
extern const char* const kLzmaDecompressionFailureMessage;
extern const char* const kLzmaUnsupportedSizeMessage;

class CompressedFileStream : public FileStream {
 public:
  static constexpr int kLzmaHeaderSize = 13;   // 5 property bytes, 8-byte size
  static constexpr int kOutputSize = 0x40000;  // decoder output chunk

  CompressedFileStream();
  ~CompressedFileStream() override;

  void Finish() override;  // frees the output buffer and the decoder
  void ProcessData(const uint8_t* bytes, int count) override;
  int32_t GetExpectedSize() const override { return m_ExpectedSize; }
  int32_t GetProcessedSize() const override {
    return m_ProducedSize.load(std::memory_order_acquire);
  }

 protected:
  // Stores the first count bytes of the output buffer at archive position GetProcessedSize().
  // False stops decoding (the variant has recorded why).
  virtual bool OnDecompressed(int count) = 0;
  const uint8_t* GetOutput() const { return m_Output; }

 private:
  bool ReadLzmaHeader(const uint8_t* bytes, int count);
  void Decompress(const uint8_t* bytes, int count);
  void FreeDecoder();

  bool m_DecoderReady = false;
  std::unique_ptr<CompressedFileStreamDecoder> m_Decoder;
  int32_t m_ExpectedSize = 0;
  std::atomic<int32_t> m_ProducedSize{0};
  uint8_t* m_Output = nullptr;
};

class CompressedFileStreamMemory : public CompressedFileStream {
 public:
  CompressedFileStreamMemory();
  ~CompressedFileStreamMemory() override;

  // Records the entry only once the archive has been produced up to its end.
  void AddFile(const std::string& name, int32_t start, int32_t end) override;
  int GetStreamType() const override { return kCompressedFileStreamMemory; }
  // Reads the directory from the first block (so it must lie within the first 102,400 archive
  // bytes). With keepQuiet a failed read leaves no error behind (the directory may simply not
  // have arrived yet); an earlier error stays.
  bool ParseDirectory(bool keepQuiet);
  uint8_t** GetBlocks() const { return m_Blocks.GetTable(); }

 protected:
  bool OnDecompressed(int count) override;

 private:
  WebMemoryBlocks m_Blocks;
  std::atomic<bool> m_HasBlocks{false};
};
