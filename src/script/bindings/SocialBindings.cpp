// Internal calls of KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform and GcLeaderboard.
#include <mono/metadata/object.h>

#include "script/InternalCalls.h"
#include "script/ScriptingUtilities.h"
#include "script/social/GameCenterBridge.h"

namespace {

// Connects scripts to Game Center through the gamecenter bridge, covering sign-in, the local user,
// friends, achievements, scores and leaderboards. Managed strings and string arrays become C++
// ones before the bridge sees them, and flags are turned into 1 or 0 on the way back. The load and
// report calls return nothing, so a script gets no result from the call itself. Leaderboard calls
// also hand over the managed leaderboard object, which tells the bridge which one is meant.
std::vector<std::string> StringArray(MonoArray* array) {
  std::vector<std::string> strings;
  // A length of zero skips the loop and gives an empty list. Otherwise order and duplicates are
  // kept, so element i of the result comes from element i of the array.
  const int n = GetMonoArrayLengthOrZero(array);
  for (int i = 0; i < n; ++i)
    strings.push_back(MonoStringToCpp(mono_array_get(array, MonoString*, i)));
  return strings;
}

}  // namespace

void GameCenterPlatform_CUSTOM_Internal_Authenticate() { gamecenter::Authenticate(); }
MonoBoolean GameCenterPlatform_CUSTOM_Internal_Authenticated() {
  return gamecenter::Authenticated() ? 1 : 0;
}
MonoString* GameCenterPlatform_CUSTOM_Internal_UserName() {
  return MonoStringNewFromCpp(gamecenter::UserName());
}
MonoString* GameCenterPlatform_CUSTOM_Internal_UserID() {
  return MonoStringNewFromCpp(gamecenter::UserID());
}
MonoBoolean GameCenterPlatform_CUSTOM_Internal_Underage() { return gamecenter::Underage() ? 1 : 0; }
// The bridge already returns a managed object, so no conversion is needed, unlike the user's name
// and id.
MonoObject* GameCenterPlatform_CUSTOM_Internal_UserImage() { return gamecenter::UserImage(); }
void GameCenterPlatform_CUSTOM_Internal_LoadFriends() { gamecenter::LoadFriends(); }
void GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions() {
  gamecenter::LoadAchievementDescriptions();
}
void GameCenterPlatform_CUSTOM_Internal_LoadAchievements() { gamecenter::LoadAchievements(); }
// The progress goes on unchanged; no clamping or scaling happens on this side.
void GameCenterPlatform_CUSTOM_Internal_ReportProgress(MonoString* id, double progress) {
  gamecenter::ReportProgress(MonoStringToCpp(id), progress);
}
// The score stays 64 bits wide all the way, so values beyond the int range are not cut.
void GameCenterPlatform_CUSTOM_Internal_ReportScore(int64_t score, MonoString* category) {
  gamecenter::ReportScore(score, MonoStringToCpp(category));
}
void GameCenterPlatform_CUSTOM_Internal_LoadScores(MonoString* category) {
  gamecenter::LoadScores(MonoStringToCpp(category));
}
void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI() { gamecenter::ShowAchievementsUI(); }
void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI() { gamecenter::ShowLeaderboardUI(); }
// The ids are copied into C++ strings first, so the bridge does not work on the managed array.
void GameCenterPlatform_CUSTOM_Internal_LoadUsers(MonoArray* ids) {
  gamecenter::LoadUsers(StringArray(ids));
}
void GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements() {
  gamecenter::ResetAllAchievements();
}
void GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner(MonoBoolean value) {
  gamecenter::ShowDefaultAchievementBanner(value != 0);
}

// The managed object itself is passed on, without resolving a native one as the component bindings
// do. Range and scopes go through as plain integers, unchecked here.
void GcLeaderboard_CUSTOM_Internal_LoadScores(MonoObject* self, MonoString* category, int from,
                                              int count, int userScope, int timeScope) {
  gamecenter::LeaderboardLoadScores(self, MonoStringToCpp(category), from, count, userScope,
                                    timeScope);
}
// Takes a list of user ids where the other load takes a range and a user scope.
void GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers(MonoObject* self, MonoString* category,
                                                       int timeScope, MonoArray* ids) {
  gamecenter::LeaderboardLoadScoresWithUsers(self, MonoStringToCpp(category), timeScope,
                                             StringArray(ids));
}
MonoBoolean GcLeaderboard_CUSTOM_Loading(MonoObject* self) {
  return gamecenter::LeaderboardLoading(self) ? 1 : 0;
}
// Passes the same managed object as the load calls, so the bridge can tell which leaderboard is
// finished with.
void GcLeaderboard_CUSTOM_Dispose(MonoObject* self) { gamecenter::LeaderboardDispose(self); }
