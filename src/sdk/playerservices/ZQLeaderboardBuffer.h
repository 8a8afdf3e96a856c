// A time stamp per leaderboard, kept in the data store.
#pragma once

#include <optional>
#include <string>

#include "platform/linux/PlatformValue.h"

class ZQLeaderboardBuffer {
 public:
  ZQLeaderboardBuffer();
  void loadFromFile();
  void writeToFile();
  // Seconds since 2001 of the board's last time stamp.
  std::optional<double> timestampForLeaderboard(const std::string& leaderboardId) const;
  void setTimestampForLeaderboard(const std::string& leaderboardId);
  void clearBuffer();

 private:
  PlatformValue _leaderboardsDict = PlatformValue::Dictionary();
};
