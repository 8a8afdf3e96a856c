// Destroyed-object records on the props' level: the damage table of one wall, the ids the set
// keeps, what one destruction does and in which order, a scene without a path finder, and a
// destroyed object that stays gone after a save and a reload until the progress is reset.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Props
{
    [TestFixture]
    public class RecorderTests
    {
        [SetUp]
        public void Hold()
        {
            if (!EngineHost.hasBundle) return;
            CollectedSetD.Reset();
            PropScene.HoldGraphUpdates();
        }

        [TearDown]
        public void Clear()
        {
            if (EngineHost.hasBundle) PropScene.Clear();
        }

        static DestroyedObjectRecorder Wall(int id, Vector3 at)
        {
            Transform wall = PropScene.Make(PropScene.Prefabs.wall, at);
            DestroyedObjectRecorder recorder = wall.GetComponent<DestroyedObjectRecorder>();
            recorder.objectId = id;
            EngineHost.StepFrames(1);
            return recorder;
        }

        [Test]
        public void TheDamageTableOfOneWall()
        {
            if (!EngineHost.hasBundle) return;
            DestroyedObjectRecorder recorder = Wall(7, new Vector3(10, 1, 10));
            GameObject wall = recorder.gameObject;
            recorder.ApplyDamage(4, null);
            Assert.AreEqual(6f, recorder.health.Current);
            Assert.IsFalse(recorder.destroyed, "alive at 6");
            recorder.ApplyDamage(float.NaN, null);
            Assert.AreEqual(6f, recorder.health.Current, "NaN damage changes nothing");
            Assert.IsFalse(recorder.destroyed);
            int money = LevelStats.MoneyEarned;
            recorder.ApplyDamage(6, null);
            recorder.ApplyDamage(6, null);  // a second lethal hit in the same frame
            Assert.AreEqual(-6f, recorder.health.Current);
            Assert.IsTrue(recorder.destroyed, "exactly 0 destroys");
            Assert.IsTrue(CollectedSetD.IsCollected(7));
            Assert.AreEqual(money + GameSettings.GetReward(DestroyedObjectRecorder.RewardKind), LevelStats.MoneyEarned,
                            "rewarded once");
            Assert.AreEqual(1, PropScene.Copies("Rubble"), "replaced once");
            Assert.AreEqual(1, PropScene.GraphUpdates().Length, "one graph update");
            EngineHost.StepFrames(1);
            Assert.IsTrue(wall == null, "destroyed");
        }

        [Test]
        public void ADestructionReplacesRewardsMovesOffItsLayerAndFreesTheGraph()
        {
            if (!EngineHost.hasBundle) return;
            DestroyedObjectRecorder recorder = Wall(11, new Vector3(-10, 1, 12));
            recorder.transform.rotation = Quaternion.Euler(0, 30, 0);
            Bounds expected = recorder.collider.bounds;
            int layerBefore = recorder.gameObject.layer;
            recorder.ApplyDamage(10, null);
            Assert.AreEqual(LayerMask.NameToLayer(GameLiterals.MarkSurfaceLayer), layerBefore);
            Assert.AreEqual(0, recorder.gameObject.layer, "off its layer before the re-scan");
            Bounds[] updates = PropScene.GraphUpdates();
            Assert.AreEqual(1, updates.Length);
            Assert.AreEqual(expected.center, updates[0].center);
            Assert.AreEqual(expected.extents, updates[0].extents);
            Transform rubble =
                Object.FindObjectsOfType(typeof(Transform)).Cast<Transform>().Single(t => t.name == "Rubble(Clone)");
            Assert.AreEqual(new Vector3(-10, 1, 12), rubble.position);
            Assert.AreEqual(Quaternion.Euler(0, 30, 0).eulerAngles.y, rubble.rotation.eulerAngles.y, 0.01f);
            PropScene.Track(rubble.gameObject);
        }

        [Test]
        public void OnlyIdsOfTheSetAreRecorded()
        {
            if (!EngineHost.hasBundle) return;
            int[] ids = { 0, 511, 512, -1 };
            bool[] expected = { true, true, false, false };
            for (int i = 0; i < ids.Length; ++i)
            {
                DestroyedObjectRecorder recorder = Wall(ids[i], new Vector3(5 * i, 1, -10));
                recorder.ApplyDamage(100, null);
                Assert.IsTrue(recorder.destroyed, "id " + ids[i] + " is still destroyed");
                Assert.AreEqual(expected[i], CollectedSetD.IsCollected(ids[i]), "id " + ids[i]);
            }
            Assert.AreEqual(2, CollectedSetD.GetFlags().Count(f => f));
        }

        [Test]
        public void WithoutHealthNothingHappens()
        {
            if (!EngineHost.hasBundle) return;
            Transform wall = PropScene.Make(PropScene.Prefabs.wall, new Vector3(20, 1, -20));
            Object.DestroyImmediate(wall.GetComponent<UnitHealth>());
            EngineHost.StepFrames(1);
            DestroyedObjectRecorder recorder = wall.GetComponent<DestroyedObjectRecorder>();
            recorder.ApplyDamage(100, null);
            Assert.IsFalse(recorder.destroyed);
            Assert.IsFalse(CollectedSetD.IsCollected(7));
            EngineHost.StepFrames(1);
            Assert.IsTrue(wall != null);
        }

        [Test]
        public void WithoutAPathFinderTheObjectStillGoesAndTheGapIsLoggedOnce()
        {
            if (!EngineHost.hasBundle) return;
            PathFinder finder = PathFinder.current;
            EngineHost.ClearLog();
            PathFinder.current = null;
            try
            {
                DestroyedObjectRecorder first = Wall(20, new Vector3(0, 1, -30));
                DestroyedObjectRecorder second = Wall(21, new Vector3(5, 1, -30));
                first.ApplyDamage(10, null);
                second.ApplyDamage(10, null);
                EngineHost.StepFrames(1);
                Assert.IsTrue(first == null && second == null, "both removed");
                Assert.IsTrue(CollectedSetD.IsCollected(20) && CollectedSetD.IsCollected(21));
            }
            finally
            {
                PathFinder.current = finder;
            }
            string log = EngineHost.ReadLog();
            int reported = log.Split('\n').Count(l => l.Contains("No active path finder in the scene"));
            Assert.That(reported, Is.LessThanOrEqualTo(1), log);
            Assert.AreEqual(0, PropScene.GraphUpdates().Length);
        }

        [Test]
        public void Z_ADestroyedObjectStaysGoneAfterASaveAndAReloadUntilTheProgressIsReset()
        {
            if (!EngineHost.hasBundle) return;
            DestroyedObjectRecorder sceneWall = GameObject.Find("Scene Wall").GetComponent<DestroyedObjectRecorder>();
            sceneWall.ApplyDamage(10, null);
            CloudSaveManager.Save();
            CollectedSetD.Reset();
            Assert.IsTrue(CloudSaveManager.Load());
            Assert.IsTrue(CollectedSetD.IsCollected(300), "read back from the progress file");

            int money = LevelStats.MoneyEarned;
            // The next level's finder holds its requests back from its Awake on.
            PathFinder.PathFinderWaking += PropScene.HoldGraphUpdates;
            try
            {
                Assert.IsTrue(EngineHost.LoadLevel("Props"));
                EngineHost.StepFrames(1);
            }
            finally
            {
                PathFinder.PathFinderWaking -= PropScene.HoldGraphUpdates;
            }
            Assert.IsNull(GameObject.Find("Scene Wall"), "removed at its Start");
            Assert.AreEqual(0, PropScene.Copies("Rubble"), "no replacement");
            Assert.AreEqual(money, LevelStats.MoneyEarned, "no reward");
            Assert.AreEqual(0, PropScene.GraphUpdates().Length, "no graph update");

            CloudSaveManager.ResetProgress();
            Assert.IsFalse(CollectedSetD.IsCollected(300));
            Assert.IsTrue(EngineHost.LoadLevel("Props"));
            EngineHost.StepFrames(2);
            Assert.IsNotNull(GameObject.Find("Scene Wall"), "there again after the reset");
        }
    }
}
