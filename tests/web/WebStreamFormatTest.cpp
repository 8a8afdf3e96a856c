/*
 * Tests the two readers of the web file format on bytes built in memory. Parse runs the header
 * parser, which answers complete, needs more data or not a web file; the tests cut or change a
 * valid header and check which answer comes back. DirectoryTest hands a whole archive to an
 * UncompressedFileStream and checks which directory entries it lists.
 */
#include <gtest/gtest.h>

#include "WebTestFiles.h"
#include "web/UncompressedFileStream.h"
#include "web/WebStreamFormat.h"

namespace {

// Gives the parser exactly these bytes, the end pointer being one past the last. The header is
// copied out whatever the result, so look at its fields only after kWebHeaderComplete.
int Parse(const Bytes& bytes, WebStreamHeader* out = nullptr) {
  WebStreamHeader header;
  const int result = ParseWebStreamHeader(header, bytes.data(), bytes.data() + bytes.size());
  if (out != nullptr) *out = header;
  return result;
}

// The size is explicit because the zero byte counts here: 9 takes in the one after "KorvaWeb", 8
// leaves it out.
Bytes Text(const char* text, size_t size) { return Bytes(text, text + size); }

TEST(WebStreamHeaderTest, SignatureDecidesWhetherItIsAWebFile) {
  struct Case {
    Bytes bytes;
    int expected;
  } cases[] = {
      {Text("KorvaWe", 7), kWebHeaderNeedsMoreData},  // no zero byte yet
      {Text("KorvaWeb", 8), kWebHeaderNeedsMoreData},
      {Text("KorvaWeb\0", 9), kWebHeaderNeedsMoreData},  // signature alone
      {Text("KorvaRaw\0", 9), kWebHeaderNeedsMoreData},
      {Text("KorvaXyz\0", 9), kWebHeaderNotWebFile},
      {Text("korvaweb\0", 9), kWebHeaderNotWebFile},  // case counts
      {Text("KorvaWebX\0", 10), kWebHeaderNotWebFile},
      {Text("GIF89a\0", 7), kWebHeaderNotWebFile},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Parse(c.bytes)) << c.bytes.size();
}

TEST(WebStreamHeaderTest, ReadsEveryFieldOfEachVersion) {
  for (uint32_t version : {0u, 1u, 2u, 3u}) {
    TestHeader layout;
    // Odd versions are built as stored files and even ones as compressed, so the loop covers both
    // signatures.
    layout.signature = version % 2 ? "KorvaRaw" : "KorvaWeb";
    layout.version = version;
    layout.levelsNeeded = 2;
    layout.levelEnds = {100, 250};
    const Bytes bytes = BuildHeader(layout, 1000);
    WebStreamHeader header;
    ASSERT_EQ(kWebHeaderComplete, Parse(bytes, &header)) << version;
    EXPECT_TRUE(header.complete);
    EXPECT_EQ(version % 2 == 0, header.compressed);
    EXPECT_EQ(version, header.streamVersion);
    EXPECT_EQ("3.5.1f2", header.playerVersion);
    EXPECT_EQ(bytes.size(), header.headerSize);
    EXPECT_EQ(2u, header.levelsNeeded);
    ASSERT_EQ(2u, header.levels.size());
    EXPECT_EQ(250u, header.levels[1].endOffset);
    // Only versions 2 and 3 carry the complete size, which is the header plus the 1000 bytes given
    // to BuildHeader; older ones leave it 0.
    EXPECT_EQ(version >= 2 ? bytes.size() + 1000 : 0u, header.completeFileSize);
    // Every shorter prefix needs more data; none is mistaken for a complete header.
    for (size_t n = 0; n < bytes.size(); ++n) {
      Bytes prefix(bytes.begin(), bytes.begin() + n);
      EXPECT_EQ(kWebHeaderNeedsMoreData, Parse(prefix)) << version << " " << n;
    }
  }
}

TEST(WebStreamHeaderTest, HeaderSizeAndLevelCountsAreChecked) {
  TestHeader layout;
  layout.levelEnds = {10, 20};
  // The padding makes the last byte no part of a field, so cutting it off leaves every field whole
  // and only the header size unmet.
  layout.headerPadding = 16;
  Bytes bytes = BuildHeader(layout, 0);
  // All fields present but the header size reaches past the available bytes.
  EXPECT_EQ(kWebHeaderNeedsMoreData, Parse(Bytes(bytes.begin(), bytes.end() - 1)));
  EXPECT_EQ(kWebHeaderComplete, Parse(bytes));

  // The table has two levels. Needing 0, 1 or 2 of them is valid; 3 could never be met, so the
  // file is refused instead of waiting for more data.
  for (uint32_t needed : {0u, 1u, 2u, 3u}) {
    layout.levelsNeeded = needed;
    EXPECT_EQ(needed <= 2 ? kWebHeaderComplete : kWebHeaderNotWebFile,
              Parse(BuildHeader(layout, 0)))
        << needed;
  }
}

TEST(WebStreamHeaderTest, HugeLevelCountNeedsMoreDataWithoutSizingTheTable) {
  TestHeader layout;
  layout.levelsNeeded = 0;
  Bytes bytes = BuildHeader(layout, 0);
  // Level count field: after signature, version, two strings, ignored, header size, needed.
  const size_t countAt = 9 + 4 + 8 + 8 + 4 + 4 + 4;
  // The count, at byte 41, becomes 4,294,967,295. The parser must find that the bytes for so many
  // levels are not there before it makes room for them.
  for (int i = 0; i < 4; ++i) bytes[countAt + i] = 0xff;
  EXPECT_EQ(kWebHeaderNeedsMoreData, Parse(bytes));
}

// The directory reader, through the stored memory stream.
class DirectoryTest : public ::testing::Test {
 protected:
  // The expected size is set before the bytes, which then arrive as a single piece.
  void Feed(const Bytes& archive) {
    stream.SetExpectedSize(int32_t(archive.size()));
    stream.ProcessData(archive.data(), int(archive.size()));
  }
  UncompressedFileStream stream;
};

TEST_F(DirectoryTest, EmptyDirectoryReadsAndListsNothing) {
  Bytes archive;
  AppendU32(archive, 0);
  Feed(archive);
  EXPECT_TRUE(stream.ParseDirectory(false));
  EXPECT_TRUE(stream.GetDirectory().empty());
  EXPECT_EQ("", stream.GetError());
}

TEST_F(DirectoryTest, TruncatedEntryFailsWithTheDirectoryMessageAndKeepsEarlierEntries) {
  Bytes archive;
  // Promises two entries, but the bytes end inside the second name.
  AppendU32(archive, 2);
  AppendString(archive, "a");
  AppendU32(archive, 0);
  AppendU32(archive, 4);
  archive.insert(archive.end(), {'l', 'e', 'v', 'e', 'l'});  // second name without its zero
  Feed(archive);
  EXPECT_FALSE(stream.ReadDirectory(archive.data(), int(archive.size())));
  EXPECT_EQ("Invalid Korva Web File (Can't read Directory).", stream.GetError());
  // A failed read does not clear the list, so a list with entries in it is no sign of success.
  ASSERT_EQ(1u, stream.GetDirectory().size());
  EXPECT_EQ("a", stream.GetDirectory()[0].name);
}

TEST_F(DirectoryTest, EntriesOutsideTheArchiveAreNotListed) {
  Bytes archive;
  AppendU32(archive, 4);
  // 108 bytes: the count (4), four entries of a one-letter name with its zero (2) plus offset and
  // size (8), and 64 of filler. C would end at 40 + 108 = 148 and is dropped; D ends at exactly
  // 108 and is kept.
  const uint32_t total = 4 + 4 * (2 + 8) + 64;
  struct Entry {
    const char* name;
    uint32_t offset, size;
  } entries[] = {
      {"A", 40, 24},              // inside
      {"B", 0xffffff00u, 0x200},  // offset + size wraps to 0x100 in 32 bits
      {"C", 40, total},           // ends past the archive
      {"D", total, 0},            // empty, at the very end
  };
  for (const Entry& e : entries) {
    AppendString(archive, e.name);
    AppendU32(archive, e.offset);
    AppendU32(archive, e.size);
  }
  archive.resize(total, 7);
  Feed(archive);
  ASSERT_TRUE(stream.ParseDirectory(false));
  ASSERT_EQ(2u, stream.GetDirectory().size());
  EXPECT_EQ("A", stream.GetDirectory()[0].name);
  // The directory fills the first 44 bytes, yet A at 40 is listed: an entry is held to the
  // archive's bounds, not kept clear of the directory.
  EXPECT_EQ(40, stream.GetDirectory()[0].startOffset);
  EXPECT_EQ(64, stream.GetDirectory()[0].endOffset);
  EXPECT_EQ("D", stream.GetDirectory()[1].name);
}

}  // namespace
