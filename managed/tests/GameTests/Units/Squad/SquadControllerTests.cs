// Attack orders and special weapons on the squad's test level: a tap on an enemy's hit zone
// through the main camera, fresh and repeated orders, the rings moving between targets, the
// alert of nearby enemies, the squad's health bars, and the thrown, launched and barrage weapons
// fired by a release of the finger, with their charges and the achievement of all three; and a
// downed unit's hit zone, attacked only while the unit stays a target; the acknowledgement's
// cooldown and chance; and the scripted units set out near a point; and the reticle a special
// weapon is aimed with.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Squad
{
    [TestFixture]
    public class SquadControllerTests
    {
        SquadController squad;
        SquadSoldier[] soldiers;
        Camera main;

        [TestFixtureSetUp]
        public void FindTheController()
        {
            if (!EngineHost.hasBundle) return;
            squad = GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<SquadController>();
            soldiers = new[] { "Soldier A", "Soldier B", "Soldier C" }
                           .Select(n => GameObject.Find(n).GetComponent<SquadSoldier>())
                           .ToArray();
            main = Camera.main;
            LevelStats.MissionRunning = true;
            for (int i = 0; i < 3; ++i)
            {
                soldiers[i].gameObject.active = true;
                soldiers[i].transform.position = new Vector3(10 * i - 10, 0, 20);
            }
            EngineHost.StepFrames(1);
        }

        void Tap(Vector3 world)
        {
            Vector2 screen = main.WorldToScreenPoint(world);
            EngineHost.Touch(0, TouchPhase.Began, screen);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, screen);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void A_ATapOnAnEnemySendsTheSquadAtItAndAlertsTheEnemiesNearby()
        {
            if (!EngineHost.hasBundle) return;
            Transform enemy = GameObject.Find("Enemy").transform;
            Tap(enemy.position + new Vector3(0, 1, 0));
            foreach (SquadSoldier s in soldiers)
            {
                Assert.AreSame(enemy, s.target, s.name);
                Assert.IsTrue(s.engaged);
                Assert.AreEqual(s.burstSize, s.shotsLeft);
                Assert.That(s.shotTimer, Is.InRange(0f, s.shotInterval));
                Assert.IsTrue(s.healthBar.Visible);
            }
            Assert.That(soldiers.Count(s => s.shotTimer == 0f), Is.GreaterThanOrEqualTo(1), "the leader fires at once");
            Assert.IsTrue(enemy.GetComponent<TargetMarker>().marker.renderer.enabled, "marked");
            Assert.AreEqual(enemy.gameObject, squad.markedTarget);
            EnemyUnit near = enemy.GetComponent<EnemyUnit>(),
                      far = GameObject.Find("Far Enemy").GetComponent<EnemyUnit>();
            Assert.IsFalse(near.alertPending, "not before 0.5 s");
            EngineHost.StepFrames(16);
            Assert.IsTrue(near.alertPending);
            CollectionAssert.Contains(soldiers.Select(s => s.transform).ToArray(), near.alerter);
            Assert.IsFalse(far.alertPending, "beyond its alert radius");
        }

        [Test]
        public void B_ARepeatedOrderKeepsTheLeadersTimerAndMovesTheRing()
        {
            if (!EngineHost.hasBundle) return;
            EngineHost.StepFrames(10);  // the first ring has appeared
            foreach (SquadSoldier s in soldiers)
                s.shotTimer = 0.77f;
            Transform second = GameObject.Find("Second Enemy").transform;
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(main.ScreenPointToRay(main.WorldToScreenPoint(second.position + Vector3.up)),
                                          out hit, 1000f, 1 << LayerMask.NameToLayer(GameLiterals.FirstTargetLayer)));
            squad.HandleTargetTap(hit);
            Assert.AreEqual(1, soldiers.Count(s => s.shotTimer == 0.77f),
                            "within a second: the leader keeps its timer");
            TargetMarker first = GameObject.Find("Enemy").GetComponent<TargetMarker>();
            Assert.IsTrue(first.animating && !first.appearing, "the old ring hides");
            TargetMarker ring = second.GetComponent<TargetMarker>();
            EngineHost.StepFrames(10);
            squad.HandleTargetTap(hit);
            Assert.IsTrue(ring.marker.renderer.enabled && ring.appearing, "the same target marked again, not hidden");

            // A tap on a soldier shows the squad's health bars and gives no order.
            foreach (SquadSoldier s in soldiers)
                s.healthBar.Visible = false;
            Assert.IsTrue(
                Physics.Raycast(soldiers[1].transform.position + new Vector3(0, 10, 0), Vector3.down, out hit, 20f));
            squad.HandleTargetTap(hit);
            Assert.IsTrue(soldiers.All(s => s.healthBar.Visible));
        }

        [Test]
        public void C_SpecialWeaponsFireWhereTheFingerLeavesAndUseTheirCharges()
        {
            if (!EngineHost.hasBundle) return;
            LevelStats.AddCharges(0, 1);
            LevelStats.AddCharges(1, 1);
            LevelStats.AddCharges(2, 1);
            squad.selected = SpecialWeapon.Thrown;
            GameCenterController.achievementStates[SquadController.AllSpecialsAchievement] =
                GameCenterController.AchievementState.Locked;
            Vector3 centre = SquadSoldier.SquadCentre();

            squad.ArmSpecial();
            Tap(new Vector3(5, 0, 30));
            Assert.IsFalse(squad.armed, "every release disarms");
            Transform charge = SquadTests.Thrown("Charge");
            Assert.AreEqual(0f, Vector3.Distance(centre + new Vector3(0, 6, 0), charge.position), 1e-3f,
                            "thrown from above the centre");
            Assert.AreSame(soldiers[0].transform, charge.GetComponent<StrikeEffect>().attacker);
            SquadTests.AssertThrownAt(charge, new Vector3(5, 0, 30));
            Assert.AreEqual(SpecialWeapon.Launched, squad.selected, "the last thrown charge moves the selection on");

            squad.ArmSpecial();
            Tap(GameObject.Find("Enemy").transform.position + Vector3.up);
            Transform launch = GameObject.Find(GameLiterals.LaunchPointName).transform;
            Assert.AreEqual(
                0f, Vector3.Angle(launch.forward, GameObject.Find("Enemy").transform.position - launch.position), 0.01f,
                "a hit zone aims at its unit");
            Assert.IsNotNull(SquadTests.Thrown("Rocket"), "launched");
            Assert.AreEqual(SpecialWeapon.Barrage, squad.selected);

            // Over a hole in the ground the barrage cannot fall: its charge is kept.
            Vector3[] before = squad.strikeMarkers.Select(m => m.position).ToArray();
            squad.ArmSpecial();
            Tap(new Vector3(80, 5.5f, 0));
            Assert.AreEqual(1, LevelStats.ChargeCounts[2], "no charge used");
            CollectionAssert.AreEqual(before, squad.strikeMarkers.Select(m => m.position).ToArray());
            Assert.IsFalse(GameCenterController.IsUnlocked(SquadController.AllSpecialsAchievement));

            Vector3 point = new Vector3(-5, 0, 30);
            squad.ArmSpecial();
            Tap(point);
            Assert.AreEqual(0, LevelStats.ChargeCounts[2]);
            Assert.AreEqual(SpecialWeapon.None, squad.selected);
            Assert.IsTrue(GameCenterController.IsUnlocked(SquadController.AllSpecialsAchievement),
                          "all three kinds used");
            float previous = -1;
            float seventh = 2 * (float)System.Math.PI / 7;
            foreach (Transform marker in squad.strikeMarkers)
            {
                Vector3 offset = marker.position - point;
                Assert.AreEqual(0.7f, offset.y, 0.05f, "on the ground");
                offset.y = 0;
                Assert.That(offset.magnitude, Is.LessThanOrEqualTo(10.05f));
                float angle = (float)System.Math.Atan2(offset.x, offset.z);
                if (previous >= -0.5f && offset.magnitude > 0.5f)
                {
                    float step = Mathf.Repeat(angle - previous, 2 * (float)System.Math.PI);
                    Assert.That(step, Is.InRange(seventh - 0.01f, seventh + 0.36f));
                }
                previous = offset.magnitude > 0.5f ? angle : -1;
            }
            Transform[] shells = Object.FindObjectsOfType(typeof(Transform))
                                     .Cast<Transform>()
                                     .Where(t => t.name == "Strike Shell(Clone)")
                                     .ToArray();
            Assert.AreEqual(5, shells.Length);
            foreach (Transform shell in shells)
                Assert.AreSame(soldiers[0].transform, shell.GetComponent<StrikeEffect>().attacker);
            Assert.IsTrue(
                shells.All(s => squad.strikeMarkers.Any(
                               m => Vector3.Distance(s.position, m.position + new Vector3(125, 165, 0)) < 1e-3f)));
            EngineHost.StepFrames(50);
            Assert.IsTrue(shells.All(s => s.rigidbody.velocity.magnitude > 0.1f), "pushed within 1.5 s");
        }

        [Test]
        public void D_CyclingTakesTheNextKindWithCharges()
        {
            if (!EngineHost.hasBundle) return;
            var cases = new[] {
                new { charges = new[] { 1, 1, 1 }, from = SpecialWeapon.Thrown, to = SpecialWeapon.Launched },
                new { charges = new[] { 1, 0, 1 }, from = SpecialWeapon.Thrown, to = SpecialWeapon.Barrage },
                new { charges = new[] { 1, 0, 0 }, from = SpecialWeapon.Barrage, to = SpecialWeapon.Thrown },
                new { charges = new[] { 0, 0, 1 }, from = SpecialWeapon.Barrage, to = SpecialWeapon.Barrage },
                new { charges = new[] { 0, 1, 0 }, from = SpecialWeapon.None, to = SpecialWeapon.Launched },
                new { charges = new[] { 0, 0, 0 }, from = SpecialWeapon.None, to = SpecialWeapon.None },
            };
            foreach (var c in cases)
            {
                for (int k = 0; k < 3; ++k)
                    LevelStats.ChargeCounts[k] = c.charges[k];
                squad.selected = c.from;
                squad.CycleSpecial();
                Assert.AreEqual(c.to, squad.selected,
                                string.Join(",", c.charges.Select(n => n.ToString()).ToArray()) + " from " + c.from);
            }
            for (int k = 0; k < 3; ++k)
                LevelStats.ChargeCounts[k] = 0;
        }

        // A downed unit's hit zone gives no order, unless the unit stays a target: then the squad
        // attacks it, its next shots are special, its tap collider goes and its hit box is on.
        [Test]
        public void E_ADownedUnitIsOnlyAttackedWhileItStaysATargetThroughItsHitBox()
        {
            if (!EngineHost.hasBundle) return;
            GameObject downed = new GameObject("Downed");
            downed.transform.position = new Vector3(30, 0, 40);
            downed.tag = GameLiterals.EnemySoldierTag;
            downed.AddComponent<BoxCollider>();
            downed.AddComponent<UnitHealth>().Current = 0;
            EnemyUnit unit = downed.AddComponent<EnemyUnit>();
            GameObject zone = new GameObject("Zone");
            zone.transform.parent = downed.transform;
            zone.transform.localPosition = new Vector3(0, 1, 0);
            zone.AddComponent<BoxCollider>().size = new Vector3(2, 2, 2);
            zone.tag = GameLiterals.UnitHitZoneTag;
            zone.layer = LayerMask.NameToLayer(GameLiterals.FirstTargetLayer);
            GameObject box = new GameObject(GameLiterals.HitBoxChildName);
            box.transform.parent = downed.transform;
            box.transform.localPosition = Vector3.zero;
            BoxCollider hitBox = box.AddComponent<BoxCollider>();
            hitBox.enabled = false;
            EngineHost.StepFrames(1);
            unit.dead = true;
            foreach (SquadSoldier s in soldiers)
            {
                s.target = null;
                s.specialShot = false;
            }
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(new Vector3(30, 10, 40), Vector3.down, out hit, 20f, 1 << zone.layer));
            Assert.AreSame(zone.collider, hit.collider);

            squad.HandleTargetTap(hit);
            Assert.IsTrue(soldiers.All(s => s.target == null), "a dead unit that does not stay a target");

            unit.dying = true;
            squad.HandleTargetTap(hit);
            EngineHost.StepFrames(1);
            foreach (SquadSoldier s in soldiers)
            {
                Assert.AreSame(downed.transform, s.target, s.name);
                Assert.IsTrue(s.specialShot, s.name + "'s next shot is special");
            }
            Assert.IsNull(downed.GetComponent<BoxCollider>(), "the tap collider goes");
            Assert.IsTrue(EngineHost.SwitchOf(hitBox) == 1, "the hit box takes the hits");
            foreach (SquadSoldier s in soldiers)
                s.target = null;
            Object.Destroy(downed);
            EngineHost.StepFrames(1);
        }

        // The first order is acknowledged; while the voice speaks nothing more; later orders only
        // by the 0.3 chance until the 2 s cooldown has run out in the controller's updates.
        [Test]
        public void G_OrdersAreAcknowledgedOnceThenByChanceUntilTheCooldownEnds()
        {
            if (!EngineHost.hasBundle) return;
            Transform radio = GameObject.Find("Radio").transform;
            AudioSource source = radio.audio;
            Transform oldVoice = squad.voice;
            AudioClip[] oldClips = squad.acknowledgeClips;
            squad.voice = radio;
            squad.acknowledgeClips = new[] { source.clip };
            squad.acknowledgeReady = true;
            RaycastHit hit;
            Transform enemy = GameObject.Find("Enemy").transform;
            Assert.IsTrue(Physics.Raycast(enemy.position + new Vector3(0, 10, 0), Vector3.down, out hit, 20f,
                                          1 << LayerMask.NameToLayer(GameLiterals.FirstTargetLayer)));

            squad.HandleTargetTap(hit);
            Assert.IsTrue(source.isPlaying, "the first order");
            Assert.IsFalse(squad.acknowledgeReady);
            Assert.AreEqual(2.0f, squad.acknowledgeTimer, 1e-6f);

            EngineHost.Seed(105);
            int spoken = 0;
            const int orders = 60;
            for (int i = 0; i < orders; ++i)
            {
                source.Stop();
                squad.HandleTargetTap(hit);
                if (source.isPlaying) spoken++;
            }
            Assert.That(spoken, Is.InRange(8, 30), "about 0.3 of " + orders);
            source.Stop();
            squad.acknowledgeTimer = 0.1f;
            EngineHost.StepFrames(6);  // counted down below zero, then ready on the next update
            Assert.IsTrue(squad.acknowledgeReady, "the cooldown ran out");
            squad.HandleTargetTap(hit);
            Assert.IsTrue(source.isPlaying, "ready again: acknowledged for sure");
            source.Stop();
            squad.voice = oldVoice;
            squad.acknowledgeClips = oldClips;
            foreach (SquadSoldier s in soldiers)
                s.target = null;
        }

        // Scripted units of the first scripted tag within their own trigger radius of the point
        // set out for their waypoint; farther ones, and those of another tag, stay.
        [Test]
        public void H_ScriptedUnitsNearAPointSetOutWithinTheirOwnRadius()
        {
            if (!EngineHost.hasBundle) return;
            var rows = new[] {
                new { x = 19.9f, radius = 20f, tag = GameLiterals.FirstScriptedUnitTag, starts = true },
                new { x = 20.0f, radius = 20f, tag = GameLiterals.FirstScriptedUnitTag, starts = false },
                new { x = 25.0f, radius = 30f, tag = GameLiterals.FirstScriptedUnitTag, starts = true },
                new { x = 5.0f, radius = 20f, tag = GameLiterals.SecondScriptedUnitTag, starts = false },
            };
            Transform point = new GameObject("Meeting Point").transform;
            point.position = new Vector3(200, 0, 200);
            ScriptedUnit[] units = rows.Select(r =>
            {
                GameObject o = new GameObject("Scripted");
                o.tag = r.tag;
                o.transform.position = point.position + new Vector3(r.x, 0, 0);
                o.AddComponent<UnitHealth>().Current = 10;
                ScriptedUnit unit = o.AddComponent<ScriptedUnit>();
                unit.triggerRadius = r.radius;
                return unit;
            }).ToArray();
            EngineHost.StepFrames(1);
            foreach (ScriptedUnit unit in units)
                unit.activated = false;
            squad.StartScriptedUnitsNear(point);
            for (int i = 0; i < rows.Length; ++i)
                Assert.AreEqual(rows[i].starts, units[i].activated,
                                "at " + rows[i].x + " within " + rows[i].radius + ", " + rows[i].tag);
            foreach (ScriptedUnit unit in units)
                Object.Destroy(unit.gameObject);
            Object.Destroy(point.gameObject);
            EngineHost.StepFrames(1);
        }

        // An armed special weapon is aimed with the reticle: it follows the finger in viewport
        // units, pulses centred on its place between 0.9 and 1.0 of its height (0.3 of the screen)
        // at 250 px/s, hides over the special-weapon button, and a release there fires nothing,
        // keeps the charge and disarms; a level that stops running disarms a shown reticle.
        [Test]
        public void I_TheReticleFollowsAndPulsesAndAReleaseOverTheSpecialButtonCancels()
        {
            if (!EngineHost.hasBundle) return;
            GUITexture texture = squad.reticleTexture;
            Assert.IsNotNull(texture, "the reticle's instance");
            float max = Screen.height * 0.3f, min = max * 0.9f;
            Assert.AreEqual(max, squad.reticleMaxHeight, 1e-3f);
            Assert.AreEqual(min, squad.reticleMinHeight, 1e-3f);
            TouchCommandInput input = squad.GetComponent<TouchCommandInput>();
            Rect oldButton = GameSettings.SpecialButtonRect;
            GameSettings.SpecialButtonRect = new Rect(Screen.width - 100, Screen.height - 100, 100, 100);
            LevelStats.ChargeCounts[0] = 2;
            squad.selected = SpecialWeapon.Thrown;

            squad.ArmSpecial();
            Assert.IsFalse(input.movesEnabled, "no move orders while armed");
            Vector2 finger = new Vector2(200, 300);
            EngineHost.Touch(0, TouchPhase.Began, finger);
            EngineHost.StepFrames(1);
            float previous = texture.pixelInset.height;
            int turns = 0;
            bool shrinking = true, first = true;
            for (int i = 0; i < 20; ++i)
            {
                bool moved = i % 3 != 2;
                if (moved) finger += new Vector2(9, 4);
                EngineHost.Touch(0, moved ? TouchPhase.Moved : TouchPhase.Stationary, finger);
                EngineHost.StepFrames(1);
                Assert.IsTrue(squad.aiming && texture.enabled, "shown while aiming");
                Assert.AreEqual(0f,
                                Vector3.Distance(new Vector3(finger.x / Screen.width, finger.y / Screen.height, 0),
                                                 squad.reticle.position),
                                1e-5f);
                Rect inset = texture.pixelInset;
                Assert.AreEqual(inset.height, inset.width, 1e-3f, "a square texture stays square");
                Assert.AreEqual(-inset.width / 2, inset.x, 1e-3f, "centred");
                Assert.AreEqual(-inset.height / 2, inset.y, 1e-3f, "centred");
                float step = 250f * Time.deltaTime, change = inset.height - previous;
                Assert.AreEqual(step, Mathf.Abs(change), 1e-2f, "250 px/s");
                Assert.That(inset.height, Is.InRange(min - step - 1e-3f, max + step + 1e-3f));
                if (!first && (change < 0) != shrinking)
                {
                    turns++;
                    Assert.IsTrue(shrinking ? previous <= min + 1e-3f : previous >= max - 1e-3f,
                                  "turned at " + previous);
                }
                shrinking = change < 0;
                first = false;
                previous = inset.height;
            }
            Assert.That(turns, Is.GreaterThanOrEqualTo(3), "pulsing both ways");

            Vector2 button = new Vector2(Screen.width - 50, Screen.height - 50);
            EngineHost.Touch(0, TouchPhase.Moved, button);
            EngineHost.StepFrames(1);
            Assert.IsFalse(texture.enabled, "hidden over the button");
            Assert.IsTrue(squad.armed);
            EngineHost.Touch(0, TouchPhase.Ended, button);
            EngineHost.StepFrames(1);
            Assert.IsFalse(squad.armed || squad.aiming, "the release disarms");
            Assert.IsFalse(texture.enabled);
            Assert.IsTrue(input.movesEnabled);
            Assert.AreEqual(2, LevelStats.ChargeCounts[0], "no charge used");
            Assert.IsNull(SquadTests.Thrown("Charge"), "nothing thrown");

            squad.ArmSpecial();
            EngineHost.Touch(0, TouchPhase.Began, finger);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Moved, finger + new Vector2(5, 5));
            EngineHost.StepFrames(1);
            Assert.IsTrue(texture.enabled);
            LevelStats.MissionRunning = false;
            EngineHost.StepFrames(1);
            Assert.IsFalse(squad.armed || texture.enabled, "disarmed when the level stops");
            Assert.IsTrue(input.movesEnabled);
            LevelStats.MissionRunning = true;
            EngineHost.Touch(0, TouchPhase.Ended, finger + new Vector2(5, 5));
            EngineHost.StepFrames(1);
            Assert.AreEqual(2, LevelStats.ChargeCounts[0], "a release after the disarm fires nothing");
            LevelStats.ChargeCounts[0] = 0;
            GameSettings.SpecialButtonRect = oldButton;
        }
    }
}
