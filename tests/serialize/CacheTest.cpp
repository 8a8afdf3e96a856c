// Block sources and sinks, and the cursors over them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <vector>

#include "LogCapture.h"
#include "SerializeTestSupport.h"
#include "serialize/CacheWrap.h"
#include "serialize/FileCache.h"
#include "serialize/ResourceImage.h"

using namespace serialize_test;

namespace {

// Checks the block caches and the read and write cursors over them by comparing what comes out
// with known bytes from scratch files or in-memory blocks. A cache hands out a block as a
// begin/end pair that counts as usable from lock to unlock, and a lock count of -1 means the block
// is not resident. The cursors sit on top: a reader goes through Init, reads and End, a writer
// through InitWrite, writes and CompleteWriting, and the last call gives back the block lock.
// Failures surface as captured log records and zeroed output. The constant below is the tail of
// the corruption message, placed after the file's path.
const char kCorruptedCache[] =
    "' is corrupted! Remove it and launch korva again!\n[Position out of bounds!]";

TEST(FileCacherReadTest, EvictsLeastRecentlyUsedUnlockedBlockAndGrowsOnlyWhileLocked) {
  // 69 bytes in blocks of 16 give blocks 0 to 3 in full and a block 4 of 5 bytes; at most two
  // unlocked blocks may stay resident.
  ScratchFile file("lru.bin", Sequence(16 * 4 + 5));
  FileCacherRead cache(file.Path(), 16, 2);
  UInt8 *begin, *end;

  // Use order 0, 1, 0: block 1 is the least recently used when block 2 comes in.
  for (int block : {0, 1, 0}) {
    cache.LockCacheBlock(block, &begin, &end);
    cache.UnlockCacheBlock(block);
  }
  cache.LockCacheBlock(2, &begin, &end);
  EXPECT_EQ(cache.GetResidentBlockCount(), 2u);
  // -1 says block 1 was evicted, while 0 for block 0 says it is resident but unlocked. Evicting by
  // order of arrival would have dropped block 0 instead, which is why block 0 is locked a second
  // time above.
  EXPECT_EQ(cache.GetLockCount(1), -1);
  EXPECT_EQ(cache.GetLockCount(0), 0);
  cache.UnlockCacheBlock(2);

  // Both resident blocks locked: a third is added past the maximum, and unlocking one of the
  // three evicts it, the only unlocked block.
  cache.LockCacheBlock(0, &begin, &end);
  // Blocks 0 and 2 are still resident from the first half, so these two locks bring in nothing new
  // and leave no victim for the next one.
  cache.LockCacheBlock(2, &begin, &end);
  cache.LockCacheBlock(3, &begin, &end);
  EXPECT_EQ(cache.GetResidentBlockCount(), 3u);
  // The count of block 2 drops to zero while three blocks are resident, so the eviction happens
  // inside the unlock and does not wait for the next lock.
  cache.UnlockCacheBlock(2);
  EXPECT_EQ(cache.GetResidentBlockCount(), 2u);
  EXPECT_EQ(cache.GetLockCount(2), -1);
  cache.UnlockCacheBlock(0);
  cache.UnlockCacheBlock(3);
}

// The plain rule the cache keeps: a block map searched on every lock and unlock, the least
// recently used unlocked block evicted when a new one comes in at the maximum or when an unlock
// leaves more than the maximum resident.
class PlainLruModel {
 public:
  explicit PlainLruModel(int maxBlocks) : m_Max(maxBlocks) {}
  // A known block only gets a new stamp and one more lock. A new one first tries to evict; when
  // every resident block is locked that does nothing and the map grows past the maximum.
  void Lock(int block) {
    auto found = m_Blocks.find(block);
    if (found == m_Blocks.end()) {
      if (static_cast<int>(m_Blocks.size()) >= m_Max) EvictOne();
      found = m_Blocks.emplace(block, Entry{}).first;
    }
    // The counter rises before each use, so no two blocks share a stamp and the victim is
    // unambiguous. Only locking refreshes the stamp; unlocking leaves the order alone.
    found->second.lastUsed = ++m_Counter;
    ++found->second.locks;
  }
  void Unlock(int block) {
    auto found = m_Blocks.find(block);
    if (found == m_Blocks.end()) return;
    // One eviction is enough. The map exceeds the maximum only when all its blocks are locked, so
    // the block just released is the sole candidate: with a maximum of 1 and blocks 0, 1, 2
    // locked, unlocking 0 and then 1 brings the size from 3 to 2 to 1.
    if (--found->second.locks == 0 && static_cast<int>(m_Blocks.size()) > m_Max) EvictOne();
  }
  // Uses the cache's convention of -1 for a block that is not resident, so the two results can be
  // compared directly.
  int LockCount(int block) const {
    auto found = m_Blocks.find(block);
    return found == m_Blocks.end() ? -1 : found->second.locks;
  }
  size_t Resident() const { return m_Blocks.size(); }

 private:
  struct Entry {
    int locks = 0;
    unsigned lastUsed = 0;
  };
  // Scans all entries for the smallest stamp among the unlocked ones. The end iterator stands for
  // no victim yet, and if it is still there after the loop nothing is erased.
  void EvictOne() {
    auto victim = m_Blocks.end();
    for (auto it = m_Blocks.begin(); it != m_Blocks.end(); ++it) {
      if (it->second.locks != 0) continue;
      if (victim == m_Blocks.end() || it->second.lastUsed < victim->second.lastUsed) victim = it;
    }
    if (victim != m_Blocks.end()) m_Blocks.erase(victim);
  }
  std::map<int, Entry> m_Blocks;
  int m_Max;
  unsigned m_Counter = 0;
};

TEST(FileCacherReadTest, GeneratedLockSequencesKeepThePlainLeastRecentlyUsedRule) {
  // Both entry points, the virtual lock and the held-block path, against the plain rule.
  const Bytes bytes = Sequence(16 * 9 + 3);
  ScratchFile file("lru-generated.bin", bytes);
  // A fixed seed makes each run repeat the same sequence, so a failing step number can be
  // reproduced.
  std::mt19937 random(7);
  for (int maxBlocks : {1, 2, 3}) {
    FileCacherRead cache(file.Path(), 16, maxBlocks);
    PlainLruModel model(maxBlocks);
    std::vector<int> held;  // blocks locked and not yet unlocked, repeats allowed
    for (int step = 0; step < 4000; ++step) {
      // Mostly the same block again (objects read one after another), sometimes another one,
      // and unlocks in any order while a few stay locked.
      const bool lock = held.empty() || (held.size() < 4 && random() % 2 == 0);
      if (lock) {
        const int block =
            !held.empty() && random() % 3 != 0 ? held.back() : static_cast<int>(random() % 10);
        // Readers go through the held-block path first; a lock there must count exactly as
        // the virtual lock does.
        UInt8 *begin, *end;
        int heldBlock = -1;
        size_t heldStart = 0;
        // A position anywhere inside the block, so the held-block path has to find the block
        // itself: for block 3 it lies in 48 to 63, and the reported start must be 48.
        const size_t position = static_cast<size_t>(block) * 16 + random() % 16;
        // The held-block path may refuse, and then the virtual lock takes over. A refusal must
        // leave the count untouched, or the comparison with the model after this step would be off
        // by one.
        if (random() % 2 == 0 &&
            cache.LockHeldBlock(position, &heldBlock, &heldStart, &begin, &end)) {
          ASSERT_EQ(heldBlock, block);
          ASSERT_EQ(heldStart, static_cast<size_t>(block) * 16);
        } else {
          cache.LockCacheBlock(block, &begin, &end);
        }
        model.Lock(block);
        held.push_back(block);
        const size_t start = static_cast<size_t>(block) * 16;
        // For block 9 the start is 144, so 3 bytes are valid; for the blocks before it, 16.
        const size_t valid = start < bytes.size() ? std::min<size_t>(16, bytes.size() - start) : 0;
        ASSERT_EQ(static_cast<size_t>(end - begin), valid);
        ASSERT_EQ(0, std::memcmp(begin, bytes.data() + std::min(start, bytes.size()), valid));
      } else {
        const size_t pick = random() % held.size();
        const int block = held[pick];
        // Removes one occurrence only. A block locked twice appears twice in the list and needs
        // two unlocks before it can be evicted.
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(pick));
        if (random() % 2 == 0)
          cache.UnlockBlock(block);
        else
          cache.UnlockCacheBlock(block);
        model.Unlock(block);
      }
      // Compared after each step and over all ten block numbers, so a wrong victim shows at the
      // step that evicted it, as -1 against 0, and not later as a puzzling side effect.
      ASSERT_EQ(cache.GetResidentBlockCount(), model.Resident()) << "step " << step;
      for (int block = 0; block < 10; ++block)
        ASSERT_EQ(cache.GetLockCount(block), model.LockCount(block))
            << "step " << step << " block " << block;
    }
    for (int block : held) cache.UnlockCacheBlock(block);
  }
}

TEST(FileCacherReadTest, GeneratedLocksOverManyReadRunsSeeTheFileBytesWhileTheyStayLocked) {
  // Blocks read in order, jumps back and forth, blocks past the end, and a few kept locked
  // while the reads move on: every locked block must keep the file's bytes until unlocked.
  std::mt19937 random(11);
  // The length is a multiple of none of the block sizes below, so the last block is partial in
  // each case: 1 byte for blocks of 16, 20001 bytes for blocks of 70000.
  Bytes bytes(300001);
  for (UInt8& b : bytes) b = static_cast<UInt8>(random());
  ScratchFile file("runs.bin", bytes);
  for (int blockSize : {16, 4096, 7168, 70000}) {
    for (int maxBlocks : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "block " << blockSize << " keep " << maxBlocks);
      // Adds two so that the range covers the partial last block and one block wholly past the
      // end. With blocks of 70000, 300001 / 70000 is 4, giving blocks 0 to 5, where block 5 has no
      // valid bytes.
      const int blocks = static_cast<int>(bytes.size() / static_cast<size_t>(blockSize)) + 2;
      FileCacherRead cache(file.Path(), blockSize, maxBlocks);
      // Keeps the pointers as they were at lock time. Checking through them later reveals a buffer
      // that was moved or reused while its block was still locked.
      struct Held {
        int block;
        const UInt8* begin;
        const UInt8* end;
      };
      std::vector<Held> held;
      int next = 0;
      for (int step = 0; step < 3000; ++step) {
        if (held.empty() || (held.size() < 4 && random() % 2 == 0)) {
          const int pick = static_cast<int>(random() % 8);
          // Five picks in eight continue after the last locked block and the rest jump anywhere;
          // reading then goes on in order from the new place, wrapping at the end.
          const int block = pick < 5 ? next : static_cast<int>(random() % blocks);
          next = (block + 1) % blocks;
          UInt8 *begin, *end;
          cache.LockCacheBlock(block, &begin, &end);
          held.push_back({block, begin, end});
        } else {
          const size_t pick = random() % held.size();
          cache.UnlockCacheBlock(held[pick].block);
          held.erase(held.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        // Goes over all held blocks, not just the newest, because a later read is what could
        // overwrite an older one.
        for (const Held& h : held) {
          const size_t start = static_cast<size_t>(h.block) * static_cast<size_t>(blockSize);
          const size_t valid =
              start < bytes.size() ? std::min<size_t>(blockSize, bytes.size() - start) : 0;
          ASSERT_EQ(static_cast<size_t>(h.end - h.begin), valid) << "step " << step;
          // The start is clamped to the file's size because a block past the end would otherwise
          // form a pointer beyond the vector; its valid length is 0, so nothing is compared.
          ASSERT_EQ(0, std::memcmp(h.begin, bytes.data() + std::min(start, bytes.size()), valid))
              << "step " << step << " block " << h.block;
        }
      }
      for (const Held& h : held) cache.UnlockCacheBlock(h.block);
    }
  }
}

TEST(FileCacherReadTest, AFileCutShortAfterOpeningReadsZerosPastItsNewEnd) {
  const Bytes bytes = Sequence(200000);
  for (int blockSize : {16, 7168}) {
    SCOPED_TRACE(blockSize);
    ScratchFile file("cut.bin", bytes);
    FileCacherRead cache(file.Path(), blockSize, 2);
    // The cut falls inside a block. With blocks of 7168, block 20 starts at 143360 and must give
    // 6643 file bytes followed by 525 zeros.
    const size_t cut = 150003;
    // Shortened after the cache was constructed, so the cache still works with the old length:
    // blocks keep the size they had for 200000 bytes and only their content turns to zeros.
    std::filesystem::resize_file(file.Path(), cut);
    const int blocks = static_cast<int>((bytes.size() + blockSize - 1) / blockSize);
    // The step varies from one to five blocks (0, 1, 3, 7, 10, 11, 13, 17, 20, ...), mixing
    // neighbouring blocks with gaps. Block 20, which the cut crosses for the larger block size, is
    // among those visited.
    for (int block = 0; block < blocks; block += 1 + block % 5) {
      UInt8 *begin, *end;
      cache.LockCacheBlock(block, &begin, &end);
      const size_t start = static_cast<size_t>(block) * static_cast<size_t>(blockSize);
      Bytes expected(
          bytes.begin() + static_cast<std::ptrdiff_t>(start),
          bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), start + blockSize)));
      for (size_t i = 0; i < expected.size(); ++i)
        if (start + i >= cut) expected[i] = 0;
      ASSERT_EQ(Bytes(begin, end), expected) << "block " << block;
      cache.UnlockCacheBlock(block);
    }
  }
}

TEST(FileCacherReadTest, BlocksHoldTheFileBytesAndTheLastOneOnlyItsValidPart) {
  const Bytes bytes = Sequence(16 * 4 + 5);
  ScratchFile file("valid.bin", bytes);
  FileCacherRead cache(file.Path(), 16, 2);
  EXPECT_EQ(cache.GetFileLength(), bytes.size());
  EXPECT_EQ(cache.GetCacheSize(), 16);
  EXPECT_EQ(cache.GetPathName(), file.Path());
  UInt8 *begin, *end;
  // Block 4 starts at byte 64 of 69, so end lies 5 bytes after begin and not a full block of 16.
  cache.LockCacheBlock(4, &begin, &end);
  ASSERT_EQ(end - begin, 5);
  EXPECT_EQ(0, std::memcmp(begin, bytes.data() + 64, 5));
  cache.UnlockCacheBlock(4);
  cache.LockCacheBlock(1, &begin, &end);
  ASSERT_EQ(end - begin, 16);
  EXPECT_EQ(0, std::memcmp(begin, bytes.data() + 16, 16));
  cache.UnlockCacheBlock(1);
}

TEST(FileCacherReadTest, ReportsAMissingFileAndADirectReadPastTheEnd) {
  LogCapture log;
  {
    // Opening fails without an exception: the cache exists, has length 0 and has logged one error.
    FileCacherRead missing(std::string(KORVA_BINARY_DIR) + "/no-such-file.assets", 16, 2);
    EXPECT_EQ(missing.GetFileLength(), 0u);
  }
  const std::vector<LogRecord> records = log.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "Could not open file " + std::string(KORVA_BINARY_DIR) +
                                    "/no-such-file.assets for read");
  EXPECT_EQ(records[0].mode, kLogModeError);
  EXPECT_EQ(records[0].file, "Runtime/Serialize/FileCache");

  log.Clear();
  const Bytes bytes = Sequence(20);
  ScratchFile file("direct.bin", bytes);
  FileCacherRead cache(file.Path(), 16, 2);
  // The filler differs from zero, so the check on the last four bytes can tell zeros that were
  // written from memory left untouched.
  Bytes out(8, 0xEE);
  // Asks for 8 bytes at position 16 of a 20-byte file. Only 4 remain, so the size check is logged
  // as fatal, yet the call still returns and fills the buffer.
  cache.DirectRead(out.data(), 16, 8);
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Records()[0].message, "m_FileSize - position < size");
  EXPECT_EQ(log.Records()[0].mode, kLogModeFatal);
  // The four bytes that exist, then zeros rather than stale memory.
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), Bytes(bytes.begin() + 16, bytes.end()));
  EXPECT_EQ(Bytes(out.begin() + 4, out.end()), Bytes(4, 0));
}

TEST(MemoryCacherReadBlocksTest, LastBlockValidBytesPathAndDirectRead) {
  const Bytes bytes = Sequence(250000);
  BlockedBytes blocks(bytes, 102400);
  MemoryCacherReadBlocks& reader = blocks.Reader();
  UInt8 *begin, *end;
  reader.LockCacheBlock(2, &begin, &end);
  // 250000 bytes less two blocks of 102400 leave 45200 for block 2.
  EXPECT_EQ(end - begin, 45200);
  reader.LockCacheBlock(0, &begin, &end);
  EXPECT_EQ(end - begin, 102400);
  EXPECT_EQ(reader.GetAddressOfMemory(), begin);
  EXPECT_EQ(reader.GetPathName(), "none");
  EXPECT_EQ(reader.GetFileLength(), 250000u);

  Bytes out(150000);
  // Starts 2400 bytes before the end of block 0, passes through block 1 and stops exactly at the
  // end of block 2, so one read is stitched together from three blocks.
  reader.DirectRead(out.data(), 100000, out.size());
  EXPECT_EQ(out, Bytes(bytes.begin() + 100000, bytes.end()));
}

TEST(CacheWrapReaderTest, ReadsInAnyPiecesEqualTheFileBytes) {
  const Bytes bytes = Sequence(16 * 9 + 5);
  ScratchFile file("pieces.bin", bytes);
  // Piece patterns: fixed-width reads crossing blocks, reads up to a boundary, reads of several
  // whole blocks from inside a block and from a boundary.
  const std::vector<std::vector<size_t>> patterns = {
      {4, 4, 4, 2, 4, 1, 4, 4, 2, 2, 4},
      {13, 40, 3, 64, 1},
      {16, 48, 5, 7},
      {149},
  };
  for (const std::vector<size_t>& pattern : patterns) {
    FileCacherRead cache(file.Path(), 16, 2);
    CacheWrapReader reader;
    reader.Init(cache, 0, bytes.size());
    Bytes out;
    for (size_t piece : pattern) {
      Bytes chunk(piece);
      // Pieces of 4 and 2 bytes go through the typed read, the others through the raw one. In the
      // first pattern the 4-byte read at position 14 crosses into block 1 and the one at 31 into
      // block 2.
      if (piece == 4) {
        UInt32 value;
        reader.ReadValue(value);
        std::memcpy(chunk.data(), &value, 4);
      } else if (piece == 2) {
        UInt16 value;
        reader.ReadValue(value);
        std::memcpy(chunk.data(), &value, 2);
      } else {
        reader.Read(chunk.data(), piece);
      }
      out.insert(out.end(), chunk.begin(), chunk.end());
    }
    // The patterns stop at different places (35, 121, 76 and 149 bytes), so the comparison covers
    // only what was read, and End must return that same position.
    EXPECT_EQ(out, Bytes(bytes.begin(), bytes.begin() + out.size()));
    EXPECT_EQ(reader.End(), out.size());
    EXPECT_FALSE(reader.IsOutOfBounds());
  }
}

TEST(CacheWrapReaderTest, WholeBlocksBypassTheCache) {
  const Bytes bytes = Sequence(16 * 6);
  ScratchFile file("direct-blocks.bin", bytes);
  FileCacherRead cache(file.Path(), 16, 2);
  CacheWrapReader reader;
  reader.Init(cache, 0, bytes.size());
  Bytes out(64);
  reader.Read(out.data(), 64);
  EXPECT_EQ(out, Bytes(bytes.begin(), bytes.begin() + 64));
  // Had the blocks been cached one after another, block 3 would still be resident beside block 4
  // with a maximum of two. -1 for all three shows that the bytes went straight to the output.
  for (int block = 1; block < 4; ++block) EXPECT_EQ(cache.GetLockCount(block), -1) << block;
  // After 64 bytes the cursor stands at the start of block 4 and holds it locked; End gives up
  // that lock but leaves the block resident.
  EXPECT_EQ(cache.GetLockCount(4), 1);
  reader.End();
  EXPECT_EQ(cache.GetLockCount(4), 0);
}

TEST(CacheWrapReaderTest, OutOfBoundsReadZeroFillsLogsOnceAndStaysZero) {
  const Bytes bytes = Sequence(16 * 2 + 7);
  ScratchFile file("bounds.bin", bytes);
  FileCacherRead cache(file.Path(), 16, 2);
  LogCapture log;
  CacheWrapReader reader;
  reader.Init(cache, 0, 1000);  // the end bound lies past the file: the length decides
  // Moves to position 36 of 39, so the next three bytes are the last ones and reading them must
  // not count as out of bounds.
  reader.Skip(bytes.size() - 3);
  UInt8 last[3];
  reader.Read(last, 3);
  EXPECT_EQ(Bytes(last, last + 3), Bytes(bytes.end() - 3, bytes.end()));
  EXPECT_TRUE(log.Records().empty());

  UInt8 beyond = 0xEE;
  reader.Read(&beyond, 1);
  EXPECT_EQ(beyond, 0);
  EXPECT_TRUE(reader.IsOutOfBounds());
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Records()[0].message, "The file '" + file.Path() + kCorruptedCache);
  EXPECT_EQ(log.Records()[0].mode, kLogModeFatal);
  EXPECT_EQ(log.Records()[0].file, "Runtime/Serialize/CacheWrap");

  // Nothing more is reported, and every later read yields zeros, even of bytes that exist.
  CacheWrapReader& again = reader;
  UInt32 word = 0xFFFFFFFF;
  again.ReadValue(word);
  EXPECT_EQ(word, 0u);
  EXPECT_EQ(log.Records().size(), 1u);
  reader.End();
}

TEST(CacheWrapReaderTest, EndBoundIsExclusiveAndFailuresZeroLaterFields) {
  const Bytes bytes = Sequence(64);
  BlockedBytes blocks(bytes, 16);
  LogCapture log;
  {
    CacheWrapReader reader;
    // The third argument is a size, not an end offset: the object covers bytes 10 to 29, and a
    // read ending at 30 is still allowed.
    reader.Init(blocks.Reader(), 10, 20);
    Bytes out(20);
    reader.Read(out.data(), 20);
    EXPECT_EQ(out, Bytes(bytes.begin() + 10, bytes.begin() + 30));
    EXPECT_EQ(reader.End(), 30u);
    EXPECT_TRUE(log.Records().empty());
  }
  {
    CacheWrapReader reader;
    reader.Init(blocks.Reader(), 10, 20);
    Bytes out(21, 0xEE);
    // One byte too many spoils the whole read: all 21 bytes come back as zero, not just the last.
    // The source has 64 bytes, so it is the object's bound that refuses.
    reader.Read(out.data(), 21);
    EXPECT_EQ(out, Bytes(21, 0));
    EXPECT_EQ(log.Count(std::string("The file 'none") + kCorruptedCache), 1);
    reader.End();
  }
}

TEST(CacheWrapReaderTest, StraddlingReadAndAlignRelativeToTheBlock) {
  const Bytes bytes = Sequence(64);
  BlockedBytes blocks(bytes, 16);
  CacheWrapReader reader;
  reader.Init(blocks.Reader(), 14, 50);
  UInt32 word;
  // Two bytes come from the end of block 0 and two from the start of block 1.
  reader.ReadValue(word);
  UInt32 expected;
  std::memcpy(&expected, bytes.data() + 14, 4);
  EXPECT_EQ(word, expected);
  EXPECT_EQ(reader.GetPosition(), 18u);
  // 18 rounds up to 20, and a second call leaves an aligned position where it is.
  reader.Align();
  EXPECT_EQ(reader.GetPosition(), 20u);
  reader.Align();
  EXPECT_EQ(reader.GetPosition(), 20u);
  reader.End();
}

TEST(CacheWrapReaderTest, EndReportsOnlyAFinalPositionOutsideTheObjectOrTheFile) {
  const Bytes bytes = Sequence(16 * 2 + 7);  // 39 bytes
  ScratchFile file("end-bounds.bin", bytes);
  FileCacherRead cache(file.Path(), 16, 2);
  // Position and size go to Init, read is the number of bytes consumed and align asks for padding
  // afterwards; end is the position End must return, and reported says whether it must also log
  // corruption.
  struct Case {
    size_t position, size, read;
    bool align;
    size_t end;
    bool reported;
  } cases[] = {
      {0, 16, 16, false, 16, false},  // ends on the block boundary
      {4, 9, 9, false, 13, false},    // ends inside the block
      {20, 5, 5, true, 28, true},     // aligned past the object's end
      {33, 6, 6, true, 40, true},     // aligned past the file's end
      {36, 3, 1, true, 40, true},     // aligned inside the block but past the file
      {39, 0, 0, false, 39, false},   // empty object at the end of the file
      {48, 0, 0, false, 48, true},    // starts on a block past the file
      {44, 0, 0, false, 44, true},    // starts past the file inside its last block's span
      {8, 8, 0, true, 8, false},      // nothing read, already aligned
  };
  for (const Case& c : cases) {
    LogCapture log;
    CacheWrapReader reader;
    reader.Init(cache, c.position, c.size);
    Bytes out(c.read);
    if (c.read != 0) reader.Read(out.data(), c.read);
    if (c.align) reader.Align();
    // The position is returned even when it is reported as corrupt. In the third case 20 + 5
    // aligns from 25 to 28: inside the 39-byte file but past the object's end at 25, hence
    // reported.
    EXPECT_EQ(reader.End(), c.end) << c.position;
    EXPECT_EQ(log.Count("The file '" + file.Path() + kCorruptedCache), c.reported ? 1 : 0)
        << c.position;
    // Holds for a count of 0 as well as for -1, so it asks only that End left no lock behind, also
    // on the failing cases.
    EXPECT_EQ(cache.GetLockCount(static_cast<int>(c.position / 16)) > 0, false) << c.position;
  }
}

TEST(CacheWrapReaderTest, SkipPastTheObjectIsReportedInsteadOfFollowed) {
  const Bytes bytes = Sequence(40);
  BlockedBytes blocks(bytes, 16);
  LogCapture log;
  CacheWrapReader reader;
  reader.Init(blocks.Reader(), 0, 40);
  // The jump is far beyond the 40 bytes, and the report comes from Skip itself, before any read
  // could use the new position.
  reader.Skip(1u << 30);
  EXPECT_TRUE(reader.IsOutOfBounds());
  EXPECT_EQ(log.Count(std::string("The file 'none") + kCorruptedCache), 1);
  reader.End();
}

TEST(CacheWrapWriterTest, ExactFillMovesToTheNextBlockAndAlignPadsWithZeros) {
  BlockMemoryCacheWriter writer(kMemSerializationTemp);
  CacheWrapWriter cursor;
  cursor.InitWrite(writer);
  const Bytes first = Sequence(250);
  cursor.Write(first.data(), first.size());
  EXPECT_EQ(writer.GetBlockCount(), 1u);
  const Bytes rest(6, 0xAB);
  // 250 + 6 fills the 256-byte block exactly, the case in which the cursor must move on at once.
  cursor.Write(rest.data(), rest.size());
  EXPECT_EQ(cursor.GetPosition(), 256u);
  EXPECT_EQ(writer.GetBlockCount(), 2u);  // block 1 is already the current block

  const UInt8 one = 0x5A;
  cursor.WriteValue(one);
  // From 257 to 260, which writes three zero bytes; they appear in the expected content below.
  cursor.Align();
  EXPECT_EQ(cursor.GetPosition(), 260u);
  const Bytes big = Sequence(700);
  cursor.Write(big.data(), big.size());
  EXPECT_TRUE(cursor.CompleteWriting());
  EXPECT_EQ(writer.GetLockCount(), 0);
  // The length is the exact number of bytes written, 260 + 700, not the room in the blocks. 960 /
  // 256 + 1 gives the 4 blocks checked next.
  EXPECT_EQ(writer.GetFileLength(), 960u);
  EXPECT_EQ(writer.GetBlockCount(), 960u / 256 + 1);

  Bytes expected = first;
  expected.insert(expected.end(), rest.begin(), rest.end());
  expected.insert(expected.end(), {0x5A, 0, 0, 0});
  expected.insert(expected.end(), big.begin(), big.end());
  EXPECT_EQ(CopyWritten(writer), expected);
}

TEST(BlockMemoryCacheWriterTest, ReusesAndTrimsBlocksAndKeepsTheBaseQueries) {
  BlockMemoryCacheWriter writer(kMemSerializationTemp);
  EXPECT_EQ(writer.GetCacheSize(), 256);
  EXPECT_EQ(writer.GetPathName(), "MemoryStream");
  // One writer serves all three rounds, going from 4 blocks to 1 and up to 3. 512 is an exact
  // multiple, so its third block is present but holds no data.
  for (size_t size : {size_t(1000), size_t(10), size_t(512)}) {
    CacheWrapWriter cursor;
    cursor.InitWrite(writer);
    const Bytes bytes = Sequence(size);
    cursor.Write(bytes.data(), bytes.size());
    cursor.CompleteWriting();
    EXPECT_EQ(writer.GetBlockCount(), size / 256 + 1) << size;
    EXPECT_EQ(CopyWritten(writer), bytes);
  }

  LogCapture log;
  EXPECT_EQ(writer.GetAddressOfMemory(), nullptr);
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Records()[0].message,
            "GetAddressOfMemory called on CacheWriterBase which does not support it");
  EXPECT_EQ(log.Records()[0].file, "Runtime/Serialize/FileCache");
  // The reported line number is compared literally, so it belongs to the expected output and has
  // to stay 65.
  EXPECT_EQ(log.Records()[0].line, 65);
  EXPECT_EQ(log.Records()[0].mode, kLogModeError);
}

TEST(ResourceImageTest, LoadsWholeFilesKeepsStreamedPathsAndReportsFailures) {
  const Bytes bytes = Sequence(300);
  ScratchFile file("image.res", bytes);
  ResourceImage image(file.Path(), false);
  ASSERT_EQ(image.GetSize(), 300u);
  EXPECT_EQ(Bytes(image.GetData(), image.GetData() + 300), bytes);
  // The loaded data has to start on a 16-byte boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetData()) % 16, 0u);

  // With the second argument true the contents are not loaded: the data pointer is null and only
  // the path is kept.
  ResourceImage streamed(file.Path(), true);
  EXPECT_EQ(streamed.GetData(), nullptr);
  EXPECT_EQ(streamed.GetPathName(), file.Path());

  LogCapture log;
  ResourceImage missing(std::string(KORVA_BINARY_DIR) + "/missing.resS", false);
  EXPECT_EQ(log.Count("Resource image couldn't be loaded completely"), 1);

  // Without a loaded image a resource-image field has no data.
  BlockedBytes blocks(Bytes(8), 16);
  CacheWrapReader reader;
  reader.Init(blocks.Reader(), 0, 8);
  // The failure is a null result plus one log entry, so a caller has to check the pointer before
  // using it.
  EXPECT_EQ(reader.FetchResourceImageData(0, 4), nullptr);
  EXPECT_EQ(log.Count("Resource image for 'none' couldn't be loaded!"), 1);
  reader.End();
  EXPECT_STREQ(GetResourceImageSuffix(kGPUResourceImage), ".resG");
  EXPECT_STREQ(GetResourceImageSuffix(kResourceImage), ".res");
  EXPECT_STREQ(GetResourceImageSuffix(kStreamingResourceImage), ".resS");
}

}  // namespace
