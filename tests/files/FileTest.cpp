/*
 * Checks the file layer against real files in a temporary folder that serves as the engine's
 * current directory while a test runs. The File tests compare returned counts, positions and
 * bytes, and reopen files to see what reached the disk. The utility tests cover directories,
 * deletion, listing, locks and the platform's folders. Where an independent view or a second
 * process is needed, a shell command provides it, and the lock test synchronizes with its process
 * through a pipe and a release file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "FakePlatform.h"
#include "LogCapture.h"
#include "files/File.h"
#include "files/FileUtilities.h"
#include "files/PathUtilities.h"

namespace {

// A temporary folder (the fake platform's root) that is also the engine's current directory.
class FileTest : public testing::Test {
 protected:
  // The current directory outlives a single test, so the old one is saved here and put back in
  // TearDown; otherwise relative paths in later tests would resolve against this test's folder.
  void SetUp() override {
    m_SavedDirectory = GetCurrentDirectory();
    SetCurrentDirectory(m_Platform.GetRoot());
  }
  void TearDown() override { SetCurrentDirectory(m_SavedDirectory); }

  std::string Path(const std::string& name) const { return m_Platform.GetRoot() + "/" + name; }
  // Returns what the command wrote to standard output, joined from chunks of up to 255 characters.
  // The exit status is dropped and a pipe that fails to open gives an empty string, so callers
  // must check the text, for instance by adding "&& echo ok".
  static std::string Shell(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[256];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    if (pipe != nullptr) pclose(pipe);
    return output;
  }

  FakePlatform m_Platform;
  std::string m_SavedDirectory;
};

}  // namespace

TEST_F(FileTest, ReadsWritesAndTracksThePosition) {
  File file;
  ASSERT_TRUE(file.Open("data.bin", File::kWritePermission));  // relative: the current directory
  EXPECT_TRUE(file.Write("hello world", 11));
  EXPECT_EQ(file.GetPosition(), 11);
  // Overwrites the one byte at offset 6, giving "hello World"; the length stays 11.
  EXPECT_TRUE(file.Write(6, "W", 1));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(GetFileLength(Path("data.bin")), 11);
  EXPECT_EQ(Shell("stat -c %s '" + Path("data.bin") + "'"), "11\n");

  ASSERT_TRUE(file.Open(Path("data.bin"), File::kReadWritePermission));
  char buffer[32] = {};
  EXPECT_EQ(file.Read(6, buffer, 20), 5);  // past the end: what is there
  EXPECT_EQ(std::string(buffer), "World");
  EXPECT_EQ(file.GetPosition(), 11);
  EXPECT_TRUE(file.Write(0, "J", 1));  // a write after a read on an update stream
  EXPECT_EQ(file.Read(1, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "ello");
  EXPECT_EQ(file.Read(-5, buffer, 4), 0);  // a failed seek
  // -1 marks the position as unknown after the failed seek.
  EXPECT_EQ(file.GetPosition(), -1);
  EXPECT_EQ(file.Read(0, buffer, 5), 5);  // the next positioned access seeks again
  EXPECT_EQ(std::string(buffer, 5), "Jello");
  file.Close();

  ASSERT_TRUE(file.Open(Path("data.bin"), File::kAppendPermission));
  // Appending starts at the end of the existing 11 bytes, not at 0.
  EXPECT_EQ(file.GetPosition(), 11);
  EXPECT_TRUE(file.Write("!", 1));
  file.Close();
  std::string text;
  EXPECT_TRUE(ReadStringFromFile(&text, Path("data.bin")));
  EXPECT_EQ(text, "Jello World!");
}

// Read-only files are read at positions without the stream; what any sequence of positioned
// reads returns, and the position after each, is what the same reads give through an update
// stream over the same bytes: in order, backwards, past the end, empty and at bad positions.
TEST_F(FileTest, ReadOnlyReadsMatchStreamReads) {
  std::string bytes(150000, '\0');
  // The term i * 7 alone would repeat every 256 bytes. Adding i / 251 shifts the pattern from
  // block to block, so data taken from an offset wrong by 256 or by 64 KiB does not match.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  {
    // The inner scope destroys this file, which flushes its bytes before the two readers open the
    // path.
    File out;
    ASSERT_TRUE(out.Open(Path("reads.bin"), File::kWritePermission));
    ASSERT_TRUE(out.Write(bytes.data(), static_cast<int>(bytes.size())));
  }
  File readOnly, update;
  ASSERT_TRUE(readOnly.Open(Path("reads.bin"), File::kReadPermission));
  ASSERT_TRUE(update.Open(Path("reads.bin"), File::kReadWritePermission));
  // Small reads inside, across and past a 64 KiB read-ahead window, and reads larger than it.
  const int reads[][2] = {{0, 7168},      {7168, 7168},    {14336, 7168}, {0, 1},
                          {1, 4096},      {65530, 100},    {65536, 7168}, {60000, 10000},
                          {149990, 100},  {150000, 10},    {155000, 10},  {-3, 10},
                          {5, 0},         {12000, 3000},   {100, 70000},  {3, 5},
                          {131072, 7168}, {80000, 131072}, {140000, 7168}};
  for (const auto& read : reads) {
    // Both buffers start out filled with the same 'x', so comparing them whole also covers the
    // bytes a short read leaves alone. The minimum size of 1 keeps a byte to compare for the empty
    // read.
    std::string a(static_cast<size_t>(std::max(read[1], 1)), 'x'), b = a;
    // The two files keep separate positions, so the order in which the arguments are evaluated
    // does not matter.
    EXPECT_EQ(readOnly.Read(read[0], a.data(), read[1]), update.Read(read[0], b.data(), read[1]))
        << read[0] << "+" << read[1];
    EXPECT_EQ(a, b) << read[0] << "+" << read[1];
    EXPECT_EQ(readOnly.GetPosition(), update.GetPosition()) << read[0] << "+" << read[1];
  }
}

TEST_F(FileTest, DroppedFileStillFlushesItsWrites) {
  {
    // Close is not called: leaving the scope is what must write the eight bytes out.
    File file;
    ASSERT_TRUE(file.Open(Path("unclosed.txt"), File::kWritePermission));
    ASSERT_TRUE(file.Write("buffered", 8));
  }
  std::string text;
  EXPECT_TRUE(ReadStringFromFile(&text, Path("unclosed.txt")));
  EXPECT_EQ(text, "buffered");
}

TEST_F(FileTest, FailuresAndTheirMessages) {
  LogCapture log;
  File file;
  char buffer[4];
  EXPECT_EQ(file.Read(0, buffer, 4), 0);
  EXPECT_FALSE(file.Write(buffer, 4));
  EXPECT_FALSE(file.Write(0, buffer, 4));
  // A silent failure returns false without logging, which is why the five failing calls here leave
  // only four records.
  EXPECT_FALSE(file.Open(Path("missing"), File::kReadPermission, File::kSilentReturnOnOpenFail));
  EXPECT_FALSE(file.Open(Path("missing"), File::kReadPermission));
  const auto records = log.Records();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].message, "Reading failed because the file was not opened");
  EXPECT_EQ(records[1].message, "Writing failed because the file was not opened");
  EXPECT_EQ(records[2].message, "Writing failed because the file was not opened");
  EXPECT_EQ(records[3].message, "Failed to open file at path: " + Path("missing"));
  for (const LogRecord& record : records) EXPECT_EQ(record.mode, kLogModeError);

  std::string text = "stale";
  EXPECT_FALSE(ReadStringFromFile(&text, Path("missing")));
  // A missing file reports length 0, the same as an empty one, so the length cannot tell whether a
  // file exists.
  EXPECT_EQ(GetFileLength(Path("missing")), 0);
  ASSERT_TRUE(WriteBytesToFile("abc", 3, Path("short")));
  char three[3];
  EXPECT_TRUE(ReadFromFile(Path("short"), three, 3));
  // Succeeds only when the full count can be read: asking for 4 bytes of a 3-byte file fails.
  EXPECT_FALSE(ReadFromFile(Path("short"), buffer, 4));
  // Writing a file does not create the folders above it.
  EXPECT_FALSE(WriteBytesToFile("abc", 3, Path("no/such/folder/file")));
}

TEST_F(FileTest, RetryOpensAFileCreatedLater) {
  // Another process creates the file 0.3 s after the first attempt; the retries (0.2 s apart)
  // find it.
  const std::string path = Path("late.txt");
  // The trailing ampersand puts the subshell in the background, so system returns at once and the
  // first attempt finds no file. With attempts near 0, 0.2 and 0.4 s, the third is the first after
  // the file appears.
  ASSERT_EQ(system(("(sleep 0.3; echo late > '" + path + "') &").c_str()), 0);
  LogCapture log;
  File file;
  ASSERT_TRUE(file.Open(path, File::kReadPermission, File::kRetryOnOpenFail));
  // Attempts that fail before a later one succeeds must not be logged.
  EXPECT_TRUE(log.Records().empty());
}

TEST_F(FileTest, Directories) {
  EXPECT_TRUE(CreateDirectoryRecursive(Path("a/b/c")));
  EXPECT_TRUE(DirectoryExists(Path("a/b/c")));
  // Creating a directory that already exists counts as success, for both functions; a plain file
  // of that name makes them fail.
  EXPECT_TRUE(CreateDirectoryRecursive(Path("a/b/c")));
  EXPECT_TRUE(CreateDirectory(Path("a/b")));
  ASSERT_TRUE(WriteBytesToFile("x", 1, Path("a/plain")));
  EXPECT_TRUE(FileExists(Path("a/plain")));
  EXPECT_FALSE(DirectoryExists(Path("a/plain")));
  EXPECT_FALSE(CreateDirectory(Path("a/plain")));
  EXPECT_FALSE(CreateDirectoryRecursive(Path("a/plain")));
  EXPECT_FALSE(CreateDirectoryRecursive(Path("a/plain/sub")));  // the parent is a file
  EXPECT_TRUE(CreateDirectoryRecursive("relative/x"));          // below the current directory
  EXPECT_TRUE(DirectoryExists(Path("relative/x")));
}

// The doomed folder holds a link to a folder outside it. Deleting must remove the link itself and
// leave the target's contents in place.
TEST_F(FileTest, DeleteDoesNotFollowSymbolicLinks) {
  ASSERT_TRUE(CreateDirectoryRecursive(Path("keep/inner")));
  ASSERT_TRUE(WriteBytesToFile("k", 1, Path("keep/inner/file")));
  ASSERT_TRUE(CreateDirectoryRecursive(Path("doomed/sub")));
  ASSERT_TRUE(WriteBytesToFile("d", 1, Path("doomed/sub/file")));
  ASSERT_EQ(Shell("ln -s '" + Path("keep") + "' '" + Path("doomed/link") + "' && echo ok"), "ok\n");
  EXPECT_TRUE(DeleteFileOrDirectory(Path("doomed")));
  struct stat status;
  // lstat looks at the entry itself and would not follow a link, so its failure shows that nothing
  // is left under that name.
  EXPECT_NE(lstat(Path("doomed").c_str(), &status), 0);
  EXPECT_TRUE(FileExists(Path("keep/inner/file")));
  // Nothing is there any more, and deleting a missing path reports failure.
  EXPECT_FALSE(DeleteFileOrDirectory(Path("doomed")));
  EXPECT_TRUE(DeleteFileOrDirectory(Path("keep/inner/file")));
  EXPECT_FALSE(FileExists(Path("keep/inner/file")));
}

// Names are skipped for a leading dot, for being CVS in either case shown, for a trailing tilde,
// or for a .tmp ending in either case. "tmp" stays because it has no dot, and "a.tmpl" because its
// extension only begins like the ignored one. The entries come back with the folder's path in
// front.
TEST_F(FileTest, ListFolderContentsSkipsIgnoredNames) {
  ASSERT_TRUE(CreateDirectory(Path("list")));
  for (const char* name :
       {".hidden", "CVS", "cvs", "backup~", "x.TMP", ".tmp", "tmp", "a.tmpl", "level0", "Sub"})
    ASSERT_TRUE(WriteBytesToFile("", 0, Path("list/") + name)) << name;
  std::set<std::string> entries;
  EXPECT_TRUE(ListFolderContents(Path("list"), entries));
  EXPECT_EQ(entries, (std::set<std::string>{Path("list/Sub"), Path("list/a.tmpl"),
                                            Path("list/level0"), Path("list/tmp")}));
  EXPECT_FALSE(ListFolderContents(Path("nothing"), entries));
}

TEST_F(FileTest, InUseWhenAnotherProcessHoldsALock) {
  ASSERT_TRUE(CreateDirectoryRecursive(Path("cache/deep")));
  ASSERT_TRUE(WriteBytesToFile("a", 1, Path("cache/free")));
  ASSERT_TRUE(WriteBytesToFile("b", 1, Path("cache/deep/locked")));
  // Files that were written and closed again do not count as in use.
  EXPECT_FALSE(IsFileOrDirectoryInUse(Path("cache")));

  // flock(1) holds the lock until the release file appears.
  const std::string release = Path("release");
  // The lock is held by a separate process, started through the pipe.
  FILE* holder = popen(("flock -x '" + Path("cache/deep/locked") + "' -c 'echo locked; " +
                        "while [ ! -e \"" + release + "\" ]; do sleep 0.01; done'")
                           .c_str(),
                       "r");
  ASSERT_NE(holder, nullptr);
  char line[32] = {};
  // Blocks until the holder prints its line, which it does only once it has the lock, so the
  // checks below cannot run too early.
  ASSERT_NE(fgets(line, sizeof line, holder), nullptr);
  EXPECT_TRUE(IsFileOrDirectoryInUse(Path("cache/deep/locked")));
  // The locked file lies two levels down, so a directory is in use as soon as something deeper
  // inside it is.
  EXPECT_TRUE(IsFileOrDirectoryInUse(Path("cache")));
  EXPECT_FALSE(IsFileOrDirectoryInUse(Path("cache/free")));
  ASSERT_TRUE(WriteBytesToFile("", 0, release));
  // Waits for the holder to exit, so the lock is gone before the last check.
  pclose(holder);
  EXPECT_FALSE(IsFileOrDirectoryInUse(Path("cache")));
}

TEST_F(FileTest, WellKnownFolders) {
  EXPECT_EQ(GetDataFolder(), m_Platform.GetRoot() + "/Bundle/Data");
  EXPECT_EQ(GetStreamingAssetsFolder(), m_Platform.GetRoot() + "/Bundle/Data/Raw");
  EXPECT_EQ(GetPersistentDataPath(), m_Platform.GetRoot() + "/Documents");
  // The delete must succeed, so the folder has to exist beforehand; that way its presence at the
  // end can only come from asking for the path.
  ASSERT_TRUE(DeleteFileOrDirectory(m_Platform.GetRoot() + "/Library/Caches"));
  EXPECT_EQ(GetTemporaryCachePath(), m_Platform.GetRoot() + "/Library/Caches");
  EXPECT_TRUE(DirectoryExists(m_Platform.GetRoot() + "/Library/Caches"));  // created again
}
