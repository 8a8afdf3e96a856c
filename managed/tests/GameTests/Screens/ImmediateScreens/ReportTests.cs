// The generated mission report scene: its rows from the mission's counters, the promoted,
// unchanged and fallen lists however many were promoted, and the continue press, which alone
// settles the mission (read back from the save files) and leads to the right scene.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;

namespace GameTests.ImmediateScreens
{
    [TestFixture]
    public class ReportTests
    {
        MissionReportScreen report;

        static Rect Continue { get { return ScreenClicks.Exit(0.2f); } }

        // A squad of the given size whose first promotedCount soldiers started a rank lower than
        // they have now; the last one fell.
        static void Squad(int size, int promotedCount)
        {
            SoldierStorage.SoldierData[] roster = new SoldierStorage.SoldierData[size];
            SoldierRank[] start = new SoldierRank[size];
            float experience = SoldierStorage.MinExperienceOfRank(2);
            for (int i = 0; i < size; i++)
            {
                roster[i] = ScreenClicks.Soldier(i + 1, experience, i, i == size - 1);
                start[i] = i < promotedCount ? SoldierRank.Private : SoldierRank.Corporal;
            }
            SoldierStorage.Roster = roster;
            LevelStats.StartRanks = start;
        }

        void OpenReport()
        {
            ScreenClicks.Open(GameLiterals.MissionReportSceneName);
            report = Object.FindObjectOfType(typeof(MissionReportScreen)) as MissionReportScreen;
            Assert.IsNotNull(report);
        }

        [SetUp]
        public void Fresh()
        {
            ScreenClicks.FreshState();
            ScreenClicks.ResetJournal();
            SceneNavigator.CurrentLevel = SceneNavigator.CampaignStep = SceneNavigator.HighestLevel = 5;
        }

        [Test]
        public void RowsShowTheCountsWithTheirMoneyAndTheListsSplitTheSquad()
        {
            PlayerPurchasedStuff.AddOne(PlayerPurchasedStuff.ItemType.EquipmentA);
            for (int i = 0; i < 3; i++) LevelStats.Add(0, Vector3.zero, 0, 20);
            foreach (int kind in MissionReportScreen.CombinedKinds) LevelStats.Add(0, Vector3.zero, 0, kind);
            LevelStats.Add(0, Vector3.zero, 0, 13);
            Squad(4, 2);
            OpenReport();
            Assert.IsFalse(PlayerPurchasedStuff.Has(PlayerPurchasedStuff.ItemType.EquipmentA),
                           "mission items cleared at start");
            Assert.AreEqual(9, report.rankIcons.Length);

            int structures = System.Array.IndexOf(MissionReportScreen.CounterKinds, 20);
            Assert.AreEqual(5, structures, "kind 20 is the sixth row");
            Assert.AreEqual(GameLiterals.ReportRowLabel20 + "3" + GameLiterals.ReportCountSeparator +
                                (3 * GameSettings.GetReward(20)) + GameLiterals.ReportMoneySuffix,
                            MissionReportScreen.CounterRow(structures));
            int sum = 2 * GameSettings.GetReward(13) + GameSettings.GetReward(15) + GameSettings.GetReward(16) +
                      GameSettings.GetReward(18);
            Assert.AreEqual(GameLiterals.ReportCombinedLabel + "2 / 1 / 1 / 1" + GameLiterals.ReportCountSeparator +
                                sum + GameLiterals.ReportMoneySuffix,
                            MissionReportScreen.CombinedRow());

            report.Classify();
            Assert.AreEqual(2, report.PromotedCount);
            Assert.AreEqual(1, report.UnchangedCount, "the fallen soldier is only in the fallen list");
            Squad(3, 0);
            report.Classify();
            Assert.AreEqual(0, report.PromotedCount);
            Assert.AreEqual(2, report.UnchangedCount);
        }

        [Test]
        public void NothingIsSettledBeforeThePressNorByAPressJustOutside()
        {
            LevelStats.BonusAwarded = true;
            Squad(3, 1);
            OpenReport();
            EngineHost.StepFrames(3);
            ScreenClicks.Click(ScreenClicks.JustOutside(Continue));
            EngineHost.StepFrames(2);
            Assert.AreEqual(GameLiterals.MissionReportSceneName, Application.loadedLevelName);
            Assert.AreEqual(5, SceneNavigator.CurrentLevel);
            Assert.AreEqual(3, SoldierStorage.Roster.Length, "the squad is not handed back");
            Assert.AreEqual(0, SoldierStorage.Reserve.Count);
        }

        struct Case
        {
            public string what;
            public bool won;
            public bool replay;
            public int level;
            public bool fromTitle;
            public string scene;
            public int levelAfter;
            public int highestAfter;
        }

        [Test]
        public void ContinueSettlesSavesSynchronisesAndLeaves()
        {
            Case[] cases = {
                new Case { what = "won", won = true, level = 5, scene = GameLiterals.BarracksSceneName, levelAfter = 6,
                           highestAfter = 6 },
                new Case { what = "failed", won = false, level = 5, scene = GameLiterals.BarracksSceneName,
                           levelAfter = 5, highestAfter = 5 },
                new Case { what = "the last level won", won = true, level = 30,
                           scene = GameLiterals.ReportCompletionSceneName, levelAfter = 1, highestAfter = 31 },
                new Case { what = "a replay", won = true, replay = true, level = 3,
                           scene = GameLiterals.ReportReplayReturnSceneName, levelAfter = 3, highestAfter = 5 },
                new Case { what = "a replay from the title", won = true, replay = true, level = 3, fromTitle = true,
                           scene = GameLiterals.RewardCodeSceneName, levelAfter = 3, highestAfter = 5 },
            };
            foreach (Case c in cases)
            {
                Fresh();
                if (c.level == 30) SceneNavigator.HighestLevel = 30;
                SceneNavigator.CurrentLevel = SceneNavigator.CampaignStep = c.level;
                SceneNavigator.ReplayMode = c.replay;
                SceneNavigator.SyncFromStartScreen = c.fromTitle;
                LevelStats.BonusAwarded = c.won;
                Squad(12, 11);
                OpenReport();
                EngineHost.StepFrames(1);
                Assert.AreEqual(11, report.PromotedCount, c.what + ": eleven promoted all listed");
                ScreenClicks.Click(ScreenClicks.Centre(Continue));
                // The settlement as the press left it, before the next scene starts.
                Assert.IsFalse(SceneNavigator.ReplayMode, c.what);
                CollectionAssert.AreEqual(new[] { GameLiterals.MenuSceneName }, SceneNavigator.SceneHistory.ToArray(),
                                          c.what);
                CollectionAssert.Contains(ScreenClicks.Journal(), "_iCloudSynchronize", c.what);
                Assert.AreEqual(0, SoldierStorage.Roster.Length, c.what);
                int reserve = SoldierStorage.Reserve.Count, fallen = SoldierStorage.Fallen.Count;
                Assert.AreEqual(c.replay ? 0 : 11, reserve, c.what);
                Assert.AreEqual(c.replay ? 0 : 1, fallen, c.what);

                // What was saved, read back.
                SceneNavigator.CurrentLevel = SceneNavigator.HighestLevel = 99;
                SoldierStorage.Reserve.Clear();
                SoldierStorage.Fallen.Clear();
                Assert.IsTrue(CloudSaveManager.Load(), c.what);
                Assert.IsTrue(CloudSaveManager.LoadRoster(), c.what);
                Assert.AreEqual(c.levelAfter, SceneNavigator.CurrentLevel, c.what);
                Assert.AreEqual(c.highestAfter, SceneNavigator.HighestLevel, c.what);
                Assert.AreEqual(reserve, SoldierStorage.Reserve.Count, c.what);
                Assert.AreEqual(fallen, SoldierStorage.Fallen.Count, c.what);
                Assert.AreEqual(c.scene, ScreenClicks.SceneAfter(GameLiterals.MissionReportSceneName), c.what);
            }
        }
    }
}
