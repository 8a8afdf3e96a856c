// The prefab spawners across three real loads of their scene (one copy per run for the
// singletons, the second prefab only when asked for, nothing when the required object exists),
// the attacher above the battle camera's target, and the small scene behaviours: the raised copy
// and the entrance, wobble and exit of the oscillating mover on the virtual clock.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Startup
{
    [TestFixture]
    public class SpawnerTests
    {
        const float Frame = 1f / 30f;

        static int Copies(string name)
        {
            return Object.FindObjectsOfType(typeof(Transform)).Count(t => t.name == name + "(Clone)");
        }

        [Test]
        public void Z_SpawnersAcrossThreeLoadsOfTheirScene()
        {
            if (!EngineHost.hasBundle) return;
            PrefabSingletonA.spawned = PrefabSingletonB.spawned = PrefabSingletonC.spawned = false;
            int[] a = new int[3], b = new int[3], c = new int[3];
            for (int load = 0; load < 3; ++load)
            {
                Assert.IsTrue(EngineHost.LoadLevel("Spawners"));
                EngineHost.StepFrames(1);
                a[load] = Copies("Single A");
                b[load] = Copies("Single B") + Copies("Single B2");
                c[load] = Copies("Single C");
                Assert.AreEqual(1, Copies("Shared"),
                                "made in each load: the scene has no " + GameLiterals.RequiredObjectName);
            }
            // The copies are scene objects: they go with the first load's scene.
            CollectionAssert.AreEqual(new[] { 1, 0, 0 }, a, "A once per run");
            CollectionAssert.AreEqual(new[] { 2, 0, 0 }, b, "B and its second prefab once");
            CollectionAssert.AreEqual(new[] { 1, 0, 0 }, c, "C with a flag of its own");

            // A second B in the run makes nothing; without spawnSecond only the first prefab.
            GameObject again = new GameObject("Another B");
            PrefabSingletonB second = again.AddComponent<PrefabSingletonB>();
            second.prefab = new GameObject("B Prefab");
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, Copies("B Prefab"), "a second B in the run");
            PrefabSingletonB.spawned = false;
            GameObject first = new GameObject("First B");
            PrefabSingletonB alone = first.AddComponent<PrefabSingletonB>();
            GameObject one = new GameObject("One"), two = new GameObject("Two");
            alone.prefab = one;
            alone.secondPrefab = two;
            EngineHost.StepFrames(1);
            Assert.AreEqual(new[] { 1, 0 }, new[] { Copies("One"), Copies("Two") }, "the second only with spawnSecond");

            // With the required object present nothing is made.
            new GameObject(GameLiterals.RequiredObjectName);
            GameObject missing = new GameObject("Spawner Again");
            missing.AddComponent<SpawnIfMissing>().prefab = one;
            EngineHost.StepFrames(1);
            Assert.AreEqual(1, Copies("One"));
        }

        [Test]
        public void Z_TheAttachedCopyFollowsTheCamerasTargetAndStaysWithoutOne()
        {
            if (!EngineHost.hasBundle) return;
            Assert.IsTrue(EngineHost.LoadLevel("Spawners"));
            EngineHost.StepFrames(2);
            PrefabAttacher attacher = GameObject.Find("Main Camera").GetComponent<PrefabAttacher>();
            Assert.AreEqual("Badge(Clone)", attacher.prefab.name);
            Assert.AreEqual(new Vector3(0, 10, -10), attacher.prefab.position,
                            "at the camera's start without a target");
            GameObject soldier = new GameObject("Soldier");
            soldier.transform.position = new Vector3(4, 0, 7);
            attacher.battleCamera.focus = soldier.transform;
            EngineHost.StepFrames(1);
            Assert.AreEqual(new Vector3(4, 2, 7), attacher.prefab.position);
            soldier.transform.position = new Vector3(-3, 1, 2);
            EngineHost.StepFrames(1);
            Assert.AreEqual(new Vector3(-3, 3, 2), attacher.prefab.position, "kept above it");
            attacher.battleCamera.focus = null;
            EngineHost.StepFrames(1);
            Assert.AreEqual(new Vector3(-3, 3, 2), attacher.prefab.position, "left where it is");
        }

        [Test]
        public void SpawnRotatedDropsACopyOneUnitAboveThePoint()
        {
            GameObject prefab = new GameObject("Rotated Prefab");
            prefab.transform.rotation = Quaternion.Euler(0, 45, 0);
            GameObject holder = new GameObject("Spawn Rotated");
            holder.AddComponent<SpawnRotated>().prefab = prefab.transform;
            holder.SendMessage("Spawn", new Vector3(1, 2, 3));
            Transform copy = Object.FindObjectsOfType(typeof(Transform))
                                 .Cast<Transform>()
                                 .Single(t => t.name == "Rotated Prefab(Clone)");
            Assert.AreEqual(new Vector3(1, 3, 3), copy.position);
            Assert.AreEqual(45f, copy.rotation.eulerAngles.y, 1e-3f);
            Object.Destroy(copy.gameObject);
            Object.Destroy(prefab);
            Object.Destroy(holder);
        }

        static OscillatingMover Mover(float startX, float turnTime)
        {
            GameObject moving = new GameObject("Moving");
            moving.transform.position = new Vector3(startX, 1, 2);
            OscillatingMover mover = new GameObject("Mover").AddComponent<OscillatingMover>();
            mover.movingObject = moving;
            mover.turnTime = turnTime;
            return mover;
        }

        static int MoveTweens(GameObject moving)
        {
            return moving.GetComponents<Tween>().Count(t => t.kind == Tween.Kinds.Move);
        }

        [Test]
        public void TheMoverEntersWobblesPastTheMarkAndLeavesLater()
        {
            OscillatingMover mover = Mover(-20, 2.0f);
            GameObject moving = mover.movingObject;
            float previousX = moving.transform.position.x;
            float turnedAt = -1, xBeforeTurn = 0;
            for (int frame = 0; frame < 90 && turnedAt < 0; ++frame)
            {
                EngineHost.StepFrames(1);
                if (mover.turned)
                {
                    turnedAt = Time.time;
                    xBeforeTurn = previousX;
                }
                previousX = moving.transform.position.x;
                Assert.That(MoveTweens(moving), Is.LessThanOrEqualTo(1));
            }
            Assert.That(turnedAt, Is.GreaterThan(0), "it wobbled");
            Assert.That(previousX, Is.GreaterThan(-0.1f), "past the mark");
            Assert.That(xBeforeTurn, Is.LessThan(0f), "not only once at 0");
            Assert.AreEqual(turnedAt + 3.0f, mover.exitStartTime, 1e-4f,
                            "turnTime 2.0: the exit 3.0 s after the wobble");
            Assert.AreEqual(1, moving.GetComponents<Tween>().Count(t => t.kind == Tween.Kinds.Punch), "the wobble");

            int frames = Mathf.RoundToInt(2.9f / Frame);
            for (int i = 0; i < frames; ++i)
            {
                EngineHost.StepFrames(1);
                Assert.That(MoveTweens(moving), Is.LessThanOrEqualTo(1));
            }
            Assert.AreEqual(0f, moving.transform.position.x, 0.05f, "waiting at x = 0");
            for (int i = 0; i < 60; ++i)
            {
                EngineHost.StepFrames(1);
                Assert.That(MoveTweens(moving), Is.LessThanOrEqualTo(1), "one move tween, however often asked");
            }
            Assert.That(moving.transform.position.x, Is.GreaterThan(5f), "leaving towards 15");
            Object.Destroy(moving);
            Object.Destroy(mover.gameObject);
        }

        [Test]
        public void AMoverRightOfTheMarkWobblesOnItsFirstFrame()
        {
            OscillatingMover mover = Mover(5, 1.5f);
            EngineHost.StepFrames(1);
            Assert.IsTrue(mover.turned);
            Assert.AreEqual(Time.time + 2.25f, mover.exitStartTime, 1e-4f);
            Object.Destroy(mover.movingObject);
            Object.Destroy(mover.gameObject);
            EngineHost.StepFrames(1);
        }
    }
}
