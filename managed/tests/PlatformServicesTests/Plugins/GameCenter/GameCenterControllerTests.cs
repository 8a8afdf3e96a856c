// The controller's counters, kill streak and saved state on the virtual clock.
using System;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameCenterTests
{
    [TestFixture]
    public class GameCenterControllerTests
    {
        [SetUp]
        public void StartFromNothing()
        {
            GameCenterStandIn.Reset();
            GameCenterController.ResetCounters();
            GameCenterController.signedIn = false;
            GameCenterController.streakStartTime = -1.0f;
            GameCenterController.streakCount = 0;
            SceneNavigator.TutorialActive = false;
        }

        [TearDown]
        public void LeaveNothing()
        {
            SceneNavigator.TutorialActive = false;
            GameCenterController.ResetCounters();
        }

        static int Earned()
        {
            return GameCenterController.achievementStates.Count(s => s != GameCenterController.AchievementState.Locked);
        }

        [Test]
        public void EachCounterUnlocksItsAchievementOnePastItsLimit()
        {
            object[][] table = {
                new object[] { (Action)GameCenterController.CountKillKind0, 0, 49, 3 },
                new object[] { (Action)GameCenterController.CountKillKind1, 1, 49, 5 },
                new object[] { (Action)GameCenterController.CountLevelEvent, 3, 9, 7 },
                new object[] { (Action)GameCenterController.CountStructureDestroyed, 4, 9, 9 },
                new object[] { (Action)GameCenterController.CountEnemyKill, 5, 99, 10 },
                new object[] { (Action)GameCenterController.CountUnitHitEvent, 6, 4, 11 },
                new object[] { (Action)GameCenterController.CountMenuEvent, 7, 9, 14 },
                new object[] { (Action)GameCenterController.CountKillByKind4Attacker, 8, 49, 15 },
                new object[] { (Action)GameCenterController.CountKillByKind1Attacker, 9, 49, 16 },
                new object[] { (Action)(() => GameCenterController.AddCollectibles(1)), 10, 24, 13 },
            };
            foreach (object[] row in table)
            {
                GameCenterController.ResetCounters();
                Action count = (Action)row[0];
                int counter = (int)row[1], limit = (int)row[2], achievement = (int)row[3];
                for (int i = 0; i < limit; ++i) count();
                Assert.AreEqual(limit, GameCenterController.counters[counter]);
                Assert.AreEqual(0, Earned(), "at the limit of counter " + counter);
                count();
                Assert.IsTrue(GameCenterController.IsUnlocked(achievement), "one past the limit of counter " + counter);
                Assert.AreEqual(1, Earned());
                count();
                Assert.AreEqual(limit + 2, GameCenterController.counters[counter], "further events only count");
            }

            GameCenterController.ResetCounters();
            GameCenterController.AddCollectibles(30);
            Assert.IsTrue(GameCenterController.IsUnlocked(13), "30 collectibles at once");
        }

        [Test]
        public void ThreeKindThreeKillsWithinTheFirstKillsWindowEarnTheStreak()
        {
            // Seconds after the streak's first kill, on the virtual clock, from 10 s of game time on
            // (the initial start time -1 takes a first kill before 0.5 s into that streak).
            while (Time.time < 10.0f) EngineHost.StepFrames(1);
            float[][] timelines = { new[] { 0f, 0.9f, 1.4f }, new[] { 0f, 0.9f, 1.6f }, new[] { 0f, 1.3f, 1.45f } };
            bool[] earns = { true, false, true };
            for (int t = 0; t < timelines.Length; ++t)
            {
                StartFromNothing();
                float start = Time.time;
                foreach (float at in timelines[t])
                {
                    while (Time.time < start + at - 0.001f) EngineHost.StepFrames(1);
                    GameCenterController.CountKillKind3();
                }
                Assert.AreEqual(earns[t], GameCenterController.IsUnlocked(0),
                                "kills at " + string.Join(", ", timelines[t].Select(f => f.ToString()).ToArray()) +
                                    " s, frames of " + Time.deltaTime + " s");
                Assert.AreEqual(3, GameCenterController.counters[2]);
            }
            // The third kill of the late timeline started a new streak of its own.
            StartFromNothing();
            GameCenterController.CountKillKind3();
            float first = Time.time;
            while (Time.time < first + 1.6f) EngineHost.StepFrames(1);
            GameCenterController.CountKillKind3();
            Assert.AreEqual(1, GameCenterController.streakCount);
            Assert.AreEqual(Time.time, GameCenterController.streakStartTime);
        }

        [Test]
        public void TheSpecialModeStopsTheCountersButNotDirectUnlocks()
        {
            SceneNavigator.TutorialActive = true;
            for (int i = 0; i < 200; ++i)
            {
                GameCenterController.CountKillKind0();
                GameCenterController.CountKillKind3();
                GameCenterController.CountEnemyKill();
                GameCenterController.AddCollectibles(100);
            }
            Assert.AreEqual(new int[GameCenterController.StateListLength], GameCenterController.GetCounters());
            GameCenterController.UnlockAchievement(17);
            Assert.IsTrue(GameCenterController.IsUnlocked(17));
        }

        [Test]
        public void TheStateListKeepsCountersAndStatesInFiftyOneIntegers()
        {
            GameCenterController.ResetCounters();
            Assert.AreEqual(new int[51], GameCenterController.GetCounters());

            int[] saved = new int[51];
            for (int i = 0; i < 11; ++i) saved[i] = 100 + i;
            saved[11] = 1;
            saved[12] = 2;
            saved[30] = 1;
            saved[40] = 9;  // ignored on reading, written as 0
            GameCenterController.SetCounters(saved);
            int[] again = GameCenterController.GetCounters();
            saved[40] = 0;
            Assert.AreEqual(saved, again);
            Assert.AreEqual(GameCenterController.AchievementState.Confirmed, GameCenterController.achievementStates[1]);

            // Short and long lists: one error each, and what is there is taken.
            foreach (int length in new[] { 50, 52, 5 })
            {
                GameCenterController.ResetCounters();
                EngineHost.ClearLog();
                int[] list = Enumerable.Repeat(1, length).ToArray();
                GameCenterController.SetCounters(list);
                string log = EngineHost.ReadLog();
                Assert.AreEqual(
                    1,
                    log.Split(new[] { "Game Center state list of " + length + " entries" }, StringSplitOptions.None)
                            .Length -
                        1,
                    log);
                Assert.AreEqual(Math.Min(length, 11), GameCenterController.counters.Count(c => c == 1));
                Assert.AreEqual(Math.Max(0, Math.Min(length - 11, 20)), Earned());
            }
        }

        [Test]
        public void AStoredStateOutsideTheThreeIsTakenAsEarnedAndReportedAgain()
        {
            int[] saved = new int[51];
            saved[11 + 4] = 7;
            saved[11 + 5] = -1;
            EngineHost.ClearLog();
            GameCenterController.SetCounters(saved);
            Assert.AreEqual(GameCenterController.AchievementState.Unlocked, GameCenterController.achievementStates[4]);
            Assert.AreEqual(GameCenterController.AchievementState.Unlocked, GameCenterController.achievementStates[5]);
            StringAssert.Contains("stored state 7", EngineHost.ReadLog());

            GameCenterStandIn.Configure("{'available': false}");
            GameCenterController.ReportPending();
            Assert.AreEqual(
                new[] { "_gameCenterReportAchievement(" + GameCenterController.GetAchievementId(4) + ", 100)",
                        "_gameCenterReportAchievement(" + GameCenterController.GetAchievementId(5) + ", 100)" },
                GameCenterStandIn.Journal());
        }

        [Test]
        public void ResetLeavesTheStreakAndSignInAlone()
        {
            GameCenterController.CountKillKind3();
            GameCenterController.signedIn = true;
            float start = GameCenterController.streakStartTime;
            GameCenterController.ResetCounters();
            Assert.AreEqual(start, GameCenterController.streakStartTime);
            Assert.AreEqual(1, GameCenterController.streakCount);
            Assert.IsTrue(GameCenterController.signedIn);
            GameCenterController.signedIn = false;
        }

        [Test]
        public void TitlesComeFromTheTextTableByPrefixAndNumber()
        {
            Assert.AreEqual(
                20, GameCenterController.GetAchievementId(19) == null ? 0 : GameCenterController.achievementIds.Length);
            Assert.AreEqual(20, GameCenterController.achievementIds.Distinct().Count(),
                            "one identifier per achievement");
            Assert.AreEqual(LocalizedText.Get(GameLiterals.AchievementTitleKeyPrefix + "1"),
                            GameCenterController.GetAchievementTitle(0));
        }
    }
}
