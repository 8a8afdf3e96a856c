// Puts the game data the barracks reads back to a fresh process's state, so that the fixtures
// sharing one host process start alike.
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
            IconLoader.Shown.Clear();
            MenuLabelFactory.Shown.Clear();
            MenuLabelFactory.MessageNumber = 0;
            EtceteraBinding.Shown.Clear();
            AnalyticsRecorder.Clear();
            NameList.Entries = new[] { "Rookie", "Private", "Corporal", "Sergeant", "Lieutenant", "Captain", "Major", "Colonel" };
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
