// The soldier power: the shooting simulation against the figures it must give and against numpy's
// float32 recomputation of 1000 random records, the best reachable values, the squad's power and
// health with one count per special type, and previews that leave the roster, reserve, inventory
// and training bonuses as they were.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Combat
{
    [TestFixture]
    public class PowerTests
    {
        CalcMaxProperties calc;
        readonly List<GameObject> made = new List<GameObject>();

        GameObject Template(string name, int burst, float interval, float factor, float health)
        {
            GameObject o = new GameObject(name);
            made.Add(o);
            UnitHealth h = o.AddComponent<UnitHealth>();
            h.Current = health;
            UnitBase unit = o.AddComponent<UnitBase>();
            unit.burstSize = burst;
            unit.shotInterval = interval;
            unit.spareTuning = factor;
            o.active = false;
            return o;
        }

        [TestFixtureSetUp]
        public void MakeTemplates()
        {
            PlayerPurchasedStuff.Init();
            GameObject host = new GameObject("Power");
            made.Add(host);
            host.active = false;
            calc = host.AddComponent<CalcMaxProperties>();
            calc.soldierPrefab = Template("Soldier", 1, 1, 1, 10);
            calc.specialPrefabA = Template("SpecialA", 2, 0.8f, 1, 30);
            calc.specialPrefabD = Template("SpecialD", 1, 0.5f, 1, 20);
            calc.specialPrefabC = Template("SpecialC", 6, 0.3f, 1, 50);
            calc.specialPrefabE = Template("SpecialE", 3, 1.0f, 1, 40);
            calc.specialPrefabB = Template("SpecialB", 1, 2.0f, 1, 10);
            GameObject shot = new GameObject("Shot");
            made.Add(shot);
            shot.AddComponent<Projectile>().damage = 1;
            calc.projectilePrefab = shot;
        }

        [TestFixtureTearDown]
        public void RemoveTemplates()
        {
            foreach (GameObject o in made) UnityDestroy(o);
            SoldierStorage.Roster = null;
            SoldierStorage.Reserve.Clear();
            foreach (var type in PlayerPurchasedStuff.Counts.Keys.ToList()) PlayerPurchasedStuff.Counts[type] = 0;
            PlayerPurchasedStuff.SpecialsHeld = 0;
            CalcMaxProperties.ApplyTrainingLevel(PlayerPurchasedStuff.ItemType.BaseItem);
        }

        static void UnityDestroy(GameObject o)
        {
            if (o != null) KorvaEngine.Object.Destroy(o);
        }

        static CalcMaxProperties.SoldierPower Record(float interval, float burst, float damage, float factor)
        {
            CalcMaxProperties.SoldierPower r = new CalcMaxProperties.SoldierPower();
            r.shotInterval = interval;
            r.burstSize = burst;
            r.damage = damage;
            r.shotFactor = factor;
            return r;
        }

        [Test]
        public void TheSimulationGivesTheFiguresOfItsThreeRecords()
        {
            Assert.AreEqual(103.5f, CalcMaxProperties.Simulate(Record(0.8f, 2, 1, 1)), "69 shots");
            Assert.AreEqual(1395f, CalcMaxProperties.Simulate(Record(0.5f, 1, 10, 1)), "93 shots");
            Assert.AreEqual(279f, CalcMaxProperties.Simulate(Record(0.3f, 6, 1, 1)), "186 shots");
        }

        [Test]
        public void ARecordWithoutAPositiveIntervalCountsZeroWithOneError()
        {
            foreach (float interval in new[] { 0f, -1f, float.NaN })
            {
                EngineHost.ClearLog();
                Assert.AreEqual(0f, CalcMaxProperties.Simulate(Record(interval, 2, 1, 1)));
                string log = EngineHost.ReadLog();
                Assert.AreEqual(1, log.Split('\n').Count(l => l.Contains("is not positive")), log);
            }
        }

        static string Hex(float f)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(f), 0).ToString("x8");
        }

        [Test]
        public void TheSimulationAgreesBitForBitWithNumpysFloat32()
        {
            string script = Environment.GetEnvironmentVariable("KORVA_POWER_ORACLE");
            Assert.IsNotNull(script, "KORVA_POWER_ORACLE names power_oracle.py");
            System.Random random = new System.Random(139);
            var records = Enumerable.Range(0, 1000)
                              .Select(i => Record((float)(0.05 + random.NextDouble() * 2.5), random.Next(0, 12),
                                                  (float)(random.NextDouble() * 30), (float)(random.NextDouble() * 3)))
                              .ToArray();
            ProcessStartInfo start = new ProcessStartInfo("/usr/bin/python3", "\"" + script + "\"");
            start.UseShellExecute = false;
            start.RedirectStandardInput = true;
            start.RedirectStandardOutput = true;
            string[] answers;
            using (Process process = Process.Start(start))
            {
                foreach (var r in records)
                    process.StandardInput.WriteLine(string.Join(
                        " ", new[] { r.shotInterval, r.burstSize, r.damage, r.shotFactor }.Select(Hex).ToArray()));
                process.StandardInput.Close();
                answers =
                    process.StandardOutput.ReadToEnd().Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries);
                process.WaitForExit();
                Assert.AreEqual(0, process.ExitCode);
            }
            Assert.AreEqual(records.Length, answers.Length);
            for (int i = 0; i < records.Length; ++i)
                Assert.AreEqual(answers[i], Hex(CalcMaxProperties.Simulate(records[i])), "record " + i);
        }

        [Test]
        public void TheMaximaTakeTheTopRankWithTheBestBonusesAndTheBestSpecialUnit()
        {
            calc.ComputeMaxima();
            float burst, interval, health;
            SoldierStorage.GetTopRankValues(out burst, out interval, out health);
            CalcMaxProperties.SoldierPower best = Record(interval, burst, 1, 1);
            best.shotInterval = best.shotInterval * (1 + GameSettings.TrainingLevel7.shotInterval);
            best.shotInterval = best.shotInterval * (1 + GameSettings.EquipmentBonus1);
            best.shotFactor = best.shotFactor * (1 + GameSettings.TrainingLevel7.shotFactor);
            best.shotFactor = best.shotFactor * (1 + GameSettings.EquipmentBonus2);
            best.damage = best.damage * (1 + GameSettings.TrainingLevel7.damage);
            best.damage = best.damage * (1 + GameSettings.EquipmentBonus3);
            float bestHealth = health * (1 + GameSettings.TrainingLevel7.health);
            bestHealth = bestHealth + 0.25f;
            bestHealth = bestHealth + 0.25f;
            float p0 = CalcMaxProperties.Simulate(best);
            float special = 279f;  // the third template: 0.3 s, bursts of 6
            for (int n = 1; n <= 3; ++n)
            {
                Assert.AreEqual(p0 * n + special, calc.GetMaxPower(n), "power of " + n);
                Assert.AreEqual(bestHealth * n + 50f, calc.GetMaxHealth(n), "health of " + n);
            }
            Assert.AreEqual(calc.GetMaxPower(1), calc.GetMaxPower(0));
            Assert.AreEqual(calc.GetMaxPower(3), calc.GetMaxPower(7));
            Assert.AreEqual(calc.GetMaxHealth(3), calc.GetMaxHealth(9));
        }

        static SoldierStorage.SoldierData Soldier(int id, float experience)
        {
            SoldierStorage.SoldierData s = new SoldierStorage.SoldierData();
            s.id = id;
            s.experience = experience;
            SoldierStorage.ApplyRankValues(ref s);
            return s;
        }

        [Test]
        public void TheSquadCountsEachHeldSpecialTypeOnceAndPreviewsLeaveEverythingAsItWas()
        {
            SoldierStorage.Roster = new SoldierStorage.SoldierData[0];
            Assert.AreEqual(new[] { 0f, 0f }, new[] { calc.GetSquadPower(), calc.GetSquadHealth() }, "an empty squad");
            Assert.AreEqual(0f, calc.PreviewSquadPower(PlayerPurchasedStuff.ItemType.BaseItem));

            SoldierStorage.Roster = new[] { Soldier(1, 0), Soldier(2, 0) };
            SoldierStorage.Reserve.Clear();
            SoldierStorage.Reserve.Add(Soldier(3, 0));
            float two = calc.GetSquadPower();
            PlayerPurchasedStuff.AddItems(PlayerPurchasedStuff.ItemType.SpecialUnitD, 2);
            Assert.AreEqual(two + 139.5f, calc.GetSquadPower(), "two of the kind count once");
            Assert.AreEqual(calc.GetSquadPower(), calc.PreviewSquadPower(PlayerPurchasedStuff.ItemType.SpecialUnitD),
                            "a held type adds nothing");
            PlayerPurchasedStuff.AddItems(PlayerPurchasedStuff.ItemType.SpecialUnitD, -2);
            PlayerPurchasedStuff.SpecialsHeld = 0;

            PlayerPurchasedStuff.AddOne(PlayerPurchasedStuff.ItemType.Training1);
            PlayerPurchasedStuff.AddOne(PlayerPurchasedStuff.ItemType.Training2);
            var roster = SoldierStorage.Roster.ToArray();
            var reserve = SoldierStorage.Reserve.ToArray();
            float health = calc.GetSquadHealth();
            float previewed = calc.PreviewSquadHealth(PlayerPurchasedStuff.ItemType.Training3);

            // What the preview computes: the roster at the third level's rank, with its bonuses.
            var raised = SoldierStorage.Roster.Select(s => s).ToArray();
            float minimum = SoldierStorage.MinExperienceOfRank(3);
            float expected = 0;
            foreach (var s in raised)
            {
                var r = s;
                if (r.experience < minimum)
                {
                    r.experience = minimum;
                    SoldierStorage.ApplyRankValues(ref r);
                }
                expected = expected + r.health * (1 + GameSettings.TrainingLevel3.health);
            }
            Assert.AreEqual(expected, previewed, 1e-4f, "at least the third rank and the third level's bonuses");
            Assert.AreEqual(GameSettings.TrainingLevel2.health, PlayerPurchasedStuff.GetUpgradeBonus(0),
                            "the second level in force again");
            Assert.AreEqual(0, PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.Training3));
            CollectionAssert.AreEqual(roster, SoldierStorage.Roster, "the roster unchanged");
            CollectionAssert.AreEqual(reserve, SoldierStorage.Reserve.ToArray(), "the reserve unchanged");
            Assert.AreEqual(health, calc.GetSquadHealth());
        }
    }
}
