// The level statistics on the generated test scenes: reward reports by kind, supply pickups,
// the charge selection and its label, the start ranks and marks; and what still works without a
// controller object.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Missions
{
    [TestFixture]
    public class LevelStatsTests
    {
        SquadController squad;
        HintPopup popup;

        [TestFixtureSetUp]
        public void OpenTheHud()
        {
            if (!EngineHost.hasBundle) return;
            MissionScenes.Open(MissionScenes.StatsHud);
            squad = GameObject.FindGameObjectWithTag(GameLiterals.ControllerTag).GetComponent<SquadController>();
            popup = squad.GetComponent<HintPopup>();
        }

        [SetUp]
        public void Clear()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the scenes are the bundle's");
            LevelStats.Reset();
            SceneNavigator.TutorialActive = false;
            PlayerMoney.Money = 0;
            LevelSessionFlags.SupplyTotal = 0;
        }

        [Test]
        public void TheTriggerFoundTheControllerWhenTheSceneStarted()
        {
            Assert.AreSame(squad.gameObject, LevelStats.HudObject);
            Assert.AreSame(squad, LevelStats.Squad);
            Assert.AreSame(squad.GetComponent<EarningsPopupRelay>(), LevelStats.RewardPopup);
        }

        [Test]
        public void EachKindCountsGroupsShowsAndPaysAsItsRowSays()
        {
            var rows = new[] {
                new { kind = -1, counted = 0, group = 0, popup = false },
                new { kind = 0, counted = 1, group = 4, popup = true },
                new { kind = 5, counted = 1, group = 1, popup = true },
                new { kind = 10, counted = 1, group = 3, popup = true },
                new { kind = 14, counted = 0, group = 0, popup = false },
                new { kind = 17, counted = 0, group = 0, popup = false },
                new { kind = 24, counted = 0, group = 0, popup = true },
                new { kind = 30, counted = 1, group = 5, popup = true },
                new { kind = 31, counted = 0, group = 0, popup = false },
            };
            foreach (var row in rows)
            {
                LevelStats.Reset();
                PlayerMoney.Money = 100;
                LevelScore.Score = 10;
                int placed = popup.placedCount;
                LevelStats.Add(50, new Vector3(1, 2, 3), 4f, row.kind);
                string what = "kind " + row.kind;
                Assert.AreEqual(row.counted, LevelStats.GetCount(row.kind), what);
                Assert.AreEqual(row.group, LevelStats.GroupOf(row.kind), what);
                Assert.AreEqual(row.counted, Enumerable.Range(1, 5).Sum(g => LevelStats.CountGroup(g)),
                                what + ": group totals");
                Assert.AreEqual(150, PlayerMoney.Money, what + ": every kind pays");
                Assert.AreEqual(50, LevelStats.MoneyEarned, what);
                Assert.AreEqual(60, LevelScore.Score, what + ": every kind adds to the score");
                Assert.AreEqual(row.popup ? placed + 1 : placed, popup.placedCount, what + ": popup");
                if (row.popup)
                {
                    Assert.AreEqual(EarningsPopupRelay.EarningMessageKind, popup.lastPlaced.kind);
                    Assert.AreEqual(row.kind, popup.lastPlaced.valueKind);
                    Assert.AreEqual(50, popup.lastPlaced.amount);
                    Assert.AreEqual(new Vector3(1, 2, 3), popup.lastPlaced.position);
                }
            }
            LevelStats.Reset();
            LevelStats.Add(7, Vector3.zero, 0f, 5);
            LevelStats.Add(7, Vector3.zero, 0f, 6);
            Assert.AreEqual(2, LevelStats.CountGroup1());
            Assert.AreEqual(GameSettings.GetReward(5) + GameSettings.GetReward(6), LevelStats.ValueGroup1(),
                            "value by the reward, not the amount");
            Assert.AreEqual(LevelStats.ValueGroup1(), LevelStats.TotalValue());
        }

        [Test]
        public void TheTenthRepeatedEventEarnsItsAchievementOutsideTheTutorialOnly()
        {
            GameCenterController.achievementStates[7] = GameCenterController.AchievementState.Locked;
            GameCenterController.repeatedEventCount = 0;
            SceneNavigator.TutorialActive = true;
            for (int i = 0; i < 12; i++)
                LevelStats.Add(1, Vector3.zero, 0f, 10);
            Assert.AreEqual(0, GameCenterController.repeatedEventCount);
            Assert.IsFalse(GameCenterController.IsUnlocked(7), "no step counts in the tutorial");
            Assert.AreEqual(12, LevelStats.GetCount(10), "the level's counter does");
            SceneNavigator.TutorialActive = false;
            for (int i = 0; i < 9; i++)
                LevelStats.Add(1, Vector3.zero, 0f, 10);
            Assert.IsFalse(GameCenterController.IsUnlocked(7));
            LevelStats.Add(1, Vector3.zero, 0f, 10);
            Assert.IsTrue(GameCenterController.IsUnlocked(7), "the tenth");
            Assert.AreEqual(22, LevelStats.GetCount(10));
        }

        // The relay keeps the popup it found: each earning must still reach the popup a look-up
        // on the controller object finds at that moment (none once the object is gone), through
        // a second popup behind the first, a disable, removals at once and at the frame's end,
        // and a new controller object.
        [Test]
        public void EachEarningReachesThePopupALookUpFindsAtThatMoment()
        {
            GameObject first = new GameObject("Relay Host A");
            GameObject second = new GameObject("Relay Host B");
            EarningsPopupRelay relay = new GameObject("Relay Under Test").AddComponent<EarningsPopupRelay>();
            var popups = new System.Collections.Generic.List<HintPopup>();
            System.Func<GameObject, HintPopup> add = host => {
                HintPopup added = host.AddComponent<HintPopup>();
                popups.Add(added);
                return added;
            };
            try
            {
                EngineHost.StepFrames(1);  // the relay's start looked for the tagged controller
                relay.controllerObject = first;
                HintPopup front = add(first);
                var steps = new[] {
                    new { what = "the first look-up", step = (System.Action)(() => { }) },
                    new { what = "remembered", step = (System.Action)(() => { }) },
                    new { what = "a second popup behind", step = (System.Action)(() => add(first)) },
                    new { what = "the front one disabled", step = (System.Action)(() => front.enabled = false) },
                    new { what = "the front one removed",
                          step = (System.Action)(() => Object.DestroyImmediate(front)) },
                    new { what = "a target without a popup",
                          step = (System.Action)(() => relay.controllerObject = second) },
                    new { what = "a popup added there", step = (System.Action)(() => add(second)) },
                    new { what = "its removal asked for",
                          step = (System.Action)(() => Object.Destroy(second.GetComponent<HintPopup>())) },
                    new { what = "its removal done", step = (System.Action)(() => EngineHost.StepFrames(1)) },
                    new { what = "the first target again",
                          step = (System.Action)(() => relay.controllerObject = first) },
                    new { what = "the target destroyed", step = (System.Action)(() => {
                        Object.Destroy(first);
                        EngineHost.StepFrames(1);
                    }) },
                };
                for (int i = 0; i < steps.Length; i++)
                {
                    steps[i].step();
                    GameObject host = relay.controllerObject;
                    HintPopup expected = host != null ? host.GetComponent<HintPopup>() : null;
                    int[] before = popups.Select(p => p.placedCount).ToArray();
                    relay.ShowEarning(100 + i, new Vector3(i, 0, 0), 5);
                    for (int k = 0; k < popups.Count; k++)
                    {
                        bool reached = (object)popups[k] == (object)expected;
                        Assert.AreEqual(before[k] + (reached ? 1 : 0), popups[k].placedCount,
                                        steps[i].what + ": popup " + k);
                        if (reached) Assert.AreEqual(100 + i, popups[k].lastPlaced.amount, steps[i].what);
                    }
                }
            }
            finally
            {
                Object.DestroyImmediate(relay.gameObject);
                if (first != null) Object.DestroyImmediate(first);
                if (second != null) Object.DestroyImmediate(second);
            }
        }

        [Test]
        public void SuppliesCountIntoTheLevelsTotalsButNotTheMoney()
        {
            PlayerMoney.Money = 40;
            int placed = popup.placedCount;
            LevelStats.AddSupply(20, new Vector3(0, 1, 0), 0f, 2);
            Assert.AreEqual(1, LevelStats.GetSupplyCount(2));
            Assert.AreEqual(20, LevelStats.SupplyMoneyEarned);
            Assert.AreEqual(20, LevelSessionFlags.SupplyTotal);
            Assert.AreEqual(40, PlayerMoney.Money);
            Assert.AreEqual(0, LevelStats.MoneyEarned);
            Assert.AreEqual(placed + 1, popup.placedCount);
            Assert.AreEqual(LevelStats.SupplyPopupKind, popup.lastPlaced.valueKind, "always the supply kind");

            LevelStats.AddSupply(5, Vector3.zero, 0f, 7);
            Assert.AreEqual(placed + 1, popup.placedCount, "an unknown supply shows nothing");
            Assert.AreEqual(25, LevelStats.SupplyMoneyEarned);
            Assert.AreEqual(25, LevelSessionFlags.SupplyTotal);
            Assert.AreEqual(1, Enumerable.Range(0, 5).Sum(k => LevelStats.GetSupplyCount(k)));
        }

        static void SetCharges(int a, int b, int c)
        {
            LevelStats.ChargeCounts[0] = a;
            LevelStats.ChargeCounts[1] = b;
            LevelStats.ChargeCounts[2] = c;
        }

        [Test]
        public void ChargesMoveTheSelectionAndItsLabel()
        {
            SetCharges(0, 2, 0);
            squad.selected = SpecialWeapon.Launched;
            squad.chargeLabel = "kept";
            Assert.IsTrue(LevelStats.UseCharge(1));
            Assert.AreEqual(SpecialWeapon.Launched, squad.selected);
            Assert.AreEqual("kept", squad.chargeLabel, "the label changes with the selection only");
            Assert.IsTrue(LevelStats.UseCharge(1));
            Assert.AreEqual(SpecialWeapon.None, squad.selected);
            Assert.AreEqual("No charges", squad.chargeLabel);
            Assert.IsFalse(LevelStats.UseCharge(1));
            Assert.AreEqual(new[] { 0, 0, 0 }, LevelStats.ChargeCounts);

            SetCharges(1, 0, 3);
            squad.selected = SpecialWeapon.Thrown;
            Assert.IsTrue(LevelStats.UseCharge(0));
            Assert.AreEqual(SpecialWeapon.Barrage, squad.selected);
            Assert.AreEqual("Barrage" + GameLiterals.ChargeLabelSeparator + "3" + GameLiterals.ChargeLabelClosing,
                            squad.chargeLabel);

            SetCharges(0, 0, 0);
            squad.selected = SpecialWeapon.None;
            LevelStats.AddCharges(0, 2);
            Assert.AreEqual(SpecialWeapon.Thrown, squad.selected, "none selected: the new type");
            Assert.AreEqual("Thrown" + GameLiterals.ChargeLabelSeparator + "2" + GameLiterals.ChargeLabelClosing,
                            squad.chargeLabel);
            LevelStats.AddCharges(2, 12);
            Assert.AreEqual(SpecialWeapon.Thrown, squad.selected, "another type keeps the selection");
            StringAssert.StartsWith("Thrown", squad.chargeLabel);
            LevelStats.AddCharges(0, 1);
            Assert.AreEqual("Thrown" + GameLiterals.ChargeLabelSeparator + "3" + GameLiterals.ChargeLabelClosing,
                            squad.chargeLabel);
        }

        [Test]
        public void SeveralChargeTypesNeedTwoTypesWithCharges()
        {
            var rows =
                new[] { new[] { 0, 0, 5 }, new[] { 1, 0, 5 }, new[] { 0, 0, 0 }, new[] { 2, 2, 2 }, new[] { 0, 3, 0 } };
            bool[] expected = { false, true, false, true, false };
            for (int i = 0; i < rows.Length; i++)
            {
                SetCharges(rows[i][0], rows[i][1], rows[i][2]);
                Assert.AreEqual(expected[i], LevelStats.HasSeveralChargeTypes(),
                                string.Join(",", rows[i].Select(n => n.ToString()).ToArray()));
            }
            SetCharges(0, 0, 0);
        }

        [Test]
        public void ResetKeepsTheDirectStartAndEmptiesRanksAndMarks()
        {
            SoldierStorage.SoldierData[] saved = SoldierStorage.Roster;
            SoldierStorage.SoldierData[] roster = new SoldierStorage.SoldierData[3];
            roster[0].experience = 0f;
            roster[1].experience = 2000f;
            roster[2].experience = 100000f;
            SoldierStorage.Roster = roster;
            LevelStats.RecordStartRanks();
            SoldierStorage.Roster = saved;
            CollectionAssert.AreEqual(
                new[] { (SoldierRank)0, (SoldierRank)1, (SoldierRank)SoldierStorage.RankFromExperience(100000f) },
                LevelStats.GetStartRanks());
            LevelStats.SetMarkedIds(new[] { 4, 9, 4 });
            Assert.IsTrue(LevelStats.IsMarked(9) && LevelStats.IsMarked(4));
            Assert.IsFalse(LevelStats.IsMarked(5));
            LevelStats.DirectStart = 0;
            LevelStats.SetSelectedMission(3);
            LevelStats.BonusAwarded = true;
            LevelStats.Reset();
            Assert.AreEqual(0, LevelStats.DirectStart, "kept");
            Assert.AreEqual(0, LevelStats.GetStartRanks().Length);
            Assert.IsFalse(LevelStats.IsMarked(9) || LevelStats.IsMarked(4));
            Assert.AreEqual(0, LevelStats.GetSelectedMission());
            Assert.IsFalse(LevelStats.BonusAwarded);
            Assert.AreSame(squad, LevelStats.Squad, "the cached components stay");
            LevelStats.DirectStart = 1;
        }

        [Test]
        public void Z_WithoutAControllerCountingAndMoneyWorkButNothingShows()
        {
            MissionScenes.Open(MissionScenes.StatsNoHud);
            Assert.IsTrue(LevelStats.HudObject == null);
            Assert.IsTrue(LevelStats.RewardPopup == null && LevelStats.Squad == null, "gone with their scene");
            PlayerMoney.Money = 0;
            LevelStats.Add(30, Vector3.zero, 0f, 0);
            LevelStats.AddSupply(5, Vector3.zero, 0f, 1);
            LevelStats.AddCharges(1, 1);
            Assert.IsTrue(LevelStats.UseCharge(1));
            Assert.AreEqual(1, LevelStats.GetCount(0));
            Assert.AreEqual(30, PlayerMoney.Money);
            Assert.AreEqual(1, LevelStats.GetSupplyCount(1));
            Assert.AreEqual(0, LevelStats.GetCharges(1));
        }
    }
}
