// The proximity activation: the collection two seconds after its start (excluded tags kept as
// they are), the round-robin cursor over twelve objects, the 130-unit edge, the exempt enemy, and
// a destroyed squad soldier replaced by the next one.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.SceneBehaviours
{
    [TestFixture]
    public class ProximityTests
    {
        static bool On(GameObject o)
        {
            return EngineHost.SwitchOf(o.collider) == 1;
        }

        static GameObject Box(string name, Vector3 at)
        {
            GameObject o = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            o.name = name;
            o.transform.position = at;
            return o;
        }

        [Test]
        public void TheSwitchCollectsAfterTwoSecondsAndWalksTwelveObjectsFiveAFrame()
        {
            if (!EngineHost.hasBundle) return;
            GameObject soldier = new GameObject("Squad Soldier");
            soldier.tag = GameLiterals.SquadTag;
            soldier.transform.position = new Vector3(0, 0, 500);
            GameObject[] boxes = new GameObject[12];
            for (int i = 0; i < 12; ++i) boxes[i] = Box("Controlled " + i, new Vector3(1000 + i, 0, 500));
            GameObject excluded = Box("Excluded", new Vector3(2000, 0, 500));
            excluded.tag = GameLiterals.ControllerTag;
            ColliderSwitchByTag proximity = new GameObject("Proximity").AddComponent<ColliderSwitchByTag>();
            EngineHost.StepFrames(59);
            Assert.IsFalse(proximity.ready, "not before 2 s");
            Assert.IsTrue(On(boxes[0]));
            EngineHost.StepFrames(2);
            Assert.IsTrue(proximity.ready);
            CollectionAssert.IsSubsetOf(boxes, proximity.objects);
            CollectionAssert.DoesNotContain(proximity.objects, excluded);
            Assert.IsTrue(On(excluded), "an excluded object keeps its collider");
            Assert.IsFalse(proximity.objects.Any(On), "every collected collider off");
            GameObject.Find("Ground").collider.enabled = true;  // the level's own, for the later tests

            // Only the twelve, in their order, for the cursor's walk.
            proximity.objects = boxes;
            proximity.cursor = 0;
            int[] expected = { 5, 10, 3 };
            foreach (int cursor in expected)
            {
                foreach (GameObject b in boxes) b.collider.enabled = true;
                EngineHost.StepFrames(1);
                Assert.AreEqual(cursor, proximity.cursor, "after a frame");
            }
            // The third frame tested 10, 11, 0, 1, 2: those are off, 3 to 9 as the loop left them.
            bool[] off = boxes.Select(b => !On(b)).ToArray();
            Assert.AreEqual(new[] { true, true, true, false, false, false, false, false, false, false, true, true },
                            off);
            foreach (GameObject o in boxes.Concat(new[] { excluded, soldier, proximity.gameObject })) Object.Destroy(o);
        }

        [Test]
        public void EnemiesWakeJustInsideOneHundredThirtyAndAnExemptOneKeepsItsFlag()
        {
            if (!EngineHost.hasBundle) return;
            GameObject soldier = new GameObject("Squad Soldier");
            soldier.tag = GameLiterals.SquadTag;
            GameObject inside = Box("Inside", new Vector3(129.9f, 0, 0));
            GameObject edge = Box("Edge", new Vector3(130.0f, 0, 0));
            GameObject exempt = Box("Exempt", new Vector3(10, 0, 0));
            EnemyUnit insideUnit = inside.AddComponent<EnemyUnit>();
            EnemyUnit edgeUnit = edge.AddComponent<EnemyUnit>();
            EnemyUnit exemptUnit = exempt.AddComponent<EnemyUnit>();
            ColliderSwitchByTag proximity = new GameObject("Proximity").AddComponent<ColliderSwitchByTag>();
            EngineHost.StepFrames(1);
            proximity.StopAllCoroutines();
            proximity.FilterObjects(new[] { inside, edge, exempt });
            proximity.ready = true;
            insideUnit.aiActive = false;
            edgeUnit.aiActive = true;
            exemptUnit.ignoresDistanceSwitch = true;
            exemptUnit.aiActive = false;
            EngineHost.StepFrames(1);
            Assert.IsTrue(On(inside), "129.9: its collider on");
            Assert.IsTrue(insideUnit.aiActive, "129.9: awake");
            Assert.IsFalse(On(edge) || edgeUnit.aiActive, "130.0: both off");
            Assert.IsTrue(On(exempt), "the exempt enemy's collider follows the distance");
            Assert.IsFalse(exemptUnit.aiActive, "its flag is left alone");

            // The soldier destroyed: the next object with the squad tag decides.
            Object.Destroy(soldier);
            GameObject next = new GameObject("Next Soldier");
            next.tag = GameLiterals.SquadTag;
            next.transform.position = new Vector3(500, 0, 0);
            EngineHost.StepFrames(2);
            Assert.AreSame(next, proximity.player);
            Assert.IsFalse(On(inside) || insideUnit.aiActive, "now far from the new soldier");
            foreach (GameObject o in new[] { inside, edge, exempt, next, proximity.gameObject }) Object.Destroy(o);
        }

        // Generated candidate lists (tags in runs and alternating, excluded and not, objects without
        // a collider, missing and destroyed entries, a retag between two filterings): the filter
        // keeps, in order, exactly the objects the per-object test keeps and switches off only
        // their colliders.
        [Test]
        public void TheFilterKeepsWhatTheTagByTagTestKeeps()
        {
            if (!EngineHost.hasBundle) return;
            string[] excluded = ColliderSwitchByTag.ExcludedTags();
            string[] tags = { "Untagged", GameLiterals.EnemySoldierTag, GameLiterals.SquadTag,
                              GameLiterals.ControllerTag };
            System.Random random = new System.Random(200);
            GameObject[] pool = new GameObject[60];
            for (int i = 0; i < pool.Length; ++i)
                pool[i] = i % 7 == 3 ? new GameObject("Bare " + i)
                                     : Box("Candidate " + i, new Vector3(3000 + 2 * i, 0, 0));
            Object.Destroy(pool[11]);
            ColliderSwitchByTag proximity = new GameObject("Proximity").AddComponent<ColliderSwitchByTag>();
            EngineHost.StepFrames(1);
            proximity.StopAllCoroutines();
            for (int round = 0; round < 12; ++round)
            {
                string run = tags[random.Next(tags.Length)];
                foreach (GameObject o in pool)
                {
                    if (o == null) continue;
                    if (random.Next(3) == 0) run = tags[random.Next(tags.Length)];
                    o.tag = round % 2 == 0 ? run : tags[random.Next(tags.Length)];
                    if (o.collider != null) o.collider.enabled = true;
                }
                GameObject[] candidates = pool.Where(o => random.Next(9) != 0).ToArray();
                if (round % 3 == 0) candidates[random.Next(candidates.Length)] = null;
                GameObject[] expected =
                    candidates.Where(o => o != null && o.collider != null && !excluded.Contains(o.tag)).ToArray();
                proximity.FilterObjects(candidates);
                CollectionAssert.AreEqual(expected, proximity.objects, "round " + round);
                foreach (GameObject o in pool)
                    if (o != null && o.collider != null)
                        Assert.AreEqual(!expected.Contains(o), On(o), o.name + ", round " + round);
            }
            foreach (GameObject o in pool)
                if (o != null) Object.Destroy(o);
            Object.Destroy(proximity.gameObject);
        }

        [Test]
        public void WithoutASquadSoldierNothingIsTested()
        {
            if (!EngineHost.hasBundle) return;
            GameObject box = Box("Lonely", Vector3.zero);
            ColliderSwitchByTag proximity = new GameObject("Proximity").AddComponent<ColliderSwitchByTag>();
            EngineHost.StepFrames(1);
            proximity.StopAllCoroutines();
            proximity.FilterObjects(new[] { box });
            proximity.ready = true;
            EngineHost.StepFrames(3);
            Assert.AreEqual(0, proximity.cursor);
            Assert.IsFalse(On(box), "left as the collection set it");
            Object.Destroy(box);
            Object.Destroy(proximity.gameObject);
        }
    }
}
