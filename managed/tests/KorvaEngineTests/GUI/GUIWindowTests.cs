// In-game windows on the whole engine: depths and their renumbering at a press, raising and
// lowering, dragging by touches through the window pass, and windows dropped when a layout
// cycle does not declare them.
using System;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GUITests
{
    [TestFixture]
    public class GUIWindowTests
    {
        GUIProbe m_Probe;

        [TestFixtureSetUp]
        public void MakeProbe()
        {
            m_Probe = new GameObject("window probe").AddComponent<GUIProbe>();
            EngineHost.StepFrames(1);
        }

        static Vector2 Screen(float x, float y)
        {
            return new Vector2(x, KorvaEngine.Screen.height - y);
        }

        static GUIWindow Window(int id)
        {
            return WindowList.current.Get(id);
        }

        [Test]
        public void ANewWindowGoesBehindAndAPressBringsOneToTheFront()
        {
            Rect[] rects = { new Rect(0, 500, 100, 100), new Rect(200, 500, 100, 100), new Rect(400, 500, 100, 100) };
            int declared = 2;
            m_Probe.draw = () =>
            {
                for (int i = 0; i < declared; ++i)
                    GUI.Window(10 + i, rects[i], id => { }, "w");
            };
            EngineHost.StepFrames(1);
            declared = 3;
            EngineHost.StepFrames(1);
            Assert.AreEqual(2, Window(12).depth, "behind the two before it");

            EngineHost.Touch(0, TouchPhase.Began, Screen(450, 550));
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, Screen(450, 550));
            EngineHost.StepFrames(1);
            Assert.AreEqual(12, GUI.focusedWindow);
            Assert.AreEqual(new[] { 1, 2, 0 }, new[] { Window(10).depth, Window(11).depth, Window(12).depth },
                            "renumbered, the pressed one in front");

            EngineHost.Touch(0, TouchPhase.Began, Screen(600, 900));
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, Screen(600, 900));
            EngineHost.StepFrames(1);
            Assert.AreEqual(-1, GUI.focusedWindow, "a press outside every window focuses none");

            m_Probe.draw = () =>
            {
                for (int i = 0; i < declared; ++i)
                    GUI.Window(10 + i, rects[i], id => { }, "w");
                if (Event.current.type == EventType.Repaint && declared == 3)
                {
                    // Depths 1, 2, 0: lowered behind the deepest (2), raised before the front (0).
                    GUI.LowerWindow(10);
                    GUI.RaiseWindow(11);
                    declared = 2;
                }
            };
            EngineHost.StepFrames(1);
            Assert.AreEqual(new[] { 3, -1 }, new[] { Window(10).depth, Window(11).depth });
            EngineHost.StepFrames(1);
            Assert.IsNull(Window(12), "not declared in the last cycle: dropped");
            m_Probe.draw = null;
            EngineHost.StepFrames(1);
        }

        [Test]
        public void DraggingTheDragAreaMovesTheWindow()
        {
            Rect rect = new Rect(10, 10, 200, 100);
            int pressedUnder = 0;
            m_Probe.draw = () =>
            {
                rect = GUI.Window(1, rect, id =>
                {
                    if (Event.current.rawType == EventType.MouseDown)
                        pressedUnder = GUIUtility.currentInstanceID;
                    GUI.WindowDragArea();
                }, "drag me");
            };
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Began, Screen(50, 20));
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Moved, Screen(150, 70));
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, Screen(150, 70));
            EngineHost.StepFrames(1);
            Assert.AreEqual(new Rect(110, 60, 200, 100), rect);
            Assert.AreEqual(-16789, pressedUnder, "input reaches windows in the windows pass, which no script owns");
            Assert.AreEqual(0, GUIUtility.capturedControl);

            m_Probe.draw = () => GUI.WindowDragArea();
            EngineHost.ClearLog();
            EngineHost.StepFrames(1);
            StringAssert.Contains("inside a window function", EngineHost.ReadLog());
            m_Probe.draw = null;
            EngineHost.StepFrames(1);
        }
    }
}
