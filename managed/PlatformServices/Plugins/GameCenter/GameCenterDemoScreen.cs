// Two columns of buttons that try the Game Center binding out on a device: each calls one
// operation; the leaderboards and achievement descriptions that arrive are kept so that the
// report buttons can use their first entries.
using System.Collections.Generic;
using KorvaEngine;

namespace PlatformServices
{
    public class GameCenterDemoScreen : MonoBehaviour
    {
        public const string NextSceneName = "GameCenterDemoNext";

        public List<GameCenterLeaderboard> leaderboards;
        public List<GameCenterAchievementMetadata> achievementMetadata;

        // Shared by every demo screen of the run, made on first use.
        static System.Action s_LoadPhotoOnSignIn;

        void Start()
        {
            GameCenterManager.categoriesDidLoadEvent += OnCategoriesLoaded;
            GameCenterManager.achievementMetadataDidLoadEvent += OnMetadataLoaded;
            if (s_LoadPhotoOnSignIn == null)
            {
                s_LoadPhotoOnSignIn = GameCenterBinding.LoadProfilePhotoForLocalPlayer;
                GameCenterManager.playerDidAuthenticateEvent += s_LoadPhotoOnSignIn;
            }
        }

        // The lists' handlers would otherwise outlive the screen they store into.
        void OnDestroy()
        {
            GameCenterManager.categoriesDidLoadEvent -= OnCategoriesLoaded;
            GameCenterManager.achievementMetadataDidLoadEvent -= OnMetadataLoaded;
        }

        void OnCategoriesLoaded(List<GameCenterLeaderboard> list)
        {
            leaderboards = list;
        }

        void OnMetadataLoaded(List<GameCenterAchievementMetadata> list)
        {
            achievementMetadata = list;
        }

        // Button size for the current screen: 320 x 80 once a side reaches 960 pixels.
        public static Vector2 ButtonSize(int screenWidth, int screenHeight)
        {
            bool large = screenWidth >= 960 || screenHeight >= 960;
            return large ? new Vector2(320, 80) : new Vector2(160, 40);
        }

        // Button i (from 0) of the left or right column.
        public static Rect ButtonRect(bool right, int i)
        {
            return ButtonRect(right, i, Screen.width, Screen.height);
        }

        public static Rect ButtonRect(bool right, int i, int screenWidth, int screenHeight)
        {
            Vector2 size = ButtonSize(screenWidth, screenHeight);
            float x = right ? screenWidth - size.x - 5 : 5;
            return new Rect(x, 5 + i * (size.y + 5), size.x, size.y);
        }

        void OnGUI()
        {
            if (GUI.Button(ButtonRect(false, 0), "Authenticate")) Press(false, 0);
            if (GUI.Button(ButtonRect(false, 1), "Get Achievement Metadata")) Press(false, 1);
            if (GUI.Button(ButtonRect(false, 2), "Get Achievements")) Press(false, 2);
            if (GUI.Button(ButtonRect(false, 3), "Report Achievement")) Press(false, 3);
            if (GUI.Button(ButtonRect(false, 4), "Show Achievements")) Press(false, 4);
            if (GUI.Button(ButtonRect(false, 5), "Reset Achievements")) Press(false, 5);
            if (GUI.Button(ButtonRect(false, 6), "Next Scene")) Press(false, 6);

            if (GUI.Button(ButtonRect(true, 0), "Player Alias")) Press(true, 0);
            if (GUI.Button(ButtonRect(true, 1), "Get Leaderboards")) Press(true, 1);
            if (GUI.Button(ButtonRect(true, 2), "Report Score")) Press(true, 2);
            if (GUI.Button(ButtonRect(true, 3), "Show Leaderboards")) Press(true, 3);
            if (GUI.Button(ButtonRect(true, 4), "Get Scores")) Press(true, 4);
            if (GUI.Button(ButtonRect(true, 5), "Get Player Scores")) Press(true, 5);
            if (GUI.Button(ButtonRect(true, 6), "Get Friends")) Press(true, 6);
        }

        // What button i of a column does.
        public void Press(bool right, int i)
        {
            if (!right)
            {
                switch (i)
                {
                    case 0: GameCenterBinding.AuthenticateLocalPlayer(); break;
                    case 1: GameCenterBinding.RetrieveAchievementMetadata(); break;
                    case 2: GameCenterBinding.GetAchievements(); break;
                    case 3:
                        if (achievementMetadata == null || achievementMetadata.Count == 0) break;
                        int percent = Random.Range(2, 60);
                        Debug.Log("Reporting achievement progress: " + percent);
                        GameCenterBinding.ReportAchievement(achievementMetadata[0].identifier, percent);
                        break;
                    case 4: GameCenterBinding.ShowAchievements(); break;
                    case 5: GameCenterBinding.ResetAchievements(); break;
                    case 6: SceneNavigator.LoadScene(NextSceneName); break;
                }
                return;
            }
            bool haveLeaderboards = leaderboards != null && leaderboards.Count > 0;
            switch (i)
            {
                case 0: Debug.Log("Player alias: " + GameCenterBinding.PlayerAlias()); break;
                case 1: GameCenterBinding.LoadLeaderboardLeaderboardTitles(); break;
                case 2:
                    if (!haveLeaderboards) break;
                    Debug.Log("Reporting a score to leaderboard " + leaderboards[0].category);
                    GameCenterBinding.ReportScore(Random.Range(1, 99999), leaderboards[0].category);
                    break;
                case 3: GameCenterBinding.ShowLeaderboardWithTimeScope(2); break;
                case 4:
                    if (haveLeaderboards)
                        GameCenterBinding.RetrieveScoresForLeaderboard(false, 2, 1, 25, leaderboards[0].category);
                    else Debug.Log(kLoadLeaderboardsFirst);
                    break;
                case 5:
                    if (haveLeaderboards)
                        GameCenterBinding.RetrieveScoresForPlayerIdAndLeaderboard(GameCenterBinding.PlayerIdentifier(),
                                                                                  leaderboards[0].category);
                    else Debug.Log(kLoadLeaderboardsFirst);
                    break;
                case 6: GameCenterBinding.RetrieveFriends(true); break;
            }
        }

        const string kLoadLeaderboardsFirst = "Load the leaderboards first";
    }
}
