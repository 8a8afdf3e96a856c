// The object the native Game Center service answers: each of its 23 callbacks turns the
// service's text into one class-wide event. List answers are decoded first, even with nobody
// subscribed, and a bad one ends the callback with a script error before any subscriber runs,
// so subscribers see a whole list or nothing.
using System;
using System.Collections.Generic;

namespace PlatformServices
{
    public class GameCenterManager : PluginManager
    {
        static readonly object s_EventLock = new object();
        static Action<string> s_LoadPlayerDataDidFail;
        static Action<List<GameCenterPlayer>> s_LoadPlayerDataDidLoad;
        static Action s_PlayerDidAuthenticate;
        static Action<string> s_PlayerAuthenticationFailed;
        static Action s_PlayerDidLogOut;
        static Action<string> s_LoadProfilePhotoDidLoad;
        static Action<string> s_LoadProfilePhotoDidFail;
        static Action<string> s_LoadCategoryTitlesDidFail;
        static Action<List<GameCenterLeaderboard>> s_CategoriesDidLoad;
        static Action<string> s_ReportScoreDidFail;
        static Action<string> s_ReportScoreDidFinish;
        static Action<string> s_RetrieveScoresDidFail;
        static Action<List<GameCenterScore>> s_RetrieveScoresDidLoad;
        static Action<string> s_RetrieveScoresForPlayerIdDidFail;
        static Action<List<GameCenterScore>> s_RetrieveScoresForPlayerIdDidLoad;
        static Action<string> s_ReportAchievementDidFail;
        static Action<string> s_ReportAchievementDidFinish;
        static Action<string> s_LoadAchievementsDidFail;
        static Action<List<GameCenterAchievement>> s_AchievementsDidLoad;
        static Action<string> s_ResetAchievementsDidFail;
        static Action s_ResetAchievementsDidFinish;
        static Action<string> s_RetrieveAchievementsMetaDataDidFail;
        static Action<List<GameCenterAchievementMetadata>> s_AchievementMetadataDidLoad;

        public static event Action<string> loadPlayerDataDidFailEvent
        {
            add { lock (s_EventLock) s_LoadPlayerDataDidFail += value; }
            remove { lock (s_EventLock) s_LoadPlayerDataDidFail -= value; }
        }

        public static event Action<List<GameCenterPlayer>> loadPlayerDataDidLoadEvent
        {
            add { lock (s_EventLock) s_LoadPlayerDataDidLoad += value; }
            remove { lock (s_EventLock) s_LoadPlayerDataDidLoad -= value; }
        }

        public static event Action playerDidAuthenticateEvent
        {
            add { lock (s_EventLock) s_PlayerDidAuthenticate += value; }
            remove { lock (s_EventLock) s_PlayerDidAuthenticate -= value; }
        }

        public static event Action<string> playerAuthenticationFailedEvent
        {
            add { lock (s_EventLock) s_PlayerAuthenticationFailed += value; }
            remove { lock (s_EventLock) s_PlayerAuthenticationFailed -= value; }
        }

        public static event Action playerDidLogOutEvent
        {
            add { lock (s_EventLock) s_PlayerDidLogOut += value; }
            remove { lock (s_EventLock) s_PlayerDidLogOut -= value; }
        }

        public static event Action<string> loadProfilePhotoDidLoadEvent
        {
            add { lock (s_EventLock) s_LoadProfilePhotoDidLoad += value; }
            remove { lock (s_EventLock) s_LoadProfilePhotoDidLoad -= value; }
        }

        public static event Action<string> loadProfilePhotoDidFailEvent
        {
            add { lock (s_EventLock) s_LoadProfilePhotoDidFail += value; }
            remove { lock (s_EventLock) s_LoadProfilePhotoDidFail -= value; }
        }

        public static event Action<string> loadCategoryTitlesDidFailEvent
        {
            add { lock (s_EventLock) s_LoadCategoryTitlesDidFail += value; }
            remove { lock (s_EventLock) s_LoadCategoryTitlesDidFail -= value; }
        }

        public static event Action<List<GameCenterLeaderboard>> categoriesDidLoadEvent
        {
            add { lock (s_EventLock) s_CategoriesDidLoad += value; }
            remove { lock (s_EventLock) s_CategoriesDidLoad -= value; }
        }

        public static event Action<string> reportScoreDidFailEvent
        {
            add { lock (s_EventLock) s_ReportScoreDidFail += value; }
            remove { lock (s_EventLock) s_ReportScoreDidFail -= value; }
        }

        public static event Action<string> reportScoreDidFinishEvent
        {
            add { lock (s_EventLock) s_ReportScoreDidFinish += value; }
            remove { lock (s_EventLock) s_ReportScoreDidFinish -= value; }
        }

        public static event Action<string> retrieveScoresDidFailEvent
        {
            add { lock (s_EventLock) s_RetrieveScoresDidFail += value; }
            remove { lock (s_EventLock) s_RetrieveScoresDidFail -= value; }
        }

        public static event Action<List<GameCenterScore>> retrieveScoresDidLoadEvent
        {
            add { lock (s_EventLock) s_RetrieveScoresDidLoad += value; }
            remove { lock (s_EventLock) s_RetrieveScoresDidLoad -= value; }
        }

        public static event Action<string> retrieveScoresForPlayerIdDidFailEvent
        {
            add { lock (s_EventLock) s_RetrieveScoresForPlayerIdDidFail += value; }
            remove { lock (s_EventLock) s_RetrieveScoresForPlayerIdDidFail -= value; }
        }

        public static event Action<List<GameCenterScore>> retrieveScoresForPlayerIdDidLoadEvent
        {
            add { lock (s_EventLock) s_RetrieveScoresForPlayerIdDidLoad += value; }
            remove { lock (s_EventLock) s_RetrieveScoresForPlayerIdDidLoad -= value; }
        }

        public static event Action<string> reportAchievementDidFailEvent
        {
            add { lock (s_EventLock) s_ReportAchievementDidFail += value; }
            remove { lock (s_EventLock) s_ReportAchievementDidFail -= value; }
        }

        public static event Action<string> reportAchievementDidFinishEvent
        {
            add { lock (s_EventLock) s_ReportAchievementDidFinish += value; }
            remove { lock (s_EventLock) s_ReportAchievementDidFinish -= value; }
        }

        public static event Action<string> loadAchievementsDidFailEvent
        {
            add { lock (s_EventLock) s_LoadAchievementsDidFail += value; }
            remove { lock (s_EventLock) s_LoadAchievementsDidFail -= value; }
        }

        public static event Action<List<GameCenterAchievement>> achievementsDidLoadEvent
        {
            add { lock (s_EventLock) s_AchievementsDidLoad += value; }
            remove { lock (s_EventLock) s_AchievementsDidLoad -= value; }
        }

        public static event Action<string> resetAchievementsDidFailEvent
        {
            add { lock (s_EventLock) s_ResetAchievementsDidFail += value; }
            remove { lock (s_EventLock) s_ResetAchievementsDidFail -= value; }
        }

        public static event Action resetAchievementsDidFinishEvent
        {
            add { lock (s_EventLock) s_ResetAchievementsDidFinish += value; }
            remove { lock (s_EventLock) s_ResetAchievementsDidFinish -= value; }
        }

        public static event Action<string> retrieveAchievementsMetaDataDidFailEvent
        {
            add { lock (s_EventLock) s_RetrieveAchievementsMetaDataDidFail += value; }
            remove { lock (s_EventLock) s_RetrieveAchievementsMetaDataDidFail -= value; }
        }

        public static event Action<List<GameCenterAchievementMetadata>> achievementMetadataDidLoadEvent
        {
            add { lock (s_EventLock) s_AchievementMetadataDidLoad += value; }
            remove { lock (s_EventLock) s_AchievementMetadataDidLoad -= value; }
        }

        // ---- Native answers

        public void loadPlayerDataDidFail(string text)
        {
            PluginEvents.Raise("loadPlayerDataDidFailEvent", s_LoadPlayerDataDidFail, text);
        }

        public void loadPlayerDataDidLoad(string text)
        {
            List<GameCenterPlayer> list = GameCenterPlayer.ListFromJson(text);
            PluginEvents.Raise("loadPlayerDataDidLoadEvent", s_LoadPlayerDataDidLoad, list);
        }

        public void playerDidAuthenticate(string text)
        {
            PluginEvents.Raise("playerDidAuthenticateEvent", s_PlayerDidAuthenticate);
        }

        public void playerAuthenticationFailed(string text)
        {
            PluginEvents.Raise("playerAuthenticationFailedEvent", s_PlayerAuthenticationFailed, text);
        }

        public void playerDidLogOut(string text)
        {
            PluginEvents.Raise("playerDidLogOutEvent", s_PlayerDidLogOut);
        }

        public void loadProfilePhotoDidLoad(string text)
        {
            PluginEvents.Raise("loadProfilePhotoDidLoadEvent", s_LoadProfilePhotoDidLoad, text);
        }

        public void loadProfilePhotoDidFail(string text)
        {
            PluginEvents.Raise("loadProfilePhotoDidFailEvent", s_LoadProfilePhotoDidFail, text);
        }

        public void loadCategoryTitlesDidFail(string text)
        {
            PluginEvents.Raise("loadCategoryTitlesDidFailEvent", s_LoadCategoryTitlesDidFail, text);
        }

        public void categoriesDidLoad(string text)
        {
            List<GameCenterLeaderboard> list = GameCenterLeaderboard.ListFromJson(text);
            PluginEvents.Raise("categoriesDidLoadEvent", s_CategoriesDidLoad, list);
        }

        public void reportScoreDidFail(string text)
        {
            PluginEvents.Raise("reportScoreDidFailEvent", s_ReportScoreDidFail, text);
        }

        public void reportScoreDidFinish(string text)
        {
            PluginEvents.Raise("reportScoreDidFinishEvent", s_ReportScoreDidFinish, text);
        }

        public void retrieveScoresDidFail(string text)
        {
            PluginEvents.Raise("retrieveScoresDidFailEvent", s_RetrieveScoresDidFail, text);
        }

        public void retrieveScoresDidLoad(string text)
        {
            List<GameCenterScore> list = GameCenterScore.ListFromJson(text);
            PluginEvents.Raise("retrieveScoresDidLoadEvent", s_RetrieveScoresDidLoad, list);
        }

        public void retrieveScoresForPlayerIdDidFail(string text)
        {
            PluginEvents.Raise("retrieveScoresForPlayerIdDidFailEvent", s_RetrieveScoresForPlayerIdDidFail, text);
        }

        public void retrieveScoresForPlayerIdDidLoad(string text)
        {
            List<GameCenterScore> list = GameCenterScore.ListFromJson(text);
            PluginEvents.Raise("retrieveScoresForPlayerIdDidLoadEvent", s_RetrieveScoresForPlayerIdDidLoad, list);
        }

        public void reportAchievementDidFail(string text)
        {
            PluginEvents.Raise("reportAchievementDidFailEvent", s_ReportAchievementDidFail, text);
        }

        public void reportAchievementDidFinish(string text)
        {
            PluginEvents.Raise("reportAchievementDidFinishEvent", s_ReportAchievementDidFinish, text);
        }

        public void loadAchievementsDidFail(string text)
        {
            PluginEvents.Raise("loadAchievementsDidFailEvent", s_LoadAchievementsDidFail, text);
        }

        public void achievementsDidLoad(string text)
        {
            List<GameCenterAchievement> list = GameCenterAchievement.ListFromJson(text);
            PluginEvents.Raise("achievementsDidLoadEvent", s_AchievementsDidLoad, list);
        }

        public void resetAchievementsDidFail(string text)
        {
            PluginEvents.Raise("resetAchievementsDidFailEvent", s_ResetAchievementsDidFail, text);
        }

        public void resetAchievementsDidFinish(string text)
        {
            PluginEvents.Raise("resetAchievementsDidFinishEvent", s_ResetAchievementsDidFinish);
        }

        public void retrieveAchievementsMetaDataDidFail(string text)
        {
            PluginEvents.Raise("retrieveAchievementsMetaDataDidFailEvent", s_RetrieveAchievementsMetaDataDidFail, text);
        }

        public void achievementMetadataDidLoad(string text)
        {
            List<GameCenterAchievementMetadata> list = GameCenterAchievementMetadata.ListFromJson(text);
            PluginEvents.Raise("achievementMetadataDidLoadEvent", s_AchievementMetadataDidLoad, list);
        }

        // How many callbacks each event holds, by event name (for the loggers' tests).
        public static int CallbackCount(string eventName)
        {
            Delegate callbacks;
            switch (eventName)
            {
                case "loadPlayerDataDidFailEvent": callbacks = s_LoadPlayerDataDidFail; break;
                case "loadPlayerDataDidLoadEvent": callbacks = s_LoadPlayerDataDidLoad; break;
                case "playerDidAuthenticateEvent": callbacks = s_PlayerDidAuthenticate; break;
                case "playerAuthenticationFailedEvent": callbacks = s_PlayerAuthenticationFailed; break;
                case "playerDidLogOutEvent": callbacks = s_PlayerDidLogOut; break;
                case "loadProfilePhotoDidLoadEvent": callbacks = s_LoadProfilePhotoDidLoad; break;
                case "loadProfilePhotoDidFailEvent": callbacks = s_LoadProfilePhotoDidFail; break;
                case "loadCategoryTitlesDidFailEvent": callbacks = s_LoadCategoryTitlesDidFail; break;
                case "categoriesDidLoadEvent": callbacks = s_CategoriesDidLoad; break;
                case "reportScoreDidFailEvent": callbacks = s_ReportScoreDidFail; break;
                case "reportScoreDidFinishEvent": callbacks = s_ReportScoreDidFinish; break;
                case "retrieveScoresDidFailEvent": callbacks = s_RetrieveScoresDidFail; break;
                case "retrieveScoresDidLoadEvent": callbacks = s_RetrieveScoresDidLoad; break;
                case "retrieveScoresForPlayerIdDidFailEvent": callbacks = s_RetrieveScoresForPlayerIdDidFail; break;
                case "retrieveScoresForPlayerIdDidLoadEvent": callbacks = s_RetrieveScoresForPlayerIdDidLoad; break;
                case "reportAchievementDidFailEvent": callbacks = s_ReportAchievementDidFail; break;
                case "reportAchievementDidFinishEvent": callbacks = s_ReportAchievementDidFinish; break;
                case "loadAchievementsDidFailEvent": callbacks = s_LoadAchievementsDidFail; break;
                case "achievementsDidLoadEvent": callbacks = s_AchievementsDidLoad; break;
                case "resetAchievementsDidFailEvent": callbacks = s_ResetAchievementsDidFail; break;
                case "resetAchievementsDidFinishEvent": callbacks = s_ResetAchievementsDidFinish; break;
                case "retrieveAchievementsMetaDataDidFailEvent":
                    callbacks = s_RetrieveAchievementsMetaDataDidFail;
                    break;
                case "achievementMetadataDidLoadEvent": callbacks = s_AchievementMetadataDidLoad; break;
                default: throw new ArgumentException("No event " + eventName);
            }
            return callbacks == null ? 0 : callbacks.GetInvocationList().Length;
        }

        public static readonly string[] EventNames = {
            "loadPlayerDataDidFailEvent",
            "loadPlayerDataDidLoadEvent",
            "playerDidAuthenticateEvent",
            "playerAuthenticationFailedEvent",
            "playerDidLogOutEvent",
            "loadProfilePhotoDidLoadEvent",
            "loadProfilePhotoDidFailEvent",
            "loadCategoryTitlesDidFailEvent",
            "categoriesDidLoadEvent",
            "reportScoreDidFailEvent",
            "reportScoreDidFinishEvent",
            "retrieveScoresDidFailEvent",
            "retrieveScoresDidLoadEvent",
            "retrieveScoresForPlayerIdDidFailEvent",
            "retrieveScoresForPlayerIdDidLoadEvent",
            "reportAchievementDidFailEvent",
            "reportAchievementDidFinishEvent",
            "loadAchievementsDidFailEvent",
            "achievementsDidLoadEvent",
            "resetAchievementsDidFailEvent",
            "resetAchievementsDidFinishEvent",
            "retrieveAchievementsMetaDataDidFailEvent",
            "achievementMetadataDidLoadEvent",
        };
    }
}
