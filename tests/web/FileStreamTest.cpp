/*
 * Exercises the in-memory file streams without a web stream around them: LZMA data through
 * CompressedFileStreamMemory, plain archives through UncompressedFileStream, and the block table
 * by itself. The tests hand bytes over with ProcessData, then read the error, the processed size
 * and the blocks, which GatherBlocks joins for comparison. ParseDirectory can be called while data
 * is still arriving and lists the files that are complete so far; its argument chooses between
 * failing quietly and setting the error.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "LogCapture.h"
#include "WebTestFiles.h"
#include "web/CompressedFileStream.h"
#include "web/UncompressedFileStream.h"
#include "web/WebStreamFormat.h"

namespace {

// piece must be above zero or the loop never advances. The last call gets the shorter remainder.
void FeedInPieces(FileStream& stream, const Bytes& data, size_t piece) {
  for (size_t at = 0; at < data.size(); at += piece)
    stream.ProcessData(data.data() + at, int(std::min(piece, data.size() - at)));
}

// Built once and shared by the encoder modes. 1048576 + 12345 = 1060921 bytes fill ten blocks of
// 102400 and leave 36921 bytes in an eleventh, so a partly filled last block is covered too.
const Bytes& BigPayload() {
  static const Bytes payload = MakePayload((1 << 20) + 12345, 7);
  return payload;
}

TEST(CompressedFileStreamTest, DecodesWhatRealEncodersWrite) {
  const Bytes& payload = BigPayload();
  for (const char* mode : {"sdk", "sdk-eos", "xz", "py-alone", "py-raw"}) {
    const Bytes encoded = EncodeLzma(mode, payload);
    // Stops if an encoder gave no usable output, before bytes beyond the 13-byte header are
    // touched.
    ASSERT_GT(encoded.size(), 13u) << mode;
    // The result must not depend on how the input is cut, so large and small pieces are tried.
    for (size_t piece : {size_t(128 * 1024), size_t(1000)}) {
      CompressedFileStreamMemory stream;
      // The LZMA header must come whole in the first piece; the rest in the given pieces.
      stream.ProcessData(encoded.data(), 13 + 7);
      FeedInPieces(stream, Bytes(encoded.begin() + 20, encoded.end()), piece);
      EXPECT_EQ("", stream.GetError()) << mode;
      EXPECT_EQ(int32_t(payload.size()), stream.GetExpectedSize()) << mode;
      // Asserted, not just expected, because the next line reads this many bytes out of the
      // blocks.
      ASSERT_EQ(int32_t(payload.size()), stream.GetProcessedSize()) << mode << " " << piece;
      EXPECT_TRUE(GatherBlocks(stream.GetBlocks(), payload.size()) == payload) << mode;
      stream.Finish();
    }
  }
}

TEST(CompressedFileStreamTest, BadLzmaHeadersAreReportedAndLaterPiecesIgnored) {
  const Bytes encoded = EncodeLzma("sdk", MakePayload(5000, 1));
  ASSERT_GT(encoded.size(), 13u);
  // Overwrites bytes of a good stream from the given offset. The LZMA header has its property byte
  // at 0, the dictionary size at 1 to 4 and the unpacked size, low byte first, at 5 to 12.
  auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes copy = encoded;
    std::copy(bytes.begin(), bytes.end(), copy.begin() + long(at));
    return copy;
  };
  // 0xe1 is 225, the first property byte LZMA doesn't allow, as valid ones end at 9 * 5 * 5 - 1 =
  // 224. The size bytes 0, 0, 0, 0x80 read as 2^31, which a signed 32-bit number can't hold, and
  // 1, 0, 0, 0x40 read as 2^30 + 1.
  struct Case {
    const char* what;
    Bytes bytes;
    int firstPiece;
    const char* error;
  } cases[] = {
      {"12 bytes", encoded, 12,
       "Invalid Korva Web File (LZMA header to short, got 12, needed 13)."},
      {"bad properties", patched(0, {0xe1}), 13,
       "Invalid Korva Web File (Couldn't Decode LZMA Header, Error 4, props: e1"},
      // xz writes the size as unknown (all ones) and ends the stream with a mark.
      {"size unknown", EncodeLzma("xz-unknown", MakePayload(5000, 1)), 13,
       "Invalid Korva Web File (Unsupported LZMA size)."},
      {"size 2^31", patched(5, {0, 0, 0, 0x80}), 13,
       "Invalid Korva Web File (Unsupported LZMA size)."},
      {"size above cap", patched(5, {1, 0, 0, 0x40}), 13,
       "Invalid Korva Web File (Unsupported LZMA size)."},
  };
  for (const Case& c : cases) {
    CompressedFileStreamMemory stream;
    stream.ProcessData(c.bytes.data(), c.firstPiece);
    // Only the start is compared, because the property error goes on with bytes that depend on the
    // encoder's settings.
    EXPECT_EQ(0u, stream.GetError().find(c.error)) << c.what << ": " << stream.GetError();
    const std::string first = stream.GetError();
    stream.ProcessData(encoded.data(), int(encoded.size()));  // a valid stream now: ignored
    EXPECT_EQ(first, stream.GetError()) << c.what;
    EXPECT_EQ(0, stream.GetProcessedSize()) << c.what;
  }
  // The property bytes are printed in file order.
  CompressedFileStreamMemory stream;
  Bytes bad = patched(0, {0xe1, 0x00, 0x00, 0x80, 0x00});
  stream.ProcessData(bad.data(), int(bad.size()));
  EXPECT_EQ("Invalid Korva Web File (Couldn't Decode LZMA Header, Error 4, props: e100008000)",
            stream.GetError());
}

TEST(CompressedFileStreamTest, OnlyTheLowFourSizeBytesCount) {
  const Bytes one = {'x'};
  Bytes encoded = EncodeLzma("sdk", one);
  ASSERT_GT(encoded.size(), 13u);
  // As one 64-bit number this is 5 * 2^32 + 1 = 21474836481, but the stream must take the low half
  // and expect a single byte.
  const uint8_t size[] = {0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
  std::copy(std::begin(size), std::end(size), encoded.begin() + 5);
  CompressedFileStreamMemory stream;
  stream.ProcessData(encoded.data(), int(encoded.size()));
  EXPECT_EQ("", stream.GetError());
  EXPECT_EQ(1, stream.GetExpectedSize());
  ASSERT_EQ(1, stream.GetProcessedSize());
  EXPECT_EQ('x', stream.GetBlocks()[0][0]);
}

TEST(CompressedFileStreamTest, HugeDictionaryInThePropertiesIsNotAllocated) {
  // A dictionary of 4 GiB asked for by a 300,000-byte archive: the decoder gets one that fits
  // the archive, and decoding still succeeds.
  const Bytes payload = MakePayload(300000, 3);
  Bytes encoded = EncodeLzma("xz", payload);
  // Bytes 1 to 4 are the dictionary size. A larger value than the encoder used doesn't change what
  // the data decodes to, so the payload must still come out.
  for (int i = 1; i <= 4; ++i) encoded[size_t(i)] = 0xff;
  CompressedFileStreamMemory stream;
  stream.ProcessData(encoded.data(), int(encoded.size()));
  EXPECT_EQ("", stream.GetError());
  ASSERT_EQ(int32_t(payload.size()), stream.GetProcessedSize());
  EXPECT_TRUE(GatherBlocks(stream.GetBlocks(), payload.size()) == payload);
}

TEST(CompressedFileStreamTest, CorruptDataFailsAndInputPastTheEndIsNotDecoded) {
  const Bytes payload = MakePayload(400000, 5);
  const Bytes encoded = EncodeLzma("sdk", payload);
  {
    Bytes corrupt = encoded;
    // The damage starts at byte 200, well after the 13-byte header, so the header is accepted and
    // the failure comes from decoding the data.
    for (size_t i = 200; i < 260; ++i) corrupt[i] ^= 0x5a;
    CompressedFileStreamMemory stream;
    FeedInPieces(stream, corrupt, 128 * 1024);
    EXPECT_EQ("Invalid Korva Web File (Decompression Failure).", stream.GetError());
    // A directory parse that fails quietly keeps the decoding error.
    stream.ParseDirectory(true);
    EXPECT_EQ("Invalid Korva Web File (Decompression Failure).", stream.GetError());
  }
  {
    // The encoded stream followed by junk, all in one piece: decoding stops at the size.
    Bytes longer = encoded;
    longer.insert(longer.end(), 5000, 0x33);
    CompressedFileStreamMemory stream;
    stream.ProcessData(longer.data(), int(longer.size()));
    // The archive is already complete, so this extra piece must add no output and raise no error.
    stream.ProcessData(longer.data() + 13, 4000);
    EXPECT_EQ("", stream.GetError());
    EXPECT_EQ(int32_t(payload.size()), stream.GetProcessedSize());
  }
}

TEST(CompressedFileStreamTest, DirectoryListsOnlyFilesThatAreComplete) {
  const Bytes first = MakePayload(1000, 11), second = MakePayload(700000, 12);
  const Bytes archive = BuildArchive({{"mainData", first}, {"sharedassets0.assets", second}});
  const Bytes encoded = EncodeLzma("sdk", archive);
  CompressedFileStreamMemory stream;
  EXPECT_TRUE(stream.ParseDirectory(true));  // nothing decoded yet: no blocks, nothing to read
  // Feed until the first file is in but not the second.
  size_t at = 0;
  // The target is the directory and the first file plus 1000 bytes of the second, which lies last
  // in the archive. Small pieces keep the output from running through to the end of the second
  // file, and the assertion after the loop checks that.
  while (stream.GetProcessedSize() < int32_t(archive.size() - second.size() + 1000) &&
         at < encoded.size()) {
    const size_t n = std::min<size_t>(4096, encoded.size() - at);
    stream.ProcessData(encoded.data() + at, int(n));
    at += n;
  }
  ASSERT_LT(stream.GetProcessedSize(), int32_t(archive.size()));
  ASSERT_TRUE(stream.ParseDirectory(true));
  ASSERT_EQ(1u, stream.GetDirectory().size());
  EXPECT_EQ("mainData", stream.GetDirectory()[0].name);
  // Compares pointers: the entry refers to the stream's own blocks, starting at the first, and not
  // to a copy.
  EXPECT_EQ(stream.GetBlocks(), stream.GetDirectory()[0].blocks);

  stream.ProcessData(encoded.data() + at, int(encoded.size() - at));
  // Two entries after the second parse mean that mainData was not added again to the earlier list.
  ASSERT_TRUE(stream.ParseDirectory(true));
  ASSERT_EQ(2u, stream.GetDirectory().size());
  const DirectoryEntry& entry = stream.GetDirectory()[1];
  // Both offsets count from the start of entry.blocks, so the bytes up to endOffset are joined and
  // the first startOffset of them are skipped.
  const Bytes all = GatherBlocks(entry.blocks, size_t(entry.endOffset));
  EXPECT_TRUE(Bytes(all.begin() + entry.startOffset, all.end()) == second);
}

TEST(CompressedFileStreamTest, DirectoryBeyondTheFirstBlockIsNeverRead) {
  // The name alone fills a block, so the directory with its count and numbers must run into the
  // next one.
  const std::string longName(kWebStreamBlockSize, 'n');
  const Bytes archive = BuildArchive({{longName, MakePayload(100, 1)}});
  CompressedFileStreamMemory stream;
  const Bytes encoded = EncodeLzma("sdk", archive);
  stream.ProcessData(encoded.data(), int(encoded.size()));
  ASSERT_EQ(int32_t(archive.size()), stream.GetProcessedSize());
  EXPECT_FALSE(stream.ParseDirectory(true));
  EXPECT_EQ("", stream.GetError());  // quiet
  EXPECT_FALSE(stream.ParseDirectory(false));
  EXPECT_EQ("Invalid Korva Web File (Can't read Directory).", stream.GetError());
}

TEST(WebMemoryBlocksTest, TableCoversTheExpectedSizeAndWritesSplitAcrossBlocks) {
  // From zero up the count is expected / 102400 + 1, so an exact multiple gets one block more:
  // 102400 gives 2 and 204800 gives 3. A negative size gives an empty table, yet the allocation
  // still succeeds.
  struct Case {
    int32_t expected;
    int blocks;
  } cases[] = {{0, 1}, {102399, 1}, {102400, 2}, {204800, 3}, {-5, 0}};
  for (const Case& c : cases) {
    WebMemoryBlocks blocks(WebMemoryBlocks::kFileLabel);
    ASSERT_TRUE(blocks.AllocateTable(c.expected));
    EXPECT_EQ(c.blocks, blocks.GetBlockCount()) << c.expected;
  }
  WebMemoryBlocks blocks(WebMemoryBlocks::kNewDelete);
  ASSERT_TRUE(blocks.AllocateTable(204800));
  const uint8_t two[] = {0xa1, 0xb2};
  // Offset 102399 is the last byte of block 0, so 0xa1 lands there and 0xb2 opens block 1.
  ASSERT_TRUE(blocks.Write(102399, two, 2));
  EXPECT_EQ(nullptr, blocks.GetTable()[2]);  // blocks come as the archive reaches them
  EXPECT_EQ(0xa1, blocks.GetTable()[0][102399]);
  EXPECT_EQ(0xb2, blocks.GetTable()[1][0]);
  // Three blocks end at 307200. This write starts at 307199, so its second byte would fall outside
  // the table.
  EXPECT_FALSE(blocks.Write(3 * 102400 - 1, two, 2));  // never past the table
}

TEST(UncompressedFileStreamTest, TakesExactlyTheExpectedSizeAndLogsMore) {
  const Bytes archive = BuildArchive({{"level0", MakePayload(250000, 2)}});
  LogCapture log;
  UncompressedFileStream stream;
  stream.SetExpectedSize(int32_t(archive.size()));
  FeedInPieces(stream, archive, 65536);
  EXPECT_EQ(int32_t(archive.size()), stream.GetProcessedSize());
  EXPECT_TRUE(GatherBlocks(stream.GetBlocks(), archive.size()) == archive);
  EXPECT_TRUE(log.Records().empty());
  ASSERT_TRUE(stream.ParseDirectory(true));
  EXPECT_EQ(1u, stream.GetDirectory().size());

  const uint8_t extra = 1;
  // A byte beyond the expected size is logged and still counted in the processed size, but it
  // doesn't set the stream's error.
  stream.ProcessData(&extra, 1);
  const std::string message = "Processing more than expected, " +
                              std::to_string(archive.size() + 1) + " < " +
                              std::to_string(archive.size());
  ASSERT_EQ(1, log.Count(message));
  EXPECT_EQ(kLogModeError, log.Records()[0].mode);
  EXPECT_EQ(int32_t(archive.size() + 1), stream.GetProcessedSize());
  EXPECT_EQ("", stream.GetError());
}

TEST(UncompressedFileStreamTest, DroppedPieceEndsWhatTheDirectoryCanList) {
  // Expected size too small for the second piece: it is dropped, and the file it holds must not
  // be listed even though the received size has passed its end.
  const Bytes archive = BuildArchive({{"a", MakePayload(10, 1)}, {"b", MakePayload(5000, 2)}});
  LogCapture log;
  UncompressedFileStream stream;
  stream.SetExpectedSize(int32_t(archive.size()) - 1);
  // The first 100 bytes hold the directory and all of a, but only the beginning of b.
  stream.ProcessData(archive.data(), 100);
  // This piece lifts the total to one byte above the expected size. The processed size alone would
  // make b look complete, so the listing has to stop at the data that was really stored.
  stream.ProcessData(archive.data() + 100, int(archive.size()) - 100);
  EXPECT_EQ(1, log.Count("Processing more than expected, " + std::to_string(archive.size()) +
                         " < " + std::to_string(archive.size() - 1)));
  ASSERT_TRUE(stream.ParseDirectory(true));
  ASSERT_EQ(1u, stream.GetDirectory().size());
  EXPECT_EQ("a", stream.GetDirectory()[0].name);
}

TEST(UncompressedFileStreamTest, ExpectedSizeFromTheHeaderIsBounded) {
  const uint8_t bytes[64] = {};
  {
    UncompressedFileStream stream;
    // One byte above the limit is refused, and no block table exists afterwards.
    stream.SetExpectedSize(kMaxWebArchiveSize + 1);
    stream.ProcessData(bytes, 64);
    EXPECT_EQ("Invalid Korva Web File (Unsupported archive size).", stream.GetError());
    EXPECT_EQ(nullptr, stream.GetBlocks());
  }
  {
    // A version 1 file has no complete size, so the loader's expected size is negative.
    LogCapture log;
    UncompressedFileStream stream;
    // A negative size is not an error by itself: the 64 bytes are logged as too much and none are
    // stored, so the directory parse succeeds with an empty list.
    stream.SetExpectedSize(-300000);
    stream.ProcessData(bytes, 64);
    EXPECT_EQ(1, log.Count("Processing more than expected, 64 < -300000"));
    EXPECT_FALSE(stream.ParseDirectory(true));  // nothing stored to read from
    EXPECT_TRUE(stream.GetDirectory().empty());
    EXPECT_EQ("", stream.GetError());
  }
}

}  // namespace
