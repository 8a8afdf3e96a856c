// The designers' spawn components: a spawn point's clones and its aggressive enemies, a trigger
// firing its spawn points, and the heavies' walk clips moved apart once after the level start.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Units
{
    [TestFixture]
    public class SpawnerTests
    {
        static readonly Vector3 Spot = new Vector3(-40, 0, -60);

        [TearDown]
        public void Clear()
        {
            if (!EngineHost.hasBundle) return;
            UnitScene.Clear(Object.FindObjectsOfType(typeof(EnemyUnit)).Cast<Component>()
                                .Where(c => c.name.EndsWith("(Clone)")).Select(c => c.gameObject).ToArray());
        }

        static EffectAtPosition Point(Transform prefab, bool aggressive, Vector3 at)
        {
            EffectAtPosition point =
                UnitScene.Tagged("Spawn Point", UnitScene.Stranger, at).AddComponent<EffectAtPosition>();
            point.transform.rotation = Quaternion.Euler(0, 30, 0);
            point.prefab = prefab;
            point.makeAggressive = aggressive;
            return point;
        }

        [Test]
        public void ASpawnPointMakesAClonePerCallAndAggressiveEnemiesOnRequest()
        {
            if (!EngineHost.hasBundle) return;
            EffectAtPosition point = Point(UnitScene.Prefabs.grunt, false, Spot);
            Transform first = point.Spawn(), second = point.Spawn();
            Assert.AreNotSame(first, second);
            Assert.AreEqual(first.position, second.position);
            Assert.AreEqual(Spot, first.position);
            Assert.AreEqual(0f, Quaternion.Angle(point.transform.rotation, first.rotation), 1e-3f);
            Assert.AreEqual(10f, first.GetComponent<EnemyUnit>().closeRange, "an ordinary one");

            EffectAtPosition aggressive = Point(UnitScene.Prefabs.grunt, true, Spot + new Vector3(5, 0, 0));
            EnemyUnit eager = aggressive.Spawn().GetComponent<EnemyUnit>();
            Assert.AreEqual(1000f, eager.closeRange);
            Assert.IsTrue(eager.ignoresDistanceSwitch);
            Transform effect = aggressive.SpawnPrefab(UnitScene.Prefabs.ring);
            Assert.AreEqual("Ring(Clone)", effect.name, "no enemy: returned as it is");
            Assert.AreSame(UnitScene.Prefabs.ring, aggressive.prefab);
            Object.Destroy(effect.gameObject);
        }

        [Test]
        public void ATriggerFiresItsSpawnPointsAndSkipsTheRest()
        {
            if (!EngineHost.hasBundle) return;
            EffectAtPosition a = Point(UnitScene.Prefabs.grunt, false, Spot);
            EffectAtPosition b = Point(UnitScene.Prefabs.grunt, false, Spot + new Vector3(0, 0, 5));
            GameObject plain = UnitScene.Tagged("Plain", UnitScene.Stranger, Spot);
            EffectTrigger trigger = UnitScene.Tagged("Trigger", UnitScene.Stranger, Spot).AddComponent<EffectTrigger>();
            trigger.spawners = new[] { a.gameObject, plain, null, b.gameObject };
            int before = Grunts();
            trigger.TriggerAll();
            Assert.AreEqual(before + 2, Grunts());
            trigger.spawners = new GameObject[0];
            trigger.TriggerAll();
            Assert.AreEqual(before + 2, Grunts());
        }

        static int Grunts()
        {
            return Object.FindObjectsOfType(typeof(EnemyUnit)).Count(u => u.name == "Grunt(Clone)");
        }

        [Test]
        public void TheHeaviesPresentAfterOnePointFourSecondsWalkAtSlightlyDifferentSpeeds()
        {
            if (!EngineHost.hasBundle) return;
            Transform[] heavies = Enumerable.Range(0, 6).Select(i => UnitScene.Track((Transform)Object.Instantiate(
                UnitScene.Prefabs.heavy, Spot + new Vector3(3 * i, 0, 0), Quaternion.identity))).ToArray();
            foreach (Transform h in heavies) h.gameObject.tag = GameLiterals.EnemySoldierTag;
            Transform otherTag = heavies[5];
            otherTag.gameObject.tag = UnitScene.Stranger;
            UnitScene.Tagged("Starter", UnitScene.Stranger, Spot).AddComponent<CoroutineStarterB>();
            EngineHost.StepFrames(1);
            EngineHost.StepFrames(40);  // 1.37 s
            Assert.IsTrue(heavies.All(h => h.animation[GameLiterals.HeavyWalkClip].speed == 1f), "not yet");
            Transform late = UnitScene.Track((Transform)Object.Instantiate(
                UnitScene.Prefabs.heavy, Spot + new Vector3(0, 0, 5), Quaternion.identity));
            late.gameObject.tag = GameLiterals.EnemySoldierTag;
            EngineHost.StepFrames(3);
            float[] speeds = heavies.Take(5).Select(h => h.animation[GameLiterals.HeavyWalkClip].speed).ToArray();
            Assert.IsTrue(speeds.All(v => v >= 0.93f && v <= 1.07f),
                          string.Join(", ", speeds.Select(v => v.ToString()).ToArray()));
            Assert.IsTrue(speeds.Any(v => v != 1f), "moved");
            Assert.AreEqual(1f, otherTag.animation[GameLiterals.HeavyWalkClip].speed, "another tag");
            Transform latest = UnitScene.Track((Transform)Object.Instantiate(
                UnitScene.Prefabs.heavy, Spot + new Vector3(0, 0, 9), Quaternion.identity));
            latest.gameObject.tag = GameLiterals.EnemySoldierTag;
            EngineHost.StepFrames(30);
            Assert.AreEqual(1f, latest.animation[GameLiterals.HeavyWalkClip].speed, "spawned after it ran");
        }
    }
}
