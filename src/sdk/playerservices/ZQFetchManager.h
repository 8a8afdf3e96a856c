// The SDK's fetch queue and page cache: pages, images and the other server data the interface
// shows, queued by priority and fetched at most six at a time (every urgent object, priority 10
// or less, at once), cached in a permanent cache kept in Documents/"FetchManager" across runs or
// in a temporary cache for this run, and announced by a notification named after the URL ("url",
// "status", "waspost", "redirecturl"). Main thread; the cache file is written on a background
// thread from a snapshot taken on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "playerservices/ZQAbstractServerData.h"

class ZQImageData;

class ZQFetchManager : public ZQServerDataHTTPDelegate {
 public:
  using List = std::vector<std::shared_ptr<ZQAbstractServerData>>;

  // The shared instance, made (with the saved cache) on first use.
  static ZQFetchManager& sharedInstance();
  // The shared instance, made without loading the saved cache when none exists.
  static ZQFetchManager& sharedInstanceWithClearDataOnStart();
  // Stops it, saves it at once and forgets it.
  static void releaseSharedInstance();

  explicit ZQFetchManager(bool readFile);  // initWithReadFile:
  ~ZQFetchManager() override;
  ZQFetchManager(const ZQFetchManager&) = delete;
  ZQFetchManager& operator=(const ZQFetchManager&) = delete;

  void startFetching();
  void stopFetching();
  // queueServerData:forFetchWithPriority:andSubPriority: answers the URL's status.
  int queueServerDataForFetchWithPriority(const std::shared_ptr<ZQAbstractServerData>& data,
                                          uint32_t priority, uint32_t subPriority);
  int queueServerDataForPost(const std::shared_ptr<ZQAbstractServerData>& data);
  // 0 nothing cached, 1 cached, 2 cached and a fetch queued or running.
  int statusForURL(const std::optional<URL>& url);
  int statusForURL(const std::string& url);
  // The first object of the URL in the permanent cache, the temporary cache, the queue.
  std::shared_ptr<ZQAbstractServerData> serverDataForURL(const std::optional<URL>& url);
  std::shared_ptr<ZQAbstractServerData> serverDataForURL(const std::string& url);
  void prefetchURL(const std::string& url);
  void attemptToPrefetchTabs();
  void clearUrlFromCache(const std::string& url);
  void clearUrlFromFetchQueue(const std::string& url);
  void clearDataWithCompleteClean(bool complete);
  void clearDataOnFirstConnection() { m_ShouldClearOnInitialConnection = true; }
  static bool imageDataShouldBeInPermanentCache(const ZQAbstractServerData& image);
  bool cookiesDefinedForServer() const;
  void sortFetchQueue();
  void removeFetchQueueDelegates();
  void processOutstandingFetches();
  void serverDataFinishedNetworkOpWithStatus(ZQAbstractServerData& data, int status) override;
  void reachabilityChanged();

  void writeToFile();
  void doWriteToFileFromTimer();
  void cancelWriteToFileTimer();
  void readFromFile();
  static std::string saveFilePath();  // Documents/"FetchManager"
  // Waits for the background save under way (tests, and the release).
  void waitForSave();

  const List& permanentDataCache() const { return m_Lists[kPermanent]; }
  const List& temporaryDataCache() const { return m_Lists[kTemporary]; }
  const List& fetchQueue() const { return m_Lists[kQueue]; }
  bool isFetching() const { return m_IsFetching; }
  bool isSavePending() const { return m_BackgroundThreadRunning.load(); }
  int cacheHighWaterMark() const { return m_CacheHighWaterMark.load(); }

 private:
  enum Which { kPermanent = 0, kTemporary = 1, kQueue = 2, kNone = 3 };

  // clearUrl:fromCache: (the URL itself and its query or fragment variants, and objects
  // without a URL, their requests abandoned).
  void ClearUrl(const std::optional<URL>& url, Which which);
  void ClearUnwantedItems(Which which);
  Which CacheFor(const ZQAbstractServerData& data, bool fromBody) const;
  void Append(Which which, std::shared_ptr<ZQAbstractServerData> data);
  // Queued with priority, attempts 0, not running; then processed. Answers the URL's status.
  int AppendAndProcess(std::shared_ptr<ZQAbstractServerData> data, uint32_t priority);
  template <class Pred>
  void EraseIf(Which which, Pred pred);
  void Announce(const std::string& name, PlatformValue info);
  void Failed(ZQAbstractServerData& data);
  // The permanent cache archived now, on the calling thread, with its count and the number of
  // forced saves so far.
  struct CacheSnapshot {
    std::string bytes;
    int count = 0;
    uint64_t epoch = 0;
  };
  CacheSnapshot Snapshot();
  void doDoWriteToFile(const CacheSnapshot& snapshot);
  // High-water mark -1: the next save writes whatever the count.
  void ForceNextSave();

  // The first object of each list by absolute URL string, kept beside the lists so that the
  // pages' lookups do not walk them; rebuilt after an order change it cannot follow and after
  // clearUrlFromCache (the one place a listed object's URL changes).
  struct Slots {
    ZQAbstractServerData* first[3] = {nullptr, nullptr, nullptr};
  };
  const Slots* Lookup(const URL& url);
  const Slots* LookupAbsolute(const std::string& absolute);
  // A URL as text: its absolute form is looked up as it is, other text after parsing.
  const Slots* LookupText(const std::string& url);
  static std::shared_ptr<ZQAbstractServerData> First(const Slots* slots);
  static int Status(const Slots* slots);
  void RebuildIndex();

  List m_Lists[3];
  bool m_IsFetching = false;
  bool m_HaveClearedOnInitialConnection = false;
  bool m_ShouldClearOnInitialConnection = false;
  std::atomic<bool> m_BackgroundThreadRunning{false};
  uint64_t m_WriteToFileTimer = 0;
  std::atomic<int> m_CacheHighWaterMark{-1};
  std::mutex m_MarkMutex;  // the mark and the forced-save count, set by the save thread too
  uint64_t m_ForceEpoch = 0;
  bool m_Released = false;
  std::thread m_SaveThread;
  std::unordered_map<std::string, Slots> m_Index;
  bool m_IndexValid = false;
  bool m_QueueHasDuplicates = false;
};
