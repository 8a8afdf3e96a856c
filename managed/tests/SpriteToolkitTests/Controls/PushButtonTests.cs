// The push button: its states through the real UI manager on scripted touches and mouse moves,
// the event table on records given to ReceivePointer, firing (repeating too), input handlers that
// disable or hide the button, the transition table and the deferred change, re-enabling,
// overlays, the field table and Spawn.
using System.Collections.Generic;
using System.Reflection;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class PushButtonTests
    {
        const int N = (int)UIPushButton.ButtonState.Normal, H = (int)UIPushButton.ButtonState.Highlighted,
                  P = (int)UIPushButton.ButtonState.Pressed, D = (int)UIPushButton.ButtonState.Disabled;
        Camera uiCamera;
        UIManager manager;
        readonly List<Object> made = new List<Object>();

        [TestFixtureSetUp]
        public void MakeCamera()
        {
            uiCamera = UIScene.MakeCamera("push button camera", 0, 0);
        }

        [TestFixtureTearDown]
        public void DropCamera()
        {
            UIScene.Destroy(uiCamera);
        }

        [TearDown]
        public void DropScene()
        {
            made.Add(manager);
            UIScene.Destroy(made.ToArray());
            made.Clear();
            manager = null;
            EngineHost.ClearLog();
        }

        UIPushButton Button(string name, float x, float y)
        {
            UIPushButton button = ButtonScene.Button(name, x, y);
            made.Add(button);
            return button;
        }

        FireRecorder Recorder(UIPushButton button)
        {
            FireRecorder recorder = button.gameObject.AddComponent<FireRecorder>();
            button.targetScript = recorder;
            button.targetMethod = "Fired";
            button.AddChangeHandler(delegate(IUIObject fired) { recorder.order.Add("handlers"); });
            return recorder;
        }

        static void Give(UIPushButton button, PointerEventKind kind)
        {
            button.ReceivePointer(ButtonScene.Record(kind, PointerDevice.Touch));
        }

        [Test]
        public void ATouchPressesTheButtonAndTheTapFiresItOnceAfterTheDelay()
        {
            manager = UIScene.Manager(PointerInputMode.TouchOnly, uiCamera);
            UIPushButton button = Button("touched", -2, 0);
            FireRecorder recorder = Recorder(button);
            button.fireDelay = 0.2f;
            Assert.AreEqual(N, ButtonScene.ShownState(button));
            Assert.IsTrue(button.collider.isTrigger, "the automatic collider");
            List<int> shown = new List<int>();
            float tapTime = 0;
            UIScene.Play("0 0 began 64 240; 3 0 ended 64 240 1", 12, delegate(int f) {
                shown.Add(ButtonScene.ShownState(button));
                if (f == 4) tapTime = Time.time;
            });
            // frame f's state shows before frame f + 1
            Assert.AreEqual(new[] { N, P, P, P, N, N }, shown.GetRange(0, 6).ToArray());
            Assert.AreEqual(UIPushButton.ButtonState.Normal, button.ControlState, "a touch ends in Normal");
            Assert.AreEqual(1, recorder.times.Count, "fired once");
            Assert.AreEqual(new[] { "handlers", "invoked" }, recorder.order.ToArray());
            Assert.AreEqual(0.2f, recorder.times[0] - tapTime, 1.5f / 30, "after the delay");
        }

        [Test]
        public void TheMouseHighlightsPressesAndReleasesOverTheButton()
        {
            manager = UIScene.Manager(PointerInputMode.MouseOnly, uiCamera);
            UIPushButton button = Button("moused", -2, 0);
            FireRecorder recorder = Recorder(button);
            List<UIPushButton.ButtonState> states = new List<UIPushButton.ButtonState>();
            UIScene.Play("0 mouse 64 240; 2 button down; 4 button up; 6 mouse 250 400", 8,
                         delegate(int f) { states.Add(button.ControlState); });
            states.Add(button.ControlState);
            Assert.AreEqual(UIPushButton.ButtonState.Highlighted, states[2], "hovering");
            Assert.AreEqual(UIPushButton.ButtonState.Pressed, states[3]);
            Assert.AreEqual(UIPushButton.ButtonState.Highlighted, states[5], "a mouse release over the button");
            Assert.AreEqual(UIPushButton.ButtonState.Normal, states[8], "left");
            Assert.AreEqual(new[] { "handlers", "invoked" }, recorder.order.ToArray(), "the tap fired");
        }

        // The event table, for a button starting in each state (Disabled aside).
        [Test]
        public void EachRecordLeadsToItsState()
        {
            UIPushButton button = Button("table", -2, 0);
            // kind, device, over the button, expected state from Normal / Highlighted / Pressed
            object[][] cases = {
                new object[] { PointerEventKind.Hover, PointerDevice.Mouse, true, H, H, H },
                new object[] { PointerEventKind.Press, PointerDevice.Touch, true, P, P, P },
                new object[] { PointerEventKind.Drag, PointerDevice.Touch, true, P, P, P },
                new object[] { PointerEventKind.Release, PointerDevice.Mouse, true, H, H, H },
                new object[] { PointerEventKind.Tap, PointerDevice.Ray, true, H, H, H },
                new object[] { PointerEventKind.Tap, PointerDevice.Touch, true, N, N, N },
                new object[] { PointerEventKind.Release, PointerDevice.Mouse, false, N, N, N },
                new object[] { PointerEventKind.Leave, PointerDevice.Mouse, true, N, N, N },
                new object[] { PointerEventKind.ReleaseOutside, PointerDevice.Touch, false, N, N, N },
                new object[] { PointerEventKind.Idle, PointerDevice.Touch, true, N, H, P },
            };
            foreach (object[] c in cases)
            {
                for (int from = 0; from < 3; ++from)
                {
                    button.SetButtonState((UIPushButton.ButtonState)from);
                    PointerEventKind kind = (PointerEventKind)c[0];
                    PointerDevice device = (PointerDevice)c[1];
                    POINTER_INFO ptr =
                        (bool)c[2] ? ButtonScene.Over(button, kind, device) : ButtonScene.Record(kind, device);
                    button.ReceivePointer(ptr);
                    Assert.AreEqual((UIPushButton.ButtonState)(int)c[3 + from], button.ControlState,
                                    kind + " by " + device + " from " + (UIPushButton.ButtonState)from);
                    Assert.AreEqual((int)button.ControlState, ButtonScene.ShownState(button), "the state's frame");
                }
            }
        }

        [Test]
        public void APressAloneDoesNotFireAndRepeatingFiresWhileHeldAndOnTheTap()
        {
            UIPushButton button = Button("firing", -2, 0);
            FireRecorder recorder = Recorder(button);
            Give(button, PointerEventKind.Press);
            Assert.AreEqual(0, recorder.order.Count, "fireOn is Tap");
            Give(button, PointerEventKind.Tap);
            EngineHost.StepFrames(1);
            Assert.AreEqual(new[] { "handlers", "invoked" }, recorder.order.ToArray());

            // Repeating: every record while pressed, and the tap that ends the hold (which has
            // already left Pressed when the button decides) fires once more.
            recorder.order.Clear();
            button.autoRepeat = true;
            int fired = 0;
            button.SetChangeHandler(delegate(IUIObject o) { ++fired; });
            foreach (PointerEventKind kind in new[] { PointerEventKind.Press, PointerEventKind.Drag,
                                                      PointerEventKind.Drag, PointerEventKind.Tap,
                                                      PointerEventKind.Idle })
                Give(button, kind);
            Assert.AreEqual(4, fired, "Press, Drag, Drag and the Tap");
            Assert.AreEqual(UIPushButton.ButtonState.Normal, button.ControlState);
            // a release that is not the firing record ends the hold without firing
            fired = 0;
            Give(button, PointerEventKind.Press);
            Give(button, PointerEventKind.ReleaseOutside);
            Assert.AreEqual(1, fired);
        }

        [Test]
        public void AnInputHandlerThatDisablesOrHidesTheButtonStopsTheRecord()
        {
            UIPushButton button = Button("handled", -2, 0);
            FireRecorder recorder = Recorder(button);
            RecordingContainer container = new GameObject("handled container").AddComponent<RecordingContainer>();
            made.Add(container);
            button.Container = container;
            bool hide = false;
            button.SetInputHandler(delegate(ref POINTER_INFO ptr) {
                if (hide)
                    button.SetHidden(true);
                else
                    button.isEnabled = false;
            });
            Give(button, PointerEventKind.Tap);
            Assert.AreEqual(UIPushButton.ButtonState.Normal, button.ControlState);
            Assert.AreEqual(0, recorder.order.Count);
            Assert.AreEqual(1, container.received.Count, "the container still hears it");
            button.isEnabled = true;
            hide = true;
            Give(button, PointerEventKind.Press);
            Assert.AreEqual(UIPushButton.ButtonState.Normal, button.ControlState);
            Assert.AreEqual(2, container.received.Count);
            // a disabled or hidden button only relays
            button.SetInputHandler(null);
            Give(button, PointerEventKind.Press);
            Assert.AreEqual(UIPushButton.ButtonState.Normal, button.ControlState);
            Assert.AreEqual(3, container.received.Count);
            Assert.AreEqual(0, recorder.order.Count);
        }

        [Test]
        public void PickTransitionFollowsItsTable()
        {
            UIPushButton button = Button("picking", -2, 0);
            // rows: new state; columns: old state Normal, Highlighted, Pressed, Disabled, unset
            int[,] table = { { 0, 0, 1, 2, 0 }, { 0, 0, 1, 0, 0 }, { 0, 1, 0, 0, 0 }, { 0, 1, 2, 0, 0 } };
            for (int n = 0; n < 4; ++n)
                for (int o = 0; o < 5; ++o)
                {
                    UIPushButton.ButtonState old = o == 4 ? UIPushButton.UnsetState : (UIPushButton.ButtonState)o;
                    Assert.AreEqual(table[n, o], button.PickTransition((UIPushButton.ButtonState)n, old),
                                    n + " from " + o);
                }
            // the default sets: 3, 2, 2, 3 transitions named after the state they leave
            string[] names = ToolkitLiterals.PushButton.FromStateNames;
            string[][] expected = { new[] { names[H], names[P], names[D] }, new[] { names[N], names[P] },
                                    new[] { names[N], names[H] }, new[] { names[N], names[H], names[P] } };
            for (int s = 0; s < 4; ++s)
                Assert.AreEqual(expected[s], button.stateTransitions[s].GetNames(), "the set into " + s);
        }

        [Test]
        public void TransitionsStartByTheStateLeftAndEmptyOnesLeaveNoCurrentTransition()
        {
            UIPushButton button = Button("transitions", -2, 0);
            EZTransition fromHighlighted =
                ButtonScene.Timed(ButtonScene.Into(button, UIPushButton.ButtonState.Pressed, 1), 0.5f);
            button.SetButtonState(UIPushButton.ButtonState.Pressed);
            Assert.IsNull(button.CurrentTransition, "Normal to Pressed has no animation");
            button.SetButtonState(UIPushButton.ButtonState.Highlighted);
            button.SetButtonState(UIPushButton.ButtonState.Pressed);
            Assert.AreSame(fromHighlighted, button.CurrentTransition);
            Assert.IsTrue(fromHighlighted.IsRunning());
            Assert.AreSame(button.gameObject, fromHighlighted.MainSubject);
            // setting the same state starts nothing; a new state stops the running one
            int ends = 0;
            fromHighlighted.AddEndDelegate(delegate(EZTransition t) { ++ends; });
            button.SetButtonState(UIPushButton.ButtonState.Pressed);
            Assert.AreEqual(0, ends);
            button.SetButtonState(UIPushButton.ButtonState.Normal);
            Assert.AreEqual(1, ends);
            Assert.IsFalse(fromHighlighted.IsRunning());
        }

        [Test]
        public void HoldingThePressedTransitionDefersOneChange()
        {
            UIPushButton button = Button("held", -2, 0);
            button.holdPressedTransition = true;
            EZTransition intoPressed =
                ButtonScene.Timed(ButtonScene.Into(button, UIPushButton.ButtonState.Pressed, 0), 0.5f);
            button.SetButtonState(UIPushButton.ButtonState.Pressed);
            button.SetButtonState(UIPushButton.ButtonState.Highlighted);
            button.SetButtonState(UIPushButton.ButtonState.Normal);  // replaces the pending change
            Assert.AreEqual(UIPushButton.ButtonState.Pressed, button.ControlState, "waits for the transition");
            Assert.AreEqual(P, ButtonScene.ShownState(button));
            EngineHost.StepFrames(10);
            Assert.AreEqual(UIPushButton.ButtonState.Pressed, button.ControlState);
            EngineHost.StepFrames(8);
            Assert.IsFalse(intoPressed.IsRunning());
            Assert.AreEqual(UIPushButton.ButtonState.Normal, button.ControlState, "the last request, once");
            Assert.AreEqual(N, ButtonScene.ShownState(button));
            // the instant form ends it at once without a change of state
            button.SetButtonState(UIPushButton.ButtonState.Pressed);
            button.SetButtonState(UIPushButton.ButtonState.Highlighted, true);
            Assert.IsFalse(intoPressed.IsRunning());
        }

        [Test]
        public void EnablingAgainReappliesTheStateInstantlyAndDisablingTwiceChangesOnce()
        {
            UIPushButton button = Button("enabled", -2, 0);
            EZTransition toNormal =
                ButtonScene.Timed(ButtonScene.Into(button, UIPushButton.ButtonState.Normal, 0), 0.5f);
            EZTransition toDisabled =
                ButtonScene.Timed(ButtonScene.Into(button, UIPushButton.ButtonState.Disabled, 0), 0.5f);
            int disabledEnds = 0;
            toDisabled.AddEndDelegate(delegate(EZTransition t) { ++disabledEnds; });
            button.IsEnabled = false;
            Assert.IsTrue(toDisabled.IsRunning());
            button.IsEnabled = false;
            Assert.AreEqual(0, disabledEnds, "the second call finds the state unchanged");
            Assert.AreEqual(UIPushButton.ButtonState.Disabled, button.ControlState);
            Assert.AreEqual(D, ButtonScene.ShownState(button));
            button.IsEnabled = true;
            Assert.AreEqual(UIPushButton.ButtonState.Normal, button.ControlState);
            Assert.IsTrue(button.isEnabled);

            button.SetButtonState(UIPushButton.ButtonState.Pressed);
            button.enabled = false;
            button.enabled = true;
            Assert.AreEqual(UIPushButton.ButtonState.Normal, button.ControlState);
            Assert.AreSame(toNormal, button.CurrentTransition, "re-applied from the unset state: its first transition");
            Assert.IsFalse(toNormal.IsRunning(), "ended at once");
            button.isEnabled = false;
            button.enabled = false;
            button.enabled = true;
            Assert.AreEqual(UIPushButton.ButtonState.Disabled, button.ControlState);
            Assert.IsFalse(toDisabled.IsRunning());
        }

        [Test]
        public void OverlaysFollowTheStateAndAMissingOneIsReportedAndSkipped()
        {
            GameObject holder = new GameObject("overlaid");
            holder.active = false;
            holder.transform.position = new Vector3(-2, 0, 0);
            UIPushButton button = holder.AddComponent<UIPushButton>();
            button.stateAnimations = ButtonScene.QuarterStates();
            button.width = button.height = 2;
            GameObject overlayHolder = new GameObject("overlay");
            overlayHolder.transform.parent = holder.transform;
            overlayHolder.active = false;
            AtlasSprite overlay = overlayHolder.AddComponent<AtlasSprite>();
            // the overlay has animations for Highlighted and Pressed only
            AtlasAnimationSource[] states = ButtonScene.QuarterStates();
            overlay.states = new[] { states[1], states[2] };
            overlay.states[0].name = ToolkitLiterals.PushButton.OverlayStateNames[H];
            overlay.states[1].name = ToolkitLiterals.PushButton.OverlayStateNames[P];
            overlay.width = overlay.height = 1;
            overlayHolder.active = true;
            button.overlaySprites = new SpriteRoot[] { null, overlay };
            holder.active = true;
            made.Add(button);
            EngineHost.StepFrames(1);
            StringAssert.Contains(ToolkitLiterals.PushButton.MissingOverlayBefore + "overlaid" +
                                  ToolkitLiterals.PushButton.MissingOverlayAfter, EngineHost.ReadLog());
            Assert.IsTrue(overlay.IsHidden(), "no Normal animation");
            button.SetButtonState(UIPushButton.ButtonState.Pressed);
            Assert.IsFalse(overlay.IsHidden());
            Assert.AreEqual(1, overlay.CurAnimIndex);
            Assert.AreEqual(P, ButtonScene.ShownState(overlay));
            button.SetButtonState(UIPushButton.ButtonState.Disabled);
            Assert.IsTrue(overlay.IsHidden());
            // the overlay is a subject of the transitions into its states only
            Assert.AreEqual(1, ButtonScene.Into(button, UIPushButton.ButtonState.Pressed, 0).ExtraSubjects.Count);
            Assert.AreEqual(0, ButtonScene.Into(button, UIPushButton.ButtonState.Normal, 0).ExtraSubjects.Count);
        }

        [Test]
        public void TheFieldsComeInTheirOrderWithTheirDefaults()
        {
            List<string> names = new List<string>();
            foreach (FieldInfo field in typeof(UIPushButton)
                         .GetFields(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance |
                                    BindingFlags.DeclaredOnly))
                names.Add(field.Name + ":" + field.FieldType.Name);
            Assert.AreEqual(
                "stateAnimations:AtlasAnimationSource[] stateTransitions:TransitionSet[] " +
                    "currentTransition:EZTransition stateTexts:String[] overlaySprites:SpriteRoot[] " +
                    "targetScript:MonoBehaviour targetMethod:String hoverSound:AudioSource clickSound:AudioSource " +
                    "pendingTransition:EZTransition overlayAnimIndex:Int32[,] buttonState:ButtonState " +
                    "fireOn:PointerEventKind fireDelay:Single autoRepeat:Boolean holdPressedTransition:Boolean " +
                    "followUpPending:Boolean pendingState:ButtonState",
                string.Join(" ", names.ToArray()));
            UIPushButton button =
                UIPushButton.Spawn("spawned", new Vector3(1, 2, 3), Quaternion.Euler(new Vector3(0, 0, 90)));
            made.Add(button);
            Assert.AreEqual("spawned", button.name);
            Assert.AreEqual(new Vector3(1, 2, 3), button.transform.position);
            Assert.AreEqual(90, button.transform.eulerAngles.z, 1e-3f);
            Assert.AreEqual(ToolkitLiterals.PushButton.StateNames,
                            new[] { button.stateAnimations[0].name, button.stateAnimations[1].name,
                                    button.stateAnimations[2].name, button.stateAnimations[3].name });
            Assert.AreEqual(new[] { 3, 2, 2, 3 },
                            new[] { button.stateTransitions[0].list.Length, button.stateTransitions[1].list.Length,
                                    button.stateTransitions[2].list.Length, button.stateTransitions[3].list.Length });
            foreach (string label in button.stateTexts) Assert.AreEqual(ToolkitLiterals.Controls.KeepLabel, label);
            Assert.AreEqual(0, button.overlaySprites.Length);
            Assert.AreEqual("", button.targetMethod);
            Assert.AreEqual(PointerEventKind.Tap, button.fireOn);
            Assert.AreEqual(3, (int)button.fireOn);
            Assert.AreEqual(0f, button.fireDelay);
            Assert.IsFalse(button.autoRepeat || button.holdPressedTransition);
            Assert.AreEqual(UIPushButton.ButtonState.Normal, button.ControlState);
            Assert.AreEqual(-1, (int)UIPushButton.UnsetState);
            Assert.AreSame(UIPushButton.Spawn("plain", Vector3.zero).GetType(), typeof(UIPushButton));
            made.Add(GameObject.Find("plain"));
        }
    }
}
