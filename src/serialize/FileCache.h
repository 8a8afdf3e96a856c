// Block sources and sinks under the transfer passes: CacheReaderBase hands out whole blocks of a
// file on disk (FileCacherRead) or in memory (MemoryCacherReadBlocks); CacheWriterBase takes
// written blocks, BlockMemoryCacheWriter keeping them in memory for cloning.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "baseclasses/BaseTypes.h"
#include "containers/dynamic_array.h"
#include "core/MemoryLabel.h"
#include "files/File.h"

class CacheReaderBase {
 public:
  // cacheSize is the byte size of every block, fixed for the source's life.
  explicit CacheReaderBase(int cacheSize) : m_CacheSize(cacheSize) {}
  virtual ~CacheReaderBase() = default;

  // Copies size bytes at an absolute position, bypassing the block cache.
  virtual void DirectRead(void* destination, size_t position, size_t size) = 0;
  // Makes a block resident; begin is its first byte, end the end of its valid bytes.
  virtual void LockCacheBlock(int block, UInt8** begin, UInt8** end) = 0;
  virtual void UnlockCacheBlock(int block) = 0;
  // Asked once per object read: kept out of the virtual calls.
  int GetCacheSize() const { return m_CacheSize; }
  virtual std::string GetPathName() const = 0;
  virtual size_t GetFileLength() const = 0;
  // Base address of sources held in memory; the base form reports that it is unsupported.
  virtual UInt8* GetAddressOfMemory();

  // The block the source keeps at hand, the one it locked last: objects are read one after
  // another from the same block, so most readers lock and unlock it here without a virtual call
  // or a division. False (nothing locked) when position lies outside it; the caller then takes
  // LockCacheBlock. The held block is already the most recently used, so locking it again here
  // leaves the order of eviction as it is.
  bool LockHeldBlock(size_t position, int* block, size_t* blockStart, UInt8** begin, UInt8** end) {
    if (position - m_Held.start >= m_Held.span) return false;
    ++*m_Held.lockCount;
    *block = m_Held.block;
    *blockStart = m_Held.start;
    *begin = m_Held.begin;
    *end = m_Held.end;
    return true;
  }
  // UnlockCacheBlock, without the virtual call for the held block unless its last unlock must
  // make the source evict.
  void UnlockBlock(int block) {
    if (block == m_Held.block && (*m_Held.lockCount > 1 || !m_Held.evictOnLastUnlock)) {
      --*m_Held.lockCount;
      return;
    }
    UnlockCacheBlock(block);
  }

 protected:
  // lockCount is the source's own count for the block; evictOnLastUnlock is set while more
  // blocks are resident than the source keeps.
  void SetHeldBlock(int block, UInt8* begin, UInt8* end, int* lockCount, bool evictOnLastUnlock) {
    m_Held.block = block;
    m_Held.start = static_cast<size_t>(block) * static_cast<size_t>(m_CacheSize);
    m_Held.span = static_cast<size_t>(m_CacheSize);
    m_Held.begin = begin;
    m_Held.end = end;
    m_Held.lockCount = lockCount;
    m_Held.evictOnLastUnlock = evictOnLastUnlock;
  }
  void ClearHeldBlock() { m_Held = HeldBlock(); }

  const int m_CacheSize;

 private:
  struct HeldBlock {
    size_t start = 0;
    size_t span = 0;  // 0 while no block is held
    UInt8* begin = nullptr;
    UInt8* end = nullptr;
    int* lockCount = nullptr;
    int block = -1;
    bool evictOnLastUnlock = false;
  };
  HeldBlock m_Held;
};

class CacheWriterBase {
 public:
  virtual ~CacheWriterBase() = default;
  virtual bool CompleteWriting(size_t size) = 0;
  virtual void LockCacheBlock(int block, UInt8** begin, UInt8** end) = 0;
  virtual void UnlockCacheBlock(int block) = 0;
  virtual int GetCacheSize() const = 0;
  virtual std::string GetPathName() const = 0;
  virtual size_t GetFileLength() const = 0;
  virtual UInt8* GetAddressOfMemory();
};

// A file on disk read in blocks of a fixed size; at most maxCachedBlocks stay resident unless
// more are locked at once. Least recently used unlocked blocks are evicted first. The file is
// read a run of blocks at a time (at least 64 KiB) into a buffer the blocks then point into, so
// that reading blocks in order costs one system call per run and no copy of its own.
class FileCacherRead : public CacheReaderBase {
 public:
  FileCacherRead(const std::string& path, int cacheSize, int maxCachedBlocks);
  ~FileCacherRead() override;
  FileCacherRead(const FileCacherRead&) = delete;
  FileCacherRead& operator=(const FileCacherRead&) = delete;

  void DirectRead(void* destination, size_t position, size_t size) override;
  void LockCacheBlock(int block, UInt8** begin, UInt8** end) override;
  void UnlockCacheBlock(int block) override;
  std::string GetPathName() const override { return m_Path; }
  size_t GetFileLength() const override { return m_FileSize; }

  // For inspection: resident blocks, and one block's lock count (-1 when not resident).
  size_t GetResidentBlockCount() const { return m_Blocks.size(); }
  int GetLockCount(int block) const;

 private:
  // A run of the file read by one call: [start, start + filled) holds its bytes; the buffer
  // has room for span bytes. It lives while it is the current run or a resident block is in it.
  struct Run {
    UInt8* data = nullptr;
    size_t start = 0;
    size_t filled = 0;
    int users = 0;  // resident blocks pointing into it
  };
  struct CacheBlock {
    UInt8* data = nullptr;
    size_t valid = 0;  // bytes of the file in the block
    Run* run = nullptr;
    int block = 0;
    int lockCount = 0;
    UInt32 lastUsed = 0;
  };
  size_t ValidBytesOfBlock(int block) const;
  // The run holding the block's valid bytes: the current one, else one read from the block's
  // start (a failed or short read leaves zeros, and a later block past it reads again).
  Run* RunForBlock(size_t start, size_t valid);
  void ReleaseRun(Run* run);
  // Hands the recent block (or none) to the base as the held block.
  void RefreshHeldBlock();
  // The resident block, read from the file first when it is not; it becomes the recent one.
  CacheBlock* FindOrReadBlock(int block);
  void EvictOne();

  std::map<int, CacheBlock> m_Blocks;
  std::vector<Run*> m_Runs;  // every live run, the current and the spare one included
  Run* m_CurrentRun = nullptr;
  Run* m_SpareRun = nullptr;  // a released run's buffer, no block in it
  size_t m_RunSpan;
  // The block locked last: objects are read one after another from the same block, so most
  // locks and unlocks find it here without a search (map nodes stay put until erased).
  CacheBlock* m_Recent = nullptr;
  int m_MaxCachedBlocks;
  size_t m_FileSize;
  UInt32 m_UseCounter = 0;
  std::string m_Path;
  File m_File;
};

// Data held in memory as an array of equally sized blocks (not owned).
class MemoryCacherReadBlocks : public CacheReaderBase {
 public:
  MemoryCacherReadBlocks(UInt8** blocks, size_t length, int cacheSize);

  void DirectRead(void* destination, size_t position, size_t size) override;
  void LockCacheBlock(int block, UInt8** begin, UInt8** end) override;
  void UnlockCacheBlock(int) override {}
  std::string GetPathName() const override { return "none"; }
  size_t GetFileLength() const override { return m_Length; }
  UInt8* GetAddressOfMemory() override { return m_Blocks ? m_Blocks[0] : nullptr; }

 private:
  UInt8** m_Blocks;
  size_t m_Length;
  int m_HeldLockCount = 0;  // blocks are never evicted: a count for the held-block path only
};

// The in-memory write target of cloning: a list of 256-byte blocks, reused from one written
// object to the next and trimmed to what the last one needed when writing completes.
class BlockMemoryCacheWriter : public CacheWriterBase {
 public:
  static constexpr int kCacheSize = 256;

  explicit BlockMemoryCacheWriter(MemoryLabel label);
  ~BlockMemoryCacheWriter() override;
  BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
  BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

  bool CompleteWriting(size_t size) override;
  void LockCacheBlock(int block, UInt8** begin, UInt8** end) override;
  void UnlockCacheBlock(int) override { --m_LockCount; }
  int GetCacheSize() const override { return kCacheSize; }
  std::string GetPathName() const override { return "MemoryStream"; }
  size_t GetFileLength() const override { return m_Size; }

  // The blocks, for a MemoryCacherReadBlocks over what was written.
  UInt8** GetCacheBlocks() { return m_Blocks.data(); }
  size_t GetBlockCount() const { return m_Blocks.size(); }
  int GetLockCount() const { return m_LockCount; }
  void Resize(size_t blockCount);

 private:
  size_t m_Size = 0;
  int m_LockCount = 0;
  MemoryLabel m_Label;
  dynamic_array<UInt8*> m_Blocks;
};
