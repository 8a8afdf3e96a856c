// The mesh controls: the base's labels that cannot be made, its collider rules, containers, drag
// settings from the manager, disabling and destruction, copying by part; the mesh button through
// the real UI manager and on records; the sprite and mesh state toggles; the field tables.
using System.Collections.Generic;
using System.Reflection;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class MeshControlTests
    {
        Camera uiCamera;
        UIManager manager;
        readonly List<Object> made = new List<Object>();

        [TestFixtureSetUp]
        public void MakeCamera()
        {
            uiCamera = UIScene.MakeCamera("mesh control camera", 0, 0);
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

        // A mesh control of type T at (x, y) on a 2 x 2 x 1 trigger box of its own (box false:
        // none, the control adds its automatic one), started.
        T Control<T>(string name, float x, float y, bool box) where T : Component
        {
            GameObject holder = new GameObject(name);
            holder.transform.position = new Vector3(x, y, 0);
            if (box)
            {
                BoxCollider own = holder.AddComponent<BoxCollider>();
                own.size = new Vector3(2, 2, 1);
                own.isTrigger = true;
            }
            T control = holder.AddComponent<T>();
            made.Add(holder);
            EngineHost.StepFrames(1);
            return control;
        }

        static string Fields(System.Type type)
        {
            List<string> names = new List<string>();
            foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.NonPublic |
                                                       BindingFlags.Instance | BindingFlags.DeclaredOnly))
                names.Add(field.Name + ":" + field.FieldType.Name);
            return string.Join(" ", names.ToArray());
        }

        [Test]
        public void TheFieldsComeInTheirOrderWithTheirDefaults()
        {
            Assert.AreEqual(
                "editSnapshot:EditSnapshot text:String textMesh:SpriteText userData:Object " +
                    "container:IControlContainer inputHandlers:InputHandler changeHandlers:ChangeHandler " +
                    "dragControl:DragDropController textDepthOffset:Single fitColliderToText:Boolean " +
                    "textAnchor:Int32 textAlignment:Int32 destroyed:Boolean releaseOnDisable:Boolean " +
                    "hasOwnCollider:Boolean isEnabled:Boolean canDrag:Boolean dropLayers:Int32 dragLift:Single " +
                    "returnEasing:Int32 returnDuration:Single",
                Fields(typeof(UIMeshControl)));
            Assert.AreEqual(
                "stateNames:String[] stateTransitions:TransitionSet[] currentTransition:EZTransition " +
                    "stateTexts:String[] targetScript:MonoBehaviour targetMethod:String hoverSound:AudioSource " +
                    "clickSound:AudioSource pendingTransition:EZTransition buttonState:ButtonState " +
                    "fireOn:PointerEventKind fireDelay:Single autoRepeat:Boolean holdPressedTransition:Boolean " +
                    "followUpPending:Boolean pendingState:ButtonState started:Boolean",
                Fields(typeof(UIMeshButton)));
            Assert.AreEqual(
                "stateAnimations:AtlasAnimationSource[] stateTexts:String[] stateTransitions:TransitionSet[] " +
                    "currentTransition:EZTransition overlaySprites:SpriteRoot[] targetScript:MonoBehaviour " +
                    "targetMethod:String toggleSound:AudioSource overlayAnimIndex:Int32[,] stateIndex:Int32 " +
                    "changedWhileInactive:Boolean defaultState:Int32 fireOn:PointerEventKind fireDelay:Single " +
                    "noOverlayFeedback:Boolean hoverColumn:Int32 pressColumn:Int32 overlayColumn:Int32",
                Fields(typeof(UIStateToggle)));
            Assert.AreEqual(
                "stateNames:String[] stateTransitions:TransitionSet[] currentTransition:EZTransition " +
                    "stateTexts:String[] targetScript:MonoBehaviour targetMethod:String toggleSound:AudioSource " +
                    "stateIndex:Int32 defaultState:Int32 fireOn:PointerEventKind fireDelay:Single",
                Fields(typeof(UIMeshStateToggle)));
            GameObject holder = new GameObject("mesh defaults");
            holder.active = false;
            made.Add(holder);
            UIMeshButton button = holder.AddComponent<UIMeshButton>();
            Assert.IsFalse(button.fitColliderToText, "unlike the sprite controls");
            Assert.AreEqual(0, button.dropLayers, "unlike the sprite controls");
            Assert.IsTrue(float.IsNaN(button.dragLift));
            Assert.AreEqual(-1, button.returnEasing);
            Assert.AreEqual(-1f, button.returnDuration);
            Assert.AreEqual(-0.1f, button.textDepthOffset);
            Assert.AreEqual(4, button.textAnchor);
            Assert.AreEqual(1, button.textAlignment);
            Assert.IsTrue(button.isEnabled);
            Assert.AreEqual(ToolkitLiterals.PushButton.StateNames, button.stateNames);
            Assert.AreEqual(new[] { 3, 2, 2, 3 },
                            new[] { button.stateTransitions[0].list.Length, button.stateTransitions[1].list.Length,
                                    button.stateTransitions[2].list.Length, button.stateTransitions[3].list.Length });
            Assert.AreEqual(PointerEventKind.Tap, button.fireOn);
            UIMeshStateToggle meshToggle = holder.AddComponent<UIMeshStateToggle>();
            Assert.AreEqual(new[] { ToolkitLiterals.Toggle.FirstStateName, ToolkitLiterals.PushButton.StateNames[3] },
                            meshToggle.stateNames);
            Assert.AreEqual(2, meshToggle.stateTransitions.Length);
            Assert.AreEqual(ToolkitLiterals.Toggle.FirstTransitionName, meshToggle.stateTransitions[0].list[0].name);
            Assert.AreEqual(ToolkitLiterals.Toggle.DisabledTransitionName, meshToggle.stateTransitions[1].list[0].name);
            Assert.AreEqual(4, meshToggle.stateTexts.Length);
            Assert.AreEqual(PointerEventKind.Tap, meshToggle.fireOn);
        }

        [Test]
        public void TheBaseKeepsItsOwnColliderAndOnlyMakesAnAutomaticBoxATrigger()
        {
            UIMeshButton own = Control<UIMeshButton>("own box", -2, 0, true);
            own.collider.isTrigger = false;
            own.RefitCollider();
            own.FitColliderToText = true;
            Assert.IsFalse(own.collider.isTrigger, "an own collider is left alone");
            Assert.AreEqual(new Vector3(2, 2, 1), ((BoxCollider)own.collider).size);

            UIMeshButton automatic = Control<UIMeshButton>("automatic box", 2, 0, false);
            BoxCollider box = (BoxCollider)automatic.collider;
            Assert.IsNotNull(box, "added at start");
            Assert.IsTrue(box.isTrigger);
            box.size = new Vector3(3, 1, 1);
            box.isTrigger = false;
            automatic.RefitCollider();
            Assert.IsTrue(box.isTrigger);
            Assert.AreEqual(new Vector3(3, 1, 1), box.size, "without the label fitted nothing else changes");

            GameObject sphereHolder = new GameObject("sphere");
            made.Add(sphereHolder);
            SphereCollider sphere = sphereHolder.AddComponent<SphereCollider>();
            UIMeshButton round = sphereHolder.AddComponent<UIMeshButton>();
            EngineHost.StepFrames(1);
            sphere.isTrigger = false;
            round.RefitCollider();
            Assert.IsFalse(sphere.isTrigger);
            Assert.AreEqual(1, sphereHolder.GetComponents<Collider>().Length);
        }

        [Test]
        public void LabelsThatCannotBeMadeWarnTwoWays()
        {
            UIMeshButton button = Control<UIMeshButton>("mesh unlabelled", -2, 0, true);
            EngineHost.ClearLog();
            button.Text = "";
            Assert.AreEqual("", EngineHost.ReadLog());
            button.Text = "x";
            StringAssert.Contains(ToolkitLiterals.Controls.NoManagerForLabel + "mesh unlabelled", EngineHost.ReadLog());
            manager = UIScene.Manager(PointerInputMode.TouchOnly, uiCamera);
            EngineHost.ClearLog();
            button.Text = "y";
            StringAssert.Contains(ToolkitLiterals.Controls.NoFontForLabel + "mesh unlabelled", EngineHost.ReadLog());
            Assert.AreEqual("y", button.Text);
            Assert.IsNull(button.textMesh);
        }

        [Test]
        public void ContainersDragDefaultsDisablingAndDestruction()
        {
            RecordingContainer outer = new GameObject("mesh outer").AddComponent<RecordingContainer>();
            made.Add(outer.gameObject);
            RecordingContainer inner = new GameObject("mesh inner").AddComponent<RecordingContainer>();
            inner.transform.parent = outer.transform;
            manager = UIScene.Manager(PointerInputMode.TouchOnly, uiCamera);
            manager.defaultDragLift = 2;
            UIMeshButton button = Control<UIMeshButton>("mesh contained", -2, 0, true);
            button.transform.parent = inner.transform;
            Assert.IsFalse(button.AcceptContainer(outer));
            Assert.IsTrue(button.AcceptContainer(inner));
            Assert.AreEqual(2f, button.DragLift);
            Assert.AreEqual(manager.defaultDragEasing, button.ReturnEasing);
            Assert.AreEqual(manager.defaultDragDuration, button.ReturnDuration);
            // every record reaches the container, marked relayed
            button.ReceivePointer(ButtonScene.Record(PointerEventKind.Press, PointerDevice.Touch));
            Assert.AreEqual(1, inner.received.Count);
            Assert.IsTrue(inner.received[0].relayed);

            button.releaseOnDisable = true;
            bool targeted = true;
            UIScene.Play("0 0 began 64 240; 3 0 ended 64 240 1", 5, delegate(int f) {
                if (f != 2) return;
                button.enabled = false;
                POINTER_INFO ptr;
                targeted = manager.GetPointerTargeting(button, out ptr);
            });
            Assert.IsFalse(targeted, "dropped from the pointer");
            button.enabled = true;
            Assert.IsFalse(button.IsDestroyed);
            Object.Destroy(button);
            EngineHost.StepFrames(1);
            Assert.IsTrue(button.IsDestroyed);
            int heard = inner.received.Count;
            button.ReceivePointer(ButtonScene.Record(PointerEventKind.Press, PointerDevice.Touch));
            Assert.AreEqual(heard, inner.received.Count, "a destroyed button returns at once");
        }

        [Test]
        public void CopyFromTakesTransitionsLabelColliderHandlersAndStateOnly()
        {
            RecordingContainer container = new GameObject("mesh copy container").AddComponent<RecordingContainer>();
            made.Add(container.gameObject);
            UIMeshButton source = Control<UIMeshButton>("mesh copy source", -2, 0, true);
            ((BoxCollider)source.collider).size = new Vector3(4, 3, 2);
            ButtonScene.Timed(source.stateTransitions[2].list[1], 0.5f);
            source.SetChangeHandler(delegate(IUIObject o) {});
            source.Container = container;
            source.userData = "data";
            source.releaseOnDisable = true;
            source.canDrag = true;
            source.dragLift = 7;
            source.targetMethod = "Fired";
            source.autoRepeat = true;
            UIMeshButton target = Control<UIMeshButton>("mesh copy target", 2, 0, true);
            target.CopyFrom(source);
            Assert.AreEqual(1, target.stateTransitions[2].list[1].animationTypes.Length, "0x20");
            Assert.AreEqual(new Vector3(4, 3, 2), ((BoxCollider)target.collider).size, "0x01");
            Assert.IsTrue(target.collider.isTrigger);
            Assert.AreSame(container, target.Container, "0x10");
            Assert.AreEqual("Fired", target.targetMethod, "0x40 of the button");
            Assert.IsTrue(target.autoRepeat, "0x80 of the button");
            Assert.IsNull(target.userData, "no 0x08 in the mesh base");
            Assert.IsFalse(target.releaseOnDisable, "no 0x80 in the mesh base");
            Assert.IsFalse(target.canDrag, "no 0x100");
            Assert.AreNotEqual(7f, target.dragLift);
            // only between colliders of one kind
            GameObject sphereHolder = new GameObject("mesh sphere target");
            made.Add(sphereHolder);
            sphereHolder.AddComponent<SphereCollider>().radius = 0.25f;
            UIMeshButton round = sphereHolder.AddComponent<UIMeshButton>();
            round.CopyFrom(source, UISpriteControl.CopySprite);
            Assert.AreEqual(0.25f, ((SphereCollider)round.collider).radius);
            round.CopyFrom("no control", 0xFFFF);
        }

        // --- the mesh button ---

        [Test]
        public void TheMeshButtonFollowsThePushButtonsTableAndFiresInOrder()
        {
            manager = UIScene.Manager(PointerInputMode.TouchOnly, uiCamera);
            UIMeshButton button = Control<UIMeshButton>("mesh touched", -2, 0, true);
            Assert.IsNull(button.CurrentTransition, "no state shown at start");
            List<string> order = new List<string>();
            FireRecorder recorder = button.gameObject.AddComponent<FireRecorder>();
            button.targetScript = recorder;
            button.targetMethod = "Fired";
            button.SetChangeHandler(delegate(IUIObject o) { order.Add("handlers"); });
            List<UIMeshButton.ButtonState> states = new List<UIMeshButton.ButtonState>();
            UIScene.Play("0 0 began 64 240; 3 0 ended 64 240 1", 6,
                         delegate(int f) { states.Add(button.ControlState); });
            Assert.AreEqual(UIMeshButton.ButtonState.Pressed, states[2]);
            Assert.AreEqual(UIMeshButton.ButtonState.Normal, states[5], "a touch ends in Normal");
            order.AddRange(recorder.order);
            Assert.AreEqual(new[] { "handlers", "invoked" }, order.ToArray());
            // a mouse tap over the button ends in Highlighted; the empty transitions are recorded
            button.ReceivePointer(ButtonScene.Record(PointerEventKind.Press, PointerDevice.Mouse));
            POINTER_INFO tap = ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Mouse);
            button.collider.Raycast(new Ray(new Vector3(-2, 0, -10), Vector3.forward), out tap.hit, 100);
            button.ReceivePointer(tap);
            Assert.AreEqual(UIMeshButton.ButtonState.Highlighted, button.ControlState);
            Assert.AreSame(button.stateTransitions[1].list[1], button.CurrentTransition, "Highlighted from Pressed");
            for (int n = 0; n < 4; ++n)
                for (int o = 0; o < 4; ++o)
                    Assert.AreEqual(
                        UIPushButton.TransitionIndex((UIPushButton.ButtonState)n, (UIPushButton.ButtonState)o),
                        button.PickTransition((UIMeshButton.ButtonState)n, (UIMeshButton.ButtonState)o));
            // enabling always goes back to Normal
            button.IsEnabled = true;
            Assert.AreEqual(UIMeshButton.ButtonState.Normal, button.ControlState);
            button.IsEnabled = false;
            Assert.AreEqual(UIMeshButton.ButtonState.Disabled, button.ControlState);
            button.ReceivePointer(ButtonScene.Record(PointerEventKind.Press, PointerDevice.Touch));
            Assert.AreEqual(UIMeshButton.ButtonState.Disabled, button.ControlState);
            button.IsEnabled = true;
        }

        [Test]
        public void AnInstantChangeUnderTheHeldPressedTransitionDoesNothingAndEnablingAgainShowsNoTransition()
        {
            UIMeshButton button = Control<UIMeshButton>("mesh held", -2, 0, true);
            button.holdPressedTransition = true;
            EZTransition intoPressed = ButtonScene.Timed(button.stateTransitions[2].list[0], 0.5f);
            button.SetButtonState(UIMeshButton.ButtonState.Pressed);
            Assert.IsTrue(intoPressed.IsRunning());
            button.SetButtonState(UIMeshButton.ButtonState.Normal, true);
            Assert.AreEqual(UIMeshButton.ButtonState.Pressed, button.ControlState);
            Assert.IsTrue(intoPressed.IsRunning());
            button.SetButtonState(UIMeshButton.ButtonState.Highlighted);
            EngineHost.StepFrames(18);
            Assert.AreEqual(UIMeshButton.ButtonState.Highlighted, button.ControlState, "the deferred change");
            EZTransition intoNormal = ButtonScene.Timed(button.stateTransitions[0].list[0], 0.5f);
            button.enabled = false;
            button.enabled = true;
            Assert.AreEqual(UIMeshButton.ButtonState.Normal, button.ControlState);
            Assert.IsFalse(intoNormal.IsRunning(), "re-applied without a transition");
        }

        // --- toggles ---

        static AtlasAnimationSource[] ToggleStates(int n)
        {
            AtlasAnimationSource[] quarters = ButtonScene.QuarterStates();
            AtlasAnimationSource[] states = new AtlasAnimationSource[n];
            for (int i = 0; i < n; ++i)
            {
                states[i] = quarters[i];
                states[i].name = "state " + i;
            }
            return states;
        }

        UIStateToggle Toggle(string name, int n, bool activate)
        {
            GameObject holder = new GameObject(name);
            holder.active = false;
            holder.transform.position = new Vector3(-2, 0, 0);
            UIStateToggle toggle = holder.AddComponent<UIStateToggle>();
            toggle.stateAnimations = ToggleStates(n);
            toggle.stateTransitions = new TransitionSet[n];
            for (int i = 0; i < n; ++i)
                toggle.stateTransitions[i] = new TransitionSet(new[] { new EZTransition("into " + i) });
            toggle.stateTexts = new string[n + 2];
            for (int i = 0; i < toggle.stateTexts.Length; ++i)
                toggle.stateTexts[i] = ToolkitLiterals.Controls.KeepLabel;
            toggle.width = toggle.height = 2;
            made.Add(holder);
            if (activate)
            {
                holder.active = true;
                EngineHost.StepFrames(1);
            }
            return toggle;
        }

        [Test]
        public void TogglesStepOverTheirSelectableStatesAndFireEveryTime()
        {
            UIStateToggle two = Toggle("two states", 2, true);
            int handled = 0;
            FireRecorder recorder = two.gameObject.AddComponent<FireRecorder>();
            two.targetScript = recorder;
            two.targetMethod = "Fired";
            two.SetChangeHandler(delegate(IUIObject o) { ++handled; });
            for (int i = 0; i < 3; ++i)
            {
                two.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
                Assert.AreEqual(0, two.StateIndex, "0 + 1 modulo 1");
            }
            EngineHost.StepFrames(1);
            Assert.AreEqual(3, handled);
            Assert.AreEqual(3, recorder.times.Count);

            UIStateToggle three = Toggle("three states", 3, true);
            List<int> seen = new List<int>();
            for (int i = 0; i < 4; ++i)
            {
                three.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
                seen.Add(three.StateIndex);
            }
            Assert.AreEqual(new[] { 1, 0, 1, 0 }, seen.ToArray());
            Assert.AreEqual(0, ButtonScene.ShownState(three));
            three.SetToggleIndex(1);
            Assert.AreEqual(1, ButtonScene.ShownState(three));
            three.SetStateText(2, "off");
            three.IsEnabled = false;
            Assert.AreEqual(2, ButtonScene.ShownState(three), "the disabled look");
            Assert.AreEqual(1, three.StateIndex);
            three.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.AreEqual(1, three.StateIndex, "disabled");
            int changes = 0;
            three.SetChangeHandler(delegate(IUIObject o) { ++changes; });
            three.IsEnabled = true;
            Assert.AreEqual(1, ButtonScene.ShownState(three));
            Assert.AreEqual(1, changes, "set anew");
            three.SetToggleIndex("state 0");
            Assert.AreEqual(0, three.StateIndex);
            three.SetToggleIndex("State 1");
            Assert.AreEqual(0, three.StateIndex, "names match exactly");
            Assert.AreEqual("state 0", three.StateName);
        }

        [Test]
        public void ASpriteToggleSetWhileInactiveTellsOnceAndShowsAtEnable()
        {
            UIStateToggle toggle = Toggle("inactive toggle", 3, true);
            int changes = 0;
            toggle.SetChangeHandler(delegate(IUIObject o) { ++changes; });
            toggle.gameObject.active = false;
            toggle.SetToggleIndex(1);
            Assert.AreEqual(1, changes);
            toggle.gameObject.active = true;
            Assert.AreEqual(1, changes, "not again");
            Assert.AreEqual(1, ButtonScene.ShownState(toggle));
            // the default state is taken when the toggle wakes
            UIStateToggle second = Toggle("default toggle", 3, false);
            second.defaultState = 1;
            second.gameObject.active = true;
            EngineHost.StepFrames(1);
            Assert.AreEqual(1, second.StateIndex);
            Assert.AreEqual(1, ButtonScene.ShownState(second));
            Assert.AreSame(second.stateAnimations[1].frames[0], second.DefaultFrame);
        }

        [Test]
        public void AMeshToggleTogglesOnTheTapAndInvokesOnItsFiringRecord()
        {
            UIMeshStateToggle toggle = Control<UIMeshStateToggle>("mesh toggle", -2, 0, true);
            toggle.stateNames = new[] { "a", "b", "off" };
            toggle.stateTransitions = new[] { new TransitionSet(new[] { new EZTransition("a") }),
                                              new TransitionSet(new[] { new EZTransition("b") }),
                                              new TransitionSet(new[] { new EZTransition("off") }) };
            FireRecorder recorder = toggle.gameObject.AddComponent<FireRecorder>();
            toggle.targetScript = recorder;
            toggle.targetMethod = "Fired";
            toggle.fireOn = PointerEventKind.Press;
            int changes = 0;
            toggle.SetChangeHandler(delegate(IUIObject o) { ++changes; });
            toggle.ReceivePointer(ButtonScene.Record(PointerEventKind.Press, PointerDevice.Touch));
            Assert.AreEqual(0, toggle.StateIndex, "the press does not toggle");
            EngineHost.StepFrames(1);
            Assert.AreEqual(1, recorder.times.Count, "but invokes");
            toggle.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.AreEqual(1, toggle.StateIndex);
            Assert.AreEqual(1, changes);
            Assert.AreSame(toggle.stateTransitions[1].list[0], toggle.CurrentTransition);
            toggle.IsEnabled = false;
            Assert.AreSame(toggle.stateTransitions[2].list[0], toggle.CurrentTransition, "the disabled look");
            Assert.AreEqual(1, toggle.StateIndex);
            toggle.IsEnabled = true;
            Assert.AreSame(toggle.stateTransitions[1].list[0], toggle.CurrentTransition);
        }

        [Test]
        public void OverlaysOfASpriteToggleShowHoverAndPressLooks()
        {
            UIStateToggle toggle = Toggle("overlaid toggle", 3, false);
            GameObject overlayHolder = new GameObject("toggle overlay");
            overlayHolder.transform.parent = toggle.transform;
            overlayHolder.active = false;
            AtlasSprite overlay = overlayHolder.AddComponent<AtlasSprite>();
            AtlasAnimationSource[] looks = ButtonScene.QuarterStates();
            looks[0].name = "state 0";
            looks[1].name = "state 1";
            looks[2].name = ToolkitLiterals.PushButton.StateNames[(int)UIPushButton.ButtonState.Highlighted];
            looks[3].name = ToolkitLiterals.PushButton.StateNames[(int)UIPushButton.ButtonState.Pressed];
            overlay.states = looks;
            overlay.width = overlay.height = 1;
            overlayHolder.active = true;
            toggle.overlaySprites = new SpriteRoot[] { overlay };
            toggle.gameObject.active = true;
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, ButtonScene.ShownState(overlay), "the state's look");
            toggle.ReceivePointer(ButtonScene.Record(PointerEventKind.Hover, PointerDevice.Mouse));
            Assert.AreEqual(2, ButtonScene.ShownState(overlay), "hovering");
            toggle.ReceivePointer(ButtonScene.Record(PointerEventKind.Press, PointerDevice.Mouse));
            Assert.AreEqual(3, ButtonScene.ShownState(overlay), "pressed");
            toggle.ReceivePointer(ButtonScene.Record(PointerEventKind.Leave, PointerDevice.Mouse));
            Assert.AreEqual(0, ButtonScene.ShownState(overlay), "moving off restores the state's look");
            toggle.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.AreEqual(1, toggle.StateIndex);
            Assert.AreEqual(1, ButtonScene.ShownState(overlay));
            toggle.noOverlayFeedback = true;
            toggle.ReceivePointer(ButtonScene.Record(PointerEventKind.Hover, PointerDevice.Mouse));
            Assert.AreEqual(1, ButtonScene.ShownState(overlay), "no feedback");
        }

        [Test]
        public void TheEditingHooksAddStatesBeforeTheDisabledLookAndRemoveDownToTwo()
        {
            UIStateToggle toggle = Toggle("edited toggle", 2, true);
            toggle.AddState();
            Assert.AreEqual(new[] { "state 0", string.Format(ToolkitLiterals.Toggle.AddedStatePattern, 1), "state 1" },
                            new[] { toggle.stateAnimations[0].name, toggle.stateAnimations[1].name,
                                    toggle.stateAnimations[2].name });
            Assert.AreEqual(3, toggle.stateTransitions.Length);
            Assert.AreEqual(ToolkitLiterals.Toggle.FirstTransitionName, toggle.stateTransitions[1].list[0].name);
            Assert.AreEqual(5, toggle.stateTexts.Length);
            Assert.AreEqual(ToolkitLiterals.Controls.KeepLabel, toggle.stateTexts[1]);
            toggle.defaultState = 1;
            toggle.RemoveState(2);
            Assert.AreEqual(3, toggle.stateAnimations.Length, "the disabled look stays");
            toggle.RemoveState(0);
            Assert.AreEqual(2, toggle.stateAnimations.Length);
            Assert.AreEqual("state 1", toggle.stateAnimations[1].name);
            Assert.AreEqual(1, toggle.defaultState, "modulo the new count");
            toggle.RemoveState(0);
            Assert.AreEqual(2, toggle.stateAnimations.Length, "never below two");

            UIMeshStateToggle meshToggle = Control<UIMeshStateToggle>("edited mesh toggle", 2, 0, true);
            meshToggle.AddState();
            Assert.AreEqual(new[] { ToolkitLiterals.Toggle.FirstStateName,
                                    string.Format(ToolkitLiterals.Toggle.AddedStatePattern, 1),
                                    ToolkitLiterals.PushButton.StateNames[3] },
                            meshToggle.stateNames);
            // the hooks draw in a GUI pass and answer their rows' heights
            ToggleHookProbe probe = toggle.gameObject.AddComponent<ToggleHookProbe>();
            probe.sprite = toggle;
            probe.mesh = meshToggle;
            EngineHost.StepFrames(2);
            Assert.AreEqual(new[] { 14, 28, 14, 28 }, probe.answers);
            Assert.AreEqual(string.Format(ToolkitLiterals.Toggle.AddedStatePattern, 1), toggle.stateAnimations[0].name,
                            "an unedited field keeps the name");
        }
    }

    // Calls the toggles' editing hooks in its GUI pass.
    public class ToggleHookProbe : MonoBehaviour
    {
        public UIStateToggle sprite;
        public UIMeshStateToggle mesh;
        public int[] answers = { -1, -1, -1, -1 };

        void OnGUI()
        {
            answers[0] = sprite.DrawStateListEditor(0);
            answers[1] = sprite.DrawStateNameEditor(0);
            answers[2] = mesh.DrawStateListEditor(0);
            answers[3] = mesh.DrawStateNameEditor(0);
        }
    }
}
