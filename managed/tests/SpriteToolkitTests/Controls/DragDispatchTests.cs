// Drags as the UI manager drives them, against a recording drag-and-drop object: when a drag
// starts, the drop candidate under the pointer (nearest first, never the dragged object, then
// through the other cameras) and the events each pointer kind sends.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class DragDispatchTests
    {
        // The first camera sees the dragged control G around points (64, 240) and, around
        // (256, 384), two drop boxes one behind the other: Near (hit at distance 2) and Far
        // (distance 5). Around (256, 96) it sees nothing, the second camera the box Beyond.
        Camera first, second;
        RecordingDraggable g;
        GameObject near, far, beyond;
        UIManager manager;

        [TestFixtureSetUp]
        public void MakeScene()
        {
            first = UIScene.MakeCamera("drag camera", 0, 0);
            second = UIScene.MakeCamera("drag camera 2", 40, 0);
            g = UIScene.Control<RecordingDraggable>("G", -2, 0);
            far = UIScene.World("Far", 2, -3, -4.5f);   // front face at z = -5
            near = UIScene.World("Near", 2, -3, -7.5f); // front face at z = -8
            beyond = UIScene.World("Beyond", 42, 3, 0);
            EngineHost.StepFrames(1);
        }

        [TestFixtureTearDown]
        public void DropScene()
        {
            UIScene.Destroy(first, second, g, near, far, beyond);
        }

        [SetUp]
        public void StartManager()
        {
            manager = UIScene.Manager(PointerInputMode.TouchOnly, first, second);
            manager.warnOnNonUIHits = false;
            EngineHost.StepFrames(2);
            g.Clear();
            g.dragLog.Clear();
            g.dragEvents.Clear();
            g.CanDrag = true;
            g.IsEnabled = true;
            g.DragInProgress = false;
            g.DropLayers = -1;
        }

        [TearDown]
        public void DropManager()
        {
            UIScene.Destroy(manager);
        }

        [Test]
        public void ADragStartsOnlyOnADragRecordOfAnEnabledDraggableBeyondTheTapThreshold()
        {
            object[][] cases = {
                // can drag, enabled, moves to, starts
                new object[] { true, true, 80f, true },
                new object[] { false, true, 80f, false },
                new object[] { true, false, 80f, false },
                new object[] { true, true, 67f, false },  // 6 px: still a tap
            };
            DropManager();
            foreach (object[] row in cases)
            {
                StartManager();
                g.CanDrag = (bool)row[0];
                g.IsEnabled = (bool)row[1];
                UIScene.Play("0 0 began 64 240; 2 0 moved " + row[2] + " 240; 3 0 ended " + row[2] + " 240", 4);
                string label = "can drag " + row[0] + ", enabled " + row[1] + ", to " + row[2];
                if ((bool)row[3])
                    Assert.AreEqual("Begin Step Step Candidate:none Delivered", string.Join(" ", g.dragLog.ToArray()),
                                    label);
                else
                    Assert.IsEmpty(g.dragLog, label);
                DropManager();
            }
            StartManager();
        }

        [Test]
        public void TheDragStepFindsTheNearestOtherObjectAndSendsTheEventOfEachKind()
        {
            // press on G, drag off it, over the two boxes, rest there, to where only the second
            // camera sees a box, onto nothing, and release
            int start = UIScene.Play("0 0 began 64 240; 1 0 moved 100 250; 2 0 moved 256 384; 4 0 moved 256 96; " +
                                     "5 0 moved 300 20; 6 0 ended 300 20", 7);
            Assert.AreEqual("Begin Step " +
                            "Step Candidate:Near Update " +
                            "Step Candidate:Near Update " +
                            "Step Candidate:Beyond Update " +
                            "Step Candidate:none Update " +
                            "Step Candidate:none Delivered", string.Join(" ", g.dragLog.ToArray()));
            Assert.AreEqual("0:Press 1:Drag", g.Runs(start), "while dragged it hears no pointer records");
            Assert.AreSame(g, g.dragEvents[0].dragObject);
            Assert.AreEqual(PointerEventKind.Drag, g.dragEvents[0].pointer.eventKind);
            Assert.AreEqual(PointerEventKind.Release, g.dragEvents[g.dragEvents.Count - 1].pointer.eventKind);
        }

        [Test]
        public void OnlyTheDraggedObjectUnderThePointerIsNoCandidateAndLayersFilter()
        {
            // the pointer stays on G itself: the cast hits only G
            UIScene.Play("0 0 began 64 240; 1 0 moved 74 240; 2 0 moved 64 240; 3 0 ended 64 240", 4);
            Assert.AreEqual("Begin Step Step Candidate:none Update Step Candidate:none Delivered",
                            string.Join(" ", g.dragLog.ToArray()));
            // drop layers without the boxes' layer: nothing is a candidate
            DropManager();
            StartManager();
            g.DropLayers = 1 << 5;
            UIScene.Play("0 0 began 64 240; 1 0 moved 100 250; 2 0 moved 256 384; 3 0 ended 256 384", 4);
            Assert.AreEqual("Begin Step Step Candidate:none Update Step Candidate:none Delivered",
                            string.Join(" ", g.dragLog.ToArray()));
        }
    }
}
