// Stands between the game's achievement and score reports and the network: remembers the last
// achievement state and the best score sent for every achievement and leaderboard, so that
// only changes and improvements go to the service (signed null posts) and to the game service
// (its report queue); decides when an achievement pop-up shows; and lets time-based boards send
// the first result of each Pacific-time day. Dormant until an integration calls setupBuffers.
#pragma once

#include <optional>
#include <string>

#include "platform/linux/PlatformValue.h"

class ZQAchievementBuffer {
 public:
  ZQAchievementBuffer();  // init: the saved dictionaries from the data store

  void loadFromFile();
  void writeToFile();

  // Answers whether the caller should count the report as new (a pop-up was or would be due).
  bool postAchievement(const std::string& achievementId, bool obtained,
                       const std::string& description, bool alwaysPopup,
                       const std::string& gameCenterAchievementId);
  void postLeaderboardResult(double result, const std::string& leaderboardId, bool lowestValFirst,
                             const std::string& gameCenterLeaderboardId, bool isTimeBased);
  // The service posts; each answers whether the post was scheduled (a text that forms no URL
  // is refused and logged).
  bool doPostAchievement(const std::string& achievementId, bool obtained,
                         const std::string& description, bool alwaysPopup);
  bool doPostLeaderboardResult(double result, const std::string& leaderboardId);
  void clearPostQueueForAchievementId(const std::string& achievementId);
  void clearPostQueueForLeaderboardId(const std::string& leaderboardId);
  void clearAchievementsCache();
  void clearLeaderboardCacheForLeaderboardId(const std::string& leaderboardId);
  // Whether a new day began in Pacific time since the previous call (the first call: NO).
  bool logTimeAndPassedMidnightPST();
  void clearBuffer();

  // The game service's side, queued for the current player (or "none").
  void doPostGameCenterLeaderboardResult(double result, const std::string& gameCenterLeaderboardId);
  void doPostGameCenterAchievement(const std::string& gameCenterAchievementId, bool obtained);
  void doPostGameCenterAchievementProgress(double percent,
                                           const std::string& gameCenterAchievementId);

  // The signed request texts.
  static std::string achievementUrlString(const std::string& achievementId, bool obtained);
  static std::string leaderboardUrlString(const std::string& leaderboardId, double result);

  const PlatformValue& previousValueDict() const { return _previousValueDict; }
  const PlatformValue& popupDictionary() const { return _popupDictionary; }

 private:
  struct DateComponents {
    int day, hour, minute;
  };
  PlatformValue _previousValueDict = PlatformValue::Dictionary();
  PlatformValue _popupDictionary = PlatformValue::Dictionary();
  PlatformValue _havePostedThisSessionDict = PlatformValue::Dictionary();
  std::optional<DateComponents> _lastPostDate;
};

// The day of the month, hour and minute of a moment (seconds since 1970) in Pacific time, from
// the system's zone data for America/Los_Angeles (UTC − 8 when the data cannot be read).
void ZQPacificDateComponents(double secondsSince1970, int* day, int* hour, int* minute);
