/*
 * Feeds generated web files, stored and LZMA-compressed, through KorvaWebStream and checks what
 * ends up on disk under a fake platform's cache root. Bytes go from the archive builders through
 * FeedDiskCache into the stream; after WaitAndUpdate the tests read the error, the entry folder
 * under Shared and the leftovers in Temp. The fixture resets the caching manager around a test, so
 * cache state is shared only within one test. Tests that read the cache's totals or set its limit
 * call WaitUntilReady first. Where Temp is expected to be empty, the stream has been released
 * before.
 */
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "FakePlatform.h"
#include "LogCapture.h"
#include "WebTestFiles.h"
#include "files/FileUtilities.h"
#include "web/CachingManager.h"
#include "web/FileStreamDiskCache.h"
#include "web/KorvaWebStream.h"

namespace {

namespace fs = std::filesystem;

std::string ReadCachedText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Bytes ReadBytes(const std::string& path) {
  const std::string text = ReadCachedText(path);
  return Bytes(text.begin(), text.end());
}

// A folder that doesn't exist gives an empty set, because the error code overload yields an end
// iterator instead of throwing. Checks for an empty Temp therefore hold whether the folder was
// emptied or never made.
std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    names.insert(entry.path().filename().string());
  return names;
}

// sha1sum over the text, as the independent reference for entry names.
std::string Sha1sum(const std::string& text) {
  // The text stands between single quotes in a shell command, so it must not contain one itself.
  // printf '%s' adds no newline, which would change the digest.
  const std::string command = "printf '%s' '" + text + "' | sha1sum";
  FILE* pipe = popen(command.c_str(), "r");
  char line[128] = {0};
  if (pipe == nullptr || fgets(line, sizeof line, pipe) == nullptr) return "";
  pclose(pipe);
  // sha1sum prints the 40 hex digits first and the input's name after them, so the rest of the
  // line is cut off.
  return std::string(line, 40);
}

// Here the offset counts from the start of the data; BuildArchiveWithDirectory adds the
// directory's size when it writes the record.
struct Entry {
  std::string name;
  uint32_t offset, size;
};
// An archive whose directory is given as it is (order, overlaps); data follows the directory
// and the offsets count from the first archive byte.
Bytes BuildArchiveWithDirectory(const std::vector<Entry>& entries, const Bytes& data,
                                uint32_t* dataStart) {
  Bytes out;
  // Four bytes hold the entry count; an entry adds its name plus one byte and two four-byte
  // numbers. For the names tail, big, middle and empty that is 4 + 18 + 4 * 9 = 58, so the data
  // starts at byte 58.
  size_t directorySize = 4;
  for (const Entry& entry : entries) directorySize += entry.name.size() + 1 + 8;
  *dataStart = uint32_t(directorySize);
  AppendU32(out, uint32_t(entries.size()));
  for (const Entry& entry : entries) {
    AppendString(out, entry.name);
    AppendU32(out, entry.offset + *dataStart);
    AppendU32(out, entry.size);
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Holds the download's reference to a stream.
struct DiskCacheStream {
  explicit DiskCacheStream(const std::string& url) : stream(new KorvaWebStream(url, 0)) {
    stream->Retain();
  }
  ~DiskCacheStream() { Reset(); }
  // Clears the pointer after the release, so that a second call, such as the one from the
  // destructor, doesn't give back the same reference twice.
  void Reset() {
    if (stream != nullptr) stream->Release();
    stream = nullptr;
  }
  KorvaWebStream* operator->() const { return stream; }
  KorvaWebStream* stream;
};

// Offers pieces of at most 64 KiB and advances by what FeedData returns, so bytes it didn't take
// are offered again. The last argument is true only for a piece that reaches the end of the file;
// with complete set to false it stays false and the download remains open.
void FeedDiskCache(KorvaWebStream& stream, const Bytes& file, bool complete = true) {
  size_t at = 0;
  while (at < file.size()) {
    const size_t n = std::min<size_t>(64 * 1024, file.size() - at);
    at += size_t(stream.FeedData(file.data() + at, int(n), complete && at + n == file.size()));
    Thread::Sleep(0.0005);
  }
}

// The platform is a member, so it is constructed before SetUp and destroyed after TearDown, and
// both resets run while it is alive.
class FileStreamDiskCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetCachingManager(); }
  void TearDown() override { ResetCachingManager(); }
  std::string Root() const { return platform.GetRoot() + "/Library/KorvaCache"; }
  std::string Shared() const { return Root() + "/Shared"; }
  // Version 0 has to match the one DiskCacheStream passes: the version is part of the hashed key,
  // and another value would name another folder.
  std::string EntryFolder(const std::string& url) const {
    return Shared() + "/" + GetCacheEntryName(url, 0);
  }
  // Downloads the file through a web stream with a cache URL; returns the stream's error.
  std::string Download(const Bytes& file, const std::string& url) {
    // The stream is local, so its reference is given back on return and callers look at the disk
    // after that.
    DiskCacheStream stream(url);
    FeedDiskCache(*stream.stream, file);
    stream->WaitAndUpdate();
    if (stream->GetError().empty()) {
      EXPECT_TRUE(stream->IsReady()) << url;
    }
    return stream->GetError();
  }

  FakePlatform platform;
};

// The expected key is written out and hashed by the sha1sum tool, so key and digest are checked
// independently. Everything from the question mark on is dropped; version 3 is appended as @3,
// while version 0 adds nothing.
TEST(CacheEntryNameTest, NamesHashTheUrlUpToItsQuery) {
  EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", SHA1HexDigest("abc", 3));
  struct Case {
    const char* url;
    int version;
    const char* key;
  } cases[] = {
      {"http://a.example/games/level.korva", 0, "http://a.example/games/level.korva"},
      {"http://a.example/games/level.korva?session=12", 0, "http://a.example/games/level.korva"},
      {"http://a.example/games/level.korva", 3, "http://a.example/games/level.korva@3"},
      {"level.korva?x", 0, "level.korva"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.key, GetCacheEntryKey(c.url, c.version)) << c.url;
    EXPECT_EQ(Sha1sum(c.key), GetCacheEntryName(c.url, c.version)) << c.url;
  }
  // Equal file names on other hosts or in other folders are other entries.
  EXPECT_NE(GetCacheEntryName("http://a.example/level.korva", 0),
            GetCacheEntryName("http://b.example/level.korva", 0));
  EXPECT_NE(GetCacheEntryName("http://a.example/x/level.korva", 0),
            GetCacheEntryName("http://a.example/y/level.korva", 0));
}

TEST_F(FileStreamDiskCacheTest, CachedDownloadsAreMovedIntoTheCache) {
  // The large file spans three decoder output chunks of 256 KiB.
  const Bytes mainData = MakePayload(20000, 31), assets = MakePayload(700000, 32);
  const Bytes archive = BuildArchive({{"mainData", mainData}, {"sharedassets0.assets", assets}});
  TestHeader compressed;
  compressed.levelsNeeded = 1;
  // The level ends at the size of the plain archive, also for the compressed file, whose payload
  // has another length.
  compressed.levelEnds = {uint32_t(archive.size())};
  TestHeader stored = compressed;
  stored.signature = "KorvaRaw";
  struct Case {
    const char* what;
    Bytes file;
    int type;
  } cases[] = {
      {"compressed", BuildWebFile(compressed, EncodeLzma("sdk", archive)),
       kCompressedFileStreamDiskCache},
      {"stored", BuildWebFile(stored, archive), kUncompressedFileStreamDiskCache},
  };
  // Not every file system takes extended attributes. Setting one on the root shows whether they
  // work here, and the attribute check below is left out where they don't.
  const bool attributes =
      setxattr(platform.GetRoot().c_str(), kCacheBackupAttributeName, "\1", 1, 0) == 0;
  for (const Case& c : cases) {
    const std::string url = std::string("http://host.example/") + c.what + "/level.korva";
    // A capture per case holds the output of one download, which lets the console text be compared
    // as a whole.
    LogCapture log;
    {
      // The inner scope releases the stream before the folders are read, so the checks see the
      // state after the download is over.
      DiskCacheStream stream(url);
      FeedDiskCache(*stream.stream, c.file);
      stream->WaitAndUpdate();
      ASSERT_EQ("", stream->GetError()) << c.what;
      EXPECT_TRUE(stream->IsDone()) << c.what;
      EXPECT_TRUE(stream->IsReady()) << c.what;
      EXPECT_EQ(c.type, stream->GetFileStream()->GetStreamType()) << c.what;
    }
    const std::string folder = EntryFolder(url);
    // Comparing the whole set also shows that no __lock file stays in the finished entry.
    EXPECT_EQ((std::set<std::string>{"__info", "mainData", "sharedassets0.assets"}),
              FolderNames(folder))
        << c.what;
    EXPECT_TRUE(ReadBytes(folder + "/mainData") == mainData) << c.what;
    EXPECT_TRUE(ReadBytes(folder + "/sharedassets0.assets") == assets) << c.what;
    const std::string info = ReadCachedText(folder + "/__info");
    // The info file opens with a line of -1; further down come the number of files, here 2, and
    // one name per line. __info is not counted in that list.
    EXPECT_EQ(0u, info.find("-1\n")) << c.what;
    EXPECT_NE(std::string::npos, info.find("\n2\nmainData\nsharedassets0.assets\n")) << c.what;
    CacheTime written = 0;
    EXPECT_TRUE(ReadEntryInfo(folder, written));
    EXPECT_GT(written, 0);
    EXPECT_EQ(url + " cached to " + folder + "\n", log.Console()) << c.what;
    if (attributes) {
      char value = 0;
      EXPECT_EQ(1, getxattr((folder + "/mainData").c_str(), kCacheBackupAttributeName, &value, 1));
      EXPECT_EQ(1, value);
    }
    EXPECT_TRUE(FolderNames(Root() + "/Temp").empty()) << c.what;
  }
  // Each entry counts its files and its header file.
  Cache& cache = GetCurrentCache();
  cache.WaitUntilReady();
  int64_t expected = 0;
  for (const Cache::Entry& entry : cache.GetEntries()) expected += GetFolderSize(entry.path);
  EXPECT_EQ(2u, cache.GetEntries().size());
  EXPECT_EQ(expected, cache.GetUsedBytes());
}

// Three downloads go to one URL and so to one folder: 1000 bytes, then 3000, then 600000 that are
// cut off after 300000 bytes of input. The 3000-byte version must be the one that remains.
TEST_F(FileStreamDiskCacheTest, ACompletedDownloadReplacesTheEntryACancelledOneLeavesIt) {
  const std::string url = "http://host.example/level.korva";
  auto webFile = [](const Bytes& archive) {
    TestHeader header;
    header.signature = "KorvaRaw";
    header.levelEnds = {uint32_t(archive.size())};
    return BuildWebFile(header, archive);
  };
  const Bytes first = BuildArchive({{"data", MakePayload(1000, 1)}});
  const Bytes second = BuildArchive({{"data", MakePayload(3000, 2)}});
  const Bytes large = BuildArchive({{"data", MakePayload(600000, 3)}});
  LogCapture log;
  ASSERT_EQ("", Download(webFile(first), url));
  ASSERT_EQ("", Download(webFile(second), url));
  EXPECT_TRUE(ReadBytes(EntryFolder(url) + "/data") == MakePayload(3000, 2));
  Cache& cache = GetCurrentCache();
  cache.WaitUntilReady();
  ASSERT_EQ(1u, cache.GetEntries().size());
  // The replaced version must be taken off the total again; counting both would exceed the
  // folder's size on disk.
  EXPECT_EQ(GetFolderSize(EntryFolder(url)), cache.GetUsedBytes());

  {
    // Released halfway: the temporary folder goes, the entry stays as it was.
    DiskCacheStream stream(url);
    const Bytes file = webFile(large);
    FeedDiskCache(*stream.stream, Bytes(file.begin(), file.begin() + 300000), false);
    // Waits until the file stream exists, so the release interrupts a download that has really
    // begun. Otherwise an empty Temp would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return stream->GetFileStream() != nullptr; }));
  }
  EXPECT_TRUE(FolderNames(Root() + "/Temp").empty());
  EXPECT_TRUE(ReadBytes(EntryFolder(url) + "/data") == MakePayload(3000, 2));
}

TEST_F(FileStreamDiskCacheTest, DirectoryNamesThatCouldLeaveTheFolderAreRefused) {
  const Bytes data = MakePayload(100, 5);
  // The names climb out of the folder, are absolute, name a subfolder or the parent, are empty,
  // contain a line break (the info file keeps one name per line), appear twice, or equal the
  // cache's own __info and __lock. These nine directories are tried stored and compressed, which
  // makes 18 downloads.
  const std::vector<std::vector<std::pair<std::string, Bytes>>> directories = {
      {{"../../../../Documents/stolen", data}},
      {{"/tmp/absolute-korva-name", data}},
      {{"sub/file", data}},
      {{"..", data}},
      {{"", data}},
      {{"two\nlines", data}},
      {{"same", data}, {"same", data}},
      {{"__info", data}},
      {{"__lock", data}},
  };
  TestHeader compressed;
  compressed.levelsNeeded = 0;
  TestHeader stored = compressed;
  stored.signature = "KorvaRaw";
  for (const auto& files : directories) {
    const Bytes archive = BuildArchive(files);
    for (const Bytes& file :
         {BuildWebFile(stored, archive), BuildWebFile(compressed, EncodeLzma("sdk", archive))}) {
      EXPECT_EQ("Invalid Korva Web File (Can't read Directory).",
                Download(file, "http://host.example/bad.korva"))
          << files[0].first;
    }
  }
  EXPECT_FALSE(fs::exists(platform.GetRoot() + "/Documents/stolen"));
  EXPECT_FALSE(fs::exists("/tmp/absolute-korva-name"));
  // The cases share one URL, so one check covers them: had any been accepted, this folder would
  // exist.
  EXPECT_FALSE(fs::exists(Shared() + "/" + GetCacheEntryName("http://host.example/bad.korva", 0)));
  EXPECT_TRUE(FolderNames(Root() + "/Temp").empty());
}

TEST_F(FileStreamDiskCacheTest, EntriesOutOfOrderOrOverlappingAreWrittenAndTheWriterEnds) {
  // Listed against archive order, one spanning three output chunks, one overlapping it, one
  // empty: every file gets exactly its bytes.
  const Bytes data = MakePayload(800000, 9);
  // big covers 0 to 700000 with middle's ten bytes inside it, tail follows from 700000, and empty
  // starts right at the end of the data. As tail is listed first, the files can't simply be
  // written one after another in list order while output arrives.
  const std::vector<Entry> entries = {
      {"tail", 700000, 100000}, {"big", 0, 700000}, {"middle", 300000, 10}, {"empty", 800000, 0}};
  uint32_t start = 0;
  const Bytes archive = BuildArchiveWithDirectory(entries, data, &start);
  TestHeader header;
  header.levelEnds = {uint32_t(archive.size())};
  const std::string url = "http://host.example/order.korva";
  LogCapture log;
  ASSERT_EQ("", Download(BuildWebFile(header, EncodeLzma("sdk", archive)), url));
  for (const Entry& entry : entries) {
    // These offsets still count from the start of the data, so they index it without the
    // directory's 58 bytes.
    const Bytes expected(data.begin() + entry.offset, data.begin() + entry.offset + entry.size);
    EXPECT_TRUE(ReadBytes(EntryFolder(url) + "/" + entry.name) == expected) << entry.name;
  }
}

// Marks a path immutable (chattr +i), which even root cannot delete or add entries to, and
// clears the mark again.
struct Immutable {
  explicit Immutable(const std::string& target) : path(target) {
    marked = std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) == 0;
  }
  // The mark has to go before the path can be replaced or deleted, and it is cleared only if it
  // was set here.
  ~Immutable() {
    if (marked) std::system(("chattr -i '" + path + "'").c_str());
  }
  std::string path;
  bool marked;
};

TEST_F(FileStreamDiskCacheTest, AnEntryThatCannotBeReplacedOrMovedLeavesNoTemporaryFolder) {
  const std::string url = "http://host.example/stuck.korva";
  auto webFile = [](uint32_t seed) {
    const Bytes archive = BuildArchive({{"data", MakePayload(2000, seed)}});
    TestHeader header;
    header.signature = "KorvaRaw";
    header.levelEnds = {uint32_t(archive.size())};
    return BuildWebFile(header, archive);
  };
  LogCapture log;
  ASSERT_EQ("", Download(webFile(1), url));
  {
    // An immutable data file keeps the old entry from being deleted, so the second download fails
    // at the replacement and the version made with seed 1 stays readable.
    Immutable stuck(EntryFolder(url) + "/data");
    if (!stuck.marked) GTEST_SKIP() << "chattr +i is not available here";
    EXPECT_EQ("Couldn't remove existing cached file.", Download(webFile(2), url));
  }
  EXPECT_TRUE(ReadBytes(EntryFolder(url) + "/data") == MakePayload(2000, 1));
  EXPECT_TRUE(FolderNames(Root() + "/Temp").empty());
  {
    // No new name can be added to Shared now. The URL is a new one, so there is no old entry to
    // remove and the failure comes from the move.
    Immutable closed(Shared());
    EXPECT_EQ("Couldn't move cache data into place.",
              Download(webFile(3), "http://host.example/other.korva"));
  }
  EXPECT_FALSE(fs::exists(EntryFolder("http://host.example/other.korva")));
  EXPECT_TRUE(FolderNames(Root() + "/Temp").empty());
}

TEST_F(FileStreamDiskCacheTest, ADownloadMakesRoomByEvictingTheOldestEntries) {
  // The cast comes before the shift because 4 << 30 doesn't fit a 32-bit int; the limit is
  // 4294967296 bytes.
  EXPECT_EQ(int64_t(4) << 30, GetCurrentCache().GetMaximumBytes());  // bounded by default
  auto webFile = [](size_t size, uint32_t seed) {
    const Bytes archive = BuildArchive({{"data", MakePayload(size, seed)}});
    TestHeader header;
    header.signature = "KorvaRaw";
    header.levelEnds = {uint32_t(archive.size())};
    return BuildWebFile(header, archive);
  };
  LogCapture log;
  ASSERT_EQ("", Download(webFile(5000, 1), "http://host.example/old.korva"));
  ASSERT_EQ("", Download(webFile(5000, 2), "http://host.example/newer.korva"));
  Cache& cache = GetCurrentCache();
  cache.WaitUntilReady();
  // Room for the next archive only once the oldest entry is gone.
  cache.SetMaximumBytes(cache.GetUsedBytes() + 1000);
  // The limit leaves 1000 bytes free while this archive carries 5000 bytes of data. Removing
  // old.korva, with a payload of the same size, makes enough room, so newer.korva must survive.
  ASSERT_EQ("", Download(webFile(5000, 3), "http://host.example/next.korva"));
  EXPECT_FALSE(fs::exists(EntryFolder("http://host.example/old.korva")));
  EXPECT_TRUE(fs::exists(EntryFolder("http://host.example/newer.korva")));
  EXPECT_TRUE(fs::exists(EntryFolder("http://host.example/next.korva")));
}

TEST_F(FileStreamDiskCacheTest, WithoutRoomNothingIsWritten) {
  GetCurrentCache().WaitUntilReady();
  GetCurrentCache().SetMaximumBytes(0);
  const Bytes archive = BuildArchive({{"data", MakePayload(5000, 4)}});
  const Bytes payload = EncodeLzma("sdk", archive);
  // Drives the file stream directly, without KorvaWebStream, so it gets bare LZMA data with no web
  // file header and its temporary folder can be inspected while it is alive.
  CompressedFileStreamDiskCache stream("http://host.example/full.korva", 0);
  const std::string temporary = stream.GetWriter().GetTemporaryFolder();
  // The running download's folder is locked against the clean-up of leftover folders.
  EXPECT_TRUE(IsFileOrDirectoryInUse(temporary + "/__lock"));
  CleanupTemporaryCacheFolders();
  EXPECT_TRUE(DirectoryExists(temporary));

  stream.ProcessData(payload.data(), int(payload.size()));
  EXPECT_EQ("Not enough space in cache to write file.", stream.GetError());
  // The stream still exists, and so does its folder. The lock being alone in it shows that neither
  // a data file nor __info was created.
  EXPECT_EQ((std::set<std::string>{"__lock"}), FolderNames(temporary));
}

}  // namespace
