// Money, campaign points and collectibles, the level score, the roster selection and the level
// statistics table, on an ordinary level.
using System.Linq;
using KorvaEngine;
using NUnit.Framework;

namespace GameDataTests
{
    [TestFixture]
    public class MoneyAndProgressTests
    {
        [SetUp]
        [TearDown]
        public void FreshData()
        {
            GameDataState.Fresh();
        }

        [Test]
        public void MoneyAddsToTheLifetimeTotalAndEarnsTheAchievementAboveTheThreshold()
        {
            Assert.AreNotEqual(GameLiterals.SeparateAccountSceneName, Application.loadedLevelName);
            PlayerMoney.Add(199000);
            PlayerMoney.Add(1000);
            Assert.AreEqual(200000, PlayerMoney.Get());
            Assert.IsFalse(GameCenterController.IsUnlocked(12), "exactly the threshold");
            PlayerMoney.Add(1);
            Assert.IsTrue(GameCenterController.IsUnlocked(12));
            Assert.AreEqual(GameCenterController.AchievementState.Unlocked, GameCenterController.achievementStates[12]);
            GameCenterController.achievementStates[12] = GameCenterController.AchievementState.Confirmed;
            PlayerMoney.Add(5);
            Assert.AreEqual(GameCenterController.AchievementState.Confirmed, GameCenterController.achievementStates[12],
                            "an earned achievement stays");
            Assert.AreEqual(1, GameCenterController.achievementStates.Count(
                                   s => s != GameCenterController.AchievementState.Locked));

            PlayerMoney.Add(-300);
            Assert.AreEqual(199706, PlayerMoney.Money);
            Assert.AreEqual(199706L, PlayerMoney.LifetimeMoney);
            PlayerMoney.Spend(1000);
            Assert.AreEqual(198706, PlayerMoney.Money);
            Assert.AreEqual(199706L, PlayerMoney.LifetimeMoney, "spending leaves the lifetime total");
            Assert.AreEqual(0, PlayerMoney.SeparateMoney);
            PlayerMoney.Spend(300000);
            Assert.AreEqual(-101294, PlayerMoney.Get(), "money may fall below 0");
        }

        [Test]
        public void TheLifetimeTotalCountsPast32Bits()
        {
            PlayerMoney.LifetimeMoney = int.MaxValue;
            PlayerMoney.Add(10);
            Assert.AreEqual(2147483657L, PlayerMoney.LifetimeMoney);
            PlayerMoney.Add(-20);
            Assert.AreEqual(2147483637L, PlayerMoney.LifetimeMoney);
            PlayerMoney.KeptMoney = 0;
            PlayerMoney.ResetToKept();
            Assert.AreEqual(0, PlayerMoney.Money);
            Assert.AreEqual(0L, PlayerMoney.LifetimeMoney);
            PlayerMoney.KeptMoney = -7;
            PlayerMoney.ResetToKept();
            Assert.AreEqual(-7, PlayerMoney.Money);
            Assert.AreEqual(-7L, PlayerMoney.LifetimeMoney);
        }

        [Test]
        public void PointsAndCollectibles()
        {
            CampaignProgress.AddPoints(5);
            CampaignProgress.AddPoints(-2);
            Assert.AreEqual(3, CampaignProgress.GetPoints());
            Assert.AreEqual(0, CampaignProgress.SeparatePoints);
            Assert.AreEqual(3, CampaignProgress.SlotsPerLevel);
            Assert.AreEqual(30, CampaignProgress.CollectiblesPerLevel.Length);
            Assert.IsTrue(CampaignProgress.CollectiblesPerLevel.All(n => n >= 0 && n <= 3));
            Assert.AreEqual(new[] { 30, 3 },
                            new[] { CampaignProgress.Collected.GetLength(0), CampaignProgress.Collected.GetLength(1) });

            foreach (int[] outside in new[] { new[] { 0, 0 }, new[] { 31, 0 }, new[] { 1, 3 }, new[] { 1, -1 } })
            {
                CampaignProgress.SetCollected(outside[0], outside[1]);
                Assert.IsFalse(CampaignProgress.IsCollected(outside[0], outside[1]));
            }
            Assert.AreEqual(new string('0', 90),
                            string.Concat(CampaignProgress.Collected.Cast<bool>().Select(c => c ? "1" : "0").ToArray()),
                            "nothing marked");
            CampaignProgress.SetCollected(30, 2);
            Assert.IsTrue(CampaignProgress.IsCollected(30, 2));
            Assert.IsTrue(CampaignProgress.Collected[29, 2]);

            int level = System.Array.IndexOf(CampaignProgress.CollectiblesPerLevel, 2) + 1;
            Assert.Greater(level, 0, "a level with two collectibles");
            Assert.AreEqual(2, CampaignProgress.GetCollectibleCount(level));
            Assert.AreEqual(2, CampaignProgress.CountMissing(level));
            CampaignProgress.SetCollected(level, 0);
            CampaignProgress.SetCollected(level, 2);
            Assert.AreEqual(1, CampaignProgress.CountMissing(level), "slot 2 is not one of its collectibles");
            foreach (int outside in new[] { 0, 31, -1 })
            {
                Assert.AreEqual(0, CampaignProgress.CountMissing(outside));
                Assert.AreEqual(0, CampaignProgress.GetCollectibleCount(outside));
            }

            bool[,] saved = new bool[32, 4];
            saved[0, 0] = saved[29, 2] = saved[30, 0] = saved[0, 3] = true;
            CampaignProgress.LoadCollected(saved);
            Assert.AreEqual(new[] { 30, 3 },
                            new[] { CampaignProgress.Collected.GetLength(0), CampaignProgress.Collected.GetLength(1) });
            Assert.AreEqual(2, CampaignProgress.Collected.Cast<bool>().Count(c => c));
            Assert.IsTrue(CampaignProgress.IsCollected(1, 0) && CampaignProgress.IsCollected(30, 2));
            saved[0, 0] = false;
            Assert.IsTrue(CampaignProgress.IsCollected(1, 0), "the table is copied");
            CampaignProgress.LoadCollected(new bool[2, 1] { { true }, { true } });
            Assert.AreEqual(2, CampaignProgress.Collected.Cast<bool>().Count(c => c),
                            "a short table fills what it holds");
            Assert.AreEqual(new[] { 30, 3 },
                            new[] { CampaignProgress.Collected.GetLength(0), CampaignProgress.Collected.GetLength(1) });
        }

        [Test]
        public void TheBestScoreOnlyGrows()
        {
            LevelScore.Score = 0;
            Assert.IsFalse(LevelScore.UpdateBestScore(), "equal is no new best");
            LevelScore.Score = 1500;
            Assert.IsTrue(LevelScore.UpdateBestScore());
            Assert.AreEqual(1500, LevelScore.BestScore);
            Assert.IsFalse(LevelScore.UpdateBestScore());
            LevelScore.Score = 900;
            Assert.IsFalse(LevelScore.UpdateBestScore());
            Assert.AreEqual(1500, LevelScore.BestScore);
        }

        [Test]
        public void ASelectionIsHandedOverOnce()
        {
            Assert.IsNull(RosterSelection.TakeSelection());
            RosterSelection.SetSelection(new[] { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 });
            Assert.AreEqual(new[] { 1, 2, 3, 4, 5, 6, 7, 8 }, RosterSelection.SelectedLooks);
            RosterSelection.SetSelection(new[] { 21, 22, 23 });
            int[] taken = RosterSelection.TakeSelection();
            Assert.AreSame(RosterSelection.SelectedLooks, taken);
            Assert.AreEqual(new[] { 21, 22, 23, 4, 5, 6, 7, 8 }, taken);
            Assert.IsNull(RosterSelection.TakeSelection(), "a second take");
            RosterSelection.SetSelection(new int[0]);
            Assert.IsTrue(RosterSelection.SelectionPending);
            RosterSelection.ClearSelection();
            Assert.IsFalse(RosterSelection.SelectionPending);
            Assert.AreEqual(new int[8], RosterSelection.SelectedLooks);
            Assert.IsNull(RosterSelection.TakeSelection());
        }

        [Test]
        public void StatisticsTextsOfRecordedAttempts()
        {
            for (int kind = 0; kind <= 11; kind++)
                Assert.AreEqual("", GameStatistics.GetStatText(4, kind), "no record");
            GameStatistics.RecordAttempt(4, 30.5f, 100, false);
            GameStatistics.RecordAttempt(9, 10f, 7, true);
            GameStatistics.RecordAttempt(4, 60f, 500, true);
            GameStatistics.RecordAttempt(4, 45.25f, 250, true);
            GameStatistics.RecordAttempt(4, 90f, 251, true);
            Assert.AreEqual(new[] { 4, 9 }, GameStatistics.Levels.Select(r => r.levelId).ToArray(),
                            "in the order first recorded");
            string[] texts = Enumerable.Range(0, 12).Select(kind => GameStatistics.GetStatText(4, kind)).ToArray();
            // losses, wins, total time, win time, average, best, worst, total amount, win amount, average.
            Assert.AreEqual(new[] { "", "1", "3", "225.75", "195.25",
                                    (195.25f / 3).ToString(System.Globalization.CultureInfo.InvariantCulture), "45.25",
                                    "90", "1101", "1001", "333", "" },
                            texts);
            Assert.AreEqual("1", GameStatistics.GetStatText(9, 2));
            Assert.AreEqual("10", GameStatistics.GetStatText(9, 6));
            Assert.AreEqual("10", GameStatistics.GetStatText(9, 7));
        }
    }
}
