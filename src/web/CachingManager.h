// The bundle cache: folders under the user's library folder that hold unpacked downloads, the
// bookkeeping of their sizes and last use, eviction of the least recently used ones, expiry of
// those unused for 150 days, the measuring worker, and private temporary folders for downloads
// in progress.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Mutex.h"
#include "core/Thread.h"

extern const char* const kCacheRootName;    // "KorvaCache"
extern const char* const kSharedCacheName;  // "Shared"
extern const char* const kCacheTempName;    // "Temp"
extern const char* const kCacheInfoName;    // "__info"
extern const char* const kCacheLockName;    // "__lock"

// Seconds since 1970. Times are 64-bit throughout, so that "now + 150 days" stays right after
// 2038; the info files hold them as decimal text, which 64-bit values do not change.
typedef int64_t CacheTime;
// Where the cache reads the current time; null restores the system clock. For tests.
typedef CacheTime (*CacheClock)();
void SetCacheClock(CacheClock clock);
CacheTime GetCacheTimeNow();

// One cache: a folder below the root whose entry folders are counted against a maximum size.
class Cache {
 public:
  static constexpr CacheTime kExpirationPeriod = 12960000;  // 150 days, in seconds
  // The "Shared" cache's maximum. A finite default keeps downloads from filling the device:
  // the least recently used entries are evicted to make room.
  static constexpr int64_t kDefaultMaximumBytes = int64_t(4) << 30;

  struct Entry {
    std::string path;    // the entry folder
    int64_t size = 0;    // bytes
    int version = 0;     // the number after the last at sign of the folder name, else 0
    CacheTime time = 0;  // last use; 0 when the entry has no readable info file
  };

  Cache() = default;
  ~Cache();  // stops the measuring worker
  Cache(const Cache&) = delete;
  Cache& operator=(const Cache&) = delete;

  // Names the cache, renews its expiration and starts the measuring worker.
  void Start(const std::string& name, int64_t maximumBytes, bool perApplication);
  // Ends the measuring scan (also when unfinished) and waits for the worker.
  void Stop();

  const std::string& GetName() const { return m_Name; }
  bool IsPerApplication() const { return m_PerApplication; }
  CacheTime GetExpirationTime() const { return m_ExpirationTime; }
  bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
  // Waits for the measuring worker to end (the scan finished or was stopped).
  void WaitUntilReady();

  int64_t GetUsedBytes();
  int64_t GetMaximumBytes();
  void SetMaximumBytes(int64_t bytes);
  std::vector<Entry> GetEntries();  // oldest first

  // Registers an entry folder; deletes it instead when its info file says it expired.
  void Add(const std::string& path, int64_t size);
  // As Add, for the starting scan: a folder already registered keeps its record, since a download
  // registered it after the scan measured it.
  void AddMeasured(const std::string& path, int64_t size);
  // Evicts the oldest entries not in use until bytes fit; true when they do.
  bool FreeSpace(int64_t bytes);
  // Writes the cache's "__info" when the cache folder exists.
  void WriteInfo();

 private:
  static void* Worker(void* userData);
  void Register(const std::string& path, int64_t size, bool replace);
  void WriteInfoLocked();

  std::string m_Name;
  bool m_PerApplication = false;
  CacheTime m_ExpirationTime = INT32_MAX;
  int64_t m_UsedBytes = 0;
  int64_t m_MaximumBytes = kDefaultMaximumBytes;
  Thread m_Worker;
  Mutex m_Mutex;
  std::atomic<bool> m_Ready{false};
  std::multimap<CacheTime, Entry> m_Entries;
  bool m_Started = false;
};

// The process-wide owner of the cache in use.
class CachingManager {
 public:
  CachingManager();  // sets up the "Shared" cache and cleans up leftover temporary folders
  ~CachingManager();
  Cache& GetCurrentCache() { return *m_Current; }
  // Replaces the current cache (stopping the old one).
  void InitializeCache(const std::string& name, int64_t maximumBytes, bool perApplication);

 private:
  std::unique_ptr<Cache> m_Current;
};

// The instance; the first call sets it up. Safe to call from any thread.
CachingManager& GetCachingManager();
Cache& GetCurrentCache();
// Stops and forgets the instance, so that the next GetCachingManager sets it up again (for the
// end of the process and for tests that change the library folder).
void ResetCachingManager();

// The library folder joined with "KorvaCache"; empty without a library folder.
std::string GetCacheRoot();
// The root joined with subpath; with create the folder is made and "" is returned on failure.
std::string GetCacheFolder(const std::string& subpath, bool create);
std::string GetFolderOfCache(const Cache& cache, const std::string& subpath, bool create);
// A new folder "<root>/Temp/<32 hex digits>", created; "" when it cannot be made.
std::string CreateTemporaryCacheFolder();
// Deletes the temporary folders whose "__lock" no running download holds.
void CleanupTemporaryCacheFolders();

void AddToCache(Cache& cache, const std::string& path, int64_t size);
bool FreeSpace(Cache& cache, int64_t bytes);

// "__info" of an entry folder: -1, the time, the name count, one name per line. Returns the
// bytes written, 0 on failure.
int WriteEntryInfo(const std::string& folder, const std::vector<std::string>& names,
                   CacheTime time);
int WriteEntryInfoNow(const std::string& folder, const std::vector<std::string>& names);
// The time from an entry's "__info"; false (time untouched) when it is missing or malformed.
bool ReadEntryInfo(const std::string& folder, CacheTime& time);
// Bytes of the files below a folder; 0 when it is not a folder.
int64_t GetFolderSize(const std::string& folder);
// The version at the end of an entry folder name ("name@7" is 7), 0 without an at sign.
int GetCacheEntryVersion(const std::string& path);
