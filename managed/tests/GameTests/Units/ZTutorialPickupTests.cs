// In the scripted first level a bonus pickup of kind 0 moves the tutorial on in step 5, once per
// run, and collectible B in step 11; elsewhere and in other steps they leave it. The fixture
// loads the Training level, so it runs after every other fixture of the assembly.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Units
{
    [TestFixture]
    public class ZTutorialPickupTests
    {
        static readonly Vector3 Field = new Vector3(0, 0, 0);

        static GameObject Walker(Vector3 at)
        {
            GameObject o = new GameObject("Walker");
            o.tag = GameLiterals.SquadTag;
            o.transform.position = at;
            BoxCollider body = o.AddComponent<BoxCollider>();
            body.size = new Vector3(1, 2, 1);
            body.center = new Vector3(0, 1, 0);
            Rigidbody rigid = o.AddComponent<Rigidbody>();
            rigid.isKinematic = true;
            rigid.useGravity = false;
            o.AddComponent<UnitHealth>().Current = 10;
            o.AddComponent<SquadSoldier>();
            return o;
        }

        // Places the pickup, walks a fresh squad soldier through it, and removes the soldier.
        static void Collect(Transform prefab, Vector3 at)
        {
            Object.Instantiate(prefab, at, Quaternion.identity);
            GameObject walker = Walker(at + new Vector3(-5, 0, 0));
            EngineHost.StepFrames(1);
            for (int i = 1; i <= 10; ++i)
            {
                walker.transform.position = at + new Vector3(-5 + i, 0, 0);
                EngineHost.StepFrames(1);
            }
            Object.Destroy(walker);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void PickupsMoveTheTutorialOnOnlyInTheirSteps()
        {
            if (!EngineHost.hasBundle) return;
            Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.ScriptedFirstSceneName));
            EngineHost.StepFrames(1);
            TrainingPrefabs prefabs = GameObject.Find("Training Fixtures").GetComponent<TrainingPrefabs>();
            LevelSceneScript level = GameObject.Find("Mission").GetComponent<LevelSceneScript>();
            BonusPickup.tutorialStepDone = false;

            level.Step = 4;
            Collect(prefabs.bonus, Field);
            Assert.AreEqual(4, level.Step, "a bonus outside step 5 leaves the tutorial");
            level.Step = 5;
            Collect(prefabs.bonus, Field + new Vector3(0, 0, 3));
            Assert.AreEqual(6, level.Step, "the bonus in step 5 moves it on");
            level.Step = 5;
            Collect(prefabs.bonus, Field + new Vector3(0, 0, 6));
            Assert.AreEqual(5, level.Step, "once per run");

            level.Step = 10;
            Collect(prefabs.item, Field + new Vector3(0, 0, 9));
            Assert.AreEqual(10, level.Step, "collectible B outside step 11 leaves it");
            level.Step = 11;
            Collect(prefabs.item, Field + new Vector3(0, 0, 12));
            Assert.AreEqual(12, level.Step, "collectible B in step 11 moves it on");
            BonusPickup.tutorialStepDone = false;
        }
    }
}
