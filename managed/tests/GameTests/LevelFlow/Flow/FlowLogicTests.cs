// The flow's arithmetic on a controller that never starts (disabled before its first frame):
// round budgets, wave sizes and bonuses, the shuffles, the wave points' distance passes, type 2's
// variants, the battle-effect markers, the bonus bag, the analytics bands, the results panel's
// rank and time, and the bonus spawner's switch.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Flow
{
    [TestFixture]
    public class FlowLogicTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        GameFlowController IdleController()
        {
            GameObject holder = new GameObject("Idle Flow");
            made.Add(holder);
            GameFlowController flow = holder.AddComponent<GameFlowController>();
            flow.enabled = false;
            flow.ResetLevelState();
            return flow;
        }

        GameObject Made(string name, Vector3 position)
        {
            GameObject made1 = new GameObject(name);
            made1.transform.position = position;
            made.Add(made1);
            return made1;
        }

        [TearDown]
        public void DestroyMade()
        {
            foreach (GameObject o in made)
                if (o != null) Object.Destroy(o);
            made.Clear();
            EngineHost.StepFrames(1);
        }

        [Test]
        public void RoundsGrowBudgetsWaveSizesAndBonusesUpToTheirCaps()
        {
            GameFlowController flow = IdleController();
            var budgets = new Dictionary<int, int[]>();
            var waveSizes = new Dictionary<int, int[]>();
            var bonuses = new Dictionary<int, float[]>();
            for (int r = 1; r <= 60; ++r)
            {
                flow.round = r;
                flow.EscalateForRound();
                budgets[r] = (int[])flow.budget.Clone();
                waveSizes[r] = new[] { flow.waveSizeMin, flow.waveSizeMax };
                bonuses[r] = new[] { flow.statBonusA, flow.healthBonus, flow.statBonusB };
            }
            CollectionAssert.AreEqual(new[] { 2, 2, 0, 0, 0 }, budgets[1]);
            CollectionAssert.AreEqual(new[] { 2, 9, 1, 1, 0 }, budgets[8]);
            Assert.AreEqual(11, budgets[10][1]);
            Assert.AreEqual(12, budgets[11][1]);
            Assert.AreEqual(12, budgets[40][1]);
            Assert.AreEqual(0, budgets[12][4]);
            Assert.AreEqual(1, budgets[13][4]);
            CollectionAssert.AreEqual(new[] { 2, 12, 4, 3, 3 }, budgets[60]);

            CollectionAssert.AreEqual(new[] { 1, 3 }, waveSizes[5]);
            CollectionAssert.AreEqual(new[] { 2, 4 }, waveSizes[6]);
            CollectionAssert.AreEqual(new[] { 2, 4 }, waveSizes[12], "the pools hold no larger waves");
            CollectionAssert.AreEqual(new[] { 2, 4 }, waveSizes[60]);

            CollectionAssert.AreEqual(new[] { 0f, 0f, 0f }, bonuses[1]);
            Assert.AreEqual(1.9f, bonuses[2][0], 1e-5f);
            Assert.AreEqual(3.0f, bonuses[2][1], 1e-5f);
            Assert.AreEqual(7.5f, bonuses[2][2], 1e-5f);
            CollectionAssert.AreEqual(new[] { 80f, 90f, 150f }, bonuses[60]);
        }

        [Test]
        public void ShuffleArrayPermutesSmallArraysAsTheKeyShuffleAndLargeOnesToo()
        {
            int[] small = Enumerable.Range(10, 12).ToArray();
            Random.seed = 41;
            int[] ours = GameFlowController.ShuffleArray(small);
            Random.seed = 41;
            int[] keyed = GameUtility.Shuffle(small);
            CollectionAssert.AreEqual(keyed, ours, "keys from 1 to 999 for small arrays");
            CollectionAssert.AreEquivalent(small, ours);

            // Above 999 elements the keys of 1 to 999 would run out and the draw never end.
            int[] large = Enumerable.Range(0, 2500).ToArray();
            int[] shuffled = GameFlowController.ShuffleArray(large);
            CollectionAssert.AreEquivalent(large, shuffled);
            CollectionAssert.AreNotEqual(large, shuffled);
            CollectionAssert.IsEmpty(GameFlowController.ShuffleArray(new int[0]));
        }

        [Test]
        public void WavePointsComeFromTheBandThenFartherThenNearer()
        {
            GameFlowController flow = IdleController();
            float[] distances = { 10, 30, 50, 70, 90 };
            flow.wavePoints = distances.Select(d => Made("Area0 Point " + d, new Vector3(d, 0, 0))).ToArray();
            var thirds = new HashSet<int>();
            for (int seed = 1; seed <= 20; ++seed)
            {
                Random.seed = seed;
                int[] chosen = flow.ChooseWavePoints(3, Vector3.zero);
                CollectionAssert.AreEquivalent(new[] { 1, 2 }, chosen.Take(2).ToArray(), "30 and 50 first");
                CollectionAssert.Contains(new[] { 3, 4 }, chosen[2], "then one of 70 and 90");
                thirds.Add(chosen[2]);
            }
            Assert.AreEqual(2, thirds.Count, "either far point comes third");
            int[] all = flow.ChooseWavePoints(5, Vector3.zero);
            CollectionAssert.AreEquivalent(new[] { 1, 2 }, all.Take(2).ToArray());
            CollectionAssert.AreEquivalent(new[] { 3, 4 }, all.Skip(2).Take(2).ToArray());
            Assert.AreEqual(0, all[4], "the nearest point last");

            flow.wavePoints = flow.wavePoints.Take(1).ToArray();
            CollectionAssert.AreEqual(new[] { 0, 0, 0 }, flow.ChooseWavePoints(3, Vector3.zero),
                                      "too few points: point 0 again");
        }

        [Test]
        public void TypeTwoTakesItsVariantByTheDraw()
        {
            GameFlowController flow = IdleController();
            flow.enemyPrefab2a = Made("Variant A", Vector3.zero);
            flow.enemyPrefab2b = Made("Variant B", Vector3.zero);
            flow.enemyPrefab2c = Made("Variant C", Vector3.zero);
            var cases = new[] { new { r = 0f, v = flow.enemyPrefab2a }, new { r = 0.339f, v = flow.enemyPrefab2a },
                                new { r = 0.34f, v = flow.enemyPrefab2b }, new { r = 0.669f, v = flow.enemyPrefab2b },
                                new { r = 0.67f, v = flow.enemyPrefab2c }, new { r = 1f, v = flow.enemyPrefab2c } };
            foreach (var c in cases)
                Assert.AreSame(c.v, flow.TemplateOfType(2, c.r), "r = " + c.r);
        }

        [Test]
        public void AVictimArmsOnlyTheFirstBattleEffectItsNameMatches()
        {
            GameFlowController flow = IdleController();
            var cases = new[] {
                new { victim = "Soldier " + GameLiterals.FirstVictimMarker + GameLiterals.SecondVictimMarker, extra = 2,
                      armed = new[] { -1, -1, -1 } },
                new { victim = GameLiterals.SecondVictimMarker + " " + GameLiterals.ThirdVictimMarker, extra = -1,
                      armed = new[] { 2, -1, -1 } },
                new { victim = "x" + GameLiterals.ThirdVictimMarker, extra = -1, armed = new[] { -1, 2, -1 } },
                new { victim = GameLiterals.FourthVictimMarker, extra = -1, armed = new[] { -1, -1, 2 } },
                new { victim = "Nobody", extra = -1, armed = new[] { -1, -1, -1 } },
            };
            foreach (var c in cases)
            {
                flow.battleEffectCountdowns = new[] { -1, -1, -1 };
                flow.extraBattleEffectCountdown = -1;
                flow.OnSquadMemberLost(c.victim);
                Assert.AreEqual(c.extra, flow.extraBattleEffectCountdown, c.victim);
                CollectionAssert.AreEqual(c.armed, flow.battleEffectCountdowns, c.victim);
            }
            flow.battleEffectCountdowns = new[] { -1 };
            flow.OnSquadMemberLost(GameLiterals.FourthVictimMarker);
            CollectionAssert.AreEqual(new[] { -1 }, flow.battleEffectCountdowns, "no entry, nothing armed");
        }

        [Test]
        public void TheBonusBagDealsItsHundredKindsAndNeverKindFour()
        {
            Random.seed = 7;
            GameFlowController.InitBonusBag();
            for (int cycle = 0; cycle < 2; ++cycle)
            {
                var counts = new Dictionary<int, int>();
                for (int i = 0; i < 100; ++i)
                {
                    int kind = GameFlowController.bonusBag.Next();
                    counts[kind] = counts.ContainsKey(kind) ? counts[kind] + 1 : 1;
                }
                CollectionAssert.AreEquivalent(new Dictionary<int, int> { { 1, 15 }, { 2, 50 }, { 3, 25 }, { 5, 10 } },
                                               counts);
            }
            GameFlowController.InitPickupBag();
            for (int i = 0; i < 20; ++i)
                Assert.AreEqual(1, GameFlowController.pickupBag.Next());
        }

        [Test]
        public void ReportsPutNumbersIntoTheirBands()
        {
            var minutes = new[] { new { t = 0f, label = GameLiterals.ZeroLabel },
                                  new { t = 0.01f, label = "1" },
                                  new { t = 60f, label = "1" },
                                  new { t = 60.5f, label = "2" },
                                  new { t = 479.9f, label = "8" },
                                  new { t = 540f, label = GameLiterals.MinuteLabel9 },
                                  new { t = 600f, label = "10" },
                                  new { t = 600.5f, label = GameLiterals.OverTenMinutesLabel },
                                  new { t = -1f, label = GameLiterals.OverTenMinutesLabel } };
            foreach (var c in minutes)
                Assert.AreEqual(c.label, GameFlowController.MinuteLabel(c.t), "t = " + c.t);
            var amounts = new[] { new { v = 0, band = GameLiterals.ZeroLabel }, new { v = 1, band = "band_1" },
                                  new { v = 7500, band = "band_1" }, new { v = 7501, band = "band_2" },
                                  new { v = 30001, band = "band_5" }, new { v = 200000, band = "band_8" },
                                  new { v = 200001, band = "band_9" }, new { v = -5, band = "band_9" } };
            foreach (var c in amounts)
                Assert.AreEqual(c.band, GameFlowController.AmountLabel(c.v), "v = " + c.v);
            CollectionAssert.AreEqual(new[] { "0", "1", "3", GameLiterals.ManyItemsLabel, GameLiterals.ManyItemsLabel },
                                      new[] { 0, 1, 3, 4, -1 }.Select(GameFlowController.ItemCountLabel).ToArray());
            CollectionAssert.AreEqual(new[] { GameLiterals.LaterAttemptLabel, GameLiterals.FirstAttemptLabel,
                                              GameLiterals.FifthAttemptLabel, GameLiterals.LaterAttemptLabel },
                                      new[] { 0, 1, 5, 6 }.Select(GameFlowController.AttemptLabel).ToArray());
            // The money display names its digit textures by the same texts.
            Assert.AreEqual("0", GameLiterals.ZeroLabel);
            Assert.AreEqual("9", GameLiterals.MinuteLabel9);
        }

        [Test]
        public void TheResultsPanelRanksScoresAndShowsMinutesAndSeconds()
        {
            CollectionAssert.AreEqual(
                new[] { 1, 1, 2, 2, 3, 4 },
                new[] { 0, 99999, 100000, 199999, 299999, 300000 }.Select(ResultsPanel.RankOf).ToArray());
            Assert.AreEqual(GameLiterals.TimePrefix + "2:05", ResultsPanel.TimeText(125.9f));
            Assert.AreEqual(GameLiterals.TimePrefix + "0:00", ResultsPanel.TimeText(0.99f));
            Assert.AreEqual(GameLiterals.TimePrefix + "61:01", ResultsPanel.TimeText(3661f));
        }

        [Test]
        public void TheUnitSpawnerDropsNothingWhileDisabled()
        {
            GameObject holder = Made("Spawner", Vector3.zero);
            UnitSpawner spawner = holder.AddComponent<UnitSpawner>();
            GameObject template = Made("Bonus Template", Vector3.zero);
            spawner.unitPrefab1 = spawner.unitPrefab2 = spawner.unitPrefab3 = spawner.unitPrefab4 = template;
            spawner.DisableSpawning();
            Assert.IsFalse(spawner.IsSpawningEnabled());
            Assert.IsNull(spawner.SpawnUnit1(true, Vector3.one, 0));
            Assert.IsNull(spawner.SpawnUnit2(true, Vector3.one, 0));
            Assert.IsNull(spawner.SpawnUnit3(true, Vector3.one, 0));
            Assert.IsNull(spawner.SpawnUnit4(true, Vector3.one, 0));
            spawner.EnableSpawning();
            GameObject unit = spawner.SpawnUnit4(true, new Vector3(1, 2, 3), 0);
            made.Add(unit);
            Assert.AreEqual(new Vector3(1, 2 + GameSettings.DropHeight, 3), unit.transform.position);
            Assert.AreEqual(Quaternion.identity, unit.transform.rotation);
        }
    }
}
