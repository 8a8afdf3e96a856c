// Turrets on the manual clock: the first listed target in range wins and the range is
// exclusive, the aim tolerance decides turning, the machine gun's bursts and spread bag, the
// mortar's aim at where the target stood when its delay began, and the alarm that lasts its
// 3 s however many targets each search examines.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Combat
{
    [TestFixture]
    public class TurretTests
    {
        static readonly Vector3 Post = new Vector3(90, 0, -90);

        [TearDown]
        public void Clear()
        {
            if (EngineHost.hasBundle) CombatScene.Clear();
        }

        static MachineGunTurret Gun()
        {
            Transform post = CombatScene.Make(CombatScene.Prefabs.gunnerPost, Post);
            return post.GetComponentInChildren<MachineGunTurret>();
        }

        [Test]
        public void TheSpreadBagHoldsFortyZerosInAHundredAndEachFullSpreadThreeTimes()
        {
            FloatShuffleBag bag = new FloatShuffleBag();
            MachineGunTurret.FillSpread(bag, 7);
            float[] draws = Enumerable.Range(0, 100).Select(i => bag.Next()).ToArray();
            Assert.AreEqual(40, draws.Count(d => d == 0));
            Assert.AreEqual(3, draws.Count(d => d == 7f));
            Assert.AreEqual(3, draws.Count(d => d == -7f));
            Assert.AreEqual(12, draws.Count(d => d == 7f / 4));
        }

        [Test]
        public void TheFirstListedTargetInRangeWinsAndTheRangeIsExclusive()
        {
            if (!EngineHost.hasBundle) return;
            MachineGunTurret gun = Gun();
            SquadSoldier atRange = CombatScene.Soldier(gun.transform.position + new Vector3(0, 0, 40));
            SquadSoldier inside = CombatScene.Soldier(gun.transform.position + new Vector3(0, 0, 39.9f));
            SquadSoldier near = CombatScene.Soldier(gun.transform.position + new Vector3(0, 0, 5));
            CombatScene.Seconds(0.6f);
            Assert.IsTrue(gun.IsReady());
            Assert.AreEqual(3, gun.targets.Length, "the squad, collected after 0.5 s");
            gun.targets = new[] { atRange.gameObject, inside.gameObject, near.gameObject };
            gun.SelectTarget();
            Assert.AreEqual(inside.transform, gun.currentTarget,
                            "40.0 is out of range; the first inside wins, not the nearest");
            near.dead = true;
            gun.targets = new[] { near.gameObject, atRange.gameObject };
            gun.SelectTarget();
            Assert.IsFalse(gun.hasTarget, "dead and out-of-range entries are skipped");
            Assert.AreEqual(2, gun.targets.Length, "never removed by the turret");
        }

        [Test]
        public void BelowTheAimToleranceTheTurretFiresWithoutTurning()
        {
            if (!EngineHost.hasBundle) return;
            MachineGunTurret gun = Gun();
            Vector3 at = gun.transform.position;
            SquadSoldier soldier = CombatScene.Soldier(at + Quaternion.Euler(0, 14.9f, 0) * new Vector3(0, 0, 20));
            CombatScene.Seconds(0.6f);
            gun.currentTarget = soldier.transform;
            gun.hasTarget = true;
            Assert.AreEqual(14.9f, gun.AngleToTarget(), 0.01f);
            gun.TrackTarget();
            Assert.IsFalse(gun.turning);
            soldier.transform.position = at + Quaternion.Euler(0, 15.05f, 0) * new Vector3(0, 0, 20);
            gun.TrackTarget();
            Assert.IsTrue(gun.turning, "15 degrees and more: it turns first");
            Assert.IsTrue(gun.audio.isPlaying, "with its turning sound");
        }

        [Test]
        public void TheMachineGunFiresBurstsOfFiveShotsFiveSecondsApartThenPauses()
        {
            if (!EngineHost.hasBundle) return;
            // Four draws in ten from the spread bag fly straight; a fixed seed keeps the burst
            // from being one of the few that all fly wide.
            Random.seed = 5;
            LevelStats.MissionRunning = true;
            MachineGunTurret gun = Gun();
            SquadSoldier soldier = CombatScene.Soldier(gun.transform.position + new Vector3(0, -1, 30));
            UnitHealth health = soldier.GetComponent<UnitHealth>();
            health.Current = health.Maximum = 100000;
            List<float> shots = new List<float>();
            int left = gun.burstSize;
            float start = Time.time;
            while (Time.time - start < 33f)
            {
                EngineHost.StepFrames(1);
                if (gun.burstLeft != left)
                {
                    if (gun.burstLeft < left || gun.burstLeft == gun.burstSize) shots.Add(Time.time);
                    left = gun.burstLeft;
                }
            }
            Assert.That(shots.Count, Is.InRange(6, 7));
            float[] gaps = shots.Zip(shots.Skip(1), (a, b) => b - a).ToArray();
            for (int i = 0; i < 4; ++i) Assert.AreEqual(5f, gaps[i], 0.1f, "shot " + (i + 2));
            Assert.AreEqual(6.5f, gaps[4], 0.15f, "the 1.5 s pause after the fifth");
            Assert.That(health.Current, Is.LessThan(100000f), "the bullets hit");
        }

        [Test]
        public void TheMortarFiresAtWhereTheTargetStoodWhenItsDelayBegan()
        {
            if (!EngineHost.hasBundle) return;
            LevelStats.MissionRunning = true;
            MortarTurret mortar =
                CombatScene.Make(CombatScene.Prefabs.mortar, Post + new Vector3(0, 0, 20)).GetComponent<MortarTurret>();
            SquadSoldier soldier = CombatScene.Soldier(mortar.transform.position + new Vector3(0, 0, 20));
            float start = Time.time;
            while (!mortar.firing)
            {
                Assert.That(Time.time - start, Is.LessThan(3f), "it starts firing");
                EngineHost.StepFrames(1);
            }
            Assert.IsFalse(mortar.turning);
            Vector3 stood = soldier.transform.position;
            Assert.AreEqual(stood, mortar.aimPoint);
            soldier.transform.position += new Vector3(10, 0, 0);
            float began = Time.time;
            while (mortar.firing) EngineHost.StepFrames(1);
            Assert.AreEqual(1.2f, Time.time - began, 0.05f);
            StrikeEffect shell = Object.FindObjectsOfType(typeof(StrikeEffect))
                                     .Cast<StrikeEffect>()
                                     .Single(s => s.attacker == mortar.transform);
            Vector3 toward = (stood - mortar.muzzle.position).normalized;
            Assert.That(Vector3.Angle(toward, shell.transform.forward), Is.LessThan(0.5f),
                        "launched toward the old spot");
            Assert.IsFalse(mortar.hasTarget, "searching again after the shot");
            CombatScene.Track(shell);
        }

        [Test]
        public void TheAlarmPlaysForItsDurationWhateverTheNumberOfTargets()
        {
            if (!EngineHost.hasBundle) return;
            LevelStats.MissionRunning = true;
            MachineGunTurret gun = Gun();
            AudioSource alarm = gun.transform.parent.audio;
            for (int i = 0; i < 4; ++i) CombatScene.Soldier(gun.transform.position + new Vector3(3 * i, -1, 60));
            float start = Time.time;
            while (!alarm.isPlaying)
            {
                Assert.That(Time.time - start, Is.LessThan(2f), "the alarm starts");
                EngineHost.StepFrames(1);
            }
            // Three searches later the alarm has counted their time once, not once per target.
            float timer = gun.alarmTimer;
            CombatScene.Seconds(1.6f);
            Assert.That(timer - gun.alarmTimer, Is.InRange(1.0f, 1.7f), "3 s, counted once per search");
            Assert.IsTrue(alarm.isPlaying);
        }
    }
}
