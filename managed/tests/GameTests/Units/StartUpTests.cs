// A unit's start on the level's prefab: the children it finds, the spread bag, the services, the
// waypoint markers, the spawned shadow and trail, the clip table on the real animation states
// and the idle clip's random speed with the mission object present.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Units
{
    [TestFixture]
    public class StartUpTests
    {
        [Test]
        public void AFullCycleOfTheSpreadBagHoldsEachOffsetAsOftenAsListed()
        {
            const float s = 8f;
            FloatShuffleBag bag = new FloatShuffleBag();
            UnitBase.FillSpreadBag(bag, s);
            var counts = Enumerable.Range(0, 100)
                             .Select(i => bag.Next())
                             .GroupBy(v => v)
                             .ToDictionary(g => g.Key, g => g.Count());
            var expected = new System.Collections.Generic.Dictionary<float, int> {
                { 0, 40 }, { s / 4, 12 }, { s / 3, 9 }, { s / 2, 6 }, { s, 3 },
                { -s / 4, 12 }, { -s / 3, 9 }, { -s / 2, 6 }, { -s, 3 },
            };
            CollectionAssert.AreEquivalent(expected, counts);
            Assert.AreEqual(0f, new FloatShuffleBag().Next(), "an empty bag gives straight shots");
        }

        [Test]
        public void StartFindsTheModelsPartsAndTheServices()
        {
            if (!EngineHost.hasBundle) return;
            GameObject point = UnitScene.Tagged("Waypoint", GameLiterals.EnemySoldierTag, new Vector3(5, 0, 5));
            WaypointMarker marker = point.AddComponent<WaypointMarker>();
            Transform prefab = UnitScene.Prefabs.trooper;
            prefab.GetComponent<UnitBase>().waypoints = new[] { point.transform };
            UnitBase unit;
            try
            {
                unit = UnitScene.Spawn(new Vector3(3, 0, 4), GameLiterals.EnemySoldierTag);
            }
            finally
            {
                prefab.GetComponent<UnitBase>().waypoints = new Transform[0];
            }
            Transform self = unit.transform;
            Assert.AreEqual(unit.burstSize, unit.shotsLeft);
            Assert.AreEqual(70f, unit.shotArgs[GameLiterals.ShotSpeedKey]);
            Assert.AreSame(self.Find("Gun"), unit.gun);
            Assert.AreSame(self.Find("Gun/MuzzleFlash"), unit.muzzleFlash);
            Assert.AreSame(self.Find("GroundFlash"), unit.groundFlash);
            Assert.AreSame(self.Find("Voice"), unit.voice);
            Assert.AreSame(self.Find("Secondary"), unit.secondaryChild);
            Assert.AreEqual(self.Find("HealthBar").GetComponent<HealthBar>(), unit.healthBar);
            Assert.AreEqual(unit.GetComponent<UnitHealth>(), unit.health);
            Assert.AreEqual(unit.GetComponent<PathRequester>(), unit.pathRequester);
            Assert.AreEqual(UnitScene.Controller(), unit.squadController);
            Assert.AreEqual(GameObject.FindWithTag(GameLiterals.HitSoundTag), unit.hitSoundPlayer);
            Assert.AreEqual(600f, unit.speed);
            Assert.AreEqual(GameSettings.GetReward(0), unit.reward);
            Assert.AreSame(self, marker.owner, "the waypoint knows its unit");
            Assert.AreEqual(GameLiterals.IdleAnimation, unit.idleClip, "no idle names: the default clip");

            // The shadow: a clone at the unit plus the offset, x scaled by 1.5 into x and z.
            Assert.AreNotSame(UnitScene.Prefabs.trooper.GetComponent<UnitBase>().groundShadow, unit.groundShadow,
                              "a clone");
            Assert.AreEqual(new Vector3(3f, 0.1f, 3f), unit.shadowBaseScale);
            // The trail: the first child of a clone parented to the unit at its origin.
            Transform trail = unit.trailEmitter;
            Assert.AreEqual("Trail", trail.name);
            Assert.AreSame(self, trail.parent.parent);
            Assert.AreEqual(Vector3.zero, trail.parent.localPosition);
            UnitScene.Clear();
        }

        [Test]
        public void TheClipTableSetsLayersWrapModesAndSpeeds()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase unit = UnitScene.Spawn(Vector3.zero, GameLiterals.EnemySoldierTag);
            Animation clips = unit.animation;
            Transform upperBody = unit.transform.Find("Model/UpperBody");
            Transform model = unit.transform.Find("Model");
            // layer, wrap mode, weight, blend mode, speed; the clips are made looping, the walks keep their
            // own speed times the factor of 1.
            var table = new[] {
                new { clip = GameLiterals.FireClip, state = new[] { 1f, 1f, 1f, 0f, unit.fireClipSpeed } },
                new { clip = GameLiterals.AimClip, state = new[] { 0f, 2f, 0.5f, 0f, 1f } },
                new { clip = GameLiterals.FirstWalkClip, state = new[] { 0f, 2f, 0.5f, 0f, 1f } },
                new { clip = GameLiterals.SecondWalkClip, state = new[] { 0f, 2f, 0.5f, 0f, 1f } },
                new { clip = GameLiterals.DeathClip, state = new[] { 100f, 8f, 0f, 0f, 1f } },
                new { clip = GameLiterals.FirstActionClip, state = new[] { 100f, 1f, 0f, 0f, 1f } },
                new { clip = GameLiterals.SecondActionClip, state = new[] { 100f, 1f, 0f, 0f, 1f } },
                new { clip = GameLiterals.ThirdActionClip, state = new[] { 100f, 1f, 0f, 0f, 1f } },
                new { clip = GameLiterals.FourthActionClip, state = new[] { 100f, 1f, 0f, 0f, 1f } },
                new { clip = GameLiterals.FifthActionClip, state = new[] { 100f, 1f, 0f, 0f, 1f } },
                new { clip = GameLiterals.ActionLoopClip, state = new[] { 100f, 2f, 0f, 0f, 1f } },
                new { clip = GameLiterals.DeadPoseClip, state = new[] { 101f, 8f, 0f, 0f, 1f } },
            };
            foreach (var row in table)
            {
                float[] state = EngineHost.AnimationStateOf(clips, row.clip, upperBody);
                Assert.AreEqual(row.state, state.Take(5).ToArray(), row.clip);
            }
            // Fire and aim move the upper body only; the other clips the whole model.
            foreach (string clip in new[] { GameLiterals.FireClip, GameLiterals.AimClip })
            {
                Assert.AreEqual(1f, EngineHost.AnimationStateOf(clips, clip, upperBody)[5], clip);
                Assert.AreEqual(0f, EngineHost.AnimationStateOf(clips, clip, model)[5], clip);
            }
            Assert.AreEqual(1f, EngineHost.AnimationStateOf(clips, GameLiterals.DeathClip, model)[5]);
            float idle = clips[GameLiterals.IdleAnimation].speed;
            Assert.That(idle >= 0.4f && idle <= 1.0f, "idle speed " + idle + " with the mission present");
            UnitScene.Clear();
        }
    }
}
