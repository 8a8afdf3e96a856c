/*
 * Writes the files of a web archive to disk as the archive's bytes arrive and then publishes them
 * as one cache entry. Both stream classes record the directory through AddFile and hand their
 * bytes to a WebDiskCacheWriter, which works in a temporary folder it keeps locked. CheckSpace and
 * AcceptDirectory come with the first bytes, WriteChunk follows for the pieces in archive order,
 * and Finish renames the folder into the cache under the hashed name. The writer reports errors as
 * strings, empty for success, which the streams pass to SetError.
 */
#include "web/FileStreamDiskCache.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>

#include "core/Log.h"
#include "files/File.h"
#include "files/FileUtilities.h"
#include "files/PathUtilities.h"
#include "web/CachingManager.h"
#include "web/WebStreamFormat.h"

const char* const kCacheNotEnoughSpaceMessage = "Not enough space in cache to write file.";
const char* const kCacheWriteFileMessage = "Couldn't write to cache file!";
const char* const kCacheWriteHeaderMessage = "Couldn't write cache header file.";
const char* const kCacheRemoveExistingMessage = "Couldn't remove existing cached file.";
const char* const kCacheMoveIntoPlaceMessage = "Couldn't move cache data into place.";
// Linux keeps attributes of ordinary programs in the "user." namespace.
const char* const kCacheBackupAttributeName = "user.com.apple.MobileBackup";

// Each digest byte gives two digits, high half first, so 0xA7 becomes "a7". A failed digest
// returns an empty string.
std::string SHA1HexDigest(const void* bytes, size_t length) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes, length, digest, &size, EVP_sha1(), nullptr) != 1) return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

std::string GetCacheEntryKey(const std::string& url, int version,
                             const std::string& applicationText) {
  // Without a "?" find returns npos and substr keeps the whole URL. For example, "site/a.bin?x=1"
  // with version 3 and no application text gives "site/a.bin@3".
  std::string key = url.substr(0, url.find('?'));
  key += applicationText;
  if (version != 0) key += "@" + std::to_string(version);
  return key;
}

std::string GetCacheEntryName(const std::string& url, int version) {
  const std::string key = GetCacheEntryKey(url, version);
  return SHA1HexDigest(key.data(), key.size());
}

// ---------------------------------------------------------------------------------------------
// WebDiskCacheWriter

WebDiskCacheWriter::WebDiskCacheWriter(const std::string& url, int version)
    : m_DataFile(new File()), m_Url(url), m_Version(version) {
  // A constructor cannot return an error text, so a missing folder or lock only shows in the
  // members; AcceptDirectory tests both and refuses the download.
  m_TemporaryFolder = CreateTemporaryCacheFolder();
  if (m_TemporaryFolder.empty()) return;
  // The lock marks the folder as belonging to a running download, so that the clean-up of
  // leftover temporary folders leaves it alone.
  const std::string lockPath = MakeAbsolutePath(JoinPath(m_TemporaryFolder, kCacheLockName));
  m_LockFile = open(lockPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // LOCK_NB makes a lock held elsewhere fail at once instead of blocking the download. The
  // descriptor then goes back to -1, which means "no lock" to the other methods.
  if (m_LockFile >= 0 && flock(m_LockFile, LOCK_EX | LOCK_NB) != 0) {
    close(m_LockFile);
    m_LockFile = -1;
  }
}

WebDiskCacheWriter::~WebDiskCacheWriter() {
  // After the move the folder is a cache entry and must survive the writer. In every other case
  // the data file and the lock are closed first and the unfinished folder is deleted.
  if (m_Moved || m_TemporaryFolder.empty()) return;
  if (m_DataFile->IsOpen()) m_DataFile->Close();
  ReleaseLock();
  if (DirectoryExists(m_TemporaryFolder)) DeleteFileOrDirectory(m_TemporaryFolder);
}

void WebDiskCacheWriter::ReleaseLock() {
  if (m_LockFile < 0) return;
  flock(m_LockFile, LOCK_UN);
  close(m_LockFile);
  // Finish and the destructor both come here, so the reset keeps a second call from closing a
  // descriptor number that may by then belong to something else.
  m_LockFile = -1;
}

// Having no open file counts as success. The index is cleared even if Close fails, so the next
// write has to open its file again; callers treat a failed close as a failed write.
bool WebDiskCacheWriter::CloseDataFile() {
  m_OpenEntry = -1;
  return !m_DataFile->IsOpen() || m_DataFile->Close();
}

std::string WebDiskCacheWriter::CheckSpace(int64_t need) {
  Cache& cache = GetCurrentCache();
  // FreeSpace is asked only when the room left is too small: with a maximum of 100, 80 used and a
  // need of 30, 20 < 30 and the cache has to give something up.
  if (cache.GetMaximumBytes() - cache.GetUsedBytes() < need && !FreeSpace(cache, need))
    return kCacheNotEnoughSpaceMessage;
  return std::string();
}

std::string WebDiskCacheWriter::AcceptDirectory(const std::vector<DirectoryEntry>& directory) {
  // Without its own locked folder a download has nowhere safe to write.
  if (m_TemporaryFolder.empty() || m_LockFile < 0) return kCacheWriteFileMessage;
  // Names come from the download and become file names in the folder and lines of "__info".
  std::set<std::string> names;
  // All names are checked before the loop below creates a file, so a refused directory leaves no
  // entry files behind. The insert into the set fails for a name seen before, since two entries
  // would otherwise share one file.
  for (const DirectoryEntry& entry : directory) {
    const std::string& name = entry.name;
    if (name.empty() || name == "." || name == ".." || name == kCacheInfoName ||
        name == kCacheLockName || name.find_first_of("/\n\r") != std::string::npos ||
        !names.insert(name).second)
      return kWebStreamCantReadDirectoryMessage;
  }
  // A file without bytes lies in no chunk; it is made here.
  for (const DirectoryEntry& entry : directory) {
    if (entry.endOffset != entry.startOffset) continue;
    if (!WriteBytesToFile(nullptr, 0, JoinPath(m_TemporaryFolder, entry.name)))
      return kCacheWriteFileMessage;
  }
  return std::string();
}

// One open file at a time. A file whose bytes continue in a later chunk stays open across
// chunks; only when a directory lists its files out of archive order (or overlapping) does a
// file have to be closed before it is complete, and it is then reopened for update when its
// next bytes come. Every entry is visited once per chunk, so the writer always ends.
std::string WebDiskCacheWriter::WriteChunk(const std::vector<DirectoryEntry>& directory,
                                           int64_t position, const uint8_t* bytes, int64_t count) {
  for (size_t i = 0; i < directory.size(); ++i) {
    const DirectoryEntry& entry = directory[i];
    // s and t are the entry's start and end relative to this chunk, clamped at 0. An entry at 100
    // to 250 met by a chunk at position 200 with 100 bytes gives s = 0 and t = 50, so 50 bytes go
    // to file position 100, which completes the file's 150.
    const int64_t s = std::max<int64_t>(int64_t(entry.startOffset) - position, 0);
    const int64_t t = std::max<int64_t>(int64_t(entry.endOffset) - position, 0);
    // Skips entries that begin after the chunk, that ended before it (both values clamp to 0) and
    // that are empty.
    if (s >= count || t <= s) continue;
    const int64_t filePosition = position + s - entry.startOffset;
    if (m_OpenEntry != static_cast<int>(i)) {
      if (!CloseDataFile()) return kCacheWriteFileMessage;
      // File position 0 means the file is being started; any other position means earlier bytes
      // are already on disk and must be kept.
      const int mode = filePosition == 0 ? File::kWritePermission : File::kReadWritePermission;
      if (!m_DataFile->Open(JoinPath(m_TemporaryFolder, entry.name), mode,
                            File::kSilentReturnOnOpenFail))
        return kCacheWriteFileMessage;
      m_OpenEntry = static_cast<int>(i);
    }
    const int64_t n = std::min(count - s, t - s);
    if (!m_DataFile->Write(static_cast<int>(filePosition), bytes + s, static_cast<int>(n)))
      return kCacheWriteFileMessage;
    // Counts payload bytes only; Finish adds the size of the info file, and the sum is what the
    // cache is told the entry occupies.
    m_TotalWritten += n;
    if (filePosition + n == int64_t(entry.endOffset) - entry.startOffset && !CloseDataFile())
      return kCacheWriteFileMessage;
  }
  return std::string();
}

// The steps run from closing and listing the files to the rename, and the cache learns of the
// entry only after that. A failure before the rename leaves m_Moved false, so the destructor still
// removes the temporary folder.
std::string WebDiskCacheWriter::Finish(const std::vector<DirectoryEntry>& directory) {
  if (!CloseDataFile()) return kCacheWriteFileMessage;
  Cache& cache = GetCurrentCache();
  const std::string cacheFolder = GetFolderOfCache(cache, "", true);
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : directory) names.push_back(entry.name);
  // The listing is written while the folder is still private, so an entry never appears in the
  // cache without it. A size of 0 means the write failed.
  const int headerSize = WriteEntryInfoNow(m_TemporaryFolder, names);
  if (headerSize == 0) return kCacheWriteHeaderMessage;
  m_TotalWritten += headerSize;
  if (cacheFolder.empty()) return kCacheMoveIntoPlaceMessage;
  const std::string destination = JoinPath(cacheFolder, GetCacheEntryName(m_Url, m_Version));
  const std::string absoluteDestination = MakeAbsolutePath(destination);
  struct stat status;
  // lstat also finds a symbolic link whose target is gone. An old entry has to go first because
  // rename cannot replace a directory that is not empty.
  if (lstat(absoluteDestination.c_str(), &status) == 0 && !DeleteFileOrDirectory(destination))
    return kCacheRemoveExistingMessage;
  // The lock file is removed before the rename so that it does not become part of the cache entry.
  ReleaseLock();
  unlink(MakeAbsolutePath(JoinPath(m_TemporaryFolder, kCacheLockName)).c_str());
  // One rename makes all files appear together, so no reader finds a half-filled entry under the
  // final name.
  if (rename(MakeAbsolutePath(m_TemporaryFolder).c_str(), absoluteDestination.c_str()) != 0)
    return kCacheMoveIntoPlaceMessage;
  m_Moved = true;
  // Best effort: file systems without user attributes (tmpfs) refuse it.
  const char excluded = 1;
  for (const std::string& name : names)
    setxattr(MakeAbsolutePath(JoinPath(destination, name)).c_str(), kCacheBackupAttributeName,
             &excluded, 1, 0);
  PrintConsole("%s cached to %s\n", m_Url.c_str(), destination.c_str());
  AddToCache(cache, destination, m_TotalWritten);
  return std::string();
}

// ---------------------------------------------------------------------------------------------
// CompressedFileStreamDiskCache

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& url, int version)
    : m_Writer(url, version) {}

CompressedFileStreamDiskCache::~CompressedFileStreamDiskCache() = default;

// Entries are recorded before their bytes have arrived, because WriteChunk needs the offsets to
// know where the bytes belong.
void CompressedFileStreamDiskCache::AddFile(const std::string& name, int32_t start, int32_t end) {
  AppendDirectoryEntry(name, start, end);
}

// Returns true when there was no error, so callers leave with "if (!Fail(...)) return false".
bool CompressedFileStreamDiskCache::Fail(const std::string& error) {
  if (error.empty()) return true;
  SetError(error);
  return false;
}

bool CompressedFileStreamDiskCache::OnDecompressed(int count) {
  const int64_t position = GetProcessedSize();
  // Position 0 marks the first chunk. ReadDirectory has to run before AcceptDirectory, which
  // checks the entries it recorded.
  if (position == 0) {
    if (!Fail(m_Writer.CheckSpace(GetExpectedSize()))) return false;
    if (!ReadDirectory(GetOutput(), count)) return false;
    if (!Fail(m_Writer.AcceptDirectory(m_Directory))) return false;
  }
  // Output past the expected size is cut off: with 1000 expected, position 900 and count 200, n is
  // 100. If nothing is left n is zero or negative, and WriteChunk then skips every entry.
  const int64_t n = std::min<int64_t>(count, int64_t(GetExpectedSize()) - position);
  return Fail(m_Writer.WriteChunk(m_Directory, position, GetOutput(), n));
}

void CompressedFileStreamDiskCache::Finish() {
  // After an earlier error nothing is moved, but the base class still gets its Finish call.
  if (!HasError()) SetError(m_Writer.Finish(m_Directory));
  CompressedFileStream::Finish();
}

// ---------------------------------------------------------------------------------------------
// UncompressedFileStreamDiskCache

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(const std::string& url,
                                                                 int version)
    : m_Writer(url, version) {}

UncompressedFileStreamDiskCache::~UncompressedFileStreamDiskCache() = default;

// Unlike the base class version, this does not wait for an entry's bytes to be stored, and it
// passes no block table because the bytes go to disk.
void UncompressedFileStreamDiskCache::AddFile(const std::string& name, int32_t start, int32_t end) {
  AppendDirectoryEntry(name, start, end);
}

void UncompressedFileStreamDiskCache::ProcessData(const uint8_t* bytes, int count) {
  if (HasError() || count <= 0) return;
  // Once the size has passed the expected one, further bytes are dropped. It stays too large, so
  // KorvaWebStream::FinishDownload, which wants equality, reports a bad length and never calls
  // Finish.
  if (m_ReceivedSize.load(std::memory_order_relaxed) > GetExpectedSize()) return;
  // The pieces are written straight from the loader's buffer: they are already in memory, so
  // a staging copy would add nothing.
  for (int done = 0; done < count;) {
    // A count of 600000 is handled as pieces of 262144, 262144 and 75712 bytes.
    const int n = std::min(kPieceSize, count - done);
    const int32_t position = m_ReceivedSize.load(std::memory_order_relaxed);
    if (!m_DirectoryRead) {
      if (!ReadDirectory(bytes + done, n)) return;
      std::string error = m_Writer.CheckSpace(GetExpectedSize());
      if (error.empty()) error = m_Writer.AcceptDirectory(m_Directory);
      if (!error.empty()) {
        SetError(error);
        return;
      }
      m_DirectoryRead = true;
    }
    const std::string error = m_Writer.WriteChunk(m_Directory, position, bytes + done, n);
    if (!error.empty()) {
      SetError(error);
      return;
    }
    const int64_t received = std::min<int64_t>(int64_t(position) + n, INT_MAX);
    // Stored only after the piece has been written, so GetProcessedSize never counts bytes that
    // are still to be handled.
    m_ReceivedSize.store(static_cast<int32_t>(received), std::memory_order_release);
    done += n;
  }
}

void UncompressedFileStreamDiskCache::Finish() {
  if (!HasError()) SetError(m_Writer.Finish(m_Directory));
}
