// The drag controller every control owns, driven by the real UI manager on scripted touches: drops
// accepted and refused, the return to the start, moving between targets, the lift towards the
// camera, and the messages every event sends by name.
using System.Collections.Generic;
using System.Reflection;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class DragControllerTests
    {
        // G, the dragged control, around points (64, 240); behind the plane z = 0 the receivers
        // RA around (256, 240) and RB around (256, 384); nothing around (160, 384).
        Camera uiCamera;
        ControlledDraggable g;
        DropReceiver ra, rb;
        UIManager manager;
        static readonly Vector3 kStart = new Vector3(-2, 0, 0);

        [TestFixtureSetUp]
        public void MakeScene()
        {
            uiCamera = UIScene.MakeCamera("drag controller camera", 0, 0);
            g = UIScene.Control<ControlledDraggable>("G", -2, 0);
            g.gameObject.AddComponent<DropReceiver>();
            ra = UIScene.World("RA", 2, 0, 2).AddComponent<DropReceiver>();
            rb = UIScene.World("RB", 2, -3, 2).AddComponent<DropReceiver>();
        }

        [TestFixtureTearDown]
        public void DropScene()
        {
            UIScene.Destroy(uiCamera, g, ra, rb);
        }

        [SetUp]
        public void StartManager()
        {
            manager = UIScene.Manager(PointerInputMode.TouchOnly, uiCamera);
            manager.warnOnNonUIHits = false;
            g.transform.localPosition = kStart;
            g.DragLift = 0;
            ra.accepts = rb.accepts = false;
            EngineHost.StepFrames(2);
            g.heard.Clear();
            g.Clear();
            DropReceiver.log.Clear();
        }

        [TearDown]
        public void DropManager()
        {
            UIScene.Destroy(manager);
        }

        static string Join(List<string> entries)
        {
            return string.Join(" ", entries.ToArray());
        }

        // Targets' entries only (the dragged object hears every event too).
        static string TargetLog()
        {
            List<string> entries = new List<string>();
            foreach (string entry in DropReceiver.log)
                if (!entry.StartsWith("G:")) entries.Add(entry);
            return Join(entries);
        }

        const string kOntoRA =
            "0 0 began 64 240; 1 0 moved 100 250; 2 0 moved 160 384; 3 0 moved 256 240; 5 0 ended 256 240";

        [Test]
        public void AnAcceptedDropStaysWhereItWasDropped()
        {
            ra.accepts = true;
            UIScene.Play(kOntoRA, 6);
            Assert.AreEqual("Begin Update TargetEntered Update Update Delivered", Join(g.heard));
            Assert.AreEqual("RA:TargetEntered RA:Update RA:Update RA:Delivered", TargetLog());
            // by name to the drop target first, then to the dragged object's own scripts
            Assert.AreEqual("G:Begin G:Update RA:TargetEntered G:TargetEntered RA:Update G:Update RA:Update G:Update " +
                            "RA:Delivered G:Delivered", Join(DropReceiver.log));
            EngineHost.StepFrames(40);
            Assert.IsFalse(g.DragInProgress);
            Assert.IsFalse(g.controller.IsReturning);
            Assert.AreEqual(6, g.heard.Count, "no TargetLeft, no return");
            Assert.Greater(g.transform.position.x, 1);
        }

        [Test]
        public void ARefusedDropIsAbortedAndReturnsExactlyToItsStart()
        {
            UIScene.Play(kOntoRA, 6);
            Assert.AreEqual("Begin Update TargetEntered Update Update Delivered Aborted", Join(g.heard));
            Assert.AreEqual("RA:TargetEntered RA:Update RA:Update RA:Delivered RA:Aborted", TargetLog());
            Assert.IsTrue(g.controller.IsReturning);
            Assert.AreEqual(PointerEventKind.ReleaseOutside, g.received[g.received.Count - 1].eventKind);
            POINTER_INFO ignored;
            Assert.IsFalse(manager.GetPointerTargeting(g, out ignored));
            // a new drag is ignored while the object returns
            g.HandleDragDropEvent(new EZDragDropParams(EZDragDropEvent.Begin, g, new POINTER_INFO()));
            Assert.IsFalse(g.DragInProgress);
            Assert.AreEqual(7, g.heard.Count);
            // the return takes the manager's duration (1 s) with its easing
            EngineHost.StepFrames(10);
            Vector3 underway = g.transform.localPosition;
            Assert.Greater(underway.x, kStart.x);
            Assert.Less(underway.x, 1);
            EngineHost.StepFrames(10);
            Assert.IsTrue(g.controller.IsReturning);
            EngineHost.StepFrames(20);
            Assert.IsFalse(g.controller.IsReturning);
            Assert.AreEqual("ReturnDone", g.heard[g.heard.Count - 1]);
            Vector3 end = g.transform.localPosition;
            Assert.IsTrue(end.x == kStart.x && end.y == kStart.y && end.z == kStart.z, "ended at " + end);
        }

        [Test]
        public void MovingFromOneTargetToAnotherLeavesTheFirstBeforeEnteringTheSecond()
        {
            ra.accepts = rb.accepts = true;
            UIScene.Play("0 0 began 64 240; 1 0 moved 100 250; 2 0 moved 256 240; 3 0 moved 256 384; 4 0 ended 256 384",
                         5);
            Assert.AreEqual("RA:TargetEntered RA:Update RA:TargetLeft RB:TargetEntered RB:Update RB:Delivered",
                            TargetLog());
            Assert.AreEqual("Begin TargetEntered Update TargetLeft TargetEntered Update Delivered", Join(g.heard));
        }

        [Test]
        public void ALiftOfOneAtTheGrabPointMovesTheObjectOneUnitTowardsTheCamera()
        {
            g.DragLift = 1;
            POINTER_INFO ptr = new POINTER_INFO();
            ptr.camera = uiCamera;
            ptr.ray = uiCamera.ScreenPointToRay(uiCamera.WorldToScreenPoint(g.transform.position));
            g.HandleDragDropEvent(new EZDragDropParams(EZDragDropEvent.Begin, g, ptr));
            g.StepDragPosition(ptr);
            Vector3 lifted = g.transform.position;
            Assert.AreEqual(kStart.x, lifted.x, 1e-4f);
            Assert.AreEqual(kStart.y, lifted.y, 1e-4f);
            Assert.AreEqual(kStart.z - 1, lifted.z, 1e-4f);
            Assert.AreEqual(-1f, g.controller.DragPlane.normal.z, 1e-6f);
            // cancelling by clearing the flag aborts and returns
            g.DragInProgress = false;
            Assert.AreEqual("Begin Aborted", Join(g.heard));
            EngineHost.StepFrames(40);
            Assert.AreEqual("Begin Aborted ReturnDone", Join(g.heard));
            Assert.AreEqual(kStart, g.transform.localPosition);
        }

        [Test]
        public void TheControllersFieldsComeInTheirOrderWithTheirDefaults()
        {
            List<string> names = new List<string>();
            foreach (FieldInfo field in typeof(DragDropController)
                         .GetFields(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance))
                names.Add(field.Name + ":" + field.FieldType.Name);
            Assert.AreEqual("host:IUIObject positionUpdater:DragPositionUpdater internalHandlers:DragDropHook " +
                                "dropTarget:GameObject dragDropHandlers:DragDropHandler grabOffset:Vector3 " +
                                "startLocalPosition:Vector3 returnTarget:Vector3 dragPlane:Plane isDragging:Boolean " +
                                "isReturning:Boolean useDefaultReturn:Boolean dropHandled:Boolean",
                            string.Join(" ", names.ToArray()));
            DragDropController fresh = new DragDropController();
            Assert.IsNull(fresh.host);
            Assert.IsFalse(fresh.DragInProgress || fresh.IsReturning || fresh.DropAccepted);
            Assert.IsTrue(fresh.UseDefaultReturn);
            Assert.IsNull(fresh.DropCandidate);
            Assert.IsNull(fresh.GetDragDropHook());
        }
    }
}
