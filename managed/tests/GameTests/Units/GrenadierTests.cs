// The grenadier on the level, with a throw clip 2 s long: its start-up, the charge and the throw
// from close range (at once with the fuse child, on the next step without), the grenade released
// at 0.32 of the clip with a force scaled by the distance (read back as the body's velocity) and
// shown again 0.5 of the clip later, and the explosion with its blast, sound, effect and removal.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Units
{
    [TestFixture]
    public class GrenadierTests
    {
        static readonly Vector3 Post = new Vector3(50, 0, 0);
        const float ClipLength = 2f;

        [TearDown]
        public void Clear()
        {
            if (!EngineHost.hasBundle) return;
            UnitScene.Clear();
            LevelStats.MissionRunning = false;
            foreach (Object o in Object.FindObjectsOfType(typeof(StrikeEffect)))
                if (o.name == "Grenade(Clone)") Object.Destroy(((Component)o).gameObject);
        }

        static EnemyExploder Grenadier(Vector3 at)
        {
            Transform unit =
                UnitScene.Track((Transform)Object.Instantiate(UnitScene.Prefabs.grenadier, at, Quaternion.identity));
            unit.gameObject.tag = UnitScene.Stranger;
            EnemyExploder exploder = unit.GetComponent<EnemyExploder>();
            exploder.closeRange = 100;  // targets taken without a line of sight
            return exploder;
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

        static Transform Grenade()
        {
            Object[] all = Object.FindObjectsOfType(typeof(StrikeEffect));
            return all.Length == 0 ? null : ((Component)all.First(o => o.name == "Grenade(Clone)")).transform;
        }

        [Test]
        public void StartUpPutsTheThrowOnItsLayerAndAcquiringWithAFuseThrowsAtOnce()
        {
            if (!EngineHost.hasBundle) return;
            EnemyExploder unit = Grenadier(Post);
            SquadSoldier soldier = Soldier(Post + new Vector3(0, 0, 20));
            EngineHost.StepFrames(17);
            Assert.AreEqual(3f, unit.throwTimer);
            Assert.AreEqual(10f, EngineHost.AnimationStateOf(unit.animation, GameLiterals.ThrowClip, null)[0],
                            "the throw clip's layer");
            Assert.AreEqual(ClipLength, unit.animation[GameLiterals.ThrowClip].length, 1e-4f);

            unit.Acquire();
            Assert.AreSame(soldier.transform, unit.chargeTarget);
            Assert.IsTrue(unit.charging);
            Assert.IsTrue(unit.fuseEffect.particleEmitter.emit && unit.fuseEffect.GetChild(0).particleEmitter.emit,
                          "the fuse burns");
            Assert.IsTrue(unit.throwing, "20 away is within the throw range");
            Assert.AreSame(soldier.transform, unit.throwTarget);
            Assert.IsFalse(unit.moving);
            Assert.IsFalse(unit.engaged, "a grenadier never engages");

            // Without the fuse child it charges, and the next step throws.
            EnemyExploder plain = Grenadier(Post + new Vector3(10, 0, 0));
            Object.DestroyImmediate(plain.transform.Find(GameLiterals.FuseChildName).gameObject);
            EngineHost.StepFrames(17);
            plain.Acquire();
            Assert.IsTrue(plain.charging);
            Assert.IsFalse(plain.throwing, "no throw at once");
            LevelStats.MissionRunning = true;
            EngineHost.StepFrames(1);
            Assert.IsTrue(plain.throwing);
            Assert.AreSame(soldier.transform, plain.throwTarget);
        }

        [Test]
        public void TheGrenadeFliesWithAForceScaledByTheDistanceAndANewOneIsShownHalfAClipLater()
        {
            if (!EngineHost.hasBundle) return;
            foreach (float distance in new[] { 35f, 17.5f })
            {
                string label = distance + " away";
                EnemyExploder unit = Grenadier(Post);
                SquadSoldier soldier = Soldier(Post + new Vector3(0, 0, distance));
                EngineHost.StepFrames(2);
                LevelStats.MissionRunning = true;
                unit.BeginThrow(soldier.transform);
                float start = Time.time;
                float released = -1, shown = -1;
                Vector3 handAt = unit.grenadeInHand.position;
                Transform grenade = null;
                for (int frame = 0; frame < 60 && shown < 0; ++frame)
                {
                    EngineHost.StepFrames(1);
                    if (grenade == null && (grenade = Grenade()) != null)
                    {
                        released = Time.time - start;
                        Assert.IsFalse(unit.grenadeInHand.renderer.enabled, label + ": the hand is empty");
                        Assert.IsFalse(unit.fuseEffect.particleEmitter.emit, label + ": the fuse out");
                        Assert.AreSame(unit.transform, grenade.GetComponent<StrikeEffect>().attacker,
                                       label + ": its owner");
                        float factor = Vector3.Distance(soldier.transform.position, grenade.position) / 35f;
                        // The force acts over the next fixed step only.
                        EngineHost.StepFrames(1);
                        Vector3 v = grenade.rigidbody.velocity;
                        float force = v.magnitude / Time.fixedDeltaTime;  // mass 1
                        Assert.That(force, Is.InRange(2200f * factor - 1f, 3000f * factor + 1f),
                                    label + ": force factor " + factor);
                        Assert.That(v.y, Is.GreaterThan(0f), label + ": toward a point 20 above the target");
                        float[] body = EngineHost.BodyStateOf(grenade.rigidbody);
                        Vector3 spin = new Vector3(body[4], body[5], body[6]);
                        Assert.That(spin.magnitude, Is.GreaterThan(0f), label + ": spun");
                        Assert.That(Vector3.Angle(spin, grenade.up), Is.LessThan(5f), label + ": about its up");
                    }
                    if (grenade != null && shown < 0 && unit.grenadeInHand.renderer.enabled) shown = Time.time - start;
                }
                Assert.AreEqual(0.32f * ClipLength, released, 0.1f, label + ": released at 0.32 of the clip");
                Assert.AreEqual(released + 0.5f * ClipLength, shown, 0.1f, label + ": shown again half a clip later");
                Assert.IsTrue(unit.fuseEffect.particleEmitter.emit, label + ": the new fuse burns");
                EngineHost.StepFrames((int)((released + 6f - shown) * 30) + 3);
                Assert.IsTrue(grenade == null, label + ": the grenade goes after 6 s");
                Assert.IsFalse(unit.throwing, label + ": the throw ended after 3 s");
                Assert.IsTrue(unit.moving, label + ": running again");
                UnitScene.Clear();
            }
        }

        [Test]
        public void TheExplosionBlastsSoundsAtTheListenerShowsItsEffectAndRemovesTheUnit()
        {
            if (!EngineHost.hasBundle) return;
            EnemyExploder unit = Grenadier(Post);
            // A soldier whose body is 6 from the centre: half of the blast's 10 at 4 + 4 / 2.
            SquadSoldier probe = Soldier(Post + new Vector3(0, 0, 6.5f));
            EngineHost.StepFrames(1);
            unit.Explode(false);
            Assert.IsTrue(unit.exploded);
            Assert.AreEqual(5f, probe.health.Current, 1e-5f, "the blast: inner 4, 10 at most, falloff 4");
            Assert.AreEqual(Camera.main.transform.position, GameObject.Find("One shot audio").transform.position);
            ParticleEmitter effect = GameObject.Find("Pickup Effect(Clone)").particleEmitter;
            Assert.IsTrue(effect.emit);
            GameObject body = unit.gameObject;
            EngineHost.StepFrames(1);
            Assert.IsTrue(body == null, "removed");
            EngineHost.StepFrames(62);
            Assert.IsFalse(effect.emit, "the effect stops after 2 s");
            Object.Destroy(effect.gameObject);

            // Reported as a death instead: the dispatch finishes it (an enemy's tag: removed, not exploded again).
            EnemyExploder reported = Grenadier(Post + new Vector3(5, 0, 0));
            reported.gameObject.tag = GameLiterals.EnemySoldierTag;
            EngineHost.StepFrames(1);
            reported.Explode(true);
            body = reported.gameObject;
            // Its own blast reaches it now (an enemy in the blast), so it dies of it first and
            // its body goes with the death's corpse delay.
            for (int i = 0; i < 120 && body != null; ++i) EngineHost.StepFrames(1);
            Assert.IsTrue(body == null);
            Assert.AreEqual(5f - AreaDamage.Falloff(7.5f, 4, 10, 4), probe.health.Current, 1e-5f, "one blast each");
        }
    }
}
