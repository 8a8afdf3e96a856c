// Sliders and scrollbars on the whole engine: the handler's geometry and its answers to presses,
// drags and releases (events built here standing in as the current one), page and arrow repeats
// paced by the engine's clock over real frames and touches, and the degenerate range.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GUITests
{
    [TestFixture]
    public class GUISliderTests
    {
        const int kID = 7001;
        GUIPass m_Pass;
        GUIStyle m_Track;
        GUIStyle m_Thumb;

        [TestFixtureSetUp]
        public void Start()
        {
            m_Pass = new GUIPass("slider probe");
            m_Track = new GUIStyle();
            m_Thumb = new GUIStyle();
            m_Thumb.fixedWidth = 10;
            m_Thumb.fixedHeight = 10;
        }

        [TestFixtureTearDown]
        public void Stop()
        {
            m_Pass.Dispose();
            Application.targetFrameRate = -1;
        }

        [TearDown]
        public void Release()
        {
            GUIUtility.capturedControl = 0;
            GUI.scrollControlID = 0;
        }

        static Vector2 Screen(float x, float y)
        {
            return new Vector2(x, KorvaEngine.Screen.height - y);
        }

        SliderHandler Handler(float value, float size, float start, float end, bool horizontal)
        {
            return new SliderHandler(0, 0, 100, 20, value, size, start, end, m_Track, m_Thumb, horizontal, kID);
        }

        float Slide(EventType type, float x, float value, float size, float start, float end)
        {
            float result = float.NaN;
            GUIPass.With(GUIPass.Mouse(type, x, 10),
                         () => result =
                             GUI.Slider(new Rect(0, 0, 100, 20), value, size, start, end, m_Track, m_Thumb, true, kID));
            return result;
        }

        [Test]
        public void ThumbGeometryPressesAndDrags()
        {
            m_Pass.InRepaint(() =>
            {
                SliderHandler slider = Handler(5, 0, 0, 10, true);
                Assert.AreEqual(9f, slider.PixelsPerValue());
                Assert.AreEqual(new Rect(45, 0, 10, 20), slider.ThumbRectangle());
                Assert.AreEqual(new Rect(44, 0, 12, 20), slider.ThumbHitRect());

                // A track press without paging: the thumb jumps under the mouse, the drag goes on.
                float pressed = Slide(EventType.MouseDown, 80, 5, 0, 0, 10);
                Assert.AreEqual(75f / 9f, pressed, 1e-5f);
                Assert.AreEqual(kID, GUIUtility.capturedControl);
                SliderDragState drag = (SliderDragState)GUIUtility.StateForControl(typeof(SliderDragState), kID);
                Assert.IsTrue(drag.dragging);
                Assert.AreEqual(10f, Slide(EventType.MouseDrag, 98, pressed, 0, 0, 10),
                                "18 px further, clamped to the end");
                Assert.AreEqual(pressed, Slide(EventType.MouseUp, 98, pressed, 0, 0, 10));
                Assert.AreEqual(0, GUIUtility.capturedControl);

                // A press on the thumb (inside its widened hit area) keeps the value.
                Assert.AreEqual(5f, Slide(EventType.MouseDown, 44.5f, 5, 0, 0, 10));
                Assert.AreEqual(kID, GUIUtility.capturedControl);
                // Another control's release leaves this slider owning the mouse.
                Event up = GUIPass.Mouse(EventType.MouseUp, 50, 10);
                GUIPass.With(up,
                             () => GUI.Slider(new Rect(0, 0, 100, 20), 5, 0, 0, 10, m_Track, m_Thumb, true, kID + 1));
                Assert.AreEqual(kID, GUIUtility.capturedControl);
                Assert.AreEqual(EventType.MouseUp, up.rawType, "not used");
                GUIUtility.capturedControl = 0;

                // A press outside the slider is not its press.
                Assert.AreEqual(5f, Slide(EventType.MouseDown, 150, 5, 0, 0, 10));
                Assert.AreEqual(0, GUIUtility.capturedControl);
            });
        }

        [Test]
        public void ScrollbarRangesAndReversedSliders()
        {
            m_Pass.InRepaint(() =>
            {
                SliderHandler bar = Handler(0, 2, 0, 10, true);
                Assert.AreEqual(8f, bar.HighestValue());
                // A track press pages by 0.9 of a page (single precision) and starts the repeat.
                float paged = Slide(EventType.MouseDown, 90, 0, 2, 0, 10);
                Assert.AreEqual((float)(2 * 0.9f), paged);
                Assert.AreEqual(1, GUI.pageRepeatSide);
                Assert.AreEqual(250.0, GUI.pageRepeatTime - GUI.RepeatClockNow(), 1e-6,
                                "on the engine's millisecond clock");
                SliderDragState drag = (SliderDragState)GUIUtility.StateForControl(typeof(SliderDragState), kID);
                Assert.IsFalse(drag.dragging, "a paging press starts no drag");
                Assert.AreEqual(1f, Slide(EventType.MouseDrag, 95, 1, 2, 0, 10), "so a drag moves nothing");
                GUIUtility.capturedControl = 0;
                Assert.AreEqual(8f, Slide(EventType.MouseDown, 99, 7.5f, 2, 0, 10), "clamped to end - page");

                // Reversed: negative pixels per value, larger values further left.
                SliderHandler reversed = Handler(8, 0, 10, 0, true);
                Assert.AreEqual(-9f, reversed.PixelsPerValue());
                Assert.AreEqual(18f, reversed.ThumbRectangle().x);
                Assert.AreEqual(72f, Handler(2, 0, 10, 0, true).ThumbRectangle().x);
                // Past the thumb's far edge a reversed scrollbar's page step subtracts.
                GUIUtility.capturedControl = 0;
                Assert.AreEqual(5f - (float)(2 * 0.9f), Slide(EventType.MouseDown, 95, 5, 2, 10, 0), 1e-5f);
                GUIUtility.capturedControl = 0;

                // The track's padding across the axis holds for a forward slider only.
                GUIStyle padded = new GUIStyle();
                padded.padding.top = 3;
                padded.padding.bottom = 4;
                Rect forward =
                    new SliderHandler(0, 0, 100, 20, 5, 0, 0, 10, padded, m_Thumb, true, kID).ThumbRectangle();
                Rect backward =
                    new SliderHandler(0, 0, 100, 20, 5, 0, 10, 0, padded, m_Thumb, true, kID).ThumbRectangle();
                Assert.AreEqual(new[] { 3f, 13f }, new[] { forward.y, forward.height });
                Assert.AreEqual(new[] { 0f, 20f }, new[] { backward.y, backward.height });

                // Vertical: the same along y.
                SliderHandler vertical = new SliderHandler(0, 0, 20, 100, 5, 0, 0, 10, m_Track, m_Thumb, false, kID);
                Assert.AreEqual(new Rect(0, 45, 20, 10), vertical.ThumbRectangle());
            });
        }

        [Test]
        public void EqualEndsMakePressesInertAndDrawNoThumb()
        {
            m_Pass.InRepaint(() =>
            {
                Event down = GUIPass.Mouse(EventType.MouseDown, 50, 10);
                float result = 0;
                GUIPass.With(down, () => result =
                                       GUI.Slider(new Rect(0, 0, 100, 20), 3, 0, 3, 3, m_Track, m_Thumb, true, kID));
                Assert.AreEqual(3f, result);
                Assert.AreEqual(0, GUIUtility.capturedControl);
                Assert.AreEqual(EventType.MouseDown, down.rawType);
                // The repaint draws the track only and returns the value.
                Assert.AreEqual(3f, GUI.Slider(new Rect(0, 0, 100, 20), 3, 0, 3, 3, m_Track, m_Thumb, true, kID));
                Assert.AreEqual(3f, GUI.Slider(new Rect(0, 0, 100, 20), 3, 0, 0, 10, null, m_Thumb, true, kID),
                                "no style: the value");
            });
        }

        // The frames (counted from the press) in which a held control changed the value.
        List<int> HeldSteps(KorvaEngine.Rect rect, System.Func<float, float> control, Vector2 press, int frames,
                            out float final)
        {
            float value = 0;
            int frame = -1;
            List<int> steps = new List<int>();
            m_Pass.probe.draw = () =>
            {
                float next = control(value);
                if (next != value && frame >= 0)
                    steps.Add(frame);
                value = next;
            };
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Began, Screen(press.x, press.y));
            for (frame = 0; frame < frames; ++frame)
                EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, Screen(press.x, press.y));
            EngineHost.StepFrames(1);
            m_Pass.probe.draw = null;
            final = value;
            return steps;
        }

        [Test]
        public void HeldTrackAndArrowsRepeatAfter250MillisecondsThenEvery30()
        {
            // 20 ms frames on the engine's clock: the first repeat comes in frame 13 (260 ms),
            // then every second frame (30 ms is more than one frame, less than two).
            Application.targetFrameRate = 50;
            Rect track = new Rect(0, 0, 400, 20);
            float final;
            List<int> paging = HeldSteps(track, v => GUI.Slider(track, v, 10, 0, 100, m_Track, m_Thumb, true, kID),
                                         new Vector2(390, 10), 30, out final);
            Assert.AreEqual(new[] { 0, 13, 15, 17, 19 }, paging.GetRange(0, 5).ToArray(),
                            "the press, then 250 ms, then every 30 ms");
            Assert.Greater(final, 60f);

            // Scrollbar arrows: a 20-px increase button at the right end.
            GUISkin skin = m_Pass.probe.skin;
            skin.LookupStyle("box");
            skin.horizontalScrollbarLeftButton.fixedWidth = 20;
            skin.horizontalScrollbarRightButton.fixedWidth = 20;
            List<int> arrow = HeldSteps(track, v => GUI.HorizontalScrollbar(track, v, 10, 0, 100), new Vector2(395, 10),
                                        25, out final);
            Assert.AreEqual(new[] { 0, 13, 15, 17, 19 }, arrow.GetRange(0, 5).ToArray());
            Assert.AreEqual(GUI.scrollStepSize * arrow.Count, final, "each step 10 towards the end");
            Assert.AreEqual(0, GUI.scrollControlID, "cleared by the used release");
            Application.targetFrameRate = -1;
        }

        [Test]
        public void NamedScrollbarStylesAndTheirMissingParts()
        {
            GUIStyle named = new GUIStyle();
            named.name = "nosuchbar";
            EngineHost.ClearLog();
            m_Pass.InRepaint(() =>
            {
                float v = GUI.HorizontalScrollbar(new Rect(0, 0, 100, 20), 50, 10, 0, 100, named);
                Assert.AreEqual(50f, v);
                // Either order of the ends clamps to the range less the page.
                Assert.AreEqual(90f, GUI.HorizontalScrollbar(new Rect(0, 0, 100, 20), 200, 10, 0, 100));
                Assert.AreEqual(90f, GUI.HorizontalScrollbar(new Rect(0, 0, 100, 20), 200, 10, 100, 0));
                Assert.AreEqual(0f, GUI.VerticalScrollbar(new Rect(0, 0, 20, 100), -5, 10, 100, 0));
            });
            string log = EngineHost.ReadLog();
            StringAssert.Contains("'nosuchbarthumb'", log);
            StringAssert.Contains("'nosuchbarleftbutton'", log);
            StringAssert.Contains("'nosuchbarrightbutton'", log);
        }
    }
}
