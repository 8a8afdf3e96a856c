// The SDK's persistent key-value store: one dictionary for the whole process, archived whole to
// Documents/"DataStore" (KeyedArchive.h). It holds the usage, impression and game-usage records
// waiting for the next analytics post, identity overrides and switches, counters, flags and
// timestamps that other parts of the SDK keep under their own keys (the catalogue below).
//
// One mutex guards the dictionary: the post queue and the analytics code use the store from
// their background threads, and logging may come from any thread. A save archives a snapshot
// taken under the lock. The deferred saves of logging are coalesced on the main thread, at most
// one per run-loop turn, and written behind by the store's own writer thread, so the turn that
// logged never waits for the disk; releasing the store (and its end) waits for that write and
// saves once more, so nothing logged before the release is lost.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/linux/PlatformValue.h"

// The key catalogue. Owners other than the store write their keys through withDictionary and
// then writeToFile.
namespace ZQDataStoreKey {
constexpr const char* kCurrentUsage = "currentusagedata";
constexpr const char* kReadyUsage = "readyusagedata";
constexpr const char* kCurrentImpression = "currentimpressiondata";
constexpr const char* kReadyImpression = "readyimpressiondata";
constexpr const char* kGameUsage = "gameusagedata";
constexpr const char* kReadyGameUsage = "readygameusagedata";
constexpr const char* kUiReplacement = "uireplacement";
constexpr const char* kImageActivate = "imageactivate";
constexpr const char* kSpoofUdid = "spoofudid";
constexpr const char* kSpoofUuid = "spoofuuid";
constexpr const char* kSpoofUserId = "spoofuserid";
constexpr const char* kUdidEnabled = "udidenabled";
constexpr const char* kUuidEnabled = "uuidenabled";
constexpr const char* kSessionCount = "sessioncountsinceappinstall";
constexpr const char* kAppInstallDate = "appinstalldate";
constexpr const char* kAppInstalled = "appinstalled";
constexpr const char* kUserOptOut = "useroptout";
constexpr const char* kLastBannerId = "lastbannerid";
constexpr const char* kLastUserLevel = "lastUserLevel";
constexpr const char* kAnalyticTimeOffset = "analytictimeoffset";
constexpr const char* kFirstRun = "firstrun";
constexpr const char* kUserId = "userid";
constexpr const char* kLastViewedTime = "lastviewedtime";
constexpr const char* kNewsTabActivationDate = "newstabactivationdate";
constexpr const char* kChallengeId = "challengeid";
constexpr const char* kChallengeConfig = "challengeconfig";
constexpr const char* kLoginUiActivated = "loginHandlerUiActivated";
constexpr const char* kLoginTosAccepted = "loginHandlerTosAccepted";
constexpr const char* kLoginUiActivatedTimer = "loginHandlerUiActivatedTimer";
constexpr const char* kGameConfigTimestamp = "gameconfigtimestamp";
constexpr const char* kHaveSeenGlobalNews = "PostManager_haveSeenGlobalNews";
constexpr const char* kLastAnalyticsSessionId = "lastanalyticssessionid";
constexpr const char* kAnalyticsPrevSessionInterval = "analyticsprevsessioninterval";
constexpr const char* kAnalyticsPreviousSessionMins = "analyticsprevioussessionmins";
constexpr const char* kLastSessionStartTime = "lastsessionstarttime";
constexpr const char* kPostedFinalSessionDataOnExit = "postedfinalsessiondataonexit";
constexpr const char* kCurrentSessionMins = "currentsessionmins";
constexpr const char* kLastSessionInterval = "lastsessioninterval";
constexpr const char* kLastSessionDataInterval = "lastsessiondatainterval";
constexpr const char* kAnalyticsSessionIdx = "analyticssessionidx";
constexpr const char* kGcSync = "gcsync";
constexpr const char* kPostedHistoricLeaderboardData = "postedhistoricleaderboarddata";
constexpr const char* kPostedHistoricAchievementData = "postedhistoricachievementdata";
constexpr const char* kAchievementBuffer = "ZQAchievementBuffer";
constexpr const char* kAchievementBufferPopups = "ZQAchievementBufferPopups";
constexpr const char* kOffersBuffer = "ZQOffersBuffer";
constexpr const char* kLeaderboardBuffer = "ZQLeaderboardBuffer";
constexpr const char* kDataSharingLocal = "ZQDataSharingStore_local";
}  // namespace ZQDataStoreKey

class ZQDataStore : public std::enable_shared_from_this<ZQDataStore> {
 public:
  static ZQDataStore& sharedInstance();
  // Saves the file, then forgets the instance (the next sharedInstance reads the file again).
  static void releaseSharedInstance();

  ZQDataStore();   // init: readFromFile, else an empty dictionary
  ~ZQDataStore();  // waits for the writer thread's save
  ZQDataStore(const ZQDataStore&) = delete;
  ZQDataStore& operator=(const ZQDataStore&) = delete;

  static std::string saveFilePath();  // Documents/"DataStore"
  void readFromFile();
  // Archives a snapshot of the dictionary; false when the file could not be written (the
  // dictionary stays for the next save).
  bool writeToFile();
  // Number of file writes so far (saves that reached the file).
  uint64_t GetWriteCount() const { return m_WriteCount.load(); }

  // The whole dictionary, under the store's lock: other parts read and write their own keys here.
  template <typename F>
  auto withDictionary(F&& f) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_IndexValid = false;  // f may change the impression records
    return f(m_Dictionary);
  }
  PlatformValue dictionary() const;  // a copy
  // The value of key (a copy), or nothing.
  std::optional<PlatformValue> objectForKey(const std::string& key) const;
  void setObject(const std::string& key, PlatformValue value);  // does not save
  void removeObject(const std::string& key);                    // does not save

  static PlatformValue nullUsageArray();
  void logUsageData(PlatformValue record, bool immediately);
  void logUsageDataForUiActivatedWithType(const std::string& type);
  void logUsageDataForTabActivated(const std::string& tabId);
  std::optional<PlatformValue> currentUsageData() const;

  bool moveUsageDataToReadyToGo();
  bool moveLantrelUsageDataToReadyToGo();
  bool moveImpressionDataToReadyToGo();
  bool moveGameUsageDataToReadyToGo();
  std::optional<PlatformValue> readyToGoLantrelUsageData() const;
  std::optional<PlatformValue> readyToGoImpressionData() const;
  std::optional<PlatformValue> readyToGoGameUsageData() const;
  void clearReadyToGoLantrelUsageData();
  void clearReadyToGoImpressionData();
  void clearReadyToGoGameUsageData();

  int impressionDataIndex(const PlatformValue& impressionId);
  void logImpressionData(const PlatformValue& impression, const std::string& type,
                         bool immediately);

  void setText(const std::string& text, const std::string& token);
  std::optional<std::string> textForToken(const std::string& token) const;
  void removeTextForToken(const std::string& token);
  void resetAllTokens();
  void setImageActivationList(const std::optional<PlatformValue>& tokens);
  bool isImageActivationSetForToken(const std::string& token) const;

  std::optional<std::string> spoofUdid() const { return StringFor(ZQDataStoreKey::kSpoofUdid); }
  std::optional<std::string> spoofUUID() const { return StringFor(ZQDataStoreKey::kSpoofUuid); }
  std::optional<std::string> spoofUserId() const { return StringFor(ZQDataStoreKey::kSpoofUserId); }
  // Stores the value (any kind, as the setting gave it), or removes the key for nothing; saves.
  void setSpoofUdid(const std::optional<PlatformValue>& value);
  void setSpoofUUID(const std::optional<PlatformValue>& value);
  void setSpoofUserId(const std::optional<PlatformValue>& value);
  bool UDIDEnabled() const { return EnabledFor(ZQDataStoreKey::kUdidEnabled); }
  bool UUIDEnabled() const { return EnabledFor(ZQDataStoreKey::kUuidEnabled); }
  void setUDIDEnabled(bool enabled);  // does not save
  void setUUIDEnabled(bool enabled);  // does not save

  void setAppSessionCount();
  int appSessionCountSinceInstall() const;
  void setAppInstallDate();
  int minsSinceAppInstallDate() const;
  void setUserOptOut(bool optOut);
  bool userOptOut() const;
  void setLastBannerId(const std::string& bannerId);  // does not save
  std::optional<std::string> lastBannerId() const {
    return StringFor(ZQDataStoreKey::kLastBannerId);
  }
  void setAppInstalled();
  bool appInstalled() const;
  void setLastUserLevel(const std::optional<std::string>& level);
  std::optional<std::string> lastUserLevel() const {
    return StringFor(ZQDataStoreKey::kLastUserLevel);
  }
  void setAnalyticTimeOffset(double seconds);
  double analyticTimeOffset() const;
  double intervalSince1970WithAnalyticOffset() const;
  PlatformValue dateWithAnalyticsOffset() const;

  // Queues a save to the main thread unless one is already queued; that turn hands it to the
  // writer thread, which writes a snapshot taken then.
  void scheduleDeferredSave();
  // Returns once every deferred save handed to the writer thread is on disk (or failed).
  void waitForDeferredSaves();
  // The same for the shared instance when there is one (none is created).
  static void waitForSharedInstanceSaves();

 private:
  std::optional<std::string> StringFor(const char* key) const;
  bool EnabledFor(const char* key) const;
  bool BoolFor(const char* key) const;
  void SetSpoof(const char* key, const std::optional<PlatformValue>& value);
  bool MoveToReady(const char* current, const char* ready);
  double AnalyticOffsetLocked() const;
  PlatformValue& ArrayForKeyLocked(const char* key, size_t capacity);
  int ImpressionIndexLocked(const PlatformValue& id);
  void RebuildIndexLocked();
  void AddToIndexLocked(const PlatformValue& record, int index);
  void Save(bool immediately);
  bool WriteSnapshot(bool copyFirst);
  void HandToWriter();
  void WriterLoop();
  void StopWriter();

  mutable std::mutex m_Mutex;
  PlatformValue m_Dictionary = PlatformValue::Dictionary();
  std::mutex m_WriteMutex;  // keeps writes in snapshot order
  std::atomic<bool> m_SavePending{false};
  std::atomic<uint64_t> m_WriteCount{0};
  std::atomic<size_t> m_LastArchiveSize{0};
  // The writer thread, started by the first deferred save.
  std::mutex m_WriterMutex;
  std::condition_variable m_WriterWake;
  std::condition_variable m_WriterIdle;
  std::thread m_Writer;
  bool m_WriteQueued = false;  // a save waits for the writer
  bool m_Writing = false;      // the writer is saving
  bool m_StopWriting = false;
  // Impression lookup: a scalar slot value -> the first record of "currentimpressiondata" that
  // holds it. Rebuilt after anything else touched the dictionary.
  bool m_IndexValid = false;
  std::unordered_map<std::string, int> m_ImpressionIndex;
};
