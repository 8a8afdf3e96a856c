// The bombardment enemy on the level's ground: its three markers, a call's marks around the
// target placed by real ground rays, the shells above them pushed by their force (read back as
// the bodies' velocities) and sounded later, the markers' emission on the manual clock, the
// watch-call-forget cycle, the call sound at the listener and the markers removed with the unit.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Units
{
    [TestFixture]
    public class BombardierTests
    {
        static readonly Vector3 Post = new Vector3(20, 0, -40);

        [TearDown]
        public void Clear()
        {
            if (!EngineHost.hasBundle) return;
            UnitScene.Clear();
            LevelStats.MissionRunning = false;
            foreach (Object o in Object.FindObjectsOfType(typeof(Rigidbody)))
                if (o.name == "Shell(Clone)") Object.Destroy(((Component)o).gameObject);
        }

        static EnemyBombardier Bombardier()
        {
            EnemyBombardier unit = EnemyUnitTests.Enemy<EnemyBombardier>("Bombardier", Post, UnitScene.Stranger);
            unit.markerPrefab = UnitScene.Prefabs.bombMarker;
            unit.shellPrefab = UnitScene.Prefabs.shell;
            unit.callSounds = new[] { UnitScene.Prefabs.shell.audio.clip };
            return unit;
        }

        static SquadSoldier Soldier(Vector3 at)
        {
            GameObject o = UnitScene.Tagged("Soldier", GameLiterals.SquadTag, at);
            BoxCollider body = o.AddComponent<BoxCollider>();
            body.size = new Vector3(1, 2, 1);
            body.center = new Vector3(0, 1, 0);
            o.AddComponent<UnitHealth>().Current = 10;
            return o.AddComponent<SquadSoldier>();
        }

        static List<Transform> Shells()
        {
            return Object.FindObjectsOfType(typeof(Rigidbody))
                .Cast<Rigidbody>()
                .Where(b => b.name == "Shell(Clone)")
                .Select(b => b.transform)
                .ToList();
        }

        [Test]
        public void ACallMarksThreePointsAroundTheTargetAndSendsAShellAtEach()
        {
            if (!EngineHost.hasBundle) return;
            EngineHost.Seed(113);
            EnemyBombardier unit = Bombardier();
            SquadSoldier soldier = Soldier(Post + new Vector3(0, 0, 20));
            EngineHost.StepFrames(1);
            Assert.AreEqual(3, unit.markers.Length);
            Assert.IsTrue(unit.markers.All(m => m != null && !m.particleEmitter.emit), "made at start, emission off");
            Assert.That(unit.strikeTimer, Is.InRange(0f, 1f));

            unit.target = soldier.transform;
            unit.CallStrike();
            Vector3 c = soldier.transform.position;
            float previous = float.NaN;
            foreach (Transform marker in unit.markers)
            {
                Vector3 offset = marker.position - c;
                offset.y = 0;
                Assert.That(offset.magnitude, Is.LessThanOrEqualTo(10f + 1e-4f), "within the strike radius");
                Assert.AreEqual(0.7f, marker.position.y, 1e-4f, "0.7 over the ground the ray found");
                Assert.IsTrue(marker.particleEmitter.emit);
                float angle = (float)System.Math.Atan2(offset.x, offset.z);
                if (!float.IsNaN(previous))
                {
                    float step = Mathf.Repeat(angle - previous, 2 * (float)System.Math.PI);
                    Assert.That(step,
                                Is.InRange(2 * (float)System.Math.PI / 5 - 1e-4f,
                                           2 * (float)System.Math.PI / 5 + 0.35f + 1e-4f),
                                "consecutive marks");
                }
                previous = angle;
            }
            List<Transform> shells = Shells();
            Assert.AreEqual(3, shells.Count);
            foreach (Transform marker in unit.markers)
            {
                Transform shell = shells.Single(
                    s => Vector3.Distance(s.position, marker.position + new Vector3(150, 180, 0)) < 1e-3f);
                Assert.That(Vector3.Angle(shell.forward, marker.position - shell.position), Is.LessThan(0.1f),
                            "facing its mark");
            }
            GameObject call = GameObject.Find("One shot audio");
            Assert.IsNotNull(call, "the call sound");
            Assert.AreEqual(Camera.main.transform.position, call.transform.position, "heard at the listener");

            // Each shell is pushed once within 1.5 s and sounds 2 s after its push.
            Dictionary<Transform, float> pushedAt = new Dictionary<Transform, float>();
            Dictionary<Transform, float> soundedAt = new Dictionary<Transform, float>();
            float start = Time.time;
            for (int frame = 0; frame < 30 * 4 + 10; ++frame)
            {
                EngineHost.StepFrames(1);
                foreach (Transform shell in shells)
                {
                    float speed = shell.rigidbody.velocity.magnitude;
                    if (speed > 0 && !pushedAt.ContainsKey(shell))
                    {
                        pushedAt[shell] = Time.time - start;
                        Assert.AreEqual(3000f * Time.fixedDeltaTime / 1f, speed, 0.5f,
                                        "force 3000 over one fixed step, mass 1");
                    }
                    if (shell.audio.isPlaying && !soundedAt.ContainsKey(shell)) soundedAt[shell] = Time.time - start;
                }
                float t = Time.time - start;
                if (t < 2.45f) Assert.IsTrue(unit.markers.All(m => m.particleEmitter.emit), "at " + t);
            }
            Assert.AreEqual(3, pushedAt.Count);
            Assert.IsTrue(pushedAt.Values.All(t => t <= 1.5f + 0.1f), "within 1.5 s");
            foreach (Transform shell in shells)
                Assert.AreEqual(pushedAt[shell] + 2f, soundedAt[shell], 0.1f, "sounded 2 s after its push");
            Assert.IsTrue(unit.markers.All(m => !m.particleEmitter.emit), "off by 2.5 s + 1.5 s");

            Transform[] markers = unit.markers;
            Object.Destroy(unit.gameObject);
            EngineHost.StepFrames(1);
            Assert.IsTrue(markers.All(m => m == null), "the markers go with the unit");
        }

        [Test]
        public void ItWatchesCallsOnceAndForgetsItsTarget()
        {
            if (!EngineHost.hasBundle) return;
            EnemyBombardier unit = Bombardier();
            unit.closeRange = 100;
            unit.aiActive = true;
            SquadSoldier soldier = Soldier(Post + new Vector3(0, 0, 20));
            LevelStats.MissionRunning = true;
            EngineHost.StepFrames(17);
            unit.retargetTimer = 0;
            EngineHost.StepFrames(1);
            Assert.AreSame(soldier.transform, unit.target);
            Assert.IsTrue(unit.engaged && unit.alerted);
            unit.strikeTimer = 0.1f;
            int shells = Shells().Count;
            EngineHost.StepFrames(6);
            Assert.AreEqual(shells + 3, Shells().Count, "one call");
            Assert.IsNull(unit.target, "forgotten after the call");
            Assert.IsFalse(unit.engaged || unit.alerted);
            Assert.That(unit.strikeTimer, Is.InRange(6f, 9f), "8 + one of -2, -1, 0, 1");
            Assert.AreEqual(Mathf.Round(unit.strikeTimer), unit.strikeTimer, 1e-5f,
                            "whole seconds: not counted down once the target is gone");

            // A follower or a dead soldier is dropped without a call.
            unit.target = soldier.transform;
            unit.alerted = unit.engaged = true;
            unit.strikeTimer = 0;
            soldier.dead = true;
            EngineHost.StepFrames(1);
            Assert.IsNull(unit.target);
            Assert.AreEqual(shells + 3, Shells().Count, "no call on a dead target");
        }
    }
}
