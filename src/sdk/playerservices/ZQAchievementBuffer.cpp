/*
 * Reports achievements and leaderboard results, holding back those that bring nothing new. Both
 * post methods compare with _previousValueDict, replace queued posts of the same id by a new
 * signed one, clear matching cached data and pass the result to the Game Center queue when that is
 * enabled. A value is remembered and saved through ZQDataStore only once its post is queued. The
 * popup record is separate and decides what postAchievement returns. Pacific dates from the
 * system's zone file tell when a new day starts for time-based leaderboards.
 */
#include "playerservices/ZQAchievementBuffer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

#include "platform/linux/FakeGameKit.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQGameCenterPostManager.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQRequestSignatures.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ZQURLString.h"

namespace {

// Both names are keys in the saved store; changing one makes the values saved under it
// unreachable.
constexpr const char* kAchievementBufferKey = "ZQAchievementBuffer";
constexpr const char* kAchievementBufferPopupsKey = "ZQAchievementBufferPopups";

// The Pacific zone's transitions (UTC seconds) and the offset from each on, from the TZif
// file's 64-bit part; past the last transition its offset holds.
struct PacificZone {
  // Runs parallel to offsets, entry for entry, and must be in ascending order, since the lookup
  // stops at the first later time.
  std::vector<int64_t> transitions;
  std::vector<int32_t> offsets;
  // Eight hours behind UTC, which applies when no transitions could be loaded.
  int32_t fallback = -8 * 3600;
};

int64_t ReadBigEndian(const unsigned char* p, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  // Four-byte values go through int32_t to keep their sign: FF FF 8F 80 becomes -28800 instead of
  // 4294938496.
  if (bytes == 4) return static_cast<int32_t>(static_cast<uint32_t>(value));
  return static_cast<int64_t>(value);
}

// Skips the file's first block, which holds 32-bit times, and reads the second with its 64-bit
// times. A missing, short or malformed file gives a zone without transitions, so dates still work
// with the fixed offset.
PacificZone LoadPacificZone() {
  PacificZone zone;
  std::ifstream file("/usr/share/zoneinfo/America/Los_Angeles", std::ios::binary);
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
  // Checks one 44-byte header and reads its six counts, which start at byte 20. The upper limit
  // keeps the size sums below from overflowing.
  auto counts = [&](size_t at, int64_t out[6]) {
    if (at + 44 > data.size() || std::memcmp(&data[at], "TZif", 4) != 0) return false;
    for (int i = 0; i < 6; ++i) out[i] = ReadBigEndian(&data[at + 20 + 4 * i], 4);
    for (int i = 0; i < 6; ++i)
      if (out[i] < 0 || out[i] > 100000) return false;
    return true;
  };
  int64_t c[6];  // isut, isstd, leap, time, type, char counts
  // Byte 4 is the format version; the 64-bit block exists only from '2' on. It is read after
  // counts has shown that the header is complete.
  if (!counts(0, c) || data[4] < '2') return zone;
  // Size of the first block: 5 bytes per time (4 for the time, 1 for its type index), 6 per type,
  // the name characters, 8 per leap second and 1 per flag. With 2 times, 3 types and 8 characters
  // that is 44 + 10 + 18 + 8 = 80.
  const size_t skip = 44 + c[3] * 5 + c[4] * 6 + c[5] + c[2] * 8 + c[1] + c[0];
  if (!counts(skip, c)) return zone;
  size_t at = skip + 44;
  const int64_t times = c[3], types = c[4];
  // A time now takes 9 bytes, 8 plus its index. This check covers all the reads below, which go no
  // further than the type records.
  if (at + times * 9 + types * 6 > data.size() || types == 0) return zone;
  std::vector<int64_t> transitions(times);
  std::vector<int> indices(times);
  for (int64_t i = 0; i < times; ++i) transitions[i] = ReadBigEndian(&data[at + 8 * i], 8);
  at += times * 8;
  for (int64_t i = 0; i < times; ++i) indices[i] = data[at + i];
  at += times;
  // Only the first four bytes of each six-byte type record are needed, the offset from UTC in
  // seconds.
  std::vector<int32_t> typeOffsets(types);
  for (int64_t i = 0; i < types; ++i)
    typeOffsets[i] = static_cast<int32_t>(ReadBigEndian(&data[at + 6 * i], 4));
  for (int64_t i = 0; i < times; ++i) {
    // One bad index rejects the whole file; a new zone is returned so that entries already added
    // are dropped.
    if (indices[i] >= types) return PacificZone{};
    zone.transitions.push_back(transitions[i]);
    zone.offsets.push_back(typeOffsets[indices[i]]);
  }
  if (!zone.offsets.empty()) zone.fallback = zone.offsets.back();
  return zone;
}

const PacificZone& GetPacificZone() {
  // The file is read once, on the first call; a later change to it is not seen while the program
  // runs.
  static const PacificZone zone = LoadPacificZone();
  return zone;
}

// The player the game service's reports are queued for.
std::string GameCenterUserKey(ZQPrivateSession& session) {
  // Without a signed-in player the reports are filed under "none".
  if (session.isLocalPlayerAuthenticated() && GetGameKit().playerID) return *GetGameKit().playerID;
  return "none";
}

// True only if the post was handed to the post manager; callers remember a value on that
// condition. A text that forms no URL is logged, while a missing session or manager gives false
// without a log line.
bool ScheduleNullPost(const std::string& text, const char* what, const std::string& id) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  std::optional<URL> url = URL::Parse(text);
  if (!url) {
    ZQLog(ZQFormat("%s The %s post for '%s' forms no URL", kLantrelErrorPrefix, what, id.c_str()));
    return false;
  }
  if (session == nullptr || session->postManager() == nullptr) return false;
  session->postManager()->scheduleDataForPost(std::make_shared<ZQNullPost>(std::move(url)));
  return true;
}

// An id goes into a signed post's query: the characters that would end it, add a parameter or
// start a fragment are escaped, so an id cannot change the post's other fields. Plain ids are
// unchanged, and a blank still makes no URL.
std::string QueryId(const std::string& id) {
  std::string out;
  ZQAppendEscapedChars(id, "&=#?+%", &out);
  return out;
}

}  // namespace

// Finds the offset in force at the given time, then splits the shifted time into its parts.
void ZQPacificDateComponents(double secondsSince1970, int* day, int* hour, int* minute) {
  const PacificZone& zone = GetPacificZone();
  // Rounded down, not towards zero, so -0.5 belongs to second -1.
  const int64_t t = static_cast<int64_t>(std::floor(secondsSince1970));
  // Times before the first transition use the first offset; after that, the loop leaves the offset
  // of the last transition that is not later than t.
  int32_t offset = zone.transitions.empty() ? zone.fallback : zone.offsets.front();
  if (!zone.transitions.empty() && t < zone.transitions.front()) offset = zone.offsets.front();
  for (size_t i = 0; i < zone.transitions.size() && zone.transitions[i] <= t; ++i)
    offset = zone.offsets[i];
  // Adding the offset lets the UTC conversion produce local parts: 36000 with offset -28800 gives
  // 7200, which is 02:00 on day 1.
  const time_t local = static_cast<time_t>(t + offset);
  struct tm parts;
  gmtime_r(&local, &parts);
  *day = parts.tm_mday;
  *hour = parts.tm_hour;
  *minute = parts.tm_min;
}

ZQAchievementBuffer::ZQAchievementBuffer() { loadFromFile(); }

// A saved value that is not a dictionary is ignored, and the member stays as it was.
void ZQAchievementBuffer::loadFromFile() {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  if (std::optional<PlatformValue> saved = store.objectForKey(kAchievementBufferKey))
    if (saved->IsDictionary()) _previousValueDict = *saved;
  if (std::optional<PlatformValue> saved = store.objectForKey(kAchievementBufferPopupsKey))
    if (saved->IsDictionary()) _popupDictionary = *saved;
}

// Saves both dictionaries together. _havePostedThisSessionDict and _lastPostDate are not saved, so
// they start anew with each run.
void ZQAchievementBuffer::writeToFile() {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  store.setObject(kAchievementBufferKey, _previousValueDict);
  store.setObject(kAchievementBufferPopupsKey, _popupDictionary);
  store.writeToFile();
}

std::string ZQAchievementBuffer::achievementUrlString(const std::string& achievementId,
                                                      bool obtained) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const int value = obtained ? 1 : 0;
  const std::string signature = session != nullptr
                                    ? ZQAchievementSignature(value, session->appId().value_or(""),
                                                             session->secretKey().value_or(""))
                                    : std::string();
  // The parameter name achievementID is also what clearPostQueueForAchievementId searches for; the
  // two must stay the same.
  return GetIntegrationSettings().pageBaseUrl +
         "achievement_obtained?achievementID=" + QueryId(achievementId) +
         "&value=" + std::to_string(value) + "&sig=" + signature;
}

std::string ZQAchievementBuffer::leaderboardUrlString(const std::string& leaderboardId,
                                                      double result) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // Signs the same double that is written as the value below; rounding only one of them would make
  // them disagree.
  const std::string signature =
      session != nullptr ? ZQLeaderboardScoreSignature(result, session->appId().value_or(""),
                                                       session->secretKey().value_or(""))
                         : std::string();
  return GetIntegrationSettings().pageBaseUrl +
         "leaderboard_score_obtained?leaderboardID=" + QueryId(leaderboardId) +
         "&value=" + ZQFormatDecimal(result) + "&sig=" + signature;
}

// The result tells whether this call counts as the first notice, not whether a post was sent. With
// "Won" as description, obtained true and alwaysPopup false, the first call shows the popup and
// returns true, and a repeat returns false.
bool ZQAchievementBuffer::postAchievement(const std::string& achievementId, bool obtained,
                                          const std::string& description, bool alwaysPopup,
                                          const std::string& gameCenterAchievementId) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const PlatformValue* previous = _previousValueDict.Find(achievementId);
  // Posts on the first report of an id and on each change, including a change back to not
  // obtained.
  if (previous == nullptr || previous->BoolValue() != obtained) {
    const bool scheduled = doPostAchievement(achievementId, obtained, description, alwaysPopup);
    // Goes out even if the post above was refused. Nothing is remembered in that case, so the next
    // call reports to both again.
    if (!gameCenterAchievementId.empty() && session != nullptr &&
        session->isGameCenterSupportEnabled())
      doPostGameCenterAchievement(gameCenterAchievementId, obtained);
    // Remembered only once its post is queued, so a refused report is not taken as sent.
    if (scheduled) {
      _previousValueDict.Set(achievementId, PlatformValue::Bool(obtained));
      writeToFile();
    }
  }
  const PlatformValue* shown = _popupDictionary.Find(achievementId);
  const bool popupDone = shown != nullptr && shown->BoolValue();
  // A description of one character or none counts as no text to show.
  if (obtained && description.size() > 1) {
    // This path neither reads nor sets the popup record, so the popup comes up on each such call.
    if (alwaysPopup) {
      if (session != nullptr)
        session->presentPopupNotificationWithTitle("Achievement", description);
      return true;
    }
    if (popupDone) return false;
    if (session != nullptr) session->presentPopupNotificationWithTitle("Achievement", description);
    _popupDictionary.Set(achievementId, PlatformValue::Bool(true));
    writeToFile();
    return true;
  }
  if (popupDone) return false;
  _popupDictionary.Set(achievementId, PlatformValue::Bool(true));
  writeToFile();
  return true;
}

// Sends a result only if it beats the remembered one. A time-based board starts over each Pacific
// day: with 500 remembered from yesterday, a first 300 today is still sent, then 200 is held back
// and 350 is sent, if higher is better.
void ZQAchievementBuffer::postLeaderboardResult(double result, const std::string& leaderboardId,
                                                bool lowestValFirst,
                                                const std::string& gameCenterLeaderboardId,
                                                bool isTimeBased) {
  // Called for each result, not just time-based ones, because the call also stores the time for
  // the next comparison.
  if (logTimeAndPassedMidnightPST()) _havePostedThisSessionDict = PlatformValue::Dictionary();
  if (isTimeBased && _havePostedThisSessionDict.Find(leaderboardId) == nullptr) {
    _havePostedThisSessionDict.Set(leaderboardId, PlatformValue::Bool(true));
    // Forgetting the old best makes the first result of the day pass the comparison below, even
    // when it is worse.
    _previousValueDict.Remove(leaderboardId);
  }
  if (const PlatformValue* previous = _previousValueDict.Find(leaderboardId)) {
    const double before = previous->NumberValue();
    // An equal result is not better, so repeating a score sends nothing. With lowestValFirst, 61.5
    // beats 62.
    const bool better = lowestValFirst ? result < before : result > before;
    if (!better) return;
  }
  const bool scheduled = doPostLeaderboardResult(result, leaderboardId);
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (!gameCenterLeaderboardId.empty() && session != nullptr &&
      session->isGameCenterSupportEnabled())
    doPostGameCenterLeaderboardResult(result, gameCenterLeaderboardId);
  if (!scheduled) return;
  // Kept as the double that was sent: a float would compare 0.1 as lower than itself.
  _previousValueDict.Set(leaderboardId, PlatformValue::Number(result));
  writeToFile();
}

bool ZQAchievementBuffer::doPostAchievement(const std::string& achievementId, bool obtained,
                                            const std::string&, bool) {
  // Must come before scheduling, as it removes queued posts by id and would take the new one with
  // them.
  clearPostQueueForAchievementId(achievementId);
  const bool scheduled =
      ScheduleNullPost(achievementUrlString(achievementId, obtained), "achievement", achievementId);
  // Cleared whether or not the post was queued.
  clearAchievementsCache();
  return scheduled;
}

bool ZQAchievementBuffer::doPostLeaderboardResult(double result, const std::string& leaderboardId) {
  // Same order as for achievements: old posts out first, then the new one in.
  clearPostQueueForLeaderboardId(leaderboardId);
  const bool scheduled =
      ScheduleNullPost(leaderboardUrlString(leaderboardId, result), "leaderboard", leaderboardId);
  clearLeaderboardCacheForLeaderboardId(leaderboardId);
  return scheduled;
}

void ZQAchievementBuffer::clearPostQueueForAchievementId(const std::string& achievementId) {
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
    if (ZQAsyncPostManager* posts = session->postManager())
      posts->clearPostsWithQueryItem("achievementID", achievementId);
}

void ZQAchievementBuffer::clearPostQueueForLeaderboardId(const std::string& leaderboardId) {
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
    if (ZQAsyncPostManager* posts = session->postManager())
      posts->clearPostsWithQueryItem("leaderboardID", leaderboardId);
}

// Stops after the first match, since clearing may change the cache that the loop is walking
// through.
void ZQAchievementBuffer::clearAchievementsCache() {
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  for (const auto& data : fetch.temporaryDataCache())
    if (data->_dataType == ZQAchievementData::kDataType && data->_url) {
      fetch.clearUrlFromCache(data->_url->absoluteString());
      return;
    }
}

// Several cached entries can belong to one leaderboard, so their URLs are collected first and
// cleared after the loop, when changes to the cache can no longer disturb it.
void ZQAchievementBuffer::clearLeaderboardCacheForLeaderboardId(const std::string& leaderboardId) {
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  std::vector<std::string> urls;
  for (const auto& data : fetch.temporaryDataCache()) {
    if (data->_dataType != ZQLeaderboardData::kDataType || !data->_url) continue;
    const std::optional<PlatformValue> params =
        ZQPrivateSession::paramDictionaryFromUrlString(data->_url->absoluteString());
    const PlatformValue* config = params ? params->Find("gameConfigID") : nullptr;
    if (config != nullptr && config->IsString() && config->StringValue() == leaderboardId)
      urls.push_back(data->_url->absoluteString());
  }
  for (const std::string& url : urls) fetch.clearUrlFromCache(url);
}

// False on the first call, when there is no earlier time. A call at 23:59 on the 14th followed by
// one at 00:01 on the 15th gives true, and the next at 00:02 gives false, because the stored time
// moves on with each call.
bool ZQAchievementBuffer::logTimeAndPassedMidnightPST() {
  DateComponents now{};
  ZQPacificDateComponents(WallClock::SecondsSince1970(), &now.day, &now.hour, &now.minute);
  const bool passed = _lastPostDate && _lastPostDate->day != now.day;
  _lastPostDate = now;
  return passed;
}

// Empties the saved copy as well, so each id is reported again as if for the first time and its
// popup can return.
void ZQAchievementBuffer::clearBuffer() {
  _previousValueDict = PlatformValue::Dictionary();
  _popupDictionary = PlatformValue::Dictionary();
  writeToFile();
}

void ZQAchievementBuffer::doPostGameCenterLeaderboardResult(
    double result, const std::string& gameCenterLeaderboardId) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session == nullptr || !GetGameKit().localPlayerClassExists) return;
  // The queue is started before it is asked for, and the pointer is still checked afterwards.
  session->startGameCenterPostManager();
  ZQGameCenterPostManager* queue = session->gameCenterPostManager();
  if (queue == nullptr) return;
  ZQDebugLog("Posting result to GameCenter leader board");
  const std::string user = GameCenterUserKey(*session);
  // Removes waiting reports of the same id and player, so the one added next takes their place.
  queue->clearPostQueueWithGameCenterId(gameCenterLeaderboardId, user);
  // Scores are whole numbers here, cut towards zero: 61.9 is reported as 61.
  queue->scheduleDataForPost(
      ZQGameCenterReport::Score(gameCenterLeaderboardId, static_cast<int64_t>(std::trunc(result))),
      user);
}

void ZQAchievementBuffer::doPostGameCenterAchievement(const std::string& gameCenterAchievementId,
                                                      bool obtained) {
  // An achievement is all or nothing at this point, so it maps to full or no progress.
  doPostGameCenterAchievementProgress(obtained ? 100.0 : 0.0, gameCenterAchievementId);
}

// Follows the same steps as the leaderboard report, and does nothing without a session or a local
// player class.
void ZQAchievementBuffer::doPostGameCenterAchievementProgress(
    double percent, const std::string& gameCenterAchievementId) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session == nullptr || !GetGameKit().localPlayerClassExists) return;
  session->startGameCenterPostManager();
  ZQGameCenterPostManager* queue = session->gameCenterPostManager();
  if (queue == nullptr) return;
  ZQDebugLog("Posting result for GameCenter achievement");
  // Taken once and used for both calls, so that clearing and scheduling concern the same player.
  const std::string user = GameCenterUserKey(*session);
  queue->clearPostQueueWithGameCenterId(gameCenterAchievementId, user);
  queue->scheduleDataForPost(ZQGameCenterReport::Achievement(gameCenterAchievementId, percent),
                             user);
}
