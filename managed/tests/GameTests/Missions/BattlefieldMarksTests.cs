// What the first mission draws over its units once the squad is deployed, each found where it
// belongs by the frame with it against the same frame without it (the clock standing still between
// the two): a soldier's rank badge over his head while his health bar is hidden, the red border of
// a hit, the ring under the enemy a tap set the squad on, and the open extraction zone's disc and
// rim. The frames stay in the temporary folder, named by the screen, the language and what they
// show.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Missions
{
    [TestFixture]
    public class BattlefieldMarksTests
    {
        GameObject[] squad;
        Camera view;
        BattleCamera follow;

        [TestFixtureSetUp]
        public void DeployTheSquad()
        {
            if (!EngineHost.hasBundle) return;
            // No information pop-up opens to dim the battle: each counts as seen in the campaign.
            for (int i = 0; i < PopupRegistry.Shown.Length; i++) PopupRegistry.MarkShown(i);
            MissionScenes.StartTheFirstMission();
            MissionScenes.WaitForTheSquad();
            squad = SquadSoldier.GetSquad();
            Assert.That(squad.Length, Is.GreaterThan(0));
            // Set-up: the post stands within the rifles' reach and fights the idle squad, so the
            // soldiers outlast the tests' seconds and the mission runs on while its marks are drawn.
            foreach (GameObject member in squad)
            {
                UnitHealth health = member.GetComponent<UnitHealth>();
                health.Maximum = health.Current = 100000;
            }
            view = Camera.main;
            follow = view.GetComponent<BattleCamera>();
        }

        [TestFixtureTearDown]
        public void ResetState()
        {
            EngineHost.SetTimeScale(1);
            PauseController.Resume();
            PopupRegistry.Reset();
            LevelStats.Reset();
        }

        // Untouched since the deployment, the soldiers' bars are hidden and their badges fade in.
        [Test]
        public void A_ASoldiersRankBadgeShowsOverHimWhileHisBarIsHidden()
        {
            if (!EngineHost.hasBundle) return;
            GuiTextureOverlay overlay = squad.Select(member => member.GetComponentInChildren<GuiTextureOverlay>())
                                            .FirstOrDefault(found => found != null);
            Assert.IsNotNull(overlay, "a soldier's badge");
            follow.SetFocus(overlay.anchor.parent);
            MissionScenes.StepRunning(30 * 3);
            Assert.IsFalse(overlay.healthBar.IsShowing(), "the bar is hidden");
            GUITexture badge = overlay.badge.guiTexture;
            Assert.IsNotNull(badge.texture, "the badge's insignia");
            Assert.That(badge.color.a, Is.EqualTo(overlay.maxAlpha).Within(1e-4f), "the badge faded in");
            Vector3 head = view.WorldToScreenPoint(overlay.anchor.position);
            Rect where = FrameDifference.AroundGui(badge);
            Assert.IsTrue(where.Contains(new Vector2(head.x, head.y)), "the badge at " + where + " over " + head);
            AssertDrawn("the rank badge", where, on => badge.enabled = on);
        }

        // A hit: the four strips along the screen's border, seen while the flash runs.
        [Test]
        public void B_AHitSoldierFlashesTheScreensBorder()
        {
            if (!EngineHost.hasBundle) return;
            DamageFlashOverlay flash =
                GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<DamageFlashOverlay>();
            SquadSoldier soldier = squad[0].GetComponent<SquadSoldier>();
            soldier.TakeDamage(1, null, false, soldier.transform.position, 0, 0, false, 0);
            MissionScenes.StepRunning(3);
            foreach (GUITexture strip in flash.Edges.Select(edge => edge.guiTexture))
                AssertDrawn("a strip of the damage flash", FrameDifference.AroundGui(strip), on => strip.enabled = on);
        }

        // The camera turns to the enemy post and a tap on an enemy sets the squad on it: its ring
        // lies on the ground under it.
        [Test]
        public void C_ATappedEnemyIsRingedOnTheGround()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase enemy = GameObject.FindGameObjectsWithTag(GameLiterals.EnemySoldierTag)
                                 .Select(unit => unit.GetComponent<UnitBase>())
                                 .Where(unit => unit != null && !unit.dead && !unit.dying)
                                 // The post fights the squad from within its reach: the one
                                 // farthest from it lasts the test's seconds.
                                 .OrderByDescending(unit => Vector3.Distance(unit.transform.position,
                                                                             SquadSoldier.SquadCentre()))
                                 .First();
            follow.SetFocus(enemy.transform);
            MissionScenes.StepRunning(30 * 4);
            Transform zone = enemy.transform.Cast<Transform>().First(
                child => child.gameObject.CompareTag(GameLiterals.UnitHitZoneTag));
            Vector3 tap = view.WorldToScreenPoint(zone.collider.bounds.center);
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(tap.x, tap.y), 1);
            MissionScenes.StepRunning(2);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(tap.x, tap.y), 1);
            MissionScenes.StepRunning(15);
            GameObject marked =
                GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<SquadController>().markedTarget;
            Assert.AreEqual(enemy.gameObject, marked, "the tap set the squad on the enemy");
            Renderer ring = enemy.GetComponent<TargetMarker>().marker.renderer;
            Assert.IsTrue(ring.enabled, "the enemy's ring shows");
            Vector3 feet = enemy.transform.position;
            Assert.That(ring.bounds.center.y - feet.y, Is.InRange(0f, 0.5f), "the ring on the ground");
            Assert.That(new Vector2(ring.bounds.center.x - feet.x, ring.bounds.center.z - feet.z).magnitude,
                        Is.LessThan(0.5f), "the ring under the enemy");
            AssertDrawn("the target ring", FrameDifference.Around(view, ring.bounds), on => ring.enabled = on);
        }

        // The zone opens and the camera looks at it: its disc and rim lie over the ground.
        [Test]
        public void D_TheOpenZoneShowsItsDisc()
        {
            if (!EngineHost.hasBundle) return;
            MissionController mission =
                GameObject.FindWithTag(GameLiterals.FlowControllerTag).GetComponent<MissionController>();
            mission.ForceExtraction();
            follow.SetFocus(mission.ExtractionMarker);
            MissionScenes.StepRunning(30 * 4);
            Renderer[] sheets = mission.ExtractionMarker.GetComponentsInChildren<Renderer>()
                                    .Where(sheet => sheet.name == "Zone Disc" || sheet.name == "Zone Rim")
                                    .ToArray();
            Assert.AreEqual(2, sheets.Length, "the zone's disc and rim");
            AssertDrawn("the zone's disc", FrameDifference.Around(view, sheets[0].bounds), on =>
            {
                foreach (Renderer sheet in sheets) sheet.enabled = on;
            });
        }

        // The frame with the thing shown against the frame without it: the rectangle lies on the
        // screen and at least a tenth of its pixels differ (a ring's middle is open).
        static void AssertDrawn(string what, Rect where, System.Action<bool> show)
        {
            // Named by the screen and the language too: the runs of those go side by side.
            string name = System.IO.Path.Combine(
                System.IO.Path.GetTempPath(),
                "battlefield-" + Screen.width + "-" + Application.systemLanguage + "-" + what.Replace(' ', '-'));
            int[] count = FrameDifference.Count(name, where, show);
            Assert.That(count[1], Is.GreaterThan(0), what + " on the screen at " + where);
            Assert.That(count[0] * 10, Is.AtLeast(count[1]), what + ": pixels that differ without it in " + where);
        }
    }
}
