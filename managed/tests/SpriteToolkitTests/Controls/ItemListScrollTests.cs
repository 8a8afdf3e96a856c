// The item list in motion: a fling by a finger through the UI manager, sampled every 0.06 s and
// gliding as numpy's float32 replay of the same equations on the same real-time steps; the
// spring back from beyond the start; drags that stop half a window past an end; reverse lists;
// the wheel; scrolling to an item and snapping on real time; the slider as scroll bar; the
// entries' taps, looks, wheel and cut colliders; and items made of several controls.
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class ItemListScrollTests
    {
        Camera listCamera;
        UIManager manager;
        readonly List<Object> made = new List<Object>();

        [TestFixtureSetUp]
        public void MakeScene()
        {
            listCamera = UIScene.MakeCamera("scroll camera", 0, 0);
            manager = UIScene.Manager(PointerInputMode.TouchOnly, listCamera);
        }

        [TestFixtureTearDown]
        public void DropScene()
        {
            UIScene.Destroy(manager, listCamera);
        }

        [TearDown]
        public void DropObjects()
        {
            EngineHost.SetTimeScale(1);
            UIScene.Destroy(made.ToArray());
            made.Clear();
            EngineHost.ClearLog();
        }

        static float F(UIItemList list, string name)
        {
            return (float)ItemListTests.Field(list, name);
        }

        static bool B(UIItemList list, string name)
        {
            return (bool)ItemListTests.Field(list, name);
        }

        T Entry<T>(string name, float w, float h) where T : UIListEntry
        {
            GameObject holder = new GameObject(name);
            holder.active = false;
            T entry = holder.AddComponent<T>();
            entry.viewCamera = listCamera;
            entry.width = w;
            entry.height = h;
            holder.active = true;
            made.Add(holder);
            return entry;
        }

        // A 10 x 4 list of n entries 2 wide: a range of 2n - 10, half a window is 5 / range.
        UIItemList Filled(int n, System.Action<UIItemList> setUp)
        {
            GameObject holder = new GameObject("scrolled list");
            holder.active = false;
            UIItemList list = holder.AddComponent<UIItemList>();
            list.viewCamera = listCamera;
            list.windowSize = new Vector2(10, 4);
            if (setUp != null) setUp(list);
            holder.active = true;
            made.Add(holder);
            for (int i = 0; i < n; ++i) list.AddItem(Entry<UIListEntry>("entry " + i, 2, 2).gameObject);
            EngineHost.StepFrames(1);
            return list;
        }

        // A drag record whose ray moved by dx world units along x.
        static POINTER_INFO Drag(float fromX, float dx)
        {
            POINTER_INFO drag = ButtonScene.Record(PointerEventKind.Drag, PointerDevice.Touch);
            drag.prevRay = new Ray(new Vector3(fromX, 0, -10), Vector3.forward);
            drag.ray = new Ray(new Vector3(fromX + dx, 0, -10), Vector3.forward);
            drag.delta = new Vector3(dx * 96, 0, 0);
            drag.isDown = true;
            drag.screenPos = new Vector3(500, 0, 0);
            return drag;
        }

        static string Replay(string input)
        {
            string script = System.IO.Path.Combine(System.Environment.GetEnvironmentVariable("KORVA_UI_TOUCH_SCRIPTS"),
                                                   "item_list_glide.py");
            ProcessStartInfo start = new ProcessStartInfo("/usr/bin/python3", "\"" + script + "\"");
            start.UseShellExecute = false;
            start.RedirectStandardInput = true;
            start.RedirectStandardOutput = true;
            using (Process process = Process.Start(start))
            {
                process.StandardInput.Write(input);
                process.StandardInput.Close();
                string output = process.StandardOutput.ReadToEnd();
                process.WaitForExit();
                Assert.AreEqual(0, process.ExitCode);
                return output;
            }
        }

        static string R(float v)
        {
            return v.ToString("R", CultureInfo.InvariantCulture);
        }

        // Steps n frames; answers the position after each and writes the state and the list's own
        // real-time steps as the replay reads them.
        static float[] Glide(UIItemList list, int n, out string replayInput)
        {
            System.Text.StringBuilder input = new System.Text.StringBuilder();
            input.AppendLine(R(list.ScrollFraction) + " " + R(F(list, "scrollSpeed")) + " " +
                             R(F(list, "overscrollLimit")) + " " + R(list.friction));
            float[] seen = new float[n];
            for (int i = 0; i < n; ++i)
            {
                EngineHost.StepFrames(1);
                input.AppendLine(R(F(list, "frameTime")));
                seen[i] = list.ScrollFraction;
            }
            replayInput = input.ToString();
            return seen;
        }

        static void AgreeWithReplay(float[] seen, string input)
        {
            string[] lines = Replay(input).Split(new[] { '\n' }, System.StringSplitOptions.RemoveEmptyEntries);
            Assert.AreEqual(seen.Length, lines.Length);
            for (int i = 0; i < seen.Length; ++i)
                Assert.AreEqual(double.Parse(lines[i], CultureInfo.InvariantCulture), seen[i], 2e-6,
                                "frame " + i + " of the glide");
        }

        [Test]
        public void AFlingThroughTheManagerIsSampledEvery60msAndGlidesAsTheFloat32Replay()
        {
            UIItemList list = Filled(30, null);
            Assert.AreEqual(50, list.ScrollRange, 1e-4f);
            // points from the top left, 48 a unit: uneven moves left, a rest, then the release
            string fling =
                "0 0 began 250 240; 2 0 moved 230 240; 3 0 moved 200 240; 4 0 stationary 200 240; " +
                "5 0 moved 190 240; 6 0 moved 150 240; 7 0 stationary 150 240; 8 0 moved 120 240; 9 0 ended 120 240 1";
            List<float> timers = new List<float>(), samples = new List<float>();
            float followed = 0;
            UIScene.Play(fling, 10, delegate(int f) {
                if (f == 0) return;
                timers.Add(F(list, "sampleTimer"));
                samples.Add(F(list, "sampledSpeed"));
                if (f == 9) followed = list.ContentRoot.transform.localPosition.x;
            });
            // while held the sample changes only when the timer passed the interval and wrapped
            for (int i = 1; i < timers.Count; ++i)
                if (samples[i] != samples[i - 1])
                    Assert.Less(timers[i], timers[i - 1], "a sample only as the timer wraps (frame " + i + ")");
            Assert.AreEqual(-130 / 48f, followed, 1e-3f, "the content followed the finger");
            Assert.IsTrue(B(list, "gliding") && B(list, "notHeld"));
            Assert.Greater(F(list, "scrollSpeed"), 0);
            string input;
            float[] seen = Glide(list, 150, out input);
            AgreeWithReplay(seen, input);
            Assert.IsFalse(B(list, "gliding"), "at rest within 5 s");
            Assert.Greater(list.ScrollFraction, seen[0]);
        }

        [Test]
        public void AReleaseBeyondTheStartSpringsBackToExactlyZeroEvenAtTimeScaleZero()
        {
            UIItemList list = Filled(30, null);
            list.JumpTo(-0.2f);
            Assert.AreEqual(0.2f * 50, list.ContentRoot.transform.localPosition.x, 1e-4f, "offset beyond the start");
            ItemListTests.SetField(list, "gliding", true);
            EngineHost.SetTimeScale(0);
            string input;
            float[] seen = Glide(list, 60, out input);
            AgreeWithReplay(seen, input);
            Assert.AreEqual(-0.2f * (1 - (1 / 30f) / 0.166f), seen[0], 1e-5f, "the 0.166 s constant");
            Assert.AreEqual(0f, list.ScrollFraction, "exactly 0");
            Assert.IsFalse(B(list, "gliding"));
            Assert.AreEqual(Vector3.zero, list.ContentRoot.transform.localPosition);
        }

        [Test]
        public void DragsStopHalfAWindowPastAnEndAndReverseListsAndTheWheelInvert()
        {
            UIItemList list = Filled(30, null);
            float limit = F(list, "overscrollLimit");
            Assert.AreEqual(5f / 50, limit, 1e-6f);
            for (int i = 0; i < 40; ++i) list.DragStep(Drag(0, 1));
            Assert.Less(list.ScrollFraction, 0);
            Assert.Greater(list.ScrollFraction, -limit, "never half a window past the start");
            Assert.Less(list.ContentRoot.transform.localPosition.x, 5);
            list.JumpTo(1);
            for (int i = 0; i < 40; ++i) list.DragStep(Drag(0, -1));
            Assert.Less(list.ScrollFraction, 1 + limit, "nor past the end");

            UIItemList reverse = Filled(30, l => l.direction = UIItemList.Direction.Reverse);
            foreach (UIItemList l in new[] { list, reverse })
            {
                l.JumpTo(0.5f);
                float x = l.ContentRoot.transform.localPosition.x;
                l.DragStep(Drag(0, -1));
                Assert.AreEqual(x - 1, l.ContentRoot.transform.localPosition.x, 1e-4f,
                                l.direction + ": the content follows the finger");
                l.JumpTo(0.5f);
                l.WheelStep(0.1f);
                Assert.AreEqual(l.direction == UIItemList.Direction.Forward ? 0.3f : 0.7f, l.ScrollFraction, 1e-5f,
                                l.direction + " wheel");
                l.WheelStep(-100);
                Assert.AreEqual(l.direction == UIItemList.Direction.Forward ? 1 : 0, l.ScrollFraction, "clamped");
            }
        }

        [Test]
        public void CentringAndSnappingRunOnRealTimeFromTheirStart()
        {
            UIItemList list = Filled(30, null);
            List<IUIListObject> targets = new List<IUIListObject>();
            list.AddScrollTargetHandler(delegate(IUIListObject item) { targets.Add(item); });
            list.JumpTo(0.5f);
            EngineHost.SetTimeScale(0);
            list.CentreOnItem(0, 0.5f);
            Assert.AreEqual(new[] { list.GetItem(0) }, targets.ToArray(), "told at the start");
            EngineHost.StepFrames(5);
            Assert.Greater(list.ScrollFraction, 0);
            Assert.Less(list.ScrollFraction, 0.5f);
            EngineHost.StepFrames(12);
            Assert.AreEqual(0, list.ScrollFraction, "the first item targets 0");
            list.CentreOnItem(29, 0.2f);
            EngineHost.StepFrames(8);
            Assert.AreEqual(1, list.ScrollFraction, "the last item targets 1");
            Assert.AreSame(list.GetItem(29), list.ScrollTargetItem);
            EngineHost.SetTimeScale(1);

            // a release after a drag snaps, with at least the shortest time
            list.snapToItems = true;
            list.JumpTo(0.5f);
            list.DragStep(Drag(0, -0.3f));
            float speed = F(list, "scrollSpeed");
            ItemListTests.SetField(list, "sampledSpeed", speed);
            list.PressEnded();
            Assert.IsTrue(B(list, "seeking"));
            float expected = Mathf.Max(1, Time.fixedDeltaTime * (Mathf.Log(0.0001f) - Mathf.Log(Mathf.Abs(speed))) /
                                              Mathf.Log(1 - 0.04f));
            Assert.AreEqual(expected, F(list, "seekDuration"), 1e-5f);
            float target = 0.5f + speed + speed / 0.04f, best = float.NaN;
            for (int i = 0; i < list.Count; ++i)
            {
                float own = ((Component)list.GetItem(i)).transform.localPosition.x / list.ScrollRange;
                if (float.IsNaN(best) || Mathf.Abs(target - own) < Mathf.Abs(target - best)) best = own;
            }
            Assert.AreEqual(best, F(list, "seekTarget"), 1e-6f, "the nearest item's position");
            // a press and release without a drag does not snap
            list.JumpTo(0.5f);
            list.ReceivePointer(ButtonScene.Record(PointerEventKind.Press, PointerDevice.Touch));
            list.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.IsFalse(B(list, "seeking"));
        }

        // A friction that never brings a glide to rest (none, a push, an overshoot): the snap
        // after a release still ends, on an item, in the shortest snap time.
        [Test]
        public void ASnapWithAFrictionOutsideZeroToOneComesToRest()
        {
            foreach (float friction in new[] { 0f, -0.1f, 1.5f })
            {
                UIItemList list = Filled(30, l => { l.snapToItems = true; l.friction = friction; });
                list.JumpTo(0.5f);
                list.DragStep(Drag(0, -0.3f));
                ItemListTests.SetField(list, "sampledSpeed", F(list, "scrollSpeed"));
                list.PressEnded();
                Assert.IsTrue(B(list, "seeking"), "friction " + friction);
                Assert.AreEqual(list.shortestSnapTime, F(list, "seekDuration"), "friction " + friction);
                EngineHost.StepFrames((int)(1.2f * 30));
                Assert.IsFalse(B(list, "seeking"), "friction " + friction + ": at rest");
                float at = list.ScrollFraction;
                bool onItem = false;
                for (int i = 0; i < list.Count; ++i)
                    onItem |= Mathf.Abs(((Component)list.GetItem(i)).transform.localPosition.x / list.ScrollRange -
                                        at) < 1e-5f;
                Assert.IsTrue(onItem, "friction " + friction + ": on an item, at " + at);
            }
        }

        [Test]
        public void TheSliderAndTheListMoveEachOther()
        {
            UISliderBar slider = null;
            GameObject holder = new GameObject("scroll bar");
            holder.active = false;
            slider = holder.AddComponent<UISliderBar>();
            slider.viewCamera = listCamera;
            slider.stateAnimations = ValueControlTests.WholeStates(ToolkitLiterals.ChildSprites.SliderStateNames);
            slider.width = 10;
            slider.height = 1;
            slider.knobSize = new Vector2(1, 1);
            holder.active = true;
            made.Add(holder);
            EngineHost.StepFrames(1);
            UIItemList list = Filled(30, l => {
                l.slider = slider;
                l.snapToItems = true;
            });
            slider.OnKnobMoved(slider.knob, 0.25f);
            Assert.AreEqual(0.25f, list.ScrollFraction, "the knob scrolls the list");
            list.JumpTo(0.75f);
            Assert.AreEqual(0.75f, slider.Value, "the list moves the knob");
            list.JumpTo(-0.1f);
            Assert.AreEqual(-0.1f, list.ScrollFraction, "an overscrolled list is not clamped by its slider");
            Assert.AreEqual(0, slider.Value);
            list.JumpTo(0.4f);
            slider.knob.ReceivePointer(ButtonScene.Record(PointerEventKind.Release, PointerDevice.Touch));
            Assert.IsTrue(B(list, "seeking"), "a release on the knob snaps");
        }

        [Test]
        public void EntriesTurnFarTapsIntoReleasesAndShowThePressedLookOnlyWhenSelected()
        {
            UIItemList list = Filled(0, null);
            UIListEntry entry = Entry<UIListEntry>("entry", 2, 2);
            UIListButtonEntry button = Entry<UIListButtonEntry>("button entry", 2, 2);
            list.AddItem(entry);
            list.AddItem(button);
            for (int i = 0; i < 10; ++i) list.AddItem(Entry<UIListEntry>("more " + i, 2, 2));
            EngineHost.StepFrames(1);
            Assert.AreEqual(8f, list.dragStartDistance, "the manager's drag minimum");

            entry.ReceivePointer(ButtonScene.Record(PointerEventKind.Press, PointerDevice.Touch));
            Assert.AreEqual(UIPushButton.ButtonState.Normal, entry.ControlState, "a press keeps the look");
            POINTER_INFO far = ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch);
            far.screenPos = new Vector3(9, 0, 0);
            entry.ReceivePointer(far);
            Assert.IsNull(list.SelectedItem, "travelled beyond the threshold: a release");
            Assert.IsNull(list.LastClickedItem);
            POINTER_INFO near = far;
            near.screenPos = new Vector3(5, 5, 0);
            entry.ReceivePointer(near);
            Assert.AreSame(entry, list.SelectedItem);
            Assert.AreEqual(UIPushButton.ButtonState.Pressed, entry.ControlState);
            entry.ReceivePointer(ButtonScene.Record(PointerEventKind.Hover, PointerDevice.Mouse));
            entry.ReceivePointer(ButtonScene.Record(PointerEventKind.Leave, PointerDevice.Mouse));
            Assert.AreEqual(UIPushButton.ButtonState.Pressed, entry.ControlState,
                            "hovering a selected entry keeps its look");

            button.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.AreSame(button, list.LastClickedItem);
            Assert.AreSame(entry, list.SelectedItem, "a button entry does not select");

            // disabled entries still scroll; the wheel comes through unless from the ray
            entry.IsEnabled = false;
            list.JumpTo(0.5f);
            POINTER_INFO drag = Drag(0, -1);
            entry.ReceivePointer(drag);
            Assert.Greater(list.ScrollFraction, 0.5f);
            list.JumpTo(0.5f);
            foreach (PointerDevice device in new[] { PointerDevice.Touch, PointerDevice.Ray })
            {
                POINTER_INFO wheel = ButtonScene.Record(PointerEventKind.Idle, device);
                wheel.delta = new Vector3(0, 0, 0.01f);
                button.ReceivePointer(wheel);
            }
            Assert.AreEqual(0.5f - 0.01f * 100 / 14, list.ScrollFraction, 1e-5f, "one wheel step, not the ray's");
        }

        [Test]
        public void AnOwnBoxColliderIsCutToTheKeptPart()
        {
            GameObject holder = new GameObject("boxed entry");
            holder.active = false;
            BoxCollider box = holder.AddComponent<BoxCollider>();
            box.center = new Vector3(0, 0, 0);
            box.size = new Vector3(4, 2, 1);
            UIListEntry entry = holder.AddComponent<UIListEntry>();
            entry.viewCamera = listCamera;
            entry.width = 4;
            entry.height = 2;
            holder.active = true;
            made.Add(holder);
            EngineHost.StepFrames(1);
            object[][] cases = {
                new object[] { (System.Action)(() => entry.TrimBottom(0.25f)), new Vector3(0, 0.75f, 0),
                               new Vector3(4, 0.5f, 1) },
                new object[] { (System.Action)(() => entry.TrimTop(0.25f)), new Vector3(0, -0.75f, 0),
                               new Vector3(4, 0.5f, 1) },
                new object[] { (System.Action)(() => entry.TrimLeft(0.5f)), new Vector3(1, 0, 0),
                               new Vector3(2, 2, 1) },
                new object[] { (System.Action)(() => entry.TrimRight(0.25f)), new Vector3(-1.5f, 0, 0),
                               new Vector3(1, 2, 1) },
                new object[] { (System.Action)(() => entry.RemoveTrim()), Vector3.zero, new Vector3(4, 2, 0.001f) },
            };
            foreach (object[] c in cases)
            {
                box.center = Vector3.zero;
                box.size = new Vector3(4, 2, 1);
                ((System.Action)c[0])();
                Assert.AreEqual((Vector3)c[1], box.center);
                Assert.AreEqual((Vector3)c[2], box.size);
            }
        }

        // An item of a button, a plain sprite and a text-less control that refuses it.
        UIListEntryContainer Container(string name, out UIPushButton inner)
        {
            GameObject holder = new GameObject(name);
            holder.active = false;
            UIListEntryContainer item = holder.AddComponent<UIListEntryContainer>();
            inner = ButtonScene.Button("inner " + name, 0, 0);
            inner.viewCamera = listCamera;
            inner.width = 2;
            inner.height = 1;
            inner.transform.parent = holder.transform;
            inner.transform.localPosition = new Vector3(1, 0, 0);
            SingleFrameSprite plain = SingleFrameSprite.Create("plain " + name, Vector3.zero);
            plain.viewCamera = listCamera;
            plain.width = 1;
            plain.height = 3;
            plain.transform.parent = holder.transform;
            plain.transform.localPosition = new Vector3(-1, 0, 0);
            holder.active = true;
            made.Add(holder);
            return item;
        }

        [Test]
        public void AContainerItemGathersItsChildrenGrowsOnlyAndReportsItsButtonsClicks()
        {
            UIPushButton inner;
            UIListEntryContainer item = Container("boxed", out inner);
            UIItemList list = Filled(0, null);
            list.AddItem(item);
            for (int i = 0; i < 10; ++i) list.AddItem(Entry<UIListEntry>("after " + i, 2, 2));
            EngineHost.StepFrames(1);
            Assert.IsTrue(item.IsContainer);
            Assert.AreSame(inner, item.FindChildControl("inner boxed"));
            Assert.IsNotNull(item.FindChildControl("plain boxed"));
            Assert.IsNull(item.FindChildControl("nobody"));
            Assert.AreSame(item, inner.Container, "the button reports to the item");
            Assert.AreEqual(new Vector2(-1.5f, 1.5f), item.UpperLeftExtent, "the plain sprite's top and left");
            Assert.AreEqual(new Vector2(2, -1.5f), item.LowerRightExtent, "the button's right edge");
            inner.transform.localPosition = new Vector3(0, 0, 0);
            item.ComputeOuterEdges();
            Assert.AreEqual(new Vector2(2, -1.5f), item.LowerRightExtent, "never shrinks");

            item.ClipRect = list.ClipRect;
            Assert.IsTrue(inner.ClipEnabled && item.FindChildControl("plain boxed").IsClipped);
            item.IsClipped = false;
            Assert.IsFalse(inner.ClipEnabled || item.FindChildControl("plain boxed").IsClipped,
                           "unclipped, all of them");
            item.Hide(true);
            Assert.IsTrue(inner.IsHidden());
            item.Hide(false);

            // a tap on the inner button: that button is the list's last click, the item not selected
            int heard = 0;
            list.AddChangeHandler(delegate(IUIObject o) { ++heard; });
            POINTER_INFO tap = ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch);
            tap.target = inner;
            inner.ReceivePointer(tap);
            Assert.AreSame(inner, list.LastClickedItem);
            Assert.AreEqual(1, heard);
            Assert.IsNull(list.SelectedItem);
            Assert.IsFalse(item.Selected);
            // and dragging from it scrolls the list
            list.JumpTo(0.5f);
            POINTER_INFO drag = Drag(0, -1);
            drag.pressPos = Vector3.zero;
            inner.ReceivePointer(drag);
            Assert.Greater(list.ScrollFraction, 0.5f);

            // deleting the list's items reaches every child
            list.ClearList(true);
            EngineHost.StepFrames(1);
            Assert.IsTrue(inner == null);
        }
    }
}
