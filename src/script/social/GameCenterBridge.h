// The native half of the social platform API: requests of the managed GameCenterPlatform and
// GcLeaderboard go to the platform's social service, and every answer goes back by calling
// their methods by name. The service answers on threads of its own; those answers are moved to
// the main thread before they touch managed code or engine objects, and the player loop runs
// them each frame, then delivers at most one queued callback.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/MonoTypes.h"

class Texture2D;

// The argument value that means "call without argument".
constexpr int kGameCenterNoArgument = -1000;

// The records handed to managed code, laid out as the managed value types (x86_64 natural
// alignment). Dates are whole seconds since 1970 in 64 bits.
struct GcAchievementData {
  MonoString* identifier;
  double percentCompleted;
  int32_t completed;
  int32_t hidden;
  int64_t lastReportedDate;
};

struct GcAchievementDescriptionData {
  MonoString* identifier;
  MonoString* title;
  MonoObject* image;
  MonoString* achievedDescription;
  MonoString* unachievedDescription;
  int32_t hidden;
  int32_t points;
};

struct GcScoreData {
  MonoString* category;
  int64_t value;
  int64_t date;
  MonoString* formattedValue;
  MonoString* playerID;
  int32_t rank;
};

struct GcUserProfileData {
  MonoString* userName;
  MonoString* userID;
  int32_t isFriend;
  MonoObject* image;
};

// The process-wide record of the local user: whether the service can be used, and its picture.
struct GameCenterLocalUser {
  bool available = false;
  int imageInstanceID = 0;  // the local player's picture, 0 until set
};

// Made on first use (main thread): decides availability once.
GameCenterLocalUser& GetGameCenterLocalUser();

// Any thread: appends {method, argument} to the callback queue.
void QueueGameCenterCallback(const char* method, int argument = kGameCenterNoArgument);
// Once per frame on the main thread: runs the service answers handed over since the last frame,
// then takes the front queued callback (if any) off the queue and calls it, the queue unlocked.
void DeliverQueuedGameCenterCallback();
// Forgets every request, answer and cached state (between tests).
void ResetGameCenterBridgeForTests();

// A system version comparison: numeric, component by component ("4.10" > "4.9").
int CompareSystemVersions(const std::string& a, const std::string& b);

namespace gamecenter {

void Authenticate();
bool Authenticated();
bool Underage();
std::string UserName();
std::string UserID();
MonoObject* UserImage();
void LoadFriends();
void LoadUsers(const std::vector<std::string>& ids);
void LoadAchievements();
void LoadAchievementDescriptions();
void ReportProgress(const std::string& identifier, double percent);
void ReportScore(int64_t score, const std::string& category);
void LoadScores(const std::string& category);
void ShowAchievementsUI();
void ShowLeaderboardUI();
void ResetAllAchievements();
void ShowDefaultAchievementBanner(bool show);

// GcLeaderboard's four calls; self is the managed GcLeaderboard.
void LeaderboardLoadScores(MonoObject* self, const std::string& category, int from, int count,
                           int userScope, int timeScope);
void LeaderboardLoadScoresWithUsers(MonoObject* self, const std::string& category, int timeScope,
                                    const std::vector<std::string>& ids);
bool LeaderboardLoading(MonoObject* self);
void LeaderboardDispose(MonoObject* self);

// The blank picture (76 x 76, ARGB32, no mips) and the picture of PNG bytes (a blank one when
// the bytes are no PNG).
Texture2D* MakeBlankPicture();
Texture2D* MakePictureFromPNG(const std::vector<uint8_t>& png);

}  // namespace gamecenter
