// The squad on its test level, on the manual clock at 30 frames a second: taps through the main
// camera onto the ground behind a wall and onto the slow surface give the leader the point and the
// others a ring around it; spacing moves one soldier per check and never the one the camera
// follows; the group stop, the special weapons' start points, the celebration and the footsteps.
// No graph is baked here, so requested paths fail and the soldiers stay where they stand: the
// orders are read from their destinations and their requesters' request counts.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Squad
{
    [TestFixture]
    public class SquadTests
    {
        const float Frame = 1f / 30f;

        SquadSoldier[] soldiers;
        TouchCommandInput input;
        SquadFormation formation;
        Camera main;

        [TestFixtureSetUp]
        public void FindTheLevel()
        {
            if (!EngineHost.hasBundle) return;
            soldiers = new[] { "Soldier A", "Soldier B", "Soldier C" }
                           .Select(n => GameObject.Find(n).GetComponent<SquadSoldier>())
                           .ToArray();
            GameObject hud = GameObject.FindWithTag(GameLiterals.ControllerTag);
            input = hud.GetComponent<TouchCommandInput>();
            formation = hud.GetComponent<SquadFormation>();
            formation.enabled = false;
            main = Camera.main;
            LevelStats.MissionRunning = true;
            EngineHost.Seed(105);
        }

        // The first n soldiers in the squad, standing apart at their places, idle.
        void Squad(int n)
        {
            for (int i = 0; i < soldiers.Length; ++i)
            {
                soldiers[i].gameObject.active = i < n;
                soldiers[i].transform.position = new Vector3(10 * i - 10, 0, 20);
                soldiers[i].moving = soldiers[i].checkArrival = soldiers[i].engaged = false;
                soldiers[i].destination = Vector3.zero;
            }
            EngineHost.StepFrames(1);
        }

        // The one clone of the prefab in the level, taken out of it; null when there is none.
        public static Transform Thrown(string prefab)
        {
            Transform clone = Object.FindObjectsOfType(typeof(Transform))
                                  .Cast<Transform>()
                                  .FirstOrDefault(t => t.name == prefab + "(Clone)");
            if (clone == null) return null;
            clone.name = prefab + " (taken)";
            Object.Destroy(clone.gameObject, 0.5f);
            return clone;
        }

        // The throw's force, seen in the charge's velocity after a frame, points as aimed at the point.
        public static void AssertThrownAt(Transform charge, Vector3 point)
        {
            Vector3 from = charge.position;
            EngineHost.StepFrames(1);
            Vector3 expected = UnitBase.ThrowForce(from, from, point);
            Assert.AreEqual(0f, Vector3.Angle(expected, charge.rigidbody.velocity), 0.05f, "thrown at " + point);
        }

        Ray RayTo(Vector3 point)
        {
            return main.ScreenPointToRay(main.WorldToScreenPoint(point));
        }

        static float AngleFromZ(Vector3 offset)
        {
            float a = (float)System.Math.Atan2(offset.x, offset.z);
            return a < 0 ? a + 2 * (float)System.Math.PI : a;
        }

        [Test]
        public void ATapOnTheGroundBehindTheWallSendsTheLeaderThereAndTheOthersToARing()
        {
            if (!EngineHost.hasBundle) return;
            Squad(3);
            RaycastHit wall;
            Assert.IsTrue(Physics.Raycast(RayTo(Vector3.zero), out wall, GameSettings.RayLength) &&
                              wall.collider.name == "Wall",
                          "the wall is in the way");
            Vector2 screen = main.WorldToScreenPoint(Vector3.zero);
            int markers = Object.FindObjectsOfType(typeof(Transform))
                              .Cast<Transform>()
                              .Count(t => t.name == "Move Marker(Clone)");
            EngineHost.Touch(0, TouchPhase.Began, screen);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, screen);
            EngineHost.StepFrames(1);

            Assert.AreEqual(0f, Vector3.Distance(Vector3.zero, soldiers[0].destination), 0.05f,
                            "the leader on the point");
            Assert.AreEqual(soldiers[0].destination, input.LastMoveTarget);
            float step = 2 * (float)System.Math.PI / 5;
            for (int i = 1; i < 3; ++i)
            {
                Vector3 offset = soldiers[i].destination - soldiers[0].destination;
                Assert.AreEqual(4.0f, offset.magnitude, 1e-3f, "soldier " + i + " on the ring");
                Assert.That(AngleFromZ(offset), Is.InRange((i + 1) * step, 0.7f + (i + 1) * (step + 0.35f)),
                            "soldier " + i);
                Assert.IsTrue(soldiers[i].moving);
            }
            Transform[] placed = Object.FindObjectsOfType(typeof(Transform))
                                     .Cast<Transform>()
                                     .Where(t => t.name == "Move Marker(Clone)")
                                     .ToArray();
            Assert.AreEqual(markers + 1, placed.Length);
            Transform marker = placed.First(
                t => Vector3.Distance(t.position, soldiers[0].destination + new Vector3(0, 0.5f, 0)) < 1e-3f);
            Assert.AreEqual(0f, Quaternion.Angle(Quaternion.identity, marker.rotation), 0.01f,
                            "upright on flat ground");
        }

        [Test]
        public void HandleTapTakesTheSlowSurfaceFirstAndIgnoresTheSky()
        {
            if (!EngineHost.hasBundle) return;
            // One soldier: the point only. Two: the second at two steps of 2pi/4 plus the extras.
            foreach (int n in new[] { 1, 2 })
            {
                Squad(n);
                input.HandleTap(RayTo(new Vector3(20, 0.1f, -20)));
                Assert.AreEqual(0.1f, soldiers[0].destination.y, 1e-3f, "on the slow surface's top, n = " + n);
                Assert.AreEqual(20f, soldiers[0].destination.x, 0.05f);
                if (n == 2)
                {
                    Vector3 offset = soldiers[1].destination - soldiers[0].destination;
                    Assert.AreEqual(4.0f, offset.magnitude, 1e-3f);
                    Assert.That(AngleFromZ(offset) < 0.5f ? AngleFromZ(offset) + 2 * (float)System.Math.PI
                                                          : AngleFromZ(offset),
                                Is.InRange((float)System.Math.PI, (float)System.Math.PI + 1.4f));
                }
            }
            Vector3 before = soldiers[0].destination;
            Vector3 last = input.LastMoveTarget;
            input.HandleTap(new Ray(main.transform.position, Vector3.up));
            Assert.AreEqual(before, soldiers[0].destination, "the sky gives no order");
            Assert.AreEqual(last, input.LastMoveTarget);
        }

        [Test]
        public void AConsumedTapGivesNoOrderAndTheFlagLastsOneUpdate()
        {
            if (!EngineHost.hasBundle) return;
            Squad(1);
            Vector2 screen = main.WorldToScreenPoint(new Vector3(5, 0, 5));
            int requests = soldiers[0].GetComponent<PathRequester>().latestRequestId;
            EngineHost.Touch(0, TouchPhase.Began, screen);
            EngineHost.StepFrames(1);
            input.ConsumeTouch();
            EngineHost.Touch(0, TouchPhase.Ended, screen);
            EngineHost.StepFrames(1);
            Assert.AreEqual(requests, soldiers[0].GetComponent<PathRequester>().latestRequestId, "no order");
            Assert.IsFalse(input.touchConsumed, "cleared at the end of the update");
            PauseController.Pause();
            EngineHost.Touch(0, TouchPhase.Began, screen);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, screen);
            EngineHost.StepFrames(1);
            PauseController.Resume();
            Assert.AreEqual(requests, soldiers[0].GetComponent<PathRequester>().latestRequestId,
                            "no order while paused");
        }

        [Test]
        public void SpacingMovesOneSoldierPerCheckAndNeverTheFollowedOne()
        {
            if (!EngineHost.hasBundle) return;
            Squad(3);
            foreach (SquadSoldier s in soldiers)
                s.transform.position = new Vector3(0, 0, 30);
            main.GetComponent<BattleCamera>().focus = soldiers[0].transform;
            formation.enabled = true;
            int[] before = soldiers.Select(s => s.pathRequester.latestRequestId).ToArray();
            var moves = new List<float>();
            int[] last = before;
            for (int frame = 0; frame < 80; ++frame)
            {
                EngineHost.StepFrames(1);
                int[] now = soldiers.Select(s => s.pathRequester.latestRequestId).ToArray();
                int moved = Enumerable.Range(0, 3).Count(i => now[i] != last[i]);
                Assert.That(moved, Is.InRange(0, 1), "one move per check at most");
                if (moved > 0) moves.Add(Time.time);
                last = now;
            }
            Assert.AreEqual(before[0], soldiers[0].pathRequester.latestRequestId, "the followed soldier is not moved");
            Assert.That(moves.Count, Is.InRange(4, 5),
                        "a check every 0.6 s (the first at once: the last one is long past)");
            for (int i = 1; i < moves.Count; ++i)
                Assert.That(moves[i] - moves[i - 1], Is.InRange(0.6f, 0.6f + 2 * Frame));
            formation.enabled = false;
            // A walking soldier moved by spacing keeps its destination; an idle one goes 8 away.
            soldiers[1].moving = true;
            soldiers[1].destination = new Vector3(7, 0, 7);
            formation.OrderMove(soldiers[1].gameObject);
            Assert.AreEqual(new Vector3(7, 0, 7), soldiers[1].destination);
            soldiers[2].moving = false;
            formation.OrderMove(soldiers[2].gameObject);
            Assert.AreEqual(8f, Vector3.Distance(soldiers[2].destination, soldiers[2].transform.position), 1e-3f);
        }

        [Test]
        public void TheFreeStepIsTestedAlongTheWorldDirectionItIsTaken()
        {
            if (!EngineHost.hasBundle) return;
            Squad(1);
            // Beside the wall: a turned soldier and an unturned one draw the same steps.
            Transform t = soldiers[0].transform;
            t.position = new Vector3(0, 0, -10);
            int differedFromFirstDraw = 0;
            for (int seed = 1; seed <= 12; ++seed)
            {
                t.rotation = Quaternion.identity;
                Random.seed = seed;
                Vector3 unturned = formation.FreeDirectionStep(t);
                t.rotation = Quaternion.Euler(0, 90, 0);
                Random.seed = seed;
                Vector3 turned = formation.FreeDirectionStep(t);
                Assert.AreEqual(0f, Vector3.Distance(unturned, turned), 1e-4f, "seed " + seed);
                Random.seed = seed;
                float a = Random.Range(0f, 2 * (float)System.Math.PI);
                Vector3 first = new Vector3(Mathf.Sin(a), 0, Mathf.Cos(a)) * formation.nudgeRadius;
                if (Vector3.Distance(first, unturned) > 1e-4f)
                {
                    differedFromFirstDraw++;
                    Assert.IsTrue(Physics.Raycast(t.position + Vector3.up, first.normalized, formation.nudgeRadius),
                                  "a free first step is kept");
                }
                Assert.AreEqual(formation.nudgeRadius, unturned.magnitude, 1e-3f);
            }
            Assert.That(differedFromFirstDraw, Is.GreaterThan(0), "the wall turned some steps away");
            t.rotation = Quaternion.identity;
            // A walking soldier is not nudged; an idle one is, from its collider's base.
            soldiers[0].moving = true;
            soldiers[0].destination = Vector3.one;
            formation.NudgeToFreeSpot(t, false);
            Assert.AreEqual(Vector3.one, soldiers[0].destination);
            soldiers[0].moving = false;
            formation.NudgeToFreeSpot(t, true);
            Assert.AreEqual(-2f, soldiers[0].destination.y, 1e-3f, "lowered by the collider's height");
        }

        [Test]
        public void TheGroupStopsOnceOneSoldierArrived()
        {
            if (!EngineHost.hasBundle) return;
            Squad(3);
            soldiers[1].MoveTo(soldiers[1].transform.position + new Vector3(0, 0, 11));  // within 12
            soldiers[2].MoveTo(soldiers[2].transform.position + new Vector3(0, 0, 30));  // beyond
            soldiers[0].MoveTo(soldiers[0].transform.position + new Vector3(0, 0, 5));
            soldiers[0].OnDestinationReached();
            Assert.IsFalse(soldiers[0].moving);
            Assert.IsFalse(soldiers[0].checkArrival, "not on the one that arrived");
            Assert.IsTrue(soldiers[1].checkArrival && soldiers[2].checkArrival);
            float from = Time.time;
            while (soldiers[1].moving && Time.time - from < 3f)
                EngineHost.StepFrames(1);
            // Time.time is a float: a difference of frame counts carries its rounding.
            Assert.That(Time.time - from, Is.InRange(1.5f - Frame - 1e-4f, 1.5f + 2 * Frame + 1e-4f),
                        "the arrival test after its timer");
            Assert.IsFalse(soldiers[1].checkArrival);
            Assert.IsTrue(soldiers[2].moving && soldiers[2].checkArrival, "still walking, tested every frame");
        }

        [Test]
        public void SpecialWeaponsStartAboveTheSquadCentre()
        {
            if (!EngineHost.hasBundle) return;
            Squad(2);
            Vector3 centre = (soldiers[0].transform.position + soldiers[1].transform.position) / 2;
            Assert.AreEqual(centre, SquadSoldier.SquadCentre());
            Vector3 aim = new Vector3(30, 0, 40);
            soldiers[1].LaunchProjectile(null, soldiers[1].transform, aim, 1);
            Transform launch = GameObject.Find(GameLiterals.LaunchPointName).transform;
            Transform rocket = Thrown("Rocket");
            Assert.AreEqual(launch.position, rocket.position, "launched from the launch point");
            Assert.AreEqual(0f, Vector3.Distance(centre + new Vector3(0, 9, 0), launch.position), 1e-4f);
            Assert.AreEqual(0f, Vector3.Angle(launch.forward, aim - launch.position), 0.01f, "looking at the target");
            soldiers[1].ThrowExplosive(Vector3.zero, soldiers[1].transform, aim, 1);
            Transform charge = Thrown("Charge");
            Assert.AreEqual(0f, Vector3.Distance(centre + new Vector3(0, 6, 0), charge.position), 1e-4f);
            AssertThrownAt(charge, aim);
            SquadSoldier flashed = soldiers[0];
            DamageFlashOverlay flash =
                GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<DamageFlashOverlay>();
            flash.Active = false;
            flashed.TakeDamage(5f, null, false, Vector3.zero, 0, 0, false, 0);
            Assert.IsTrue(flash.Active, "the hit flashes the screen's border");

            Squad(0);
            Assert.AreEqual(Vector3.zero, SquadSoldier.SquadCentre());
            soldiers[1].ThrowExplosive(Vector3.zero, null, aim, 1);
            Assert.IsNull(Thrown("Charge"), "nothing without a squad");
        }

        [Test]
        public void FootstepsAreMarkedAtTheSpawnersInterval()
        {
            if (!EngineHost.hasBundle) return;
            Squad(1);
            SurfaceMarkSpawner marks = main.GetComponent<SurfaceMarkSpawner>();
            int before = marks.fourthPool.next;
            soldiers[0].moving = true;
            soldiers[0].footstepTimer = 0;
            StepSecondsOf(2f);
            Assert.IsTrue(soldiers[0].animation.IsPlaying(GameLiterals.RunAnimation), "running");
            soldiers[0].moving = false;
            int ring = marks.fourthPool.count;
            int placed = (marks.fourthPool.next - before + ring) % ring;
            Assert.That(placed, Is.InRange(4, 5), "every 0.5 s for 2 s, in the footsteps' ring");
            Vector3 at = soldiers[0].transform.position;
            for (int i = before; i < before + placed; ++i)
            {
                Vector3 mark = marks.fourthPool.items[i % ring].position;
                Assert.AreEqual(new Vector2(at.x, at.z), new Vector2(mark.x, mark.z), "under the soldier");
            }
            StepSecondsOf(0.5f);
            Assert.IsTrue(soldiers[0].animation.IsPlaying(GameLiterals.IdleAnimation), "idle again");
        }

        static void StepSecondsOf(float seconds)
        {
            EngineHost.StepFrames(Mathf.RoundToInt(seconds * 30));
        }

        // korva-mkdata writes a legacy particle animator's autodestruct and colour keys.
        [Test]
        public void TheSmokesAnimatorComesWithItsColourKeysAndAutodestruct()
        {
            if (!EngineHost.hasBundle) return;
            GameObject smoke = GameObject.Find("Smoke");
            Assert.IsFalse(smoke.particleEmitter.emit);
            ParticleAnimator animator = smoke.GetComponent<ParticleAnimator>();
            Assert.AreEqual(1, EngineHost.SwitchOf(animator), "armed");
            Color[] keys = animator.colorAnimation;
            Assert.AreEqual(5, keys.Length);
            Assert.AreEqual(new[] { 1f, 1f, 1f, 1f }, new[] { keys[0].r, keys[0].g, keys[0].b, keys[0].a });
            Assert.AreEqual(200 / 255f, keys[1].r, 1e-6f);
            Assert.AreEqual(160 / 255f, keys[1].a, 1e-6f);
            Assert.AreEqual(new[] { 0f, 0f, 0f, 0f }, new[] { keys[4].r, keys[4].g, keys[4].b, keys[4].a });
        }

        [Test]
        public void IdentityAndFlatRotation()
        {
            GameObject holder = new GameObject("Identity");
            SoldierIdentity identity = holder.AddComponent<SoldierIdentity>();
            identity.Rank = 6;
            CollectionAssert.AreEqual(
                new[] { true, true, false, false },
                new[] { identity.TryPromote(), identity.TryPromote(), identity.TryPromote(), identity.TryPromote() });
            Assert.AreEqual(8, identity.Rank);
            identity.AddExperience(2.5f);
            identity.AddExperience(1f);
            Assert.AreEqual(3.5f, identity.Experience);
            RotationSetter flat = holder.AddComponent<RotationSetter>();
            holder.transform.rotation = Quaternion.Euler(10, 20, 30);
            EngineHost.StepFrames(1);
            Assert.AreEqual(0f, Quaternion.Angle(Quaternion.Euler(-90, 0, 0), holder.transform.rotation), 0.01f);
            Assert.IsNotNull(flat);
            Object.Destroy(holder);
        }

        [Test]
        public void Z_TheCelebrationSwitchesTenTimesAndEndsOnACheer()
        {
            if (!EngineHost.hasBundle) return;
            Squad(1);
            SquadSoldier soldier = soldiers[0];
            soldier.Celebrate();
            Assert.IsTrue(soldier.celebrating);
            Vector3 toCamera = main.transform.position - soldier.transform.position;
            toCamera.y = 0;
            Assert.AreEqual(0f, Vector3.Angle(soldier.transform.forward, toCamera), 0.05f,
                            "facing the camera about the vertical");
            var counts = new List<int>();
            for (int frame = 0; frame < 30 * 25; ++frame)
            {
                EngineHost.StepFrames(1);
                if (counts.Count == 0 || counts.Last() != soldier.celebrationCount)
                {
                    counts.Add(soldier.celebrationCount);
                    bool cheering = soldier.animation.IsPlaying(GameLiterals.FirstCheerAnimation) ||
                                    soldier.animation.IsPlaying(GameLiterals.SecondCheerAnimation);
                    bool idle = soldier.animation.IsPlaying(GameLiterals.IdleAnimation);
                    if (soldier.celebrationCount > 0)
                        Assert.IsTrue(soldier.celebrationCount % 2 == 0 ? cheering : idle,
                                      "switch " + soldier.celebrationCount);
                }
            }
            CollectionAssert.AreEqual(Enumerable.Range(0, 11).ToArray(), counts.ToArray());
            Assert.IsTrue(soldier.celebrating, "never left");
        }
    }
}
