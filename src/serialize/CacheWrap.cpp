#include "serialize/CacheWrap.h"

#include <algorithm>
#include <string>

#include "core/Logging.h"

namespace {
constexpr const char* kCacheWrapSource = "Runtime/Serialize/CacheWrap";
// Stands in for a block that does not exist (past the end of a memory source).
UInt8 g_EmptyBlock[4];
}  // namespace

// ---------------------------------------------------------------------------------------------
// CacheWrapReader

void CacheWrapReader::LockOtherBlock(size_t position) {
  const size_t cacheSize = static_cast<size_t>(m_CacheSize);
  // Positions in sources below 4 GB take the 32-bit division: the 64-bit one, paid once per
  // object read, was the slowest step of reading a small object.
  const int block =
      (position >> 32) == 0
          ? static_cast<int>(static_cast<UInt32>(position) / static_cast<UInt32>(cacheSize))
          : static_cast<int>(position / cacheSize);
  const size_t blockStart = static_cast<size_t>(block) * cacheSize;
  if (block != m_Block) {
    if (m_Block != -1) m_Reader->UnlockBlock(m_Block);
    UInt8* begin = nullptr;
    UInt8* end = nullptr;
    m_Reader->LockCacheBlock(block, &begin, &end);
    if (begin == nullptr) begin = end = g_EmptyBlock;
    m_Block = block;
    m_CacheStart = begin;
    SetVisibleEnd(blockStart, end);
  } else if (m_OutOfBounds) {
    m_CacheEnd = m_CacheStart;
  }
  m_Cursor = m_CacheStart + (position - blockStart);
}

bool CacheWrapReader::OutOfBoundsRead(size_t position, size_t n) {
  if (m_OutOfBounds) return true;
  const size_t end = position + n;
  if (end > m_Reader->GetFileLength() || end > m_MaximumPosition || position < m_MinimumPosition) {
    ReportOutOfBounds();
    return true;
  }
  return false;
}

void CacheWrapReader::ReportOutOfBounds() {
  // One report per reader: the rest of a damaged object would only repeat it.
  if (m_OutOfBounds) return;
  const std::string text = "The file '" + m_Reader->GetPathName() +
                           "' is corrupted! Remove it and launch korva again!\n"
                           "[Position out of bounds!]";
  LogAt(kLogModeFatal, text, LogSite{kCacheWrapSource, 79});
  m_OutOfBounds = true;
  m_CacheEnd = m_CacheStart;
}

bool CacheWrapReader::CheckReadableSlow(size_t n) { return !OutOfBoundsRead(GetPosition(), n); }

void CacheWrapReader::UpdateReadCache(void* destination, size_t n) {
  size_t position = GetPosition();
  UInt8* out = static_cast<UInt8*>(destination);
  if (OutOfBoundsRead(position, n)) {
    std::memset(out, 0, n);
    return;
  }
  while (n > 0) {
    LockCacheBlockBounded(position);
    const size_t piece = std::min(n, static_cast<size_t>(m_CacheEnd - m_Cursor));
    if (piece == 0) {  // the source held fewer bytes than it claimed
      std::memset(out, 0, n);
      return;
    }
    std::memcpy(out, m_Cursor, piece);
    m_Cursor += piece;
    out += piece;
    position += piece;
    n -= piece;
  }
}

void CacheWrapReader::ReadSlow(void* destination, size_t n) {
  UInt8* out = static_cast<UInt8*>(destination);
  size_t position = GetPosition();
  if (OutOfBoundsRead(position, n)) {
    std::memset(out, 0, n);
    return;
  }
  const size_t cacheSize = static_cast<size_t>(m_CacheSize);
  if (position % cacheSize != 0) {
    const size_t head = std::min(n, cacheSize - position % cacheSize);
    UpdateReadCache(out, head);
    out += head;
    n -= head;
    position += head;
  }
  // Whole blocks go straight from the source, so that large arrays do not evict cached blocks.
  const size_t end = std::min(position + n, m_Reader->GetFileLength());
  const size_t wholeBlocks = end > position ? (end - position) / cacheSize : 0;
  if (wholeBlocks > 0) {
    const size_t bytes = wholeBlocks * cacheSize;
    m_Reader->DirectRead(out, position, bytes);
    out += bytes;
    n -= bytes;
    position += bytes;
    LockCacheBlockBounded(position);
  }
  while (n > 0) {
    const size_t piece = std::min(n, cacheSize);
    UpdateReadCache(out, piece);
    out += piece;
    n -= piece;
  }
}

void CacheWrapReader::Skip(size_t n) {
  if (m_Cursor <= m_CacheEnd && n <= static_cast<size_t>(m_CacheEnd - m_Cursor)) {
    m_Cursor += n;
    return;
  }
  const size_t position = GetPosition();
  // A skip out of the object (a damaged count) stops here rather than locking blocks that the
  // source does not have.
  if (OutOfBoundsRead(position, n)) return;
  LockCacheBlockBounded(position + n);
}

UInt8* CacheWrapReader::FetchResourceImageData(UInt32 offset, UInt32 size) {
  ResourceImage* image = GetActiveResourceImage();
  if (image == nullptr || image->GetData() == nullptr) {
    const std::string path = m_Reader ? m_Reader->GetPathName() : std::string();
    LogAt(kLogModeError, "Resource image for '" + path + "' couldn't be loaded!",
          LogSite{kCacheWrapSource, 155});
    return nullptr;
  }
  // A damaged offset or size must not point outside the image.
  if (static_cast<UInt64>(offset) + size > image->GetSize()) {
    ReportOutOfBounds();
    return nullptr;
  }
  return image->GetData() + offset;
}

void CacheWrapReader::GetStreamingInfo(UInt32 offset, UInt32 size, StreamingInfo* info) {
  ResourceImage* image = GetActiveResourceImage();
  info->offset = offset;
  info->size = size;
  info->path = image ? image->GetPathName() : std::string();
}

// ---------------------------------------------------------------------------------------------
// CacheWrapWriter

void CacheWrapWriter::InitWrite(CacheWriterBase& writer) {
  m_Writer = &writer;
  m_CacheSize = writer.GetCacheSize();
  m_Block = -1;
  LockCacheBlock(0);
}

void CacheWrapWriter::LockCacheBlock(int block) {
  if (m_Block != -1) m_Writer->UnlockCacheBlock(m_Block);
  m_Writer->LockCacheBlock(block, &m_CacheStart, &m_CacheEnd);
  m_Block = block;
  m_Cursor = m_CacheStart;
}

void CacheWrapWriter::WriteSlow(const void* source, size_t n) {
  const UInt8* in = static_cast<const UInt8*>(source);
  for (;;) {
    const size_t room = static_cast<size_t>(m_CacheEnd - m_Cursor);
    if (n < room) {
      std::memcpy(m_Cursor, in, n);
      m_Cursor += n;
      return;
    }
    // Fill the block to its end; the next block becomes current even when nothing is left.
    std::memcpy(m_Cursor, in, room);
    in += room;
    n -= room;
    LockCacheBlock(m_Block + 1);
  }
}

void CacheWrapWriter::Align() {
  static const UInt8 kZeros[4] = {0, 0, 0, 0};
  const size_t offset = static_cast<size_t>(m_Cursor - m_CacheStart);
  const size_t padding = ((offset + 3) & ~size_t(3)) - offset;
  if (padding != 0) Write(kZeros, padding);
}

bool CacheWrapWriter::CompleteWriting() {
  const size_t position = GetPosition();
  if (m_Block != -1) m_Writer->UnlockCacheBlock(m_Block);
  m_Block = -1;
  m_Cursor = m_CacheStart = m_CacheEnd = nullptr;
  return m_Writer->CompleteWriting(position);
}
