// The Game Center family of the plug-in stand-in: the `_gameCenter...` entry points over the
// platform's social-service stand-in (its local player, friends, achievements, leaderboards and
// scores are the service's state), answering the script manager "GameCenterManager" with the
// JSON texts it decodes. The service also keeps what the device's service keeps: the
// achievements loaded at sign-in plus those reported since, scores whose report failed (a file
// in the library folder, re-sent after the next sign-in) and photos stored as PNG files in the
// documents folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlatformError;

namespace gamecenterservice {

// The file name a player id is stored under: letters, digits, '.', '_' and '-' kept, every other
// byte replaced by '_'; empty (refused) when nothing would be left but dots.
std::string PhotoFileName(const std::string& playerID);

// The error text a failure answer carries: the platform's description, else its domain and code.
std::string DescribeError(const PlatformError& error);

// Scores that still wait for a report: (leaderboard id, value) pairs in the library folder.
struct PendingScore {
  std::string category;
  long long value = 0;
};
std::string PendingScoresPath();
std::vector<PendingScore> ReadPendingScores();
bool WritePendingScores(const std::vector<PendingScore>& scores);

// Scripted state of the service for tests, one JSON object (keys in the header of the .cpp);
// false with the reason in *error on a bad script: an unknown key refuses it whole, a value of
// the wrong kind stops it there.
bool ConfigureGameCenter(const std::string& json, std::string* error);
// Forgets the service's own state (held achievements, banner flag, availability switch) and the
// platform stand-in's scripted state; the pending-score file stays, as on a device.
void ResetGameCenterService();
// Waits until the platform stand-in has run every completion handler given so far.
void WaitForGameCenter();

}  // namespace gamecenterservice

// The entry points scripts call by name (the answers go to "GameCenterManager"), and the control
// calls through which tests script the service.
extern "C" {
int _gameCenterIsGameCenterAvailable();
void _gameCenterAuthenticateLocalPlayer();
int _gameCenterIsPlayerAuthenticated();
char* _gameCenterPlayerAlias();       // null when the service has no alias
char* _gameCenterPlayerIdentifier();  // null when the service has no id
int _gameCenterIsUnderage();
void _gameCenterRetrieveFriends(int loadProfileImages);
void _gameCenterLoadPlayerData(const char* playerIds, int loadProfileImages);
void _gameCenterLoadProfilePhotoForLocalPlayer();
void _gameCenterLoadLeaderboardLeaderboardTitles();
void _gameCenterReportScore(int64_t score, const char* leaderboardId);
void _gameCenterShowLeaderboardWithTimeScope(int timeScope);
void _gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId(int timeScope,
                                                             const char* leaderboardId);
void _gameCenterRetrieveScores(int friendsOnly, int timeScope, int start, int length);
void _gameCenterRetrieveScoresForLeaderboard(int friendsOnly, int timeScope, int start, int length,
                                             const char* leaderboardId);
void _gameCenterRetrieveScoresForPlayerId(const char* playerId);
void _gameCenterRetrieveScoresForPlayerIdAndLeaderboard(const char* playerId,
                                                        const char* leaderboardId);
void _gameCenterReportAchievement(const char* identifier, float percent);
void _gameCenterGetAchievements();
void _gameCenterResetAchievements();
void _gameCenterShowAchievements();
void _gameCenterRetrieveAchievementMetadata();
void _gameCenterShowCompletionBannerForAchievements();

int _korvaGameCenterConfigure(const char* script);  // 1, or 0 with the reason logged
void _korvaGameCenterReset();
void _korvaGameCenterWait();
char* _korvaGameCenterReceived();
}
