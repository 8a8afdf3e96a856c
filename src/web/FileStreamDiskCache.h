// The file streams of a download that is to be cached: instead of keeping the archive in
// memory they write each file of its directory into a private temporary folder of the bundle
// cache and, once the whole download has been processed, move that folder into the cache under
// a name derived from the URL and version.
#pragma once

#include <memory>
#include <string>

#include "web/CompressedFileStream.h"
#include "web/UncompressedFileStream.h"

class File;

extern const char* const kCacheNotEnoughSpaceMessage;  // "Not enough space in cache to write file."
extern const char* const kCacheWriteFileMessage;       // "Couldn't write to cache file!"
extern const char* const kCacheWriteHeaderMessage;     // "Couldn't write cache header file."
extern const char* const kCacheRemoveExistingMessage;  // "Couldn't remove existing cached file."
extern const char* const kCacheMoveIntoPlaceMessage;   // "Couldn't move cache data into place."
// The extended attribute that keeps cached files out of device backups (single byte 1).
extern const char* const kCacheBackupAttributeName;

// The SHA-1 digest of the bytes as 40 lower-case hexadecimal digits.
std::string SHA1HexDigest(const void* bytes, size_t length);
// The key of a download's cache entry: the URL up to its first "?" (host and folders included,
// so that equal file names on different sites or folders do not share an entry), then
// applicationText, then "@<version>" when the version is not 0.
std::string GetCacheEntryKey(const std::string& url, int version,
                             const std::string& applicationText = std::string());
// The entry folder name: SHA1HexDigest of the key.
std::string GetCacheEntryName(const std::string& url, int version);

// What both disk-cache streams share: the temporary folder with its held "__lock", the
// directory checks, the chunk writer and the move into the cache.
class WebDiskCacheWriter {
 public:
  WebDiskCacheWriter(const std::string& url, int version);
  ~WebDiskCacheWriter();  // deletes the temporary folder unless it was moved into the cache
  WebDiskCacheWriter(const WebDiskCacheWriter&) = delete;
  WebDiskCacheWriter& operator=(const WebDiskCacheWriter&) = delete;

  // Each returns the error text, empty on success.
  // Once, before the first byte: makes room for need bytes in the current cache.
  std::string CheckSpace(int64_t need);
  // Refuses directories whose names could leave the folder or break the "__info" listing:
  // empty, ".", "..", containing "/" or a line break, the folder's own "__info" and "__lock",
  // and duplicates. Creates the empty files of zero-length entries.
  std::string AcceptDirectory(const std::vector<DirectoryEntry>& directory);
  // Writes the parts of every file that lie in archive bytes [position, position + count).
  std::string WriteChunk(const std::vector<DirectoryEntry>& directory, int64_t position,
                         const uint8_t* bytes, int64_t count);
  std::string Finish(const std::vector<DirectoryEntry>& directory);

  const std::string& GetTemporaryFolder() const { return m_TemporaryFolder; }
  int64_t GetTotalWritten() const { return m_TotalWritten; }

 private:
  bool CloseDataFile();
  void ReleaseLock();

  std::unique_ptr<File> m_DataFile;
  int m_LockFile = -1;   // descriptor holding an exclusive lock on "__lock"
  int m_OpenEntry = -1;  // directory index of the file open in m_DataFile
  std::string m_TemporaryFolder;
  std::string m_Url;
  int m_Version;
  int64_t m_TotalWritten = 0;
  bool m_Moved = false;
};

class CompressedFileStreamDiskCache : public CompressedFileStream {
 public:
  CompressedFileStreamDiskCache(const std::string& url, int version);
  ~CompressedFileStreamDiskCache() override;

  // Every entry is recorded, complete or not.
  void AddFile(const std::string& name, int32_t start, int32_t end) override;
  void Finish() override;  // the move into the cache, then the decoder is freed
  int GetStreamType() const override { return kCompressedFileStreamDiskCache; }
  const WebDiskCacheWriter& GetWriter() const { return m_Writer; }

 protected:
  // The directory must lie within the first output chunk.
  bool OnDecompressed(int count) override;

 private:
  bool Fail(const std::string& error);
  WebDiskCacheWriter m_Writer;
};

class UncompressedFileStreamDiskCache : public UncompressedFileStream {
 public:
  static constexpr int kPieceSize = 0x40000;  // bytes handed to the writer at a time

  UncompressedFileStreamDiskCache(const std::string& url, int version);
  ~UncompressedFileStreamDiskCache() override;

  void AddFile(const std::string& name, int32_t start, int32_t end) override;
  void Finish() override;
  // The directory must lie within the first piece.
  void ProcessData(const uint8_t* bytes, int count) override;
  int GetStreamType() const override { return kUncompressedFileStreamDiskCache; }
  int32_t GetProcessedSize() const override {
    return m_ReceivedSize.load(std::memory_order_acquire);
  }
  const WebDiskCacheWriter& GetWriter() const { return m_Writer; }

 private:
  WebDiskCacheWriter m_Writer;
  std::atomic<int32_t> m_ReceivedSize{0};
  bool m_DirectoryRead = false;
};
