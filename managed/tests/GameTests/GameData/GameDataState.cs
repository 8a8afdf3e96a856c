// Puts every game data holder back to the state of a fresh process (inventory registered), so
// that tests sharing one host process start alike and leave nothing behind.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;

namespace GameDataTests
{
    public static class GameDataState
    {
        public static void Fresh()
        {
            PlayerPurchasedStuff.Init();
            foreach (PlayerPurchasedStuff.ItemType type in PlayerPurchasedStuff.RegisteredTypes)
                PlayerPurchasedStuff.Counts[type] = 0;
            PlayerPurchasedStuff.SpecialsHeld = 0;
            GameSettings.SetTrainingBonuses(GameSettings.TrainingLevel0);
            GameSettings.SpecialButtonRect = new Rect(0, 0, 0, 0);
            GameSettings.HudRectA = new Rect(0, 0, 0, 0);
            GameSettings.HudRectB = new Rect(0, 0, 0, 0);
            GameSettings.NextLook = 1;
            SoldierStorage.Roster = null;
            SoldierStorage.Reserve.Clear();
            SoldierStorage.Fallen.Clear();
            PlayerMoney.Money = 0;
            PlayerMoney.SeparateMoney = 0;
            PlayerMoney.LifetimeMoney = 0;
            PlayerMoney.KeptMoney = 0;
            CampaignProgress.Points = 0;
            CampaignProgress.SeparatePoints = 0;
            CampaignProgress.KeptPoints = 0;
            CampaignProgress.Collected = new bool[CampaignProgress.LevelCount, CampaignProgress.SlotsPerLevel];
            LevelScore.Score = 0;
            LevelScore.BestScore = 0;
            RosterSelection.ClearSelection();
            GameStatistics.Levels.Clear();
            SceneNavigator.HighestLevel = 1;
            SceneNavigator.TutorialActive = false;
            LevelStats.DirectStart = 1;
            GameCenterController.ResetCounters();
            AnalyticsRecorder.Clear();
            LootTable.bag = null;
        }

        public static SoldierStorage.SoldierData Soldier(int id, float experience, bool dead = false, int kills = 0)
        {
            SoldierStorage.SoldierData soldier = new SoldierStorage.SoldierData();
            soldier.id = id;
            soldier.name = "Soldier " + id;
            soldier.experience = experience;
            soldier.dead = dead;
            soldier.kills = kills;
            soldier.look = 1 + id % GameSettings.LookCount;
            SoldierStorage.ApplyRankValues(ref soldier);
            return soldier;
        }
    }

    // What scripts write to the engine log while it is open.
    public sealed class LogCapture : System.IDisposable
    {
        public readonly List<string> errors = new List<string>();
        public readonly List<string> messages = new List<string>();

        public LogCapture()
        {
            Application.RegisterLogCallback(OnLog);
        }

        void OnLog(string condition, string stackTrace, LogType type)
        {
            messages.Add(condition);
            if (type == LogType.Error) errors.Add(condition);
        }

        public void Dispose()
        {
            Application.RegisterLogCallback(null);
        }
    }
}
