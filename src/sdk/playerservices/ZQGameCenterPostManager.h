// The persistent queue of the game service's reports (scores and achievements), kept per player
// so that a report made offline, or before the player signed in, reaches the right player later.
// Kept in Documents/"GCPostManager"; at most two reports are handed over per pass, a pass is
// chained only by a success, a failed report waits for a reachability change or a retry, and a
// report leaves the queue only when the service confirmed it. A new report is saved at once;
// confirmed ones leave the file together 0.5 s after a burst of answers. Main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/PlatformValue.h"

// One report: a score (leaderboard category and a 64-bit value) or an achievement (identifier
// and percent complete). Reports are matched by object: two equal reports made separately are
// two reports.
struct ZQGameCenterReport {
  enum Kind { kScore, kAchievement };
  Kind kind = kScore;
  std::string identifier;        // the score's category or the achievement's identifier
  int64_t value = 0;             // scores
  double percentComplete = 0.0;  // achievements

  static std::shared_ptr<ZQGameCenterReport> Score(std::string category, int64_t value);
  static std::shared_ptr<ZQGameCenterReport> Achievement(std::string identifier, double percent);
  // The archived form: a "GKScore" or "GKAchievement" coded object; nothing for anything else.
  PlatformValue Encode() const;
  static std::shared_ptr<ZQGameCenterReport> Decode(const PlatformValue& coded);
};

class ZQGameCenterPostManager {
 public:
  using Report = std::shared_ptr<ZQGameCenterReport>;
  using Queues = std::map<std::string, std::vector<Report>>;

  ZQGameCenterPostManager();   // init: reads the file, observes reachability changes
  ~ZQGameCenterPostManager();  // saves
  ZQGameCenterPostManager(const ZQGameCenterPostManager&) = delete;
  ZQGameCenterPostManager& operator=(const ZQGameCenterPostManager&) = delete;

  static std::string saveFilePath();  // Documents/"GCPostManager"
  void readFromFile();
  bool writeToFile();

  // userKey: the player id at the time of the report, or "none".
  void scheduleDataForPost(const Report& report, const std::string& userKey);
  void clearPostQueueWithGameCenterId(const std::string& identifier, const std::string& userKey);
  void startPosting();
  void stopPosting() { m_IsPosting = false; }
  void clearData();
  void retryAllPosts();
  void reachabilityChanged();
  void convertNullUserDataToUseCurrentGameCenterUser();
  void processOutstandingData();

  bool isItemBeingPosted(const Report& report, const std::string& userKey) const;
  bool hasItemBeenPostedAndFailed(const Report& report, const std::string& userKey) const;
  void doGameCenterPost(const Report& report, const std::string& userKey);
  void postItemRequested(const Report& report, const std::string& userKey);
  void postItemFinished(const Report& report, const std::string& userKey, bool success);
  void postItemSucceeded(const Report& report, const std::string& userKey);
  void postItemFailed(const Report& report, const std::string& userKey);

  const std::optional<Queues>& serverDataDictionary() const { return m_Queue; }
  bool isPosting() const { return m_IsPosting; }

 private:
  void ScheduleSave();

  std::optional<Queues> m_Queue;
  Queues m_InFlight, m_Failed;
  bool m_Dirty = false;  // the queue changed since the file was written
  uint64_t m_SaveTimer = 0;
  bool m_IsPosting = false;
  // Completions reach the manager only while it lives: they hold this and check it.
  std::shared_ptr<ZQGameCenterPostManager*> m_Alive;
};
