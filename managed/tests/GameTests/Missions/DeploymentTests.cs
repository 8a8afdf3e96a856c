// The squad deployment on the Deployment scene: a deployer with seven points 10 apart on x, the
// soldier and specialist prefabs, a mission and the level's descriptor. Each case sets up the
// roster and the inventory before the scene's first frame, then lets the deployer run in it.
using System;
using System.Diagnostics;
using System.Globalization;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using ItemType = PlayerPurchasedStuff.ItemType;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class DeploymentTests
    {
        const string Scene = "Deployment";

        [SetUp]
        public void CleanState()
        {
            PlayerPurchasedStuff.Init();
            ItemPriceList.Build();
            PlayerPurchasedStuff.ClearMissionItems();
            SoldierStorage.Roster = null;
            LevelStats.Reset();
            LevelStats.DirectStart = 0;
            LevelStats.SelectedMission = 0;
            GameSettings.SetTrainingBonuses(GameSettings.TrainingLevel0);
        }

        [TearDown]
        public void ResetState()
        {
            PlayerPurchasedStuff.ClearMissionItems();
            SoldierStorage.Roster = null;
            LevelStats.Reset();
            LevelStats.DirectStart = 1;
            LevelStats.MissionRunning = false;
            LevelStats.SquadDeployed = false;
            GameSettings.SetTrainingBonuses(GameSettings.TrainingLevel0);
        }

        static SquadDeployer LoadScene()
        {
            Assert.IsTrue(EngineHost.LoadLevel(Scene));
            return GameObject.Find("Squad Deployer").GetComponent<SquadDeployer>();
        }

        // The deployment in the scene's first frame.
        static GameObject[] DeployAtOnce(Action beforeFirstFrame = null)
        {
            SquadDeployer deployer = LoadScene();
            deployer.DelayedStart = false;
            if (beforeFirstFrame != null) beforeFirstFrame();
            EngineHost.StepFrames(1);
            Assert.IsNull(GameObject.Find("Squad Deployer"), "the deployer is gone");
            Assert.IsTrue(LevelStats.MissionRunning);
            return Squad();
        }

        static GameObject[] Squad()
        {
            return GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag)
                .OrderBy(o => o.transform.position.x)
                .ToArray();
        }

        static SoldierStorage.SoldierData Record(int id, float experience, float health, int look)
        {
            SoldierStorage.SoldierData record = new SoldierStorage.SoldierData();
            record.id = id;
            record.name = "Soldier " + id;
            record.experience = experience;
            record.burstSize = 3 + id;
            record.shotInterval = 0.5f + id * 0.01f;
            record.health = health;
            record.look = look;
            return record;
        }

        static SoldierStorage.SoldierData[] Roster(int count)
        {
            return Enumerable.Range(1, count).Select(i => Record(i, 2500f * i, 40f, 1 + i % 2)).ToArray();
        }

        static float StateSpeed(GameObject unit)
        {
            return unit.animation[GameLiterals.SquadAnimationState].speed;
        }

        [Test]
        public void ADelayedDeploymentComesSevenSecondsAfterTheStart()
        {
            if (!EngineHost.hasBundle) return;
            LevelStats.DirectStart = 1;  // entered directly: level 4's default squad of one
            LoadScene();
            EngineHost.StepFrames(1);
            float start = Time.time;
            while (GameObject.Find("Squad Deployer") != null)
            {
                Assert.Less(Time.time - start, 8f, "the deployment never came");
                Assert.IsFalse(LevelStats.MissionRunning);
                Assert.IsFalse(LevelStats.SquadDeployed);
                EngineHost.StepFrames(1);
            }
            Assert.AreEqual(7.0f, Time.time - start, 1 / 30f + 0.001f);
            GameObject[] squad = Squad();
            Assert.AreEqual(1, squad.Length);
            Assert.AreEqual(Vector3.zero, squad[0].transform.position);
            Assert.IsTrue(LevelStats.MissionRunning);
            Assert.IsTrue(LevelStats.SquadDeployed);
            BattleCamera camera = Camera.main.GetComponent<BattleCamera>();
            Assert.IsTrue(camera.hasSquadTarget);
            Assert.AreEqual(squad[0].transform, camera.focus);
            EnemyUnit enemy = GameObject.Find("Enemy").GetComponent<EnemyUnit>();
            CollectionAssert.AreEqual(squad, enemy.targets);
            CollectionAssert.AreEqual(squad, GameObject.Find("Weapon").GetComponent<TurretBase>().targets);
        }

        // Two of type 1 and one of type 4: the type-4 specialist first, at point 0, the two type-1
        // ones at 1 and 2, the roster from point 3 on; three charges of command 2 each.
        [Test]
        public void BSpecialistsComeFirstInTheirOrderThenTheRoster()
        {
            if (!EngineHost.hasBundle) return;
            GameObject[] squad = DeployAtOnce(() =>
            {
                PlayerPurchasedStuff.Counts[ItemType.SpecialUnitA] = 2;
                PlayerPurchasedStuff.Counts[ItemType.SpecialUnitD] = 1;
                SoldierStorage.Roster = Roster(3);
            });
            CollectionAssert.AreEqual(new[] { "Specialist4(Clone)", "Specialist1(Clone)", "Specialist1(Clone)",
                                              "Soldier(Clone)", "Soldier(Clone)", "Soldier(Clone)" },
                                      squad.Select(o => o.name).ToArray());
            CollectionAssert.AreEqual(new[] { 0f, 10f, 20f, 30f, 40f, 50f },
                                      squad.Select(o => o.transform.position.x).ToArray());
            CollectionAssert.AreEqual(new[] { 0, 0, 6 }, LevelStats.ChargeCounts);
            // The squad state: specialists 0.14 slower, roster soldier 1 0.07 slower, 2 0.07 faster.
            Assert.AreEqual(1f - 0.14f, StateSpeed(squad[1]), 1e-6f);
            Assert.AreEqual(1f, StateSpeed(squad[3]), 1e-6f);
            Assert.AreEqual(1f - 0.07f, StateSpeed(squad[4]), 1e-6f);
            Assert.AreEqual(1f + 0.07f, StateSpeed(squad[5]), 1e-6f);
        }

        [Test]
        public void CTheOtherSpecialistsBringTheirChargesAndTheVeteranHisName()
        {
            if (!EngineHost.hasBundle) return;
            GameObject[] squad = DeployAtOnce(() =>
            {
                PlayerPurchasedStuff.Counts[ItemType.SpecialUnitB] = 1;
                PlayerPurchasedStuff.Counts[ItemType.SpecialUnitC] = 1;
                PlayerPurchasedStuff.Counts[ItemType.SpecialUnitE] = 1;
            });
            CollectionAssert.AreEqual(new[] { "Specialist3(Clone)",
                                              "Specialist20(Clone)" + GameLiterals.SpecialistNameSuffix,
                                              "Specialist2(Clone)" },
                                      squad.Select(o => o.name).ToArray());
            CollectionAssert.AreEqual(new[] { 3, 3, 0 }, LevelStats.ChargeCounts);
        }

        // At most five of the roster, each with its record's values, skin and identity.
        [Test]
        public void DFiveRosterSoldiersComeWithTheirRecords()
        {
            if (!EngineHost.hasBundle) return;
            GameObject[] squad = DeployAtOnce(() => SoldierStorage.Roster = Roster(7));
            Assert.AreEqual(5, squad.Length);
            for (int i = 0; i < 5; i++)
            {
                SoldierStorage.SoldierData record = SoldierStorage.Roster[i];
                UnitBase unit = squad[i].GetComponent<UnitBase>();
                Assert.AreEqual(record.burstSize, unit.burstSize);
                Assert.AreEqual(record.shotInterval, unit.shotInterval);
                Assert.AreEqual(record.health, squad[i].GetComponent<UnitHealth>().Maximum);
                SoldierIdentity identity = squad[i].GetComponent<SoldierIdentity>();
                Assert.AreEqual(record.id, identity.soldierId);
                Assert.AreEqual(record.experience, identity.experience);
                Assert.AreEqual(SoldierStorage.RankFromExperience(record.experience), identity.rank);
                Material[] materials = squad[i].transform.Find(GameLiterals.BodyChildPath).renderer.materials;
                Assert.AreEqual("Skin" + record.look, materials[1].mainTexture.name, "the marked material");
                Assert.AreEqual("SkinTwo", materials[0].mainTexture.name, "an unmarked material keeps its texture");
            }
        }

        // Health: the record's, times the training bonus, plus the mission modifier, plus the
        // item bonus, each step rounded to single precision as python's struct rounds it.
        [Test]
        public void EHealthFollowsTheBonusChainInSinglePrecision()
        {
            if (!EngineHost.hasBundle) return;
            GameObject[] squad = DeployAtOnce(() =>
            {
                SoldierStorage.Roster = new[] { Record(1, 0f, 100f, 1), Record(2, 0f, 37.3f, 2) };
                GameSettings.TrainingHealthBonus = 0.2f;
                LevelStats.SelectedMission = 1;
                PlayerPurchasedStuff.Counts[ItemType.EquipmentD] = 1;
                PlayerPurchasedStuff.Counts[ItemType.EquipmentE] = 1;
            });
            float modifier = SoldierStorage.GetModifier(GameLiterals.RookieRank, 1);
            float items = PlayerPurchasedStuff.GetEquipmentBonus(5);
            string[] expected = SingleChain(new[] { 100f, 37.3f }, 0.2f, modifier, items);
            for (int i = 0; i < 2; i++)
            {
                UnitHealth health = squad[i].GetComponent<UnitHealth>();
                Assert.AreEqual(expected[i], Bits(health.Maximum), "soldier " + i);
                Assert.AreEqual(health.Maximum, health.Current);
            }
            Assert.AreEqual(Bits(128f), SingleChain(new[] { 100f }, 0.2f, -2f, 10f)[0], "the chain 100, 120, 118, 128");
        }

        static string Bits(float value)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(value), 0).ToString("x8");
        }

        static string Literal(float value)
        {
            return "struct.unpack('<f', bytes.fromhex('" +
                   BitConverter.ToString(BitConverter.GetBytes(value)).Replace("-", "") + "'))[0]";
        }

        // python3 rounding after each step: h × (1 + t), + m, + b.
        static string[] SingleChain(float[] healths, float training, float modifier, float items)
        {
            string script = "import struct\nf=lambda x: struct.unpack('<f', struct.pack('<f', x))[0]\n" +
                            "t=" + Literal(training) + "\nm=" + Literal(modifier) + "\nb=" + Literal(items) + "\n" +
                            "for h in [" + string.Join(",", healths.Select(Literal).ToArray()) + "]:\n" +
                            "  v=f(f(h)*f(1+t))\n  v=f(v+m)\n  v=f(v+b)\n  print(struct.pack('<f', v)[::-1].hex())\n";
            ProcessStartInfo start =
                new ProcessStartInfo("/usr/bin/python3", "-c \"" + script.Replace("\"", "\\\"") + "\"");
            start.UseShellExecute = false;
            start.RedirectStandardOutput = true;
            using (Process process = Process.Start(start))
            {
                string output = process.StandardOutput.ReadToEnd();
                process.WaitForExit();
                Assert.AreEqual(0, process.ExitCode);
                return output.Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries);
            }
        }

        // Entered directly, the level's default squad from point 0 again, besides the roster.
        [Test]
        public void FADirectStartPlacesTheLevelsDefaultSquad()
        {
            if (!EngineHost.hasBundle) return;
            int[][] cases = { new[] { 4, 1 }, new[] { 18, 1 }, new[] { 3, 3 }, new[] { 0, 5 }, new[] { -1, 5 } };
            foreach (int[] c in cases)
            {
                LevelStats.DirectStart = 1;
                GameObject[] squad = DeployAtOnce(() =>
                {
                    GameObject level = GameObject.Find("Level");
                    if (c[0] < 0) Object.DestroyImmediate(level);
                    else level.GetComponent<LevelDescriptor>().levelNumber = c[0];
                });
                Assert.AreEqual(c[1], squad.Length, "level " + c[0]);
                for (int j = 0; j < squad.Length; j++)
                    Assert.AreEqual(10f * j, squad[j].transform.position.x, "level " + c[0]);
            }
        }

        // The mission is told the owned items' prices; without a mission the deployment goes on.
        [Test]
        public void GTheItemsAreReportedToTheMissionWhenThereIsOne()
        {
            if (!EngineHost.hasBundle) return;
            MissionController mission = null;
            DeployAtOnce(() =>
            {
                PlayerPurchasedStuff.Counts[ItemType.SpecialUnitA] = 1;
                PlayerPurchasedStuff.Counts[ItemType.EquipmentD] = 1;
                mission = GameObject.Find(GameLiterals.MissionObjectName).GetComponent<MissionController>();
            });
            int expected = ItemPriceList.GetPrice(GameLiterals.SpecialUnitAItem) +
                           ItemPriceList.GetPrice(GameLiterals.EquipmentDItem);
            Assert.AreEqual(expected, mission.Stats[GameLiterals.FirstAmountKey]);
            Assert.AreEqual(expected, mission.Stats[GameLiterals.AmountTotalKey]);

            GameObject[] squad = DeployAtOnce(() =>
            {
                PlayerPurchasedStuff.Counts[ItemType.SpecialUnitA] = 1;
                Object.DestroyImmediate(GameObject.Find(GameLiterals.MissionObjectName));
            });
            Assert.AreEqual(1, squad.Length);
        }

        // More units than points: the later ones share the points from the first on, with one
        // warning, and the mission still starts.
        [Test]
        public void HUnitsBeyondThePointsShareThemAndTheMissionStarts()
        {
            if (!EngineHost.hasBundle) return;
            EngineHost.ClearLog();
            GameObject[] squad = DeployAtOnce(() =>
            {
                PlayerPurchasedStuff.Counts[ItemType.SpecialUnitA] = 2;
                PlayerPurchasedStuff.Counts[ItemType.SpecialUnitB] = 1;
                SoldierStorage.Roster = Roster(5);
            });
            Assert.AreEqual(8, squad.Length);
            Assert.AreEqual(2, squad.Count(o => o.transform.position.x == 0f), "the eighth unit on point 0");
            Assert.AreEqual(1, MissionScenes.CountInLog("units share points"));
        }

        // A damaged save's count of one specialist is cut to a squad's worth, with one warning.
        [Test]
        public void ISavedSpecialistCountsAreBoundedToASquad()
        {
            if (!EngineHost.hasBundle) return;
            EngineHost.ClearLog();
            GameObject[] squad = DeployAtOnce(() => { PlayerPurchasedStuff.Counts[ItemType.SpecialUnitA] = 100000; });
            Assert.AreEqual(SquadDeployer.MaxSpecialistsPerType, squad.Length);
            Assert.AreEqual(1, MissionScenes.CountInLog("found 100000 specialists of type SpecialUnitA: it deploys 5"));
            Assert.AreEqual(new[] { 0, 0, 3 * SquadDeployer.MaxSpecialistsPerType }, LevelStats.ChargeCounts);
        }

        [Test]
        public void LevelTableFillWritesTheThirtySizesEveryTime()
        {
            int[] expected = { 2, 2, 3, 1, 3, 2, 3, 2, 3, 2, 3, 3, 3, 2, 3,
                               2, 2, 1, 3, 2, 3, 3, 1, 3, 3, 3, 3, 3, 2, 3 };
            Assert.AreEqual(30, LevelTable.LevelCount);
            LevelTable.Fill();
            CollectionAssert.AreEqual(expected, LevelTable.SquadSizes);
            LevelTable.SquadSizes[3] = 9;
            LevelTable.Fill();
            CollectionAssert.AreEqual(expected, LevelTable.SquadSizes);
        }
    }
}
