// The script side of the Game Center service: each operation passes one request to the native
// service, which answers later through GameCenterManager's callbacks. Off the device every
// operation calls nothing and returns its default.
using System;
using System.Runtime.InteropServices;

namespace PlatformServices
{
    public static class GameCenterBinding
    {
        [DllImport("__Internal")]
        [return:MarshalAs(UnmanagedType.I1)]
        static extern bool _gameCenterIsGameCenterAvailable();
        [DllImport("__Internal")] static extern void _gameCenterAuthenticateLocalPlayer();
        [DllImport("__Internal")]
        [return:MarshalAs(UnmanagedType.I1)]
        static extern bool _gameCenterIsPlayerAuthenticated();
        [DllImport("__Internal")] static extern string _gameCenterPlayerAlias();
        [DllImport("__Internal")] static extern string _gameCenterPlayerIdentifier();
        [DllImport("__Internal")] [return: MarshalAs(UnmanagedType.I1)] static extern bool _gameCenterIsUnderage();
        [DllImport("__Internal")] static extern void _gameCenterRetrieveFriends(bool loadProfileImages);
        [DllImport("__Internal")]
        static extern void _gameCenterLoadPlayerData(string playerIds, bool loadProfileImages);
        [DllImport("__Internal")] static extern void _gameCenterLoadProfilePhotoForLocalPlayer();
        [DllImport("__Internal")] static extern void _gameCenterLoadLeaderboardLeaderboardTitles();
        [DllImport("__Internal")] static extern void _gameCenterReportScore(long score, string leaderboardId);
        [DllImport("__Internal")] static extern void _gameCenterShowLeaderboardWithTimeScope(int timeScope);
        [DllImport("__Internal")]
        static extern void _gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId(int timeScope, string leaderboardId);
        [DllImport("__Internal")]
        static extern void _gameCenterRetrieveScores(bool friendsOnly, int timeScope, int rangeStart, int rangeLength);
        [DllImport("__Internal")]
        static extern void _gameCenterRetrieveScoresForLeaderboard(bool friendsOnly, int timeScope, int rangeStart,
                                                                   int rangeLength, string leaderboardId);
        [DllImport("__Internal")] static extern void _gameCenterRetrieveScoresForPlayerId(string playerId);
        [DllImport("__Internal")]
        static extern void _gameCenterRetrieveScoresForPlayerIdAndLeaderboard(string playerId, string leaderboardId);
        [DllImport("__Internal")]
        static extern void _gameCenterReportAchievement(string identifier, float percentComplete);
        [DllImport("__Internal")] static extern void _gameCenterGetAchievements();
        [DllImport("__Internal")] static extern void _gameCenterResetAchievements();
        [DllImport("__Internal")] static extern void _gameCenterShowAchievements();
        [DllImport("__Internal")] static extern void _gameCenterRetrieveAchievementMetadata();
        [DllImport("__Internal")] static extern void _gameCenterShowCompletionBannerForAchievements();

        static bool onDevice
        {
            get { return PluginPlatform.servicesAvailable; }
        }

        // True when the device has the service (its local-player class and system 4.1 or later).
        public static bool IsGameCenterAvailable()
        {
            return onDevice && _gameCenterIsGameCenterAvailable();
        }

        // Answered by playerDidAuthenticate or playerAuthenticationFailed.
        public static void AuthenticateLocalPlayer()
        {
            if (onDevice) _gameCenterAuthenticateLocalPlayer();
        }

        public static bool IsPlayerAuthenticated()
        {
            return onDevice && _gameCenterIsPlayerAuthenticated();
        }

        // On the device null when the service has no alias (before any sign-in).
        public static string PlayerAlias()
        {
            return onDevice ? _gameCenterPlayerAlias() : "";
        }

        public static string PlayerIdentifier()
        {
            return onDevice ? _gameCenterPlayerIdentifier() : "";
        }

        public static bool IsUnderage()
        {
            return onDevice && _gameCenterIsUnderage();
        }

        // Only while signed in: the friends' player data, as LoadPlayerData answers it.
        public static void RetrieveFriends(bool loadProfileImages)
        {
            if (onDevice) _gameCenterRetrieveFriends(loadProfileImages);
        }

        // The ids travel as one text joined with ","; the service splits it again.
        public static void LoadPlayerData(string[] playerIds, bool loadProfileImages)
        {
            if (!onDevice) return;
            if (playerIds == null) throw new ArgumentNullException("playerIds");
            _gameCenterLoadPlayerData(string.Join(",", playerIds), loadProfileImages);
        }

        public static void LoadProfilePhotoForLocalPlayer()
        {
            if (onDevice) _gameCenterLoadProfilePhotoForLocalPlayer();
        }

        public static void LoadLeaderboardLeaderboardTitles()
        {
            if (onDevice) _gameCenterLoadLeaderboardLeaderboardTitles();
        }

        public static void ReportScore(long score, string leaderboardId)
        {
            if (onDevice) _gameCenterReportScore(score, leaderboardId);
        }

        // Time scope: 0 today, 1 this week, 2 all time.
        public static void ShowLeaderboardWithTimeScope(int timeScope)
        {
            if (onDevice) _gameCenterShowLeaderboardWithTimeScope(timeScope);
        }

        public static void ShowLeaderboardWithTimeScopeAndLeaderboardId(int timeScope, string leaderboardId)
        {
            if (onDevice) _gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId(timeScope, leaderboardId);
        }

        public static void RetrieveScores(bool friendsOnly, int timeScope, int rangeStart, int rangeLength)
        {
            if (onDevice) _gameCenterRetrieveScores(friendsOnly, timeScope, rangeStart, rangeLength);
        }

        public static void RetrieveScoresForLeaderboard(bool friendsOnly, int timeScope, int rangeStart,
                                                        int rangeLength, string leaderboardId)
        {
            if (onDevice)
                _gameCenterRetrieveScoresForLeaderboard(friendsOnly, timeScope, rangeStart, rangeLength, leaderboardId);
        }

        public static void RetrieveScoresForPlayerId(string playerId)
        {
            if (onDevice) _gameCenterRetrieveScoresForPlayerId(playerId);
        }

        public static void RetrieveScoresForPlayerIdAndLeaderboard(string playerId, string leaderboardId)
        {
            if (onDevice) _gameCenterRetrieveScoresForPlayerIdAndLeaderboard(playerId, leaderboardId);
        }

        public static void ReportAchievement(string identifier, float percentComplete)
        {
            if (onDevice) _gameCenterReportAchievement(identifier, percentComplete);
        }

        public static void GetAchievements()
        {
            if (onDevice) _gameCenterGetAchievements();
        }

        public static void ResetAchievements()
        {
            if (onDevice) _gameCenterResetAchievements();
        }

        public static void ShowAchievements()
        {
            if (onDevice) _gameCenterShowAchievements();
        }

        public static void RetrieveAchievementMetadata()
        {
            if (onDevice) _gameCenterRetrieveAchievementMetadata();
        }

        public static void ShowCompletionBannerForAchievements()
        {
            if (onDevice) _gameCenterShowCompletionBannerForAchievements();
        }
    }
}
