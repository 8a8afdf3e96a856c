// Puts the game data the barracks reads back to a fresh process's state, so that the fixtures
// sharing one host process start alike.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using PlatformServices;

namespace GameTests.Barracks
{
    public static class BarracksState
    {
        public static void Fresh()
        {
            PlayerPurchasedStuff.Init();
            foreach (PlayerPurchasedStuff.ItemType type in PlayerPurchasedStuff.RegisteredTypes)
                PlayerPurchasedStuff.Counts[type] = 0;
            PlayerPurchasedStuff.SpecialsHeld = 0;
            ItemPriceList.Build();
            PointCostList.Build();
            LevelTable.Fill();
            GameSettings.NextLook = 1;
            SoldierStorage.Roster = null;
            SoldierStorage.Reserve.Clear();
            SoldierStorage.Fallen.Clear();
            SoldierStorage.ResetSpecialists();
            PlayerMoney.Money = 0;
            CampaignProgress.Points = 0;
            RosterSelection.ClearSelection();
            SceneNavigator.CurrentLevel = 1;
            SceneNavigator.CampaignStep = 1;
            SceneNavigator.HighestLevel = 1;
            SceneNavigator.ReplayMode = false;
            SceneNavigator.BarracksReplayFlag = false;
            SceneNavigator.SelectedMissionIndex = -1;
            SceneNavigator.BarracksPanelIndex = 0;
            SceneNavigator.ExternalLinkOpened = false;
            SceneNavigator.ClearBestMissions();
            SceneNavigator.ClearHistory();
            SessionOptions.PendingRewardBonus = false;
            NoticeFlags.Reset();
            MenuLabelFactory.Shown.Clear();
            MenuLabelFactory.MessageNumber = 0;
            DeviceAlerts.Shown.Clear();
            AnalyticsRecorder.Clear();
            NameList.Entries =
                new[] { "Rookie", "Private", "Corporal", "Sergeant", "Lieutenant", "Captain", "Major", "Colonel" };
        }

        // The notice popups open now, oldest first (the one on view and those waiting behind it):
        // the kind their icon tells (0 without an icon, 2 to 7 by the icon's texture, 1 for the
        // prefab's own) and the text their label holds.
        public static GameObject[] Notices()
        {
            return IconLoader.Open.Select(n => n.gameObject).ToArray();
        }

        public static int NoticeKind(GameObject notice)
        {
            Transform icon = notice.transform.Find(GameLiterals.NoticeIconChildName);
            if (icon == null) return 0;
            string texture = icon.renderer.sharedMaterial.mainTexture.name;
            return texture.StartsWith("NoticeIcon") && char.IsDigit(texture[texture.Length - 1])
                       ? 2 + (texture[texture.Length - 1] - '0')
                       : 1;
        }

        public static int[] NoticeKinds()
        {
            return Notices().Select(NoticeKind).ToArray();
        }

        public static string NoticeText(GameObject notice)
        {
            return notice.transform.Find(GameLiterals.NoticeLabelChildName).GetComponent<TextHolder>().text;
        }

        public static void CloseNotices()
        {
            foreach (GameObject notice in Notices()) notice.GetComponent<IconLoader>().Close();
            EngineHost.StepFrames(1);
        }

        public static SoldierStorage.SoldierData Soldier(int id, float experience, int look)
        {
            SoldierStorage.SoldierData soldier = new SoldierStorage.SoldierData();
            soldier.id = id;
            soldier.name = "Soldier " + id;
            soldier.experience = experience;
            soldier.look = look;
            SoldierStorage.ApplyRankValues(ref soldier);
            return soldier;
        }
    }
}
