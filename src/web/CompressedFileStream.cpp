#include "web/CompressedFileStream.h"

#include <lzma/LzmaDec.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "core/MemoryManager.h"
#include "web/WebStreamFormat.h"

const char* const kLzmaHeaderTooShortMessage =
    "Invalid Korva Web File (LZMA header to short, got %d, needed %d).";
const char* const kLzmaHeaderDecodeErrorMessage =
    "Invalid Korva Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)";
const char* const kLzmaDecompressionFailureMessage =
    "Invalid Korva Web File (Decompression Failure).";
const char* const kLzmaUnsupportedSizeMessage = "Invalid Korva Web File (Unsupported LZMA size).";

namespace {

void* LzmaAlloc(void*, size_t size) {
  return MallocAlignedWithLabel(size, 16, kMemFile, kAllocateOptionMayFail, __FILE__, __LINE__);
}
void LzmaFree(void*, void* address) { FreeWithLabel(address, kMemFile); }
ISzAlloc g_LzmaAllocator = {&LzmaAlloc, &LzmaFree};

uint32_t ReadLittleEndian32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

struct CompressedFileStreamDecoder {
  CLzmaDec state;
};

CompressedFileStream::CompressedFileStream() : m_Decoder(new CompressedFileStreamDecoder) {
  LzmaDec_Construct(&m_Decoder->state);
}

CompressedFileStream::~CompressedFileStream() {
  FreeWithLabel(m_Output, kMemFile);
  FreeDecoder();
}

void CompressedFileStream::FreeDecoder() {
  if (!m_DecoderReady) return;
  LzmaDec_Free(&m_Decoder->state, &g_LzmaAllocator);
  m_DecoderReady = false;
}

void CompressedFileStream::Finish() {
  FreeWithLabel(m_Output, kMemFile);
  m_Output = nullptr;
  FreeDecoder();
}

void CompressedFileStream::ProcessData(const uint8_t* bytes, int count) {
  if (HasError()) return;
  if (!m_DecoderReady) {
    if (!ReadLzmaHeader(bytes, count)) return;
    bytes += kLzmaHeaderSize;
    count -= kLzmaHeaderSize;
  }
  Decompress(bytes, count);
}

bool CompressedFileStream::ReadLzmaHeader(const uint8_t* bytes, int count) {
  char text[256];
  if (count < kLzmaHeaderSize) {
    snprintf(text, sizeof text, kLzmaHeaderTooShortMessage, count, kLzmaHeaderSize);
    SetError(text);
    return false;
  }
  // The size comes from the download. Only its low 32 bits count, but the all-ones "size
  // unknown" marker of standard encoders, sizes that do not fit a signed 32-bit position and
  // sizes above the cap are refused before anything is sized from them.
  const uint32_t low = ReadLittleEndian32(bytes + 5);
  const uint32_t high = ReadLittleEndian32(bytes + 9);
  if ((low == 0xffffffffu && high == 0xffffffffu) || low > uint32_t(kMaxWebArchiveSize)) {
    SetError(kLzmaUnsupportedSizeMessage);
    return false;
  }
  const int32_t expected = static_cast<int32_t>(low);

  // A stream of known size never refers back further than its own length, so the dictionary
  // the properties ask for is cut to that (the decoder's minimum is 4096): a header cannot make
  // the decoder allocate more than the archive needs.
  uint8_t props[LZMA_PROPS_SIZE];
  std::copy(bytes, bytes + LZMA_PROPS_SIZE, props);
  const uint32_t dictionary =
      std::min(ReadLittleEndian32(props + 1), std::max<uint32_t>(uint32_t(expected), 4096));
  for (int i = 0; i < 4; ++i) props[1 + i] = uint8_t(dictionary >> (8 * i));

  const SRes result = LzmaDec_Allocate(&m_Decoder->state, props, LZMA_PROPS_SIZE, &g_LzmaAllocator);
  if (result != SZ_OK) {
    snprintf(text, sizeof text, kLzmaHeaderDecodeErrorMessage, result, bytes[0], bytes[1], bytes[2],
             bytes[3], bytes[4]);
    SetError(text);
    return false;
  }
  LzmaDec_Init(&m_Decoder->state);
  m_ExpectedSize = expected;
  if (m_Output == nullptr)
    m_Output = static_cast<uint8_t*>(MallocAlignedWithLabel(
        kOutputSize, 16, kMemFile, kAllocateOptionMayFail, __FILE__, __LINE__));
  if (m_Output == nullptr) {
    LzmaDec_Free(&m_Decoder->state, &g_LzmaAllocator);
    return false;
  }
  m_DecoderReady = true;
  return true;
}

void CompressedFileStream::Decompress(const uint8_t* bytes, int count) {
  int consumed = 0;
  while (consumed < count) {
    const int32_t produced = m_ProducedSize.load(std::memory_order_relaxed);
    const int32_t remaining = m_ExpectedSize - produced;
    // Input after the end of the archive is not decoded; the loader's length check decides.
    if (remaining <= 0) return;
    SizeT outSize = kOutputSize;
    ELzmaFinishMode finish = LZMA_FINISH_ANY;
    if (remaining <= kOutputSize) {
      outSize = static_cast<SizeT>(remaining);
      finish = LZMA_FINISH_END;
    }
    SizeT inSize = static_cast<SizeT>(count - consumed);
    ELzmaStatus status;
    const SRes result = LzmaDec_DecodeToBuf(&m_Decoder->state, m_Output, &outSize, bytes + consumed,
                                            &inSize, finish, &status);
    if (result != SZ_OK) {
      SetError(kLzmaDecompressionFailureMessage);
      return;
    }
    if (outSize > 0) {
      if (!OnDecompressed(static_cast<int>(outSize))) return;
      m_ProducedSize.store(produced + static_cast<int32_t>(outSize), std::memory_order_release);
    }
    consumed += static_cast<int>(inSize);
    // A stream that ended early (end mark before the expected size) takes nothing more.
    if (inSize == 0 && outSize == 0) return;
  }
}

CompressedFileStreamMemory::CompressedFileStreamMemory() : m_Blocks(WebMemoryBlocks::kFileLabel) {}

CompressedFileStreamMemory::~CompressedFileStreamMemory() = default;

bool CompressedFileStreamMemory::OnDecompressed(int count) {
  if (!m_HasBlocks.load(std::memory_order_relaxed)) {
    if (!m_Blocks.AllocateTable(GetExpectedSize())) {
      char text[128];
      snprintf(text, sizeof text, kWebBlockTableAllocationMessage, GetExpectedSize());
      SetError(std::string(text, strcspn(text, "\n")));
      return false;
    }
    m_HasBlocks.store(true, std::memory_order_release);
  }
  if (!m_Blocks.Write(GetProcessedSize(), GetOutput(), count)) {
    char text[128];
    snprintf(text, sizeof text, kWebBlockAllocationMessage, kWebStreamBlockSize);
    SetError(std::string(text, strcspn(text, "\n")));
    return false;
  }
  return true;
}

void CompressedFileStreamMemory::AddFile(const std::string& name, int32_t start, int32_t end) {
  if (GetProcessedSize() < end) return;
  AppendDirectoryEntry(name, start, end, m_Blocks.GetTable());
}

bool CompressedFileStreamMemory::ParseDirectory(bool keepQuiet) {
  // The produced size is read first: the blocks below it are written and visible.
  const int32_t produced = GetProcessedSize();
  if (!m_HasBlocks.load(std::memory_order_acquire)) return true;
  const int size = std::min(produced, kWebStreamBlockSize);
  if (size <= 0) return ReadDirectoryInternal(nullptr, 0, !keepQuiet);
  return ReadDirectoryInternal(m_Blocks.GetTable()[0], size, !keepQuiet);
}
