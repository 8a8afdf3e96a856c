/*
 * Turns the first bytes of a decoded archive into a directory of entries, and stores decoded bytes
 * in fixed-size blocks allocated on first use. The directory read hands accepted entries to the
 * stream variant's AddFile, which may record them through AppendDirectoryEntry. Entries of memory
 * streams borrow the block table, so they must not be used after its WebMemoryBlocks is destroyed.
 * AllocateTable has to succeed before Write.
 */
#include "web/FileStream.h"

#include <cstring>
#include <new>

#include "core/Log.h"
#include "core/MemoryManager.h"
#include "web/WebStreamFormat.h"

const char* const kWebBlockTableAllocationMessage =
    "Could not allocate decompress buffer blocks array (size %d)\n";
const char* const kWebBlockAllocationMessage =
    "Could not allocate small decompress buffer block (size %d)\n";

FileStream::~FileStream() = default;

void FileStream::SetError(const std::string& text) {
  if (m_HasError.load(std::memory_order_relaxed) || text.empty()) return;
  // The text must be complete before the release store: a thread that sees HasError() true then
  // reads m_Error without a lock.
  m_Error = text;
  m_HasError.store(true, std::memory_order_release);
}

bool FileStream::ReadDirectory(const uint8_t* data, int size) {
  return ReadDirectoryInternal(data, size, true);
}

void FileStream::AppendDirectoryEntry(const std::string& name, int32_t start, int32_t end,
                                      uint8_t** blocks) {
  DirectoryEntry entry;
  entry.name = name;
  entry.startOffset = start;
  entry.endOffset = end;
  entry.blocks = blocks;
  m_Directory.push_back(entry);
}

bool FileStream::ReadDirectoryInternal(const uint8_t* data, int size, bool reportError) {
  m_Directory.clear();
  WebStreamReader reader(data, data + (size > 0 ? size : 0));
  uint32_t count = 0;
  bool ok = reader.ReadU32(count);
  const int64_t expected = GetExpectedSize();
  // The count comes from the data, but the first failed read ends the loop, so a huge count cannot
  // run past the bytes. Entries added before that stay in the directory.
  for (uint32_t i = 0; ok && i < count; ++i) {
    std::string name;
    uint32_t offset = 0, length = 0;
    ok = reader.ReadString(name) && reader.ReadU32(offset) && reader.ReadU32(length);
    if (!ok) break;
    // Offsets come from the download: an entry must lie inside the archive, computed without
    // wrapping, or a consumer of its blocks would read outside them.
    const int64_t end = int64_t(offset) + int64_t(length);
    // Skipping an entry does not fail the read. Past this check both casts fit, since expected is
    // itself an int32_t.
    if (end > expected) continue;
    AddFile(name, static_cast<int32_t>(offset), static_cast<int32_t>(end));
  }
  if (!ok && reportError) SetError(kWebStreamCantReadDirectoryMessage);
  return ok;
}

WebMemoryBlocks::~WebMemoryBlocks() {
  if (m_Table == nullptr) return;
  // Blocks must be released the way Write allocated them, hence the same test of m_Source.
  for (int i = 0; i < m_BlockCount; ++i) {
    if (m_Source == kFileLabel)
      FreeWithLabel(m_Table[i], kMemFile);
    else
      delete[] m_Table[i];
  }
  delete[] m_Table;
}

bool WebMemoryBlocks::AllocateTable(int32_t expectedSize) {
  const int count = expectedSize < 0 ? 0 : expectedSize / kWebStreamBlockSize + 1;
  // The trailing parentheses null the pointers, which Write takes as "not allocated yet". An
  // expected size of 250,000 gives 3 entries.
  m_Table = new (std::nothrow) uint8_t*[count > 0 ? count : 1]();
  if (m_Table == nullptr) {
    PrintConsole(kWebBlockTableAllocationMessage, expectedSize);
    return false;
  }
  m_BlockCount = count;
  return true;
}

bool WebMemoryBlocks::Write(int64_t position, const uint8_t* bytes, int64_t count) {
  while (count > 0) {
    const int64_t index = position / kWebStreamBlockSize;
    const int64_t offset = position % kWebStreamBlockSize;
    if (index >= m_BlockCount) return false;
    uint8_t*& block = m_Table[index];
    if (block == nullptr) {
      if (m_Source == kFileLabel)
        block = static_cast<uint8_t*>(MallocAlignedWithLabel(
            kWebStreamBlockSize, 16, kMemFile, kAllocateOptionMayFail, __FILE__, __LINE__));
      else
        block = new (std::nothrow) uint8_t[kWebStreamBlockSize];
      if (block == nullptr) {
        PrintConsole(kWebBlockAllocationMessage, kWebStreamBlockSize);
        return false;
      }
    }
    // Splits the copy at block borders: 20 bytes at position 204,790 put 10 at the end of block 1
    // and 10 at the start of block 2.
    const int64_t n = std::min<int64_t>(count, kWebStreamBlockSize - offset);
    std::memcpy(block + offset, bytes, static_cast<size_t>(n));
    position += n;
    bytes += n;
    count -= n;
  }
  return true;
}
