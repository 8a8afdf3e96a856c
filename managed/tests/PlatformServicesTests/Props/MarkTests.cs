// Surface marks on the props' level: which rays each kind casts and which surfaces take its
// marks, the ring of a pool, a mark's pose on the tilted ramp, growing and fading on the frame
// clock, the reset, the mode's pool, and low-end devices, which get no marks.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Props
{
    [TestFixture]
    public class MarkTests
    {
        SurfaceMarkSpawner marks;

        [SetUp]
        public void FindSpawner()
        {
            if (!EngineHost.hasBundle) return;
            marks = Camera.main.GetComponent<SurfaceMarkSpawner>();
            SceneNavigator.TutorialActive = false;
        }

        [TearDown]
        public void Restore()
        {
            SceneNavigator.TutorialActive = false;
            EngineHost.SetDeviceMachine("iPhone4,1");
            if (EngineHost.hasBundle) PropScene.Clear();
        }

        MarkPool PoolOf(int pool)
        {
            return new[] { marks.firstPool, marks.secondPool, marks.thirdPool, marks.fourthPool }[pool];
        }

        // Each row: a kind asked for at a point, and the pool that takes a mark (-1: none).
        public static readonly object[] Rows =
        {
            new object[] { MarkKind.Scorch, new Vector3(0, 1, 0), 0 },
            new object[] { MarkKind.Scorch, new Vector3(0, 4.8f, 0), 0 },     // the ray's end 0.2 below the ground
            new object[] { MarkKind.Scorch, new Vector3(0, 5.2f, 0), -1 },    // and 0.2 above it
            new object[] { MarkKind.Scorch, new Vector3(0, -1.5f, 0), 0 },    // from 2 up: above the ground
            new object[] { MarkKind.Footstep, new Vector3(0, -1.5f, 0), -1 }, // from 1 up: below it
            new object[] { MarkKind.Footstep, new Vector3(1, 1, 1), 3 },      // the footsteps' ring, filled
            new object[] { MarkKind.Body, new Vector3(0, 1, 0), 1 },
            new object[] { MarkKind.Body, new Vector3(-60, 1, 0), 1 },        // the second mark layer
            new object[] { MarkKind.Footstep, new Vector3(-60, 1, 0), -1 },   // footsteps take only the first
            new object[] { MarkKind.Scorch, new Vector3(-80, 1, 0), -1 },     // tagged with the layer's name
            new object[] { MarkKind.Footstep, new Vector3(-80, 1, 0), -1 },
            new object[] { MarkKind.Scorch, new Vector3(300, 1, 0), -1 },     // nothing below
            new object[] { MarkKind.ModeBody, new Vector3(0, 1, 0), -1 },     // the mode was off at start
        };

        [Test, TestCaseSource("Rows")]
        public void EachKindCastsItsRayAgainstItsLayers(MarkKind kind, Vector3 at, int pool)
        {
            if (!EngineHost.hasBundle) return;
            SceneNavigator.TutorialActive = kind == MarkKind.ModeBody;
            int[] before = new int[4];
            for (int i = 0; i < 4; ++i) before[i] = PoolOf(i).next;
            marks.SpawnMark(kind, at);
            for (int i = 0; i < 4; ++i)
            {
                int count = PoolOf(i).count;
                int expected = i == pool ? (before[i] + 1) % count : before[i];
                Assert.AreEqual(expected, PoolOf(i).next, "pool " + i);
            }
            if (pool < 0) return;
            Transform mark = PoolOf(pool).items[before[pool]];
            Assert.AreEqual(at.x, mark.position.x, 1e-4f);
            Assert.AreEqual(at.z, mark.position.z, 1e-4f);
            float ground = at.x < -50 ? 0.1f : 0f;
            Assert.AreEqual(ground + 0.25f, mark.position.y, 1e-4f, "0.25 above the hit");
        }

        [Test]
        public void APoolOfThreeReusesItsFirstMarkAtTheFourthPlacement()
        {
            if (!EngineHost.hasBundle) return;
            MarkPool pool = marks.firstPool;
            Assert.AreEqual(3, pool.count);
            int first = pool.next;
            for (int i = 0; i < 3; ++i) marks.SpawnMark(MarkKind.Scorch, new Vector3(i, 1, 5));
            Assert.AreEqual(first, pool.next, "around the ring");
            marks.SpawnMark(MarkKind.Scorch, new Vector3(9, 1, 9));
            Assert.AreEqual(new Vector3(9, 0.25f, 9), pool.items[first].position, "the first mark moved");
            Assert.AreEqual(1f, pool.AlphaOf(first), "shown at once outside grow mode");
        }

        [Test]
        public void AMarkLiesOnTheTiltedRampSpunAboutItsOwnUp()
        {
            if (!EngineHost.hasBundle) return;
            Vector3 normal = Quaternion.Euler(0, 0, 30) * Vector3.up;
            EngineHost.Seed(5);
            float[] spins = new float[2];
            for (int i = 0; i < 2; ++i)
            {
                int index = marks.firstPool.next;
                marks.SpawnMark(MarkKind.Scorch, new Vector3(60, 3, 0));
                Transform mark = marks.firstPool.items[index];
                Vector3 up = mark.rotation * Vector3.up;
                Assert.AreEqual(normal.x, up.x, 1e-3f);
                Assert.AreEqual(normal.y, up.y, 1e-3f);
                Assert.AreEqual(normal.z, up.z, 1e-3f);
                // The hit on the ramp's top face under x = 60, raised by 0.25.
                Vector3 top = new Vector3(60, -0.5f, 0) + Quaternion.Euler(0, 0, 30) * new Vector3(0, 0.5f, 0);
                float hitY = top.y + (float)System.Math.Tan(System.Math.PI / 6) * (60 - top.x);
                Assert.AreEqual(60f, mark.position.x, 1e-3f);
                Assert.AreEqual(hitY + 0.25f, mark.position.y, 1e-3f);
                Vector3 forward = Quaternion.Inverse(Quaternion.FromToRotation(Vector3.up, normal)) *
                                  (mark.rotation * Vector3.forward);
                spins[i] = (float)System.Math.Atan2(forward.x, forward.z);
            }
            Assert.AreNotEqual(spins[0], spins[1], "a random spin each time");
        }

        [Test]
        public void MarksGrowInAndTheOneAfterNextFadesOut()
        {
            if (!EngineHost.hasBundle) return;
            MarkPool grow = marks.secondPool;
            int index = grow.next;
            marks.SpawnMark(MarkKind.Body, new Vector3(3, 1, 3));
            Assert.AreEqual(0f, grow.AlphaOf(index), "hidden when placed");
            PropScene.StepSeconds(1.0f);
            Assert.AreEqual(0.25f, grow.AlphaOf(index), 1e-3f);
            Assert.AreEqual(0.25f, grow.items[index].localScale.x, 1e-3f, "the size follows");
            PropScene.StepSeconds(3.5f);
            Assert.AreEqual(1f, grow.AlphaOf(index), "held at 1");
            Assert.AreEqual(Vector3.one, grow.items[index].localScale);

            MarkPool fixedSize = marks.firstPool;
            for (int i = 0; i < 3; ++i) marks.SpawnMark(MarkKind.Scorch, new Vector3(i, 1, -5));
            int fading = (fixedSize.next + 1) % fixedSize.count;
            Assert.AreEqual(1f, fixedSize.AlphaOf(fading));
            PropScene.StepSeconds(0.3f);
            Assert.AreEqual(1f - 0.3f * 1.33333f, fixedSize.AlphaOf(fading), 1e-3f, "1.33333 per second");
            Assert.AreEqual(1f, fixedSize.AlphaOf(fixedSize.next), "only the one after next");
            PropScene.StepSeconds(1.0f);
            Assert.AreEqual(0f, fixedSize.AlphaOf(fading), "down to 0");
        }

        [Test]
        public void ResetPoolsReturnsTheMarksToTheOrigin()
        {
            if (!EngineHost.hasBundle) return;
            marks.SpawnMark(MarkKind.Scorch, new Vector3(2, 1, 2));
            marks.SpawnMark(MarkKind.Body, new Vector3(2, 1, 2));
            marks.ResetPools();
            foreach (MarkPool pool in new[] { marks.firstPool, marks.secondPool })
                foreach (Transform mark in pool.items)
                {
                    Assert.AreEqual(Vector3.zero, mark.position);
                    Assert.AreEqual(PropScene.Prefabs.mark.rotation, mark.rotation);
                }
        }

        [Test]
        public void TheModesPoolFollowsTheFlagAtStartAndAtEachCall()
        {
            if (!EngineHost.hasBundle) return;
            Assert.AreEqual(0, marks.thirdPool.count, "off at the level's start: empty");
            SceneNavigator.TutorialActive = true;
            GameObject holder = new GameObject("Mode Spawner");
            PropScene.Track(holder);
            SurfaceMarkSpawner mode = holder.AddComponent<SurfaceMarkSpawner>();
            mode.thirdMarkPrefab = PropScene.Prefabs.mark;
            mode.thirdMarkCount = 3;
            EngineHost.StepFrames(1);
            Assert.AreEqual(3, mode.thirdPool.count, "filled when on at start");
            foreach (Transform mark in mode.thirdPool.items) PropScene.Track(mark.gameObject);
            mode.SpawnMark(MarkKind.ModeBody, new Vector3(4, 1, 4));
            Assert.AreEqual(1, mode.thirdPool.next);
            PropScene.StepSeconds(1.0f);
            Assert.AreEqual(0.25f, mode.thirdPool.AlphaOf(0), 1e-3f, "grows while on");
            SceneNavigator.TutorialActive = false;
            PropScene.StepSeconds(1.0f);
            Assert.AreEqual(0.25f, mode.thirdPool.AlphaOf(0), 1e-3f, "held while off");
            mode.ResetPools();
            Assert.AreEqual(new Vector3(4, 0.25f, 4), mode.thirdPool.items[0].position, "not reset while off");
            SceneNavigator.TutorialActive = true;
            mode.ResetPools();
            Assert.AreEqual(Vector3.zero, mode.thirdPool.items[0].position);
        }

        [Test]
        public void ALowEndDeviceGetsNoMarks()
        {
            if (!EngineHost.hasBundle) return;
            foreach (string machine in new[] { "iPhone1,1", "iPod4,1" })
            {
                EngineHost.SetDeviceMachine(machine);
                int next = marks.firstPool.next;
                marks.SpawnMark(MarkKind.Scorch, new Vector3(0, 1, 0));
                Assert.AreEqual(next, marks.firstPool.next, machine);
            }
            EngineHost.SetDeviceMachine("iPad2,1");
            int before = marks.firstPool.next;
            marks.SpawnMark(MarkKind.Scorch, new Vector3(0, 1, 0));
            Assert.AreNotEqual(before, marks.firstPool.next, "generation 10 is not low-end");
        }
    }
}
