// The frame's tap on the squad's test level goes to one taker, in a fixed order: a sprite toolkit
// control over the finger, else the squad controller's target under it, else a move order on the
// ground. The same table of taps is played with the engine running the move input, the squad
// controller and the UI manager in three orders; each tap gives the same single outcome in all.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Squad
{
    [TestFixture]
    public class TapRouteTests
    {
        const int ControlLayer = 15;
        static readonly Vector3 Unmoved = new Vector3(-999, -999, -999);

        GameObject hud;
        SquadController squad;
        Camera main;
        Camera controlCamera;
        UIMeshButton control;
        UIManager manager;
        int controlTaps;

        [TestFixtureSetUp]
        public void MakeAControlAboveTheLevel()
        {
            if (!EngineHost.hasBundle) return;
            hud = GameObject.FindWithTag(GameLiterals.ControllerTag);
            squad = hud.GetComponent<SquadController>();
            main = Camera.main;
            LevelStats.MissionRunning = true;
            // The control's camera looks at a box far above the level that fills its whole view,
            // so that a shown control lies under any finger and no ray of the main camera meets it.
            GameObject eye = new GameObject("Control Camera");
            eye.transform.position = new Vector3(0, 500, -10);
            controlCamera = eye.AddComponent<Camera>();
            controlCamera.orthographic = true;
            controlCamera.orthographicSize = 5;
            controlCamera.nearClipPlane = 0.3f;
            controlCamera.farClipPlane = 100;
            GameObject holder = new GameObject("Tap Route Control");
            holder.transform.position = new Vector3(0, 500, 0);
            holder.layer = ControlLayer;
            control = holder.AddComponent<UIMeshButton>();
            EngineHost.StepFrames(1);
            BoxCollider box = (BoxCollider)control.collider;
            box.size = new Vector3(100, 100, 1);
            box.center = Vector3.zero;
            control.AddInputHandler(CountTaps);
            manager = MakeManager();
            EngineHost.StepFrames(1);
        }

        [TestFixtureTearDown]
        public void RemoveTheControl()
        {
            if (!EngineHost.hasBundle) return;
            Object.Destroy(manager.gameObject);
            Object.Destroy(control.gameObject);
            Object.Destroy(controlCamera.gameObject);
            EngineHost.StepFrames(1);
        }

        void CountTaps(ref POINTER_INFO ptr)
        {
            if (ptr.eventKind == PointerEventKind.Tap) ++controlTaps;
        }

        UIManager MakeManager()
        {
            GameObject holder = new GameObject("Tap Route UI");
            holder.active = false;
            UIManager made = holder.AddComponent<UIManager>();
            made.inputMode = PointerInputMode.TouchOnly;
            made.pointerCameras = new[] { new UIRayCamera() };
            made.pointerCameras[0].camera = controlCamera;
            made.pointerCameras[0].rayMask = 1 << ControlLayer;
            holder.active = true;
            return made;
        }

        // Who took a tap at the world point, with the control shown over it or not: "control",
        // "attack" or "move", joined when more than one acted; "nothing" when none did.
        string Play(Vector3 world, bool controlShown)
        {
            TouchCommandInput input = hud.GetComponent<TouchCommandInput>();
            SquadSoldier[] soldiers = SquadSoldier.GetSquad().Select(o => o.GetComponent<SquadSoldier>()).ToArray();
            Assert.That(soldiers.Length, Is.GreaterThan(0), "a squad to order");
            control.gameObject.active = controlShown;
            foreach (SquadSoldier s in soldiers)
                s.target = null;
            input.lastMoveTarget = Unmoved;
            controlTaps = 0;
            Vector2 screen = main.WorldToScreenPoint(world);
            EngineHost.Touch(0, TouchPhase.Began, screen);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, screen);
            EngineHost.StepFrames(1);
            EngineHost.StepFrames(1);
            string takers = "";
            if (controlTaps > 0) takers += " control";
            if (soldiers.Any(s => s.target != null)) takers += " attack";
            if (input.LastMoveTarget != Unmoved) takers += " move";
            Assert.IsFalse(input.touchConsumed, "the flag lasts no longer than the tap's frame");
            return takers.Length == 0 ? "nothing" : takers.Trim();
        }

        void PlayTheTable(string order)
        {
            Vector3 enemy = GameObject.Find("Enemy").transform.position + Vector3.up;
            Vector3 ground = new Vector3(-20, 0, 5);
            object[][] table = {
                new object[] { "a control over an enemy over the ground", enemy, true, "control" },
                new object[] { "an enemy over the ground", enemy, false, "attack" },
                new object[] { "a control over the ground", ground, true, "control" },
                new object[] { "the ground", ground, false, "move" },
            };
            foreach (object[] row in table)
                Assert.AreEqual(row[3], Play((Vector3)row[1], (bool)row[2]), row[0] + ", " + order);
            control.gameObject.active = false;
        }

        // A behaviour added again joins the end of the engine's update list.
        void AddTheMoveInputAgain()
        {
            TouchCommandInput old = hud.GetComponent<TouchCommandInput>();
            Transform marker = old.moveMarkerPrefab;
            Object.Destroy(old);
            EngineHost.StepFrames(1);
            TouchCommandInput input = hud.AddComponent<TouchCommandInput>();
            input.moveMarkerPrefab = marker;
            squad.touchInput = input;
            EngineHost.StepFrames(1);
        }

        // A finger lifted after it shared the screen with another gives no order, whichever lifts
        // last; a lone tap afterwards orders again.
        [Test]
        public void TheLastFingerOfATwoFingerTouchLiftsWithoutAnOrder()
        {
            if (!EngineHost.hasBundle) return;
            TouchCommandInput input = hud.GetComponent<TouchCommandInput>();
            control.gameObject.active = false;
            Vector2 resting = main.WorldToScreenPoint(new Vector3(-20, 0, 5));
            Vector2 tapping = main.WorldToScreenPoint(new Vector3(-15, 0, -5));
            foreach (bool restingLiftsLast in new[] { true, false })
            {
                input.lastMoveTarget = Unmoved;
                EngineHost.Touch(1, TouchPhase.Began, resting);
                EngineHost.StepFrames(2);
                EngineHost.Touch(0, TouchPhase.Began, tapping);
                EngineHost.StepFrames(2);
                int first = restingLiftsLast ? 0 : 1, last = restingLiftsLast ? 1 : 0;
                EngineHost.Touch(first, TouchPhase.Ended, first == 0 ? tapping : resting);
                EngineHost.StepFrames(3);
                EngineHost.Touch(last, TouchPhase.Ended, last == 0 ? tapping : resting);
                EngineHost.StepFrames(3);
                Assert.AreEqual(Unmoved, input.LastMoveTarget,
                                (restingLiftsLast ? "the resting" : "the tapping") + " finger lifted last");
            }
            Assert.AreEqual("move", Play(new Vector3(-20, 0, 5), false), "a lone tap after the two fingers");
        }

        [Test]
        public void ATapGoesToTheControlElseTheTargetElseTheGroundInEveryUpdateOrder()
        {
            if (!EngineHost.hasBundle) return;
            PlayTheTable("the level's order: move input, squad controller, UI manager");
            AddTheMoveInputAgain();
            PlayTheTable("squad controller, UI manager, move input");
            Object.Destroy(manager.gameObject);
            EngineHost.StepFrames(1);
            manager = MakeManager();
            EngineHost.StepFrames(1);
            PlayTheTable("squad controller, move input, UI manager");
        }
    }
}
