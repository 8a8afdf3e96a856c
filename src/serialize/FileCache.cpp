/*
 * Serves fixed-size blocks to the read and write cursors, from a file, from memory or into memory.
 * For a file, a lock finds the block resident or makes it point into a run, a larger buffer filled
 * by one read. Lock counts keep blocks resident, and user counts keep runs from being refilled
 * under them. The block locked last is also handed to the base class, whose inline lock and unlock
 * change the same counter, so it must be refreshed whenever that block or the number of resident
 * blocks changes. A pointer from a file lock is only good until the matching unlock. The memory
 * writer grows a list of heap blocks on demand and trims it on completion.
 */
#include "serialize/FileCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Logging.h"
#include "core/MemoryManager.h"
#include "files/FileUtilities.h"

namespace {
constexpr const char* kFileCacheSource = "Runtime/Serialize/FileCache";
constexpr int kBlockAlignment = 16;
// A run is at least this long: reads of this size go from the file straight into the run.
constexpr size_t kRunBytes = 64 * 1024;
}  // namespace

UInt8* CacheReaderBase::GetAddressOfMemory() {
  LogAt(kLogModeError, "GetAddressOfMemory called on CacheReaderBase which does not support it",
        LogSite{kFileCacheSource, 26});
  return nullptr;
}

UInt8* CacheWriterBase::GetAddressOfMemory() {
  LogAt(kLogModeError, "GetAddressOfMemory called on CacheWriterBase which does not support it",
        LogSite{kFileCacheSource, 65});
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// FileCacherRead

FileCacherRead::FileCacherRead(const std::string& path, int cacheSize, int maxCachedBlocks)
    : CacheReaderBase(cacheSize),
      m_RunSpan(static_cast<size_t>(cacheSize) * ((kRunBytes + static_cast<size_t>(cacheSize) - 1) /
                                                  static_cast<size_t>(cacheSize))),
      m_MaxCachedBlocks(maxCachedBlocks),
      m_Path(path) {
  // A length of zero or below counts as an empty file, in which every block has 0 valid bytes.
  const int64_t length = ::GetFileLength(path);
  m_FileSize = length > 0 ? static_cast<size_t>(length) : 0;
  if (!m_File.Open(path, File::kReadPermission, File::kSilentReturnOnOpenFail)) {
    char text[1024];
    snprintf(text, sizeof(text), "Could not open file %s for read", path.c_str());
    LogAt(kLogModeError, text, LogSite{kFileCacheSource, 137});
  }
}

FileCacherRead::~FileCacherRead() {
  // m_Runs also lists the current and the spare run, so this loop frees each buffer exactly once.
  for (Run* run : m_Runs) {
    FreeWithLabel(run->data, kMemFile);
    delete run;
  }
  m_Runs.clear();
  m_CurrentRun = m_SpareRun = nullptr;
  m_Blocks.clear();
  m_Recent = nullptr;
  // The held block points at a lock count inside a map node that is now gone.
  ClearHeldBlock();
  m_File.Close();
}

// With 256-byte blocks and a 600-byte file, block 2 starts at 512 and has 88 valid bytes; block 3
// starts at 768 and has none.
size_t FileCacherRead::ValidBytesOfBlock(int block) const {
  const size_t start = static_cast<size_t>(block) * static_cast<size_t>(m_CacheSize);
  if (start >= m_FileSize) return 0;
  return std::min(static_cast<size_t>(m_CacheSize), m_FileSize - start);
}

int FileCacherRead::GetLockCount(int block) const {
  auto found = m_Blocks.find(block);
  return found == m_Blocks.end() ? -1 : found->second.lockCount;
}

// Scans all resident blocks for the unlocked one with the lowest lastUsed. The base may still hold
// the erased block afterwards, so callers must reach RefreshHeldBlock before they return.
void FileCacherRead::EvictOne() {
  auto victim = m_Blocks.end();
  for (auto it = m_Blocks.begin(); it != m_Blocks.end(); ++it) {
    if (it->second.lockCount != 0) continue;
    if (victim == m_Blocks.end() || it->second.lastUsed < victim->second.lastUsed) victim = it;
  }
  if (victim == m_Blocks.end()) return;  // every block is locked: the cache grows instead
  if (&victim->second == m_Recent) m_Recent = nullptr;
  ReleaseRun(victim->second.run);
  m_Blocks.erase(victim);
}

void FileCacherRead::LockCacheBlock(int block, UInt8** begin, UInt8** end) {
  CacheBlock* cached = m_Recent;
  if (cached == nullptr || cached->block != block) cached = FindOrReadBlock(block);
  cached->lastUsed = ++m_UseCounter;
  ++cached->lockCount;
  *begin = cached->data;
  *end = cached->data + cached->valid;
  // Comes last because it passes on the address of the lock count and compares the final number of
  // resident blocks with the limit.
  RefreshHeldBlock();
}

void FileCacherRead::RefreshHeldBlock() {
  if (m_Recent == nullptr) {
    ClearHeldBlock();
    return;
  }
  // Over the limit, the flag sends the last unlock to UnlockCacheBlock, which can evict; otherwise
  // the base just lowers the count.
  SetHeldBlock(m_Recent->block, m_Recent->data, m_Recent->data + m_Recent->valid,
               &m_Recent->lockCount, static_cast<int>(m_Blocks.size()) > m_MaxCachedBlocks);
}

FileCacherRead::CacheBlock* FileCacherRead::FindOrReadBlock(int block) {
  auto found = m_Blocks.find(block);
  if (found == m_Blocks.end()) {
    const size_t valid = ValidBytesOfBlock(block);
    // Evicting before the read can take the last user off the current run, which RunForBlock may
    // then refill in place instead of taking another buffer.
    if (static_cast<int>(m_Blocks.size()) >= m_MaxCachedBlocks) EvictOne();
    CacheBlock cached;
    cached.block = block;
    cached.valid = valid;
    const size_t start = static_cast<size_t>(block) * static_cast<size_t>(m_CacheSize);
    cached.run = RunForBlock(start, valid);
    // The block is a view into the run, not a copy: in a run starting at 1024, a block starting at
    // 1536 begins 512 bytes in.
    cached.data = cached.run->data + (start - cached.run->start);
    ++cached.run->users;
    found = m_Blocks.emplace(block, cached).first;
  }
  m_Recent = &found->second;
  return m_Recent;
}

// m_RunSpan is kRunBytes rounded up to whole blocks: blocks of 7168 bytes give 10 * 7168 = 71680.
// The current run serves a block only if it holds all the valid bytes and the whole block fits in
// the buffer, which also covers a block with no valid bytes.
FileCacherRead::Run* FileCacherRead::RunForBlock(size_t start, size_t valid) {
  Run* run = m_CurrentRun;
  if (run != nullptr && start >= run->start && start + valid <= run->start + run->filled &&
      start + static_cast<size_t>(m_CacheSize) <= run->start + m_RunSpan)
    return run;
  // The current run is refilled in place when no resident block points into it.
  if (run == nullptr || run->users != 0) {
    // The one left behind goes with the last block pointing into it. Blocks of the run before
    // mostly stay resident a while, so a new run takes the spare buffer a released run left.
    if (m_SpareRun != nullptr) {
      run = m_SpareRun;
      m_SpareRun = nullptr;
    } else {
      run = new Run;
      run->data = static_cast<UInt8*>(
          MallocAlignedWithLabel(m_RunSpan, kBlockAlignment, kMemFile, 0, kFileCacheSource, 90));
      m_Runs.push_back(run);
    }
    m_CurrentRun = run;
  }
  run->start = start;
  // For a block past the end of the file nothing is read and the run stays empty.
  run->filled = 0;
  if (valid > 0) {
    // The whole span is asked for: the file ends the read where it ends.
    const int got = m_File.Read(static_cast<int>(start), run->data, static_cast<int>(m_RunSpan));
    run->filled = static_cast<size_t>(std::max(got, 0));
    // A short read leaves no stale heap bytes behind in the block.
    if (run->filled < valid) std::memset(run->data + run->filled, 0, valid - run->filled);
  }
  return run;
}

void FileCacherRead::ReleaseRun(Run* run) {
  // The current run is kept even without users, since RunForBlock can still serve from it or
  // refill it.
  if (--run->users != 0 || run == m_CurrentRun) return;
  if (m_SpareRun == nullptr) {
    m_SpareRun = run;  // kept for the next run instead of a free and an allocation
    return;
  }
  FreeWithLabel(run->data, kMemFile);
  m_Runs.erase(std::find(m_Runs.begin(), m_Runs.end(), run));
  delete run;
}

void FileCacherRead::UnlockCacheBlock(int block) {
  CacheBlock* cached = m_Recent;
  if (cached == nullptr || cached->block != block) {
    auto found = m_Blocks.find(block);
    if (found == m_Blocks.end()) return;
    cached = &found->second;
  }
  // Within the limit an unlocked block stays resident for reuse. With a limit of 2 and blocks 0, 1
  // and 2 locked, the last unlock of block 0 evicts it and brings the count back to 2.
  if (--cached->lockCount == 0 && static_cast<int>(m_Blocks.size()) > m_MaxCachedBlocks) {
    EvictOne();
    RefreshHeldBlock();
  }
}

void FileCacherRead::DirectRead(void* destination, size_t position, size_t size) {
  // Comparing position first keeps the unsigned subtraction from wrapping.
  const bool inside = position <= m_FileSize && m_FileSize - position >= size;
  if (!inside) {
    LogAt(kLogModeFatal, "m_FileSize - position < size", LogSite{kFileCacheSource, 121});
  }
  int got = 0;
  if (size > 0) got = m_File.Read(static_cast<int>(position), destination, static_cast<int>(size));
  // A failed read counts as 0 bytes, and what was not read is zeroed: 40 bytes out of 100 leave
  // bytes 40 to 99 cleared.
  if (got < 0) got = 0;
  if (static_cast<size_t>(got) < size)
    std::memset(static_cast<UInt8*>(destination) + got, 0, size - static_cast<size_t>(got));
}

// ---------------------------------------------------------------------------------------------
// MemoryCacherReadBlocks

MemoryCacherReadBlocks::MemoryCacherReadBlocks(UInt8** blocks, size_t length, int cacheSize)
    : CacheReaderBase(cacheSize), m_Blocks(blocks), m_Length(length) {}

void MemoryCacherReadBlocks::LockCacheBlock(int block, UInt8** begin, UInt8** end) {
  const size_t start = static_cast<size_t>(block) * static_cast<size_t>(m_CacheSize);
  // Blocks past the data do not exist in the array: hand out an empty range, never a pointer
  // read from beyond it.
  if (block < 0 || start >= m_Length || m_Blocks == nullptr) {
    *begin = nullptr;
    *end = nullptr;
    // The held block stays as it was, so an empty range never becomes the held one.
    return;
  }
  *begin = m_Blocks[block];
  *end = *begin + std::min(static_cast<size_t>(m_CacheSize), m_Length - start);
  // Unlocking costs nothing here: the count only gives the held-block path a place to count.
  m_HeldLockCount = 0;
  SetHeldBlock(block, *begin, *end, &m_HeldLockCount, false);
}

void MemoryCacherReadBlocks::DirectRead(void* destination, size_t position, size_t size) {
  // With size 0 at position 0, the computation of the last block would wrap.
  if (size == 0) return;
  UInt8* out = static_cast<UInt8*>(destination);
  const size_t blockSize = static_cast<size_t>(m_CacheSize);
  const size_t first = position / blockSize;
  const size_t last = (position + size - 1) / blockSize;
  // With 256-byte blocks and 300 bytes of data, reading 400 bytes from 200 copies 56 from block 0,
  // then copies 44 and clears 212 in block 1, then clears 88 for block 2.
  for (size_t block = first; block <= last; ++block) {
    UInt8* begin;
    UInt8* end;
    LockCacheBlock(static_cast<int>(block), &begin, &end);
    const size_t blockStart = block * blockSize;
    const size_t from = std::max(position, blockStart);
    const size_t to = std::min(position + size, blockStart + static_cast<size_t>(end - begin));
    if (to > from) std::memcpy(out + (from - position), begin + (from - blockStart), to - from);
    // Bytes past the data are not in any block.
    const size_t blockLimit = std::min(position + size, blockStart + blockSize);
    if (blockLimit > std::max(to, from))
      std::memset(out + (std::max(to, from) - position), 0, blockLimit - std::max(to, from));
    UnlockCacheBlock(static_cast<int>(block));
  }
}

// ---------------------------------------------------------------------------------------------
// BlockMemoryCacheWriter

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel label)
    : m_Label(label), m_Blocks(kMemFile) {
  // Room for 256 pointers, or 64 KiB of written data, before the list itself must grow.
  m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter() { Resize(0); }

void BlockMemoryCacheWriter::Resize(size_t blockCount) {
  // The surplus blocks are freed first, because shrinking the list loses their pointers.
  for (size_t i = m_Blocks.size(); i > blockCount; --i) FreeWithLabel(m_Blocks[i - 1], m_Label);
  // At least doubling the capacity keeps growth cheap when LockCacheBlock adds one block at a
  // time. Only the pointer list moves; the blocks keep their addresses.
  if (m_Blocks.capacity() < blockCount)
    m_Blocks.reserve(std::max(blockCount, m_Blocks.capacity() * 2));
  const size_t old = m_Blocks.size();
  m_Blocks.resize_uninitialized(blockCount);
  for (size_t i = old; i < blockCount; ++i) {
    m_Blocks[i] = static_cast<UInt8*>(
        MallocAlignedWithLabel(kCacheSize, kBlockAlignment, m_Label, 0, kFileCacheSource, 40));
  }
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size) {
  m_Size = size;
  // The extra block matches CacheWrapWriter, which locks the next block as soon as one is full:
  // 512 bytes keep 3 blocks, as do 600, and 0 bytes keep 1.
  Resize(size / kCacheSize + 1);
  return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(int block, UInt8** begin, UInt8** end) {
  if (m_Blocks.size() < static_cast<size_t>(block) + 1) Resize(static_cast<size_t>(block) + 1);
  *begin = m_Blocks[block];
  *end = *begin + kCacheSize;
  // One count covers all blocks together, so it shows whether locks and unlocks balance, not which
  // block is locked.
  ++m_LockCount;
}
