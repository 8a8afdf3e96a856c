/*
 * Exercises the download cache on real folders below a fake platform's root: entry info files, the
 * scan that measures what is stored, eviction, temporary folders and path rules. Time comes from a
 * settable clock, and files in use are imitated with real advisory locks. Folders have to be laid
 * out before the first access to the cache, since that access starts the set-up and scan.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FakePlatform.h"
#include "files/FileUtilities.h"
#include "web/CachingManager.h"

namespace {

namespace fs = std::filesystem;

CacheTime g_Now = 0;
CacheTime ManualClock() { return g_Now; }

constexpr CacheTime kDay = 86400;
// 2039: "now + 150 days" no longer fits a signed 32-bit time.
constexpr CacheTime kAfter2038 = 2200000000;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Holds an advisory lock on a file the way a running download or a reader does.
struct HeldLock {
  // An flock belongs to the open file description, so cache code that opens the same file again
  // meets the lock even within this process.
  explicit HeldLock(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    descriptor = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    flock(descriptor, LOCK_EX);
  }
  // Closing the only descriptor releases the lock.
  ~HeldLock() { close(descriptor); }
  int descriptor;
};

class CachingManagerTest : public ::testing::Test {
 protected:
  // The old manager is dropped first, so the next one is built on this test's folders and clock.
  void SetUp() override {
    ResetCachingManager();
    g_Now = kAfter2038;
    SetCacheClock(&ManualClock);
  }
  void TearDown() override {
    ResetCachingManager();
    SetCacheClock(nullptr);
  }
  std::string Root() const { return platform.GetRoot() + "/Library/KorvaCache"; }
  std::string Shared() const { return Root() + "/Shared"; }
  // An entry folder with one file of size bytes and, when info is not empty, an "__info".
  void MakeEntry(const std::string& name, size_t size, const std::string& info) {
    WriteText(Shared() + "/" + name + "/data", std::string(size, 'x'));
    if (!info.empty()) WriteText(Shared() + "/" + name + "/__info", info);
  }

  // Constructed before SetUp and destroyed after TearDown, so the manager is reset while the
  // platform still exists.
  FakePlatform platform;
};

TEST_F(CachingManagerTest, EntryInfoIsWrittenAndReadAsText) {
  const std::string folder = platform.GetRoot() + "/entry";
  fs::create_directories(folder);
  // The lines are a negative marker, the last-used time, the number of files and then one name per
  // line.
  const std::string expected = "-1\n" + std::to_string(kAfter2038) + "\n2\nmainData\nlevel1\n";
  EXPECT_EQ(int(expected.size()), WriteEntryInfo(folder, {"mainData", "level1"}, kAfter2038));
  EXPECT_EQ(expected, ReadText(folder + "/__info"));
  CacheTime time = 0;
  EXPECT_TRUE(ReadEntryInfo(folder, time));
  EXPECT_EQ(kAfter2038, time);
  // The return value is the number of bytes written, so a folder that does not exist gives 0.
  EXPECT_EQ(0, WriteEntryInfo(platform.GetRoot() + "/missing", {"a"}, 1));

  struct Case {
    const char* text;
    bool valid;
    CacheTime time;
  } cases[] = {
      {"-1\n77\n0\n", true, 77},      {"-1\n\n77\n\n0\n", true, 77},  // empty lines are dropped
      {"-1\n77\n", false, 0},                                         // fewer than three lines
      {"5\n77\n0\n", false, 0},  // the first line must be negative
      {"-1\nseventy\n0\n", false, 0}, {"", false, 0},
  };
  for (const Case& c : cases) {
    WriteText(folder + "/__info", c.text);
    // A failed read must leave the caller's time alone; -5 shows whether it was touched.
    CacheTime read = -5;
    EXPECT_EQ(c.valid, ReadEntryInfo(folder, read)) << c.text;
    EXPECT_EQ(c.valid ? c.time : -5, read) << c.text;
  }
  fs::remove(folder + "/__info");
  CacheTime untouched = -5;
  EXPECT_FALSE(ReadEntryInfo(folder, untouched));
}

TEST_F(CachingManagerTest, MeasuringScanCountsEntriesDropsExpiredOnesAndWritesTheCacheInfo) {
  MakeEntry("fresh", 100, "-1\n" + std::to_string(g_Now - 10 * kDay) + "\n1\ndata\n");
  MakeEntry("noinfo", 50, "");
  // Has the same file list and an equally long time as "fresh", so both info files have the same
  // size and can be counted as 2 * infoBytes below.
  MakeEntry("bundle@7", 30, "-1\n" + std::to_string(g_Now - 20 * kDay) + "\n1\ndata\n");
  WriteText(Shared() + "/stray-file", "not an entry");
  // Written by an independent writer, 151 days before the manual clock's now.
  const std::string expiredInfo = Shared() + "/expired/__info";
  WriteText(Shared() + "/expired/data", std::string(1000, 'y'));
  const std::string command =
      "python3 -c \"import sys; open(sys.argv[1], 'w').write('-1\\n%d\\n1\\ndata\\n' % (" +
      std::to_string(g_Now) + " - 151 * 86400))\" " + expiredInfo;
  ASSERT_EQ(0, std::system(command.c_str()));
  WriteText(Shared() + "/__info", "12\n1\n0\n");  // an old expiration, renewed at set-up

  Cache& cache = GetCurrentCache();
  // The scan does not finish within GetCurrentCache, so results are looked at only after this
  // wait.
  cache.WaitUntilReady();
  EXPECT_TRUE(cache.IsReady());
  EXPECT_FALSE(fs::exists(Shared() + "/expired"));

  // Entries come back oldest first, the order in which eviction takes them. The stray file is not
  // among them, and the expired folder is gone from disk.
  const std::vector<Cache::Entry> entries = cache.GetEntries();
  ASSERT_EQ(3u, entries.size());
  EXPECT_EQ(Shared() + "/noinfo", entries[0].path);  // no info: time 0, the oldest
  EXPECT_EQ(0, entries[0].time);
  EXPECT_EQ(Shared() + "/bundle@7", entries[1].path);
  EXPECT_EQ(7, entries[1].version);
  EXPECT_EQ(g_Now - 20 * kDay, entries[1].time);
  EXPECT_EQ(Shared() + "/fresh", entries[2].path);
  EXPECT_EQ(0, entries[2].version);
  const int64_t infoBytes = int64_t(ReadText(Shared() + "/fresh/__info").size());
  EXPECT_EQ(100 + infoBytes, entries[2].size);
  EXPECT_EQ(100 + 50 + 30 + 2 * infoBytes, cache.GetUsedBytes());

  const CacheTime expiration = g_Now + Cache::kExpirationPeriod;
  EXPECT_GT(expiration, CacheTime(INT32_MAX));
  EXPECT_EQ(expiration, cache.GetExpirationTime());
  EXPECT_EQ(std::to_string(expiration) + "\n1\n0\n", ReadText(Shared() + "/__info"));
}

TEST_F(CachingManagerTest, FreeSpaceEvictsTheOldestEntriesNotInUse) {
  MakeEntry("old", 400, "-1\n100\n1\ndata\n");
  MakeEntry("busy", 400, "-1\n200\n1\ndata\n");
  MakeEntry("new", 400, "-1\n300\n1\ndata\n");
  // One day after the newest entry, so the scan does not drop any of the three as expired.
  g_Now = 300 + kDay;
  Cache& cache = GetCurrentCache();
  cache.WaitUntilReady();
  const int64_t used = cache.GetUsedBytes();
  // Each entry is 400 bytes plus a 14 byte info, 1242 in all, so the maximum is 1342 with 100
  // bytes free.
  cache.SetMaximumBytes(used + 100);

  EXPECT_TRUE(FreeSpace(cache, 100));  // fits already
  EXPECT_EQ(3u, cache.GetEntries().size());

  HeldLock reader(Shared() + "/busy/data");
  // With 100 free, 400 more are needed; removing "old" frees 414, so eviction stops there.
  EXPECT_TRUE(FreeSpace(cache, 500));  // the oldest goes
  EXPECT_FALSE(fs::exists(Shared() + "/old"));
  ASSERT_EQ(2u, cache.GetEntries().size());

  // The entry in use is passed over; the newer one goes, and still not enough is free.
  EXPECT_FALSE(FreeSpace(cache, used));
  EXPECT_TRUE(fs::exists(Shared() + "/busy"));
  EXPECT_FALSE(fs::exists(Shared() + "/new"));
  ASSERT_EQ(1u, cache.GetEntries().size());
  EXPECT_EQ(Shared() + "/busy", cache.GetEntries()[0].path);

  // Registering the same folder again replaces its record instead of counting it twice.
  AddToCache(cache, Shared() + "/busy", 123);
  EXPECT_EQ(1u, cache.GetEntries().size());
  EXPECT_EQ(123, cache.GetUsedBytes());
  // A size the starting scan measured before a download registered the folder is older: the
  // download's record stays.
  cache.AddMeasured(Shared() + "/busy", 77);
  // The folder is no longer on disk, so a late measurement must not bring its record back.
  cache.AddMeasured(Shared() + "/new", 400);  // evicted since it was measured
  EXPECT_EQ(1u, cache.GetEntries().size());
  EXPECT_EQ(123, cache.GetUsedBytes());
}

TEST_F(CachingManagerTest, SetUpDeletesTemporaryFoldersNoDownloadHolds) {
  // Three cases: no lock file at all, a lock file nobody holds, and one that is held. Only the
  // last folder survives set-up.
  WriteText(Root() + "/Temp/nolock/data", "x");
  WriteText(Root() + "/Temp/stale/__lock", "");
  HeldLock running(Root() + "/Temp/running/__lock");
  GetCachingManager();
  EXPECT_FALSE(fs::exists(Root() + "/Temp/nolock"));
  EXPECT_FALSE(fs::exists(Root() + "/Temp/stale"));
  EXPECT_TRUE(fs::exists(Root() + "/Temp/running"));

  const std::string folder = CreateTemporaryCacheFolder();
  // "/Temp/" has 6 characters, hence the offset; what follows is a name of 32 lowercase
  // hexadecimal digits.
  ASSERT_EQ(Root() + "/Temp/", folder.substr(0, Root().size() + 6));
  const std::string name = folder.substr(Root().size() + 6);
  EXPECT_EQ(32u, name.size());
  EXPECT_EQ(std::string::npos, name.find_first_not_of("0123456789abcdef"));
  EXPECT_TRUE(DirectoryExists(folder));
}

class NoLibraryPlatform : public FakePlatform {
 public:
  std::string GetUserLibraryFolder() override { return ""; }
};

// An empty library folder gives an empty root, and folder names are then returned without a
// leading slash, so they do not point at the file system root.
TEST(CacheFolderTest, WithoutALibraryFolderPathsAreRelative) {
  NoLibraryPlatform platform;
  EXPECT_EQ("", GetCacheRoot());
  EXPECT_EQ("Shared", GetCacheFolder("Shared", false));
  EXPECT_EQ("", GetCacheFolder("", false));
}

TEST(CacheFolderTest, VersionComesFromTheLastAtSign) {
  // In "/c/a@3/b@12" the last sign wins and gives 12. A missing sign, or one with nothing after
  // it, gives version 0.
  struct Case {
    const char* path;
    int version;
  } cases[] = {{"/c/Shared/name@7", 7}, {"/c/Shared/name", 0}, {"/c/a@3/b@12", 12}, {"/c/x@", 0}};
  for (const Case& c : cases) EXPECT_EQ(c.version, GetCacheEntryVersion(c.path)) << c.path;
}

}  // namespace
