// The SDK's persistent queue of server data that must reach the service (analytics records,
// device tokens, challenge results, score, achievement and offer posts, null posts): kept in
// Documents/"PostManager" across runs, posted at most two at a time while the session allows it,
// retried once, then held until the network changes or a retry is asked for. Every final
// outcome is announced by a notification named after the object's URL ("url", "status" 1 or 0).
// Main thread; the file is written on a background thread from a snapshot taken on the main one.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "playerservices/ZQAbstractServerData.h"

class ZQAsyncPostManager : public ZQServerDataHTTPDelegate {
 public:
  ZQAsyncPostManager();  // init: loads the saved queue, observes reachability and the profile page
  ~ZQAsyncPostManager() override;  // saves at once
  ZQAsyncPostManager(const ZQAsyncPostManager&) = delete;
  ZQAsyncPostManager& operator=(const ZQAsyncPostManager&) = delete;

  void scheduleDataForPost(const std::shared_ptr<ZQAbstractServerData>& data);
  void startPosting();
  void stopPosting() { m_IsPosting = false; }
  void clearData();
  void clearPostsWithPartialUrlString(const std::string& part);
  // Drops the queued posts (not under way) whose query holds exactly the item name=value: the
  // whole item, so "id=a1" does not drop the posts of "a10".
  void clearPostsWithQueryItem(const std::string& name, const std::string& value);
  void removeServerDataFromManagerWithUrl(const URL& url);
  void retryAllPosts();
  void reachabilityChanged();
  bool isWaitingForResponsesFromServer() const { return !m_ServerDataArray.empty(); }
  void processOutstandingData();
  void serverDataFinishedNetworkOpWithStatus(ZQAbstractServerData& data, int status) override;
  void fetchUpdateNotification(const PlatformValue& userInfo);

  void writeToFile();
  void doWriteToFileFromTimer();
  void readFromFile();
  static std::string saveFilePath();  // Documents/"PostManager"

  const std::vector<std::shared_ptr<ZQAbstractServerData>>& serverDataArray() const {
    return m_ServerDataArray;
  }
  bool isPosting() const { return m_IsPosting; }
  bool haveSeenGlobalNews() const { return m_HaveSeenGlobalNews; }
  bool isSavePending() const { return m_WriteToFileTimer != 0; }
  // Waits for the background save under way (tests, and the release).
  void waitForSave();

 private:
  void Announce(const ZQAbstractServerData& data, int status);
  // The queue archived now, on the calling thread: what the background save writes.
  std::string Snapshot() const;
  void WriteSnapshot(const std::string& bytes) const;

  std::vector<std::shared_ptr<ZQAbstractServerData>> m_ServerDataArray;
  bool m_IsPosting = false;
  bool m_HaveSeenGlobalNews = false;
  std::mutex m_SaveMutex;  // the decision to schedule a save
  uint64_t m_WriteToFileTimer = 0;
  std::thread m_SaveThread;
  std::string m_ProfileUrl;
};
