// Groups and scroll views on the whole engine: the clip they push, when the bars show and how far
// they narrow the view, stable control ids whether the bars show or not, the wheel and
// scroll-into-view carried into the next call, and the unbalanced ends.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GUITests
{
    [TestFixture]
    public class GUIScrollViewTests
    {
        GUIPass m_Pass;
        GUIStyle m_Horizontal;
        GUIStyle m_Vertical;

        [TestFixtureSetUp]
        public void Start()
        {
            m_Pass = new GUIPass("scroll view probe");
            GUISkin skin = m_Pass.probe.skin;
            skin.LookupStyle("box");
            m_Horizontal = skin.horizontalScrollbar;
            m_Vertical = skin.verticalScrollbar;
            m_Horizontal.fixedHeight = 15;
            m_Vertical.fixedWidth = 15;
        }

        [TestFixtureTearDown]
        public void Stop()
        {
            m_Pass.Dispose();
        }

        static Vector2 Screen(float x, float y)
        {
            return new Vector2(x, KorvaEngine.Screen.height - y);
        }

        [Test]
        public void GroupsClipAndOnlyAStyledGroupUsesTheMouse()
        {
            Rect inner = new Rect();
            Vector2 local = new Vector2();
            bool plainUsed = false, styledUsed = false;
            GUIStyle boxed = new GUIStyle();
            m_Pass.probe.draw = () =>
            {
                Event evt = Event.current;
                GUIUtility.mouseUsed = false;
                GUI.BeginGroup(new Rect(100, 50, 60, 40));
                if (evt.type == EventType.Repaint)
                    inner = GUIClip.visibleRect;
                if (evt.type == EventType.MouseDown)
                    local = evt.mousePosition;
                GUI.EndGroup();
                if (evt.type == EventType.Repaint)
                    plainUsed |= GUIUtility.mouseUsed;
                GUIUtility.mouseUsed = false;
                GUI.BeginGroup(new Rect(100, 50, 60, 40), boxed);
                GUI.EndGroup();
                if (evt.type == EventType.Repaint)
                    styledUsed |= GUIUtility.mouseUsed;
            };
            EngineHost.Touch(0, TouchPhase.Began, Screen(110, 60));
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, Screen(110, 60));
            EngineHost.StepFrames(1);
            m_Pass.probe.draw = null;
            Assert.AreEqual(new Rect(0, 0, 60, 40), inner, "controls inside use the group's corner");
            Assert.AreEqual(new Vector2(10, 10), local);
            // The engine's GUI manager records mouse use only while a repaint is handed out, so it
            // is read there: the styled group draws with its id under the held touch.
            Assert.IsFalse(plainUsed, "no content and no style: the mouse is not used");
            Assert.IsTrue(styledUsed, "a style uses the mouse inside");

            EngineHost.ClearLog();
            m_Pass.InRepaint(() => GUI.EndGroup());
            StringAssert.Contains("GUIClip", EngineHost.ReadLog(), "the clip stack's pop error");
        }

        [Test]
        public void BarsShowWhenTheContentOverflowsAndNarrowTheClip()
        {
            Rect clip = new Rect(), visible = new Rect();
            m_Pass.InRepaint(() =>
            {
                GUI.BeginScrollView(new Rect(0, 0, 100, 100), Vector2.zero, new Rect(0, 0, 100, 150));
                clip = GUIClip.visibleRect;
                visible = GUI.currentScrollView.visibleRect;
                GUI.EndScrollView();
            });
            Assert.AreEqual(new Rect(0, 0, 85, 85), clip,
                            "the vertical bar narrows the view, which then needs the horizontal bar");
            Assert.AreEqual(new Rect(0, 0, 85, 85), visible);

            // The bars' margins are added to the visible rectangle.
            m_Vertical.margin.left = 4;
            m_Pass.InRepaint(() =>
            {
                GUI.BeginScrollView(new Rect(0, 0, 100, 100), Vector2.zero, new Rect(0, 0, 90, 90));
                clip = GUIClip.visibleRect;
                visible = GUI.currentScrollView.visibleRect;
                GUI.EndScrollView();
            });
            m_Vertical.margin.left = 0;
            Assert.AreEqual(new Rect(0, 0, 100, 100), clip, "fits: no bars");
            Assert.AreEqual(89f, visible.width);
        }

        [Test]
        public void ControlsAfterAScrollViewKeepTheirIdsInEveryEvent()
        {
            Dictionary<EventType, int> after = new Dictionary<EventType, int>();
            foreach (bool tall in new[] { false, true })
            {
                after.Clear();
                m_Pass.probe.draw = () =>
                {
                    GUI.BeginScrollView(new Rect(0, 0, 100, 100), Vector2.zero, new Rect(0, 0, 50, tall ? 300 : 50));
                    GUI.EndScrollView();
                    after[Event.current.type] = GUIUtility.AllocateControlId(FocusKind.Unfocusable);
                };
                EngineHost.Touch(0, TouchPhase.Began, Screen(300, 300));
                EngineHost.StepFrames(1);
                EngineHost.Touch(0, TouchPhase.Ended, Screen(300, 300));
                EngineHost.StepFrames(1);
                m_Pass.probe.draw = null;
                Assert.IsTrue(after.ContainsKey(EventType.Layout) && after.ContainsKey(EventType.Repaint) &&
                              after.ContainsKey(EventType.MouseDown));
                Assert.AreEqual(after[EventType.Layout], after[EventType.Repaint], tall ? "bars shown" : "no bars");
                Assert.AreEqual(after[EventType.Layout], after[EventType.MouseDown]);
            }
        }

        [Test]
        public void TheWheelAndRevealScrollAtTheNextCall()
        {
            Vector2 scroll = Vector2.zero;
            List<Vector2> seen = new List<Vector2>();
            m_Pass.probe.draw = () =>
            {
                scroll = GUI.BeginScrollView(new Rect(0, 0, 100, 100), scroll, new Rect(0, 0, 100, 150));
                if (Event.current.type == EventType.Repaint)
                    seen.Add(scroll);
                GUI.EndScrollView();
            };
            EngineHost.StepFrames(1);
            Event wheel = GUIPass.Mouse(EventType.ScrollWheel, 50, 50);
            wheel.delta = new Vector2(0, 3);
            EngineHost.QueueGUIEvent(wheel);
            EngineHost.StepFrames(1);
            m_Pass.probe.draw = null;
            Assert.AreEqual(new Vector2(0, 60), seen[seen.Count - 1], "three wheel steps of 20");
            Assert.AreEqual(0f, seen[0].y);

            // Revealing a rectangle below the view scrolls it by the bottom edges, seen by the
            // caller at the view's next call.
            ScrollViewState revealed = null;
            Vector2 returned = Vector2.zero, moved = Vector2.zero;
            bool applied = false;
            m_Pass.probe.draw = () =>
            {
                returned = GUI.BeginScrollView(new Rect(0, 0, 100, 100), Vector2.zero, new Rect(0, 0, 100, 150));
                if (revealed == null && Event.current.type == EventType.Repaint)
                {
                    revealed = GUI.currentScrollView;
                    GUI.RevealInScrollView(new Rect(0, 140, 10, 10));
                    applied = revealed.apply;
                    moved = revealed.scrollPosition;
                }
                GUI.EndScrollView();
            };
            EngineHost.StepFrames(1);
            m_Pass.probe.draw = () =>
            {
                returned = GUI.BeginScrollView(new Rect(0, 0, 100, 100), Vector2.zero, new Rect(0, 0, 100, 150));
                GUI.EndScrollView();
                m_Pass.probe.draw = null;
            };
            EngineHost.StepFrames(1);
            Assert.IsNotNull(revealed);
            Assert.IsTrue(applied);
            Assert.AreEqual(new Vector2(0, 65), moved);
            Assert.AreEqual(new Vector2(0, 65), returned);
            m_Pass.InRepaint(() => GUI.RevealInScrollView(new Rect(0, 0, 5, 5)));

            EngineHost.ClearLog();
            Rect kept = new Rect();
            m_Pass.InRepaint(() =>
            {
                GUI.BeginGroup(new Rect(10, 10, 50, 50));
                GUI.EndScrollView();
                kept = GUIClip.visibleRect;
                GUI.EndGroup();
            });
            Assert.AreEqual(new Rect(0, 0, 50, 50), kept, "nothing popped");
            StringAssert.Contains("EndScrollView", EngineHost.ReadLog());
        }
    }
}
