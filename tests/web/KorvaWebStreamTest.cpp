#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "LogCapture.h"
#include "WebTestFiles.h"
#include "web/CompressedFileStream.h"
#include "web/KorvaWebStream.h"
#include "web/UncompressedFileStream.h"

namespace {

constexpr int kBuffer = KorvaWebStream::kBufferSize;

// Holds the download's reference to a stream.
struct StreamHandle {
  explicit StreamHandle(const std::string& url = "") : stream(new KorvaWebStream(url, 0)) {
    stream->Retain();
  }
  ~StreamHandle() {
    if (stream != nullptr) stream->Release();
  }
  KorvaWebStream* operator->() const { return stream; }
  KorvaWebStream* stream;
};

// Feeds the whole file as a download would: in pieces, keeping what the stream did not take
// and offering it again, the last piece marked complete.
void FeedAll(KorvaWebStream& stream, const Bytes& file, size_t piece, bool complete = true) {
  size_t at = 0;
  while (at < file.size()) {
    const size_t n = std::min(piece, file.size() - at);
    const bool last = complete && at + n == file.size();
    const int taken = stream.FeedData(file.data() + at, int(n), last);
    at += size_t(taken);
    if (taken == 0) Thread::Sleep(0.001);
  }
  if (file.empty() && complete) stream.FeedData(nullptr, 0, true);
}

const DirectoryEntry* FindFile(FileStream* stream, const std::string& name) {
  for (const DirectoryEntry& entry : stream->GetDirectory())
    if (entry.name == name) return &entry;
  return nullptr;
}

Bytes FileBytes(const DirectoryEntry& entry) {
  const Bytes all = GatherBlocks(entry.blocks, size_t(entry.endOffset));
  return Bytes(all.begin() + entry.startOffset, all.end());
}

TEST(KorvaWebStreamTest, UnpacksACompressedDownloadIntoMemory) {
  const Bytes level0 = MakePayload(300000, 21), assets = MakePayload(900000, 22);
  const Bytes archive = BuildArchive({{"mainData", level0}, {"sharedassets0.assets", assets}});
  TestHeader header;
  header.levelsNeeded = 1;
  header.levelEnds = {uint32_t(archive.size() - assets.size()), uint32_t(archive.size())};
  const Bytes file = BuildWebFile(header, EncodeLzma("sdk", archive));

  const int before = GetActiveWebStreamCount();
  StreamHandle stream;
  EXPECT_EQ(before + 1, GetActiveWebStreamCount());
  for (size_t at = 0; at < file.size(); at += 128 * 1024) {
    Bytes piece(file.begin() + long(at),
                file.begin() + long(std::min(file.size(), at + 128 * 1024)));
    FeedAll(*stream.stream, piece, piece.size(), at + piece.size() == file.size());
    UpdateAllWebStreams();
  }
  stream->WaitAndUpdate();
  EXPECT_EQ("", stream->GetError());
  EXPECT_TRUE(stream->IsDone());
  EXPECT_TRUE(stream->IsReady());
  EXPECT_EQ(2, stream->GetLevelsReady());
  EXPECT_EQ(before, GetActiveWebStreamCount());  // all levels in: no longer updated per frame
  ASSERT_EQ(kCompressedFileStreamMemory, stream->GetFileStream()->GetStreamType());
  const DirectoryEntry* entry = FindFile(stream->GetFileStream(), "sharedassets0.assets");
  ASSERT_NE(nullptr, entry);
  EXPECT_TRUE(FileBytes(*entry) == assets);
  EXPECT_EQ(0, stream->GetBuffersInUse());
}

TEST(KorvaWebStreamTest, WorkerTakesOnlyFullBuffersUntilTheDownloadIsComplete) {
  TestHeader header;
  header.signature = "KorvaRaw";
  header.levelEnds = {100};
  const size_t headerSize = BuildHeader(header, 0).size();
  const Bytes archive = BuildArchive({{"level0", MakePayload(300000 - headerSize - 19, 4)}});
  const Bytes file = BuildWebFile(header, archive);
  ASSERT_EQ(300000u, file.size());

  StreamHandle stream;
  EXPECT_EQ(300000, stream->FeedData(file.data(), int(file.size()), false));
  // Two full buffers go to the file stream; the third (37,856 bytes) waits for the end.
  ASSERT_TRUE(WaitFor([&] {
    FileStream* fs = stream->GetFileStream();
    return fs != nullptr && fs->GetProcessedSize() == int32_t(2 * kBuffer - headerSize) &&
           stream->GetBuffersInUse() == 1;
  }));
  EXPECT_FALSE(stream->IsDone());
  stream->FeedData(nullptr, 0, true);
  stream->WaitAndUpdate();
  EXPECT_EQ("", stream->GetError());
  EXPECT_EQ(int32_t(archive.size()), stream->GetFileStream()->GetProcessedSize());
  EXPECT_TRUE(stream->IsReady());
}

TEST(KorvaWebStreamTest, SingleBytesFillOneBufferBeforeTheWorkerSeesIt) {
  TestHeader header;
  header.signature = "KorvaRaw";
  header.levelEnds = {4};
  const Bytes file = BuildWebFile(header, BuildArchive({{"a", MakePayload(200000, 9)}}));
  StreamHandle stream;
  for (int i = 0; i < kBuffer - 1; ++i) ASSERT_EQ(1, stream->FeedData(&file[size_t(i)], 1, false));
  EXPECT_EQ(1, stream->GetBuffersInUse());
  EXPECT_FALSE(stream->IsHeaderParsed());  // not full and not complete: left alone
  stream->FeedData(&file[kBuffer - 1], 1, false);
  ASSERT_TRUE(WaitFor([&] { return stream->IsHeaderParsed(); }));
  FeedAll(*stream.stream, Bytes(file.begin() + kBuffer, file.end()), 4096);
  stream->WaitAndUpdate();
  EXPECT_EQ("", stream->GetError());
  EXPECT_TRUE(stream->IsReady());
}

TEST(KorvaWebStreamTest, ProducerIsNeverHeldUpByAFullStream) {
  TestHeader header;
  header.signature = "KorvaRaw";
  header.levelEnds = {8};
  const Bytes payload = MakePayload(20 * kBuffer, 31);
  const Bytes file = BuildWebFile(header, BuildArchive({{"big", payload}}));
  StreamHandle stream;
  // Nine buffers at most: what does not fit stays with the caller, and nothing waits for the
  // worker (which, woken as each buffer fills, may free some while the call runs).
  const int taken = stream->FeedData(file.data(), int(file.size()), true);
  EXPECT_GE(taken, 9 * kBuffer);
  EXPECT_LE(stream->GetBuffersInUse(), KorvaWebStream::kMaxBuffersPerStream);
  if (taken < int(file.size())) {
    EXPECT_FALSE(stream->IsDone());  // the end was not taken, so it does not count yet
  }
  FeedAll(*stream.stream, Bytes(file.begin() + taken, file.end()), file.size());
  stream->WaitAndUpdate();
  EXPECT_EQ("", stream->GetError());
  const DirectoryEntry* entry = FindFile(stream->GetFileStream(), "big");
  ASSERT_NE(nullptr, entry);
  EXPECT_TRUE(FileBytes(*entry) == payload);
}

TEST(KorvaWebStreamTest, FailuresBecomeTheStreamError) {
  const Bytes archive = BuildArchive({{"level0", MakePayload(400000, 5)}});
  const Bytes encoded = EncodeLzma("sdk", archive);
  TestHeader compressed;
  compressed.levelEnds = {uint32_t(archive.size())};
  TestHeader stored = compressed;
  stored.signature = "KorvaRaw";
  TestHeader hugeHeader = compressed;
  hugeHeader.headerPadding = 200000;  // longer than the first buffer

  Bytes corrupt = encoded;
  for (size_t i = 100; i < 160; ++i) corrupt[i] ^= 0x5a;
  struct Case {
    const char* what;
    Bytes file;
    std::string url;
    const char* error;
  } cases[] = {
      {"header longer than a buffer", BuildWebFile(hugeHeader, encoded), "",
       "Invalid Korva Web File (Can't parse header)."},
      {"compressed payload ends early",
       BuildWebFile(compressed, Bytes(encoded.begin(), encoded.begin() + long(encoded.size() / 2))),
       "", "Bad file length."},
      {"stored payload ends early",
       [&] {
         TestHeader h = stored;
         h.completeFileSize = uint32_t(BuildHeader(stored, 0).size() + archive.size() + 10);
         return BuildWebFile(h, archive);
       }(),
       "", "Bad file length."},
      {"decoding error wins over the length",
       BuildWebFile(compressed, Bytes(corrupt.begin(), corrupt.begin() + long(corrupt.size() / 2))),
       "", "Invalid Korva Web File (Decompression Failure)."},
      {"LZMA header cut", BuildWebFile(compressed, Bytes(encoded.begin(), encoded.begin() + 12)),
       "", "Invalid Korva Web File (LZMA header to short, got 12, needed 13)."},
  };
  for (const Case& c : cases) {
    StreamHandle stream(c.url);
    FeedAll(*stream.stream, c.file, 128 * 1024);
    stream->WaitAndUpdate();
    EXPECT_EQ(c.error, stream->GetError()) << c.what;
    EXPECT_FALSE(stream->IsReady()) << c.what;
    // After an error the producer's bytes are taken and dropped.
    EXPECT_EQ(int(c.file.size()), stream->FeedData(c.file.data(), int(c.file.size()), true))
        << c.what;
  }
}

TEST(KorvaWebStreamTest, LevelsBecomeReadyAsTheArchiveArrives) {
  const Bytes first = MakePayload(50000, 1), second = MakePayload(400000, 2);
  const Bytes archive = BuildArchive({{"level0", first}, {"level1", second}});
  const uint32_t firstEnd = uint32_t(archive.size() - second.size());
  struct Case {
    const char* what;
    uint32_t needed;
    std::vector<uint32_t> ends;
    bool readyAfterFirstBuffer, readyAtEnd;
    int levelsAtEnd;
  } cases[] = {
      {"one of two needed", 1, {firstEnd, uint32_t(archive.size())}, true, true, 2},
      {"both needed", 2, {firstEnd, uint32_t(archive.size())}, false, true, 2},
      {"none needed", 0, {firstEnd}, true, true, 1},
      {"empty level table", 0, {}, false, false, 0},
  };
  for (const Case& c : cases) {
    TestHeader header;
    header.signature = "KorvaRaw";
    header.levelsNeeded = c.needed;
    header.levelEnds = c.ends;
    const Bytes file = BuildWebFile(header, archive);
    StreamHandle stream;
    ASSERT_EQ(kBuffer, stream->FeedData(file.data(), kBuffer, false));
    ASSERT_TRUE(WaitFor([&] {
      return stream->GetFileStream() != nullptr && stream->GetFileStream()->GetProcessedSize() > 0;
    }));
    UpdateAllWebStreams();
    EXPECT_EQ(c.readyAfterFirstBuffer, stream->IsReady()) << c.what;
    FeedAll(*stream.stream, Bytes(file.begin() + kBuffer, file.end()), 65536);
    stream->WaitAndUpdate();
    EXPECT_EQ(c.readyAtEnd, stream->IsReady()) << c.what;
    EXPECT_EQ(c.levelsAtEnd, stream->GetLevelsReady()) << c.what;
    EXPECT_EQ("", stream->GetError()) << c.what;
  }
}

TEST(KorvaWebStreamTest, MemoryStreamLevelsWaitForAReadableDirectory) {
  // A directory that does not fit in the first block never reads, so no level counts.
  const Bytes archive = BuildArchive({{std::string(110000, 'n'), MakePayload(10, 1)}});
  TestHeader header;
  header.signature = "KorvaRaw";
  header.levelsNeeded = 0;
  header.levelEnds = {4};
  StreamHandle stream;
  FeedAll(*stream.stream, BuildWebFile(header, archive), 65536);
  stream->WaitAndUpdate();
  EXPECT_TRUE(stream->IsDone());
  EXPECT_EQ("", stream->GetError());
  EXPECT_EQ(0, stream->GetLevelsReady());
  EXPECT_FALSE(stream->IsReady());
}

TEST(KorvaWebStreamTest, SpareBuffersAreKeptInASmallSharedPool) {
  CleanupWebStreamBufferPool();
  Bytes broken(7 * size_t(kBuffer), 0);
  const char signature[] = "KorvaWeb";
  std::copy(signature, signature + 9, broken.begin());
  // Version 0, two empty strings, the ignored value, then a header size no buffer can hold.
  std::fill(broken.begin() + 19, broken.begin() + 23, 0xff);
  // How many buffers a stream takes before its worker fails depends on timing; whatever it
  // took goes back on destruction, and the pool keeps no more than its maximum.
  for (int round = 0; round < 4; ++round) {
    {
      StreamHandle stream;
      ASSERT_EQ(int(broken.size()), stream->FeedData(broken.data(), int(broken.size()), false));
      ASSERT_TRUE(WaitFor([&] { return stream->HasError(); }));
      EXPECT_EQ("Invalid Korva Web File (Can't parse header).", stream->GetError());
      EXPECT_LE(stream->GetBuffersInUse(), 7);
    }
    EXPECT_GE(GetWebStreamPooledBufferCount(), 1) << round;
    EXPECT_LE(GetWebStreamPooledBufferCount(), KorvaWebStream::kMaxPooledBuffers) << round;
  }
  CleanupWebStreamBufferPool();
  EXPECT_EQ(0, GetWebStreamPooledBufferCount());
}

// Threads of this process; a stream's worker is one of them while the stream lives.
int CountProcessThreads() {
  int count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

// A joined thread leaves the process's task list a moment after the join returns.
bool ThreadsSettleAt(int expected) {
  for (int i = 0; i < 1000; ++i) {
    if (CountProcessThreads() == expected) return true;
    Thread::Sleep(0.001);
  }
  return false;
}

TEST(KorvaWebStreamTest, StreamCanBeDestroyedAtAnyPointOfItsStart) {
  TestHeader header;
  header.levelEnds = {8};
  Bytes file =
      BuildWebFile(header, EncodeLzma("sdk", BuildArchive({{"a", MakePayload(300000, 1)}})));
  file.resize(std::max(file.size(), size_t(kBuffer)));  // at least one full buffer
  const Bytes junk(kBuffer, 'x');
  // ThreadSanitizer's runtime starts a thread of its own with the process's first new thread,
  // and keeps it: one thread started and joined first shows what the count returns to.
  const int before = CountProcessThreads();
  std::thread([] {}).join();
  const int threads = ThreadsSettleAt(before) ? before : CountProcessThreads();
  const int streams = GetActiveWebStreamCount();
  LogCapture log;
  // After each destruction: the worker is joined, the stream is out of the per-frame list, the
  // pool kept no more than its share, and nothing was reported.
  auto destroyedCleanly = [&](const char* point, int round) {
    EXPECT_TRUE(ThreadsSettleAt(threads)) << point << " round " << round;
    EXPECT_EQ(GetActiveWebStreamCount(), streams) << point << " round " << round;
    EXPECT_LE(GetWebStreamPooledBufferCount(), KorvaWebStream::kMaxPooledBuffers) << point;
    EXPECT_TRUE(log.Records().empty())
        << point << " round " << round << ": " << log.Records().front().message;
  };
  for (int round = 0; round < 20; ++round) {
    {
      StreamHandle nothingFed;
      EXPECT_EQ(CountProcessThreads(), threads + 1);
      EXPECT_FALSE(nothingFed->IsHeaderParsed());
      EXPECT_EQ(nothingFed->GetBuffersInUse(), 0);
    }
    destroyedCleanly("nothing fed", round);
    {
      StreamHandle partialBuffer;
      EXPECT_EQ(partialBuffer->FeedData(file.data(), 1000, false), 1000);
      EXPECT_EQ(partialBuffer->GetBuffersInUse(), 1);  // waiting to be filled
      EXPECT_FALSE(partialBuffer->IsHeaderParsed());
    }
    destroyedCleanly("partial buffer", round);
    {
      // The worker is about to parse the header and create its file stream.
      StreamHandle firstBuffer;
      EXPECT_EQ(firstBuffer->FeedData(file.data(), kBuffer, false), kBuffer);
      if (round % 2) Thread::Sleep(0.0005 * round);
      EXPECT_FALSE(firstBuffer->HasError());
      EXPECT_FALSE(firstBuffer->IsDone());
    }
    destroyedCleanly("first buffer", round);
    {
      StreamHandle badHeader;
      EXPECT_EQ(badHeader->FeedData(junk.data(), kBuffer, true), kBuffer);
      // Every other round the worker has refused the header before the stream goes.
      if (round % 2) {
        for (int i = 0; i < 2000 && !badHeader->HasError(); ++i) Thread::Sleep(0.001);
        EXPECT_TRUE(badHeader->HasError());
        EXPECT_FALSE(badHeader->IsReady());
      }
    }
    destroyedCleanly("bad header", round);
  }
  CleanupWebStreamBufferPool();
  EXPECT_EQ(GetWebStreamPooledBufferCount(), 0);
}

}  // namespace
