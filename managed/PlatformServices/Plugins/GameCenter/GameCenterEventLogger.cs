// Writes every event of GameCenterManager to the debug log while it is enabled: one handler per
// event, added on enable and removed on disable, so enabling again never doubles a line.
using System.Collections.Generic;
using KorvaEngine;

namespace PlatformServices
{
    public class GameCenterEventLogger : MonoBehaviour
    {
        void OnEnable()
        {
            GameCenterManager.loadPlayerDataDidFailEvent += OnLoadPlayerDataDidFail;
            GameCenterManager.loadPlayerDataDidLoadEvent += OnLoadPlayerDataDidLoad;
            GameCenterManager.playerDidAuthenticateEvent += OnPlayerDidAuthenticate;
            GameCenterManager.playerAuthenticationFailedEvent += OnPlayerAuthenticationFailed;
            GameCenterManager.playerDidLogOutEvent += OnPlayerDidLogOut;
            GameCenterManager.loadProfilePhotoDidLoadEvent += OnLoadProfilePhotoDidLoad;
            GameCenterManager.loadProfilePhotoDidFailEvent += OnLoadProfilePhotoDidFail;
            GameCenterManager.loadCategoryTitlesDidFailEvent += OnLoadCategoryTitlesDidFail;
            GameCenterManager.categoriesDidLoadEvent += OnCategoriesDidLoad;
            GameCenterManager.reportScoreDidFailEvent += OnReportScoreDidFail;
            GameCenterManager.reportScoreDidFinishEvent += OnReportScoreDidFinish;
            GameCenterManager.retrieveScoresDidFailEvent += OnRetrieveScoresDidFail;
            GameCenterManager.retrieveScoresDidLoadEvent += OnRetrieveScoresDidLoad;
            GameCenterManager.retrieveScoresForPlayerIdDidFailEvent += OnRetrieveScoresForPlayerIdDidFail;
            GameCenterManager.retrieveScoresForPlayerIdDidLoadEvent += OnRetrieveScoresForPlayerIdDidLoad;
            GameCenterManager.reportAchievementDidFailEvent += OnReportAchievementDidFail;
            GameCenterManager.reportAchievementDidFinishEvent += OnReportAchievementDidFinish;
            GameCenterManager.loadAchievementsDidFailEvent += OnLoadAchievementsDidFail;
            GameCenterManager.achievementsDidLoadEvent += OnAchievementsDidLoad;
            GameCenterManager.resetAchievementsDidFailEvent += OnResetAchievementsDidFail;
            GameCenterManager.resetAchievementsDidFinishEvent += OnResetAchievementsDidFinish;
            GameCenterManager.retrieveAchievementsMetaDataDidFailEvent += OnRetrieveAchievementsMetaDataDidFail;
            GameCenterManager.achievementMetadataDidLoadEvent += OnAchievementMetadataDidLoad;
        }

        void OnDisable()
        {
            GameCenterManager.loadPlayerDataDidFailEvent -= OnLoadPlayerDataDidFail;
            GameCenterManager.loadPlayerDataDidLoadEvent -= OnLoadPlayerDataDidLoad;
            GameCenterManager.playerDidAuthenticateEvent -= OnPlayerDidAuthenticate;
            GameCenterManager.playerAuthenticationFailedEvent -= OnPlayerAuthenticationFailed;
            GameCenterManager.playerDidLogOutEvent -= OnPlayerDidLogOut;
            GameCenterManager.loadProfilePhotoDidLoadEvent -= OnLoadProfilePhotoDidLoad;
            GameCenterManager.loadProfilePhotoDidFailEvent -= OnLoadProfilePhotoDidFail;
            GameCenterManager.loadCategoryTitlesDidFailEvent -= OnLoadCategoryTitlesDidFail;
            GameCenterManager.categoriesDidLoadEvent -= OnCategoriesDidLoad;
            GameCenterManager.reportScoreDidFailEvent -= OnReportScoreDidFail;
            GameCenterManager.reportScoreDidFinishEvent -= OnReportScoreDidFinish;
            GameCenterManager.retrieveScoresDidFailEvent -= OnRetrieveScoresDidFail;
            GameCenterManager.retrieveScoresDidLoadEvent -= OnRetrieveScoresDidLoad;
            GameCenterManager.retrieveScoresForPlayerIdDidFailEvent -= OnRetrieveScoresForPlayerIdDidFail;
            GameCenterManager.retrieveScoresForPlayerIdDidLoadEvent -= OnRetrieveScoresForPlayerIdDidLoad;
            GameCenterManager.reportAchievementDidFailEvent -= OnReportAchievementDidFail;
            GameCenterManager.reportAchievementDidFinishEvent -= OnReportAchievementDidFinish;
            GameCenterManager.loadAchievementsDidFailEvent -= OnLoadAchievementsDidFail;
            GameCenterManager.achievementsDidLoadEvent -= OnAchievementsDidLoad;
            GameCenterManager.resetAchievementsDidFailEvent -= OnResetAchievementsDidFail;
            GameCenterManager.resetAchievementsDidFinishEvent -= OnResetAchievementsDidFinish;
            GameCenterManager.retrieveAchievementsMetaDataDidFailEvent -= OnRetrieveAchievementsMetaDataDidFail;
            GameCenterManager.achievementMetadataDidLoadEvent -= OnAchievementMetadataDidLoad;
        }

        static void LogList<T>(string header, List<T> list)
        {
            Debug.Log(header);
            foreach (T element in list) Debug.Log(element);
        }

        void OnLoadPlayerDataDidFail(string text)
        {
            Debug.Log("loadPlayerDataDidFail: " + text);
        }

        void OnLoadPlayerDataDidLoad(List<GameCenterPlayer> list)
        {
            LogList("loadPlayerDataDidLoad:", list);
        }

        void OnPlayerDidAuthenticate()
        {
            Debug.Log("playerDidAuthenticate");
        }

        void OnPlayerAuthenticationFailed(string text)
        {
            Debug.Log("playerAuthenticationFailed: " + text);
        }

        void OnPlayerDidLogOut()
        {
            Debug.Log("playerDidLogOut");
        }

        void OnLoadProfilePhotoDidLoad(string text)
        {
            Debug.Log("loadProfilePhotoDidLoad: " + text);
        }

        void OnLoadProfilePhotoDidFail(string text)
        {
            Debug.Log("loadProfilePhotoDidFail: " + text);
        }

        void OnLoadCategoryTitlesDidFail(string text)
        {
            Debug.Log("loadCategoryTitlesDidFail: " + text);
        }

        void OnCategoriesDidLoad(List<GameCenterLeaderboard> list)
        {
            LogList("categoriesDidLoad:", list);
        }

        void OnReportScoreDidFail(string text)
        {
            Debug.Log("reportScoreDidFail: " + text);
        }

        void OnReportScoreDidFinish(string text)
        {
            Debug.Log("reportScoreDidFinish: " + text);
        }

        void OnRetrieveScoresDidFail(string text)
        {
            Debug.Log("retrieveScoresDidFail: " + text);
        }

        void OnRetrieveScoresDidLoad(List<GameCenterScore> list)
        {
            LogList("retrieveScoresDidLoad:", list);
        }

        void OnRetrieveScoresForPlayerIdDidFail(string text)
        {
            Debug.Log("retrieveScoresForPlayerIdDidFail: " + text);
        }

        void OnRetrieveScoresForPlayerIdDidLoad(List<GameCenterScore> list)
        {
            LogList("retrieveScoresForPlayerIdDidLoad:", list);
        }

        void OnReportAchievementDidFail(string text)
        {
            Debug.Log("reportAchievementDidFail: " + text);
        }

        void OnReportAchievementDidFinish(string text)
        {
            Debug.Log("reportAchievementDidFinish: " + text);
        }

        void OnLoadAchievementsDidFail(string text)
        {
            Debug.Log("loadAchievementsDidFail: " + text);
        }

        void OnAchievementsDidLoad(List<GameCenterAchievement> list)
        {
            LogList("achievementsDidLoad:", list);
        }

        void OnResetAchievementsDidFail(string text)
        {
            Debug.Log("resetAchievementsDidFail: " + text);
        }

        void OnResetAchievementsDidFinish()
        {
            Debug.Log("resetAchievementsDidFinish");
        }

        void OnRetrieveAchievementsMetaDataDidFail(string text)
        {
            Debug.Log("retrieveAchievementsMetaDataDidFail: " + text);
        }

        void OnAchievementMetadataDidLoad(List<GameCenterAchievementMetadata> list)
        {
            LogList("achievementMetadataDidLoad:", list);
        }
    }
}
