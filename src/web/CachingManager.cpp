/*
 * Manages a disk cache of entry folders below the user's library folder, with an index in memory
 * ordered by entry time. The first request for the manager starts the shared cache and clears
 * abandoned temporary folders. Starting a cache launches a worker that measures the folders
 * already on disk, while Add may register new ones at the same time; both end in Register, where
 * the cache's mutex guards index and byte count. FreeSpace evicts from the oldest entry onwards
 * until the requested bytes fit.
 */
#include "web/CachingManager.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <set>

#include "files/File.h"
#include "files/FileUtilities.h"
#include "files/PathUtilities.h"
#include "platform/PlatformServices.h"
#include "strings/GUID.h"

const char* const kCacheRootName = "KorvaCache";
const char* const kSharedCacheName = "Shared";
const char* const kCacheTempName = "Temp";
// Two layouts share this file name: a cache folder's file begins with its expiration time, an
// entry's with -1, and ReadEntryInfo tells them apart by the sign.
const char* const kCacheInfoName = "__info";
const char* const kCacheLockName = "__lock";

namespace {

std::atomic<CacheClock> g_CacheClock{nullptr};

// Lines of a text, empty ones dropped.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A last line without a newline is kept too. Dropped empty lines shift the later ones: "-1", an
  // empty line and "7" come back as two lines, with "7" at index 1.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A whole line as a signed decimal number.
bool ParseInteger(const std::string& line, int64_t& value) {
  if (line.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not reset it on success, so an old error would reject
  // a good number. On failure the caller's value stays untouched.
  errno = 0;
  const long long parsed = strtoll(line.c_str(), &end, 10);
  if (errno != 0 || end == line.c_str() || *end != '\0') return false;
  value = parsed;
  return true;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  File file;
  if (!file.Open(path, File::kWritePermission,
                 File::kSilentReturnOnOpenFail | File::kRetryOnOpenFail))
    return false;
  const bool written = text.empty() || file.Write(text.data(), static_cast<int>(text.size()));
  // Close stands first so that it runs even after a failed write; the other order would skip it.
  return file.Close() && written;
}

std::mutex g_ManagerMutex;
CachingManager* g_Manager = nullptr;

}  // namespace

// Null brings the system time back. The pointer is atomic because the scanning worker reads the
// clock too.
void SetCacheClock(CacheClock clock) { g_CacheClock.store(clock); }

CacheTime GetCacheTimeNow() {
  const CacheClock clock = g_CacheClock.load();
  return clock != nullptr ? clock() : static_cast<CacheTime>(time(nullptr));
}

// ---------------------------------------------------------------------------------------------
// Cache

Cache::~Cache() { Stop(); }

void Cache::Start(const std::string& name, int64_t maximumBytes, bool perApplication) {
  Stop();
  m_Name = name;
  m_MaximumBytes = maximumBytes;
  m_PerApplication = perApplication;
  m_ExpirationTime = GetCacheTimeNow() + kExpirationPeriod;
  {
    // Renew the expiration stored in an existing folder; the worker rewrites the file when its
    // scan is done.
    MutexLock lock(m_Mutex);
    m_Entries.clear();
    WriteInfoLocked();
  }
  std::string info;
  const std::string infoPath = JoinPath(GetFolderOfCache(*this, "", false), kCacheInfoName);
  // This reads back the file written above. If that write failed, the expiration still on disk
  // wins; if there is no file, the fresh one stays.
  if (FileExists(infoPath) && ReadStringFromFile(&info, infoPath)) {
    const std::vector<std::string> lines = SplitLines(info);
    int64_t expiration = 0;
    if (!lines.empty() && ParseInteger(lines[0], expiration)) m_ExpirationTime = expiration;
  }
  // Must be lowered before the thread runs, since the worker gives up its scan as soon as it sees
  // the cache ready.
  m_Ready.store(false, std::memory_order_release);
  {
    MutexLock lock(m_Mutex);
    m_UsedBytes = 0;
    m_Entries.clear();
  }
  m_Started = m_Worker.Run(&Cache::Worker, this);
  // With no thread there is no scan to raise the flag, so it is raised here and the folders on
  // disk stay uncounted.
  if (!m_Started) m_Ready.store(true, std::memory_order_release);
}

void Cache::Stop() {
  // Raising the flag doubles as the stop signal: the worker checks it before each folder, so the
  // wait lasts no longer than one measurement and the final info write.
  m_Ready.store(true, std::memory_order_release);
  if (m_Started) {
    // The mutex must not be held here, because the worker locks it before it ends and both threads
    // would wait forever.
    m_Worker.WaitForExit(true);
    m_Started = false;
  }
  MutexLock lock(m_Mutex);
  m_Entries.clear();
}

void Cache::WaitUntilReady() {
  if (m_Started) m_Worker.WaitForExit(false);
}

void* Cache::Worker(void* userData) {
  Cache* cache = static_cast<Cache*>(userData);
  std::set<std::string> paths;
  ListFolderContents(GetFolderOfCache(*cache, "", false), paths);
  for (const std::string& path : paths) {
    if (cache->IsReady() || cache->m_Worker.IsQuitSignaled()) break;
    // Measuring runs without the lock so that a long scan does not block downloads; plain files
    // such as the cache's own info file are passed over.
    if (DirectoryExists(path)) cache->AddMeasured(path, GetFolderSize(path));
  }
  MutexLock lock(cache->m_Mutex);
  cache->WriteInfoLocked();
  cache->m_Ready.store(true, std::memory_order_release);
  return nullptr;
}

int64_t Cache::GetUsedBytes() {
  MutexLock lock(m_Mutex);
  return m_UsedBytes;
}

int64_t Cache::GetMaximumBytes() {
  MutexLock lock(m_Mutex);
  return m_MaximumBytes;
}

void Cache::SetMaximumBytes(int64_t bytes) {
  MutexLock lock(m_Mutex);
  m_MaximumBytes = bytes;
}

std::vector<Cache::Entry> Cache::GetEntries() {
  MutexLock lock(m_Mutex);
  std::vector<Entry> entries;
  for (const auto& item : m_Entries) entries.push_back(item.second);
  return entries;
}

void Cache::Add(const std::string& path, int64_t size) { Register(path, size, true); }

void Cache::AddMeasured(const std::string& path, int64_t size) { Register(path, size, false); }

void Cache::Register(const std::string& path, int64_t size, bool replace) {
  CacheTime time = 0;
  // Without a readable info file the time stays 0: the entry then escapes the expiration test but
  // sorts first and is evicted first.
  ReadEntryInfo(path, time);
  if (time > 0 && time < GetCacheTimeNow() - kExpirationPeriod) {
    DeleteFileOrDirectory(path);
    return;
  }
  MutexLock lock(m_Mutex);
  // A download that replaces an entry of the same name registers the folder again; the old
  // record must go, or its bytes would be counted twice and evicting it would delete the new
  // folder. The starting scan's size may have been measured before a download registered the
  // folder (or replaced it) meanwhile: the download's record is the newer one and stays; and a
  // folder evicted since it was measured is not counted.
  if (!replace && !DirectoryExists(path)) return;
  // The index is keyed by time, not by path, so finding a folder's earlier record takes a walk
  // over the entries.
  for (auto it = m_Entries.begin(); it != m_Entries.end();) {
    if (it->second.path == path) {
      if (!replace) return;
      m_UsedBytes -= it->second.size;
      it = m_Entries.erase(it);
    } else {
      ++it;
    }
  }
  m_UsedBytes += size;
  Entry entry;
  entry.path = path;
  entry.size = size;
  entry.version = GetCacheEntryVersion(path);
  entry.time = time;
  m_Entries.insert(std::make_pair(time, entry));  // after the entries of the same time
}

// With a maximum of 100, 90 used and 30 requested, evicting entries of 15 and 10 raises the free
// space from 10 to 25 to 35 and ends the loop. A request above the maximum evicts all it can and
// still returns false.
bool Cache::FreeSpace(int64_t bytes) {
  MutexLock lock(m_Mutex);
  for (auto it = m_Entries.begin();
       it != m_Entries.end() && m_MaximumBytes - m_UsedBytes < bytes;) {
    const std::string& path = it->second.path;
    // A folder that has already vanished counts as evicted, so its bytes are given back as well.
    if (!DirectoryExists(path) || (!IsFileOrDirectoryInUse(path) && DeleteFileOrDirectory(path))) {
      m_UsedBytes -= it->second.size;
      it = m_Entries.erase(it);
    } else {
      ++it;  // in use, or it cannot be deleted: passed over
    }
  }
  return m_MaximumBytes - m_UsedBytes >= bytes;
}

void Cache::WriteInfo() {
  MutexLock lock(m_Mutex);
  WriteInfoLocked();
}

void Cache::WriteInfoLocked() {
  const std::string folder = GetFolderOfCache(*this, "", false);
  if (!DirectoryExists(folder)) return;
  // The index is sorted by time, so its first key is the oldest entry; an empty cache writes 0.
  const unsigned long long oldest =
      m_Entries.empty() ? 0ull : static_cast<unsigned long long>(m_Entries.begin()->first);
  // Two numbers of up to 20 digits, the 1, three newlines and the terminator need 45 bytes at
  // most.
  char text[96];
  snprintf(text, sizeof text, "%llu\n%d\n%llu\n", static_cast<unsigned long long>(m_ExpirationTime),
           1, oldest);
  WriteTextFile(JoinPath(folder, kCacheInfoName), text);
}

// ---------------------------------------------------------------------------------------------
// CachingManager

CachingManager::CachingManager() {
  InitializeCache(kSharedCacheName, Cache::kDefaultMaximumBytes, false);
  CleanupTemporaryCacheFolders();
}

CachingManager::~CachingManager() { m_Current.reset(); }

void CachingManager::InitializeCache(const std::string& name, int64_t maximumBytes,
                                     bool perApplication) {
  // Destroying the old cache joins its worker before the new one starts. References obtained from
  // GetCurrentCache end here.
  m_Current.reset();
  m_Current.reset(new Cache());
  m_Current->Start(name, maximumBytes, perApplication);
}

CachingManager& GetCachingManager() {
  std::lock_guard<std::mutex> lock(g_ManagerMutex);
  // Construction runs under the lock, so nothing it calls may ask for the manager again: the mutex
  // is not recursive.
  if (g_Manager == nullptr) g_Manager = new CachingManager();
  return *g_Manager;
}

Cache& GetCurrentCache() { return GetCachingManager().GetCurrentCache(); }

void ResetCachingManager() {
  std::lock_guard<std::mutex> lock(g_ManagerMutex);
  // References handed out earlier dangle after this, so their users must have finished.
  delete g_Manager;
  g_Manager = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Folders and info files

std::string GetCacheRoot() {
  const std::string library = GetUserLibraryFolder();
  if (library.empty()) return std::string();
  return JoinPath(library, kCacheRootName);
}

// With create set, an empty string reports failure. Without it the path comes back whether or not
// the folder exists, and callers check for themselves.
std::string GetCacheFolder(const std::string& subpath, bool create) {
  std::string folder = GetCacheRoot();
  if (!subpath.empty()) folder = JoinPath(folder, subpath);
  if (!create) return folder;
  return CreateDirectoryRecursive(folder) ? folder : std::string();
}

std::string GetFolderOfCache(const Cache& cache, const std::string& subpath, bool create) {
  return GetCacheFolder(JoinPath(cache.GetName(), subpath), create);
}

std::string CreateTemporaryCacheFolder() {
  return GetCacheFolder(JoinPath(kCacheTempName, GUIDToString(CreateGUID())), true);
}

void CleanupTemporaryCacheFolders() {
  std::set<std::string> folders;
  ListFolderContents(GetCacheFolder(kCacheTempName, false), folders);
  for (const std::string& folder : folders) {
    const std::string lock = JoinPath(folder, kCacheLockName);
    // A lock file in use marks a folder somebody is still filling; the other folders are
    // leftovers.
    if (FileExists(lock) && IsFileOrDirectoryInUse(lock)) continue;
    DeleteFileOrDirectory(folder);
  }
}

void AddToCache(Cache& cache, const std::string& path, int64_t size) { cache.Add(path, size); }

bool FreeSpace(Cache& cache, int64_t bytes) { return cache.FreeSpace(bytes); }

// Returns the size of the text, or 0 on failure. Time 100 with names a and b gives the lines -1,
// 100, 2, a and b, which is 13 bytes with their newlines.
int WriteEntryInfo(const std::string& folder, const std::vector<std::string>& names,
                   CacheTime time) {
  if (!DirectoryExists(folder)) return 0;
  std::string text = "-1\n" + std::to_string(time) + "\n" + std::to_string(names.size()) + "\n";
  for (const std::string& name : names) text += name + "\n";
  if (!WriteTextFile(JoinPath(folder, kCacheInfoName), text)) return 0;
  return static_cast<int>(text.size());
}

int WriteEntryInfoNow(const std::string& folder, const std::vector<std::string>& names) {
  return WriteEntryInfo(folder, names, GetCacheTimeNow());
}

bool ReadEntryInfo(const std::string& folder, CacheTime& time) {
  const std::string path = JoinPath(folder, kCacheInfoName);
  if (!FileExists(path)) return false;
  std::string text;
  if (!ReadStringFromFile(&text, path)) return false;
  const std::vector<std::string> lines = SplitLines(text);
  int64_t marker = 0, written = 0;
  // The time is assigned only after all checks pass; Register relies on this when it starts from
  // 0.
  if (lines.size() < 3 || !ParseInteger(lines[0], marker) || marker >= 0) return false;
  if (!ParseInteger(lines[1], written)) return false;
  time = written;
  return true;
}

// Adds up file lengths through all subfolders, the info file included; a missing folder counts as
// 0.
int64_t GetFolderSize(const std::string& folder) {
  if (!DirectoryExists(folder)) return 0;
  std::set<std::string> paths;
  ListFolderContents(folder, paths);
  int64_t size = 0;
  for (const std::string& path : paths)
    size += DirectoryExists(path) ? GetFolderSize(path) : GetFileLength(path);
  return size;
}

int GetCacheEntryVersion(const std::string& path) {
  const std::string name = PathLastComponent(path);
  // The last @ counts, so "a@b@12" gives 12. A name without one, or with no digits after it, gives
  // 0.
  const size_t at = name.rfind('@');
  if (at == std::string::npos) return 0;
  return atoi(name.c_str() + at + 1);
}
