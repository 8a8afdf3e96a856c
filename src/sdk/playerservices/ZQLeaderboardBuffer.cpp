/*
 * Holds one date per leaderboard id in a dictionary in memory, which is stored whole under a
 * single data store key. Construction reads the stored dictionary; lookups then use memory alone,
 * while setting a time stamp or clearing the buffer replaces the stored dictionary and saves the
 * store at once.
 */
#include "playerservices/ZQLeaderboardBuffer.h"

#include "platform/linux/WallClock.h"
#include "playerservices/ZQDataStore.h"

namespace {
constexpr const char* kLeaderboardBufferKey = "ZQLeaderboardBuffer";
}

ZQLeaderboardBuffer::ZQLeaderboardBuffer() { loadFromFile(); }

void ZQLeaderboardBuffer::loadFromFile() {
  std::optional<PlatformValue> saved =
      ZQDataStore::sharedInstance().objectForKey(kLeaderboardBufferKey);
  // A missing value or one of another kind leaves the dictionary as it was, which on construction
  // is empty.
  if (saved && saved->IsDictionary()) _leaderboardsDict = *saved;
}

void ZQLeaderboardBuffer::writeToFile() {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  store.setObject(kLeaderboardBufferKey, _leaderboardsDict);
  store.writeToFile();
}

std::optional<double> ZQLeaderboardBuffer::timestampForLeaderboard(
    const std::string& leaderboardId) const {
  const PlatformValue* date = _leaderboardsDict.Find(leaderboardId);
  if (date == nullptr || !date->IsDate()) return std::nullopt;
  return date->NumberValue();
}

void ZQLeaderboardBuffer::setTimestampForLeaderboard(const std::string& leaderboardId) {
  _leaderboardsDict.Set(leaderboardId, PlatformValue::Date(WallClock::SecondsSince2001()));
  writeToFile();
}

void ZQLeaderboardBuffer::clearBuffer() {
  _leaderboardsDict = PlatformValue::Dictionary();
  writeToFile();
}
