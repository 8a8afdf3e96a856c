/*
 * Keeps an uncompressed archive in memory while it downloads and lets the main thread read its
 * directory before the end. ProcessData copies arriving bytes into blocks, then publishes the new
 * sizes through atomics; ParseDirectory reads the directory from the first block, and AddFile
 * takes the entries whose bytes are all stored. The expected size must be set before the first
 * ProcessData call.
 */
#include "web/UncompressedFileStream.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "core/Logging.h"
#include "web/WebStreamFormat.h"

const char* const kProcessingMoreThanExpectedMessage = "Processing more than expected, %d < %d";
const char* const kUnsupportedArchiveSizeMessage =
    "Invalid Korva Web File (Unsupported archive size).";

UncompressedFileStream::UncompressedFileStream() : m_Blocks(WebMemoryBlocks::kNewDelete) {}

UncompressedFileStream::~UncompressedFileStream() = default;

void UncompressedFileStream::ProcessData(const uint8_t* bytes, int count) {
  if (HasError() || count <= 0) return;
  if (!m_Started) {
    // Set before the checks, so a failed set-up is not tried again; the error it leaves stops
    // later calls.
    m_Started = true;
    // The expected size comes from the header of the download; blocks are sized from it.
    if (m_ExpectedSize > kMaxWebArchiveSize) {
      SetError(kUnsupportedArchiveSizeMessage);
      return;
    }
    if (!m_Blocks.AllocateTable(m_ExpectedSize)) {
      char text[128];
      snprintf(text, sizeof text, kWebBlockTableAllocationMessage, m_ExpectedSize);
      SetError(std::string(text, text + std::char_traits<char>::length(text) - 1));
      return;
    }
    // The release store pairs with the acquire load in ParseDirectory, so a thread that sees the
    // flag also sees the finished table.
    m_HasBlocks.store(true, std::memory_order_release);
  }
  const int32_t position = m_ReceivedSize.load(std::memory_order_relaxed);
  const int64_t received = std::min<int64_t>(int64_t(position) + count, INT_MAX);
  // With 1000 expected, position 900 and count 200, the whole piece is dropped, including the 100
  // bytes that would fit. This is only logged here; the size of 1100 later fails the equality test
  // in KorvaWebStream::FinishDownload.
  if (received > m_ExpectedSize) {
    m_ReceivedSize.store(static_cast<int32_t>(received), std::memory_order_release);
    char text[128];
    snprintf(text, sizeof text, kProcessingMoreThanExpectedMessage, static_cast<int>(received),
             m_ExpectedSize);
    LogError(text);
    return;
  }
  if (!m_Blocks.Write(position, bytes, count)) {
    char text[128];
    snprintf(text, sizeof text, kWebBlockAllocationMessage, kWebStreamBlockSize);
    SetError(std::string(text, text + std::char_traits<char>::length(text) - 1));
    return;
  }
  // The bytes are in place before either size says so; the main thread reads the received size
  // first. Once a piece was dropped nothing more is stored, so the stored size stops there.
  if (m_StoredSize.load(std::memory_order_relaxed) == position)
    m_StoredSize.store(static_cast<int32_t>(received), std::memory_order_release);
  m_ReceivedSize.store(static_cast<int32_t>(received), std::memory_order_release);
}

void UncompressedFileStream::AddFile(const std::string& name, int32_t start, int32_t end) {
  // An entry ending at 500 is left out of this pass while only 400 bytes are stored.
  if (m_StoredSize.load(std::memory_order_acquire) < end) return;
  AppendDirectoryEntry(name, start, end, m_Blocks.GetTable());
}

bool UncompressedFileStream::ParseDirectory(bool keepQuiet) {
  const int32_t stored = m_StoredSize.load(std::memory_order_acquire);
  // Before the table exists there is nothing to parse, which is not a failure.
  if (!m_HasBlocks.load(std::memory_order_acquire)) return true;
  // Only the first block is offered, so the directory has to lie within its kWebStreamBlockSize
  // bytes.
  const int size = std::min(stored, kWebStreamBlockSize);
  if (size <= 0) return ReadDirectoryInternal(nullptr, 0, !keepQuiet);
  return ReadDirectoryInternal(m_Blocks.GetTable()[0], size, !keepQuiet);
}
