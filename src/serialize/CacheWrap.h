// Cursors of the transfer passes over a block source or sink: one block stays locked and reads
// and writes inside it are a compare and a copy; crossing a block boundary takes the slow path.
// The reader also keeps every read inside the byte range of the object being read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "baseclasses/BaseTypes.h"
#include "serialize/FileCache.h"
#include "serialize/ResourceImage.h"

class CacheWrapReader {
 public:
  CacheWrapReader() = default;
  CacheWrapReader(const CacheWrapReader&) = delete;
  CacheWrapReader& operator=(const CacheWrapReader&) = delete;

  // Reads [position, position + size) of the source; the block holding position is locked.
  void Init(CacheReaderBase& reader, size_t position, size_t size) {
    m_Reader = &reader;
    m_CacheSize = reader.GetCacheSize();
    m_MinimumPosition = position;
    m_MaximumPosition = position + size;
    m_OutOfBounds = false;
    m_Block = -1;
    LockCacheBlockBounded(position);
  }
  // Checks the final position, unlocks the block and returns the position.
  size_t End() {
    const size_t position = GetPosition();
    // A cursor inside a non-empty visible range is inside the object and the source (the
    // visible end never passes either, and the cursor never moves back past the start);
    // anything else, an alignment past the end included, is checked in full.
    if (m_Cursor > m_CacheEnd || m_CacheEnd == m_CacheStart) OutOfBoundsRead(position, 0);
    if (m_Block != -1) m_Reader->UnlockBlock(m_Block);
    m_Block = -1;
    m_Cursor = m_CacheStart = m_CacheEnd = nullptr;
    return position;
  }

  void Read(void* destination, size_t n) {
    if (m_Cursor + n <= m_CacheEnd) {
      std::memcpy(destination, m_Cursor, n);
      m_Cursor += n;
    } else {
      ReadSlow(destination, n);
    }
  }
  // The 1-, 2- and 4-byte (and other fixed-width) reads. The bytes go through a local and
  // reach the field as a store of its own type, which cannot alias the cursor: the cursor then
  // stays in a register from one field to the next instead of going through memory. The slow
  // path hands the value back too, so that a caller's local (a count, a reference's ids) never
  // has its address taken and stays in a register rather than on the stack.
  template <class T>
  void ReadValue(T& value) {
    if (m_Cursor + sizeof(T) <= m_CacheEnd) {
      T read;
      std::memcpy(&read, m_Cursor, sizeof(T));
      value = read;
      m_Cursor += sizeof(T);
    } else {
      value = ReadValueSlow<T>();
    }
  }
  // The next n bytes when all of them lie in the locked block and the object; null otherwise.
  // Reads nothing and reports nothing.
  const UInt8* PeekInBlock(size_t n) const {
    if (m_Cursor > m_CacheEnd || n > static_cast<size_t>(m_CacheEnd - m_Cursor)) return nullptr;
    return m_Cursor;
  }
  // The same, the cursor moved past them as n bytes of fast-path reads would move it.
  const UInt8* TakeInBlock(size_t n) {
    const UInt8* taken = PeekInBlock(n);
    if (taken != nullptr) m_Cursor += n;
    return taken;
  }
  void Skip(size_t n);
  // Rounds the cursor up to a multiple of 4 from the start of the block.
  void Align() {
    const size_t offset = static_cast<size_t>(m_Cursor - m_CacheStart);
    m_Cursor = m_CacheStart + ((offset + 3) & ~size_t(3));
  }
  size_t GetPosition() const {
    return static_cast<size_t>(m_Block) * static_cast<size_t>(m_CacheSize) +
           static_cast<size_t>(m_Cursor - m_CacheStart);
  }
  // False (the corrupted-file report made, once) when n more bytes would leave the object or
  // the source, or when the reader is already out of bounds. Reads nothing.
  bool CheckReadable(size_t n) {
    // n may be far larger than any block (a damaged count): compare sizes, not pointers.
    if (m_Cursor <= m_CacheEnd && n <= static_cast<size_t>(m_CacheEnd - m_Cursor)) return true;
    return CheckReadableSlow(n);
  }
  bool IsOutOfBounds() const { return m_OutOfBounds; }
  CacheReaderBase* GetReader() const { return m_Reader; }

  // Resource images of the object's file, and the one selected for the next array field.
  void SetResourceImages(const ResourceImageGroup& group) { m_ResourceImageGroup = group; }
  void SetActiveResourceImage(ResourceImageSlot slot) { m_ActiveResourceImage = slot; }
  void ClearActiveResourceImage() { m_ActiveResourceImage = -1; }
  bool HasActiveResourceImage() const { return m_ActiveResourceImage >= 0; }
  // The image of the selected slot; null when none is selected or the file has none there.
  // A streamed image has a path but no data.
  ResourceImage* GetActiveResourceImage() const {
    return m_ActiveResourceImage >= 0 ? m_ResourceImageGroup.resourceImages[m_ActiveResourceImage]
                                      : nullptr;
  }
  // The address of [offset, offset + size) in the active image; null (and an error) without one
  // or when the range is not inside it.
  UInt8* FetchResourceImageData(UInt32 offset, UInt32 size);
  void GetStreamingInfo(UInt32 offset, UInt32 size, StreamingInfo* info);

 private:
  bool CheckReadableSlow(size_t n);
  void ReadSlow(void* destination, size_t n);
  // The crossing read: at most a block's worth, over a boundary.
  void UpdateReadCache(void* destination, size_t n);
  // UpdateReadCache for one value; every byte of it is written (zeros out of bounds).
  template <class T>
  [[gnu::noinline]] T ReadValueSlow() {
    T read;
    UpdateReadCache(&read, sizeof(T));
    return read;
  }
  void LockCacheBlockBounded(size_t position) {
    size_t blockStart;
    UInt8* end;
    if (m_Block == -1 &&
        m_Reader->LockHeldBlock(position, &m_Block, &blockStart, &m_CacheStart, &end)) {
      SetVisibleEnd(blockStart, end);
      m_Cursor = m_CacheStart + (position - blockStart);
      return;
    }
    LockOtherBlock(position);
  }
  // The lock when the position is not in the source's held block (or a block is locked).
  void LockOtherBlock(size_t position);
  // The visible end never passes the end bound of the object; out of bounds, it is the start,
  // so that every read takes the slow path, which yields zeros.
  void SetVisibleEnd(size_t blockStart, UInt8* end) {
    const size_t limit = m_MaximumPosition > blockStart ? m_MaximumPosition - blockStart : 0;
    m_CacheEnd = m_CacheStart + std::min(static_cast<size_t>(end - m_CacheStart), limit);
    if (m_OutOfBounds) m_CacheEnd = m_CacheStart;
  }
  bool OutOfBoundsRead(size_t position, size_t n);  // true on failure
  // Logs the corrupted-file error once and empties the read cache.
  void ReportOutOfBounds();

  UInt8* m_Cursor = nullptr;
  UInt8* m_CacheStart = nullptr;
  UInt8* m_CacheEnd = nullptr;
  CacheReaderBase* m_Reader = nullptr;
  int m_Block = -1;
  int m_CacheSize = 0;
  size_t m_MinimumPosition = 0;
  size_t m_MaximumPosition = 0;
  bool m_OutOfBounds = false;
  int m_ActiveResourceImage = -1;
  ResourceImageGroup m_ResourceImageGroup;
};

class CacheWrapWriter {
 public:
  CacheWrapWriter() = default;
  CacheWrapWriter(const CacheWrapWriter&) = delete;
  CacheWrapWriter& operator=(const CacheWrapWriter&) = delete;

  // Block 0 locked, the cursor at its start.
  void InitWrite(CacheWriterBase& writer);
  // Unlocks the block and hands the final position to the writer.
  bool CompleteWriting();

  void Write(const void* source, size_t n) {
    if (m_Cursor + n < m_CacheEnd) {
      std::memcpy(m_Cursor, source, n);
      m_Cursor += n;
    } else {
      WriteSlow(source, n);
    }
  }
  template <class T>
  void WriteValue(const T& value) {
    if (m_Cursor + sizeof(T) < m_CacheEnd) {
      std::memcpy(m_Cursor, &value, sizeof(T));
      m_Cursor += sizeof(T);
    } else {
      WriteSlow(&value, sizeof(T));
    }
  }
  // Zero bytes up to the next multiple of 4 from the start of the block.
  void Align();
  size_t GetPosition() const {
    return static_cast<size_t>(m_Block) * static_cast<size_t>(m_CacheSize) +
           static_cast<size_t>(m_Cursor - m_CacheStart);
  }

 private:
  void WriteSlow(const void* source, size_t n);
  void LockCacheBlock(int block);

  UInt8* m_Cursor = nullptr;
  UInt8* m_CacheStart = nullptr;
  UInt8* m_CacheEnd = nullptr;
  int m_Block = -1;
  int m_CacheSize = 0;
  CacheWriterBase* m_Writer = nullptr;
};
