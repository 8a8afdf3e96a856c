// Panels: the base's start-up (children, subjects), its transitions with the manager's counted
// input lock, dismissing and bringing in the tree, transitions by name, one-shot end handlers,
// children attached and subjects passed up nested containers; the two-state panel's taps and its
// click-away listener; the input panel's states and its drag inside a box; the field tables.
using System.Collections.Generic;
using System.Reflection;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class PanelTests
    {
        Camera uiCamera;
        UIManager manager;
        readonly List<Object> made = new List<Object>();

        [TestFixtureSetUp]
        public void MakeCamera()
        {
            uiCamera = UIScene.MakeCamera("panel camera", 0, 0);
        }

        [TestFixtureTearDown]
        public void DropCamera()
        {
            UIScene.Destroy(uiCamera);
        }

        [SetUp]
        public void StartManager()
        {
            manager = UIScene.Manager(PointerInputMode.TouchOnly, uiCamera);
            manager.warnOnNonUIHits = false;
        }

        [TearDown]
        public void DropScene()
        {
            made.Add(manager);
            UIScene.Destroy(made.ToArray());
            made.Clear();
            EngineHost.ClearLog();
        }

        int Locks()
        {
            return (int)typeof(UIManager)
                .GetField("lockCount", BindingFlags.NonPublic | BindingFlags.Instance)
                .GetValue(manager);
        }

        int PointerListeners()
        {
            System.Delegate d = (System.Delegate) typeof(UIManager)
                                    .GetField("pointerListener", BindingFlags.NonPublic | BindingFlags.Instance)
                                    .GetValue(manager);
            return d == null ? 0 : d.GetInvocationList().Length;
        }

        // A panel of kind T at (x, y) holding a button (a child, one inactive below it) and a sprite.
        T Panel<T>(string name, float x, float y, out UIPushButton button) where T : UIPanelBase
        {
            GameObject holder = new GameObject(name);
            holder.transform.position = new Vector3(x, y, 0);
            holder.active = false;
            T panel = holder.AddComponent<T>();
            button = ButtonScene.Button(name + " button", x, y);
            button.transform.parent = holder.transform;
            GameObject spriteHolder = new GameObject(name + " sprite");
            spriteHolder.transform.parent = button.transform;
            spriteHolder.AddComponent<AtlasSprite>();
            spriteHolder.active = false;
            made.Add(holder);
            return panel;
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
        public void TheFieldsAndEnumsAreTheTablesOnes()
        {
            Assert.AreEqual(
                "controls:EZLinkedList`1 childPanels:EZLinkedList`1 holdInputWhileMoving:Boolean[] " +
                    "currentTransition:EZTransition subjects:Dictionary`2 transitionCompleteHandlers:PanelTransitionHandler " +
                    "container:IControlContainer inputHandlers:InputHandler changeHandlers:ChangeHandler " +
                    "dragDropHandlers:DragDropHandler currentTransitionIndex:Int32 started:Boolean index:Int32 " +
                    "deactivateTreeOnDismiss:Boolean releaseOnDisable:Boolean isEnabled:Boolean inputHeld:Boolean",
                Fields(typeof(UIPanelBase)));
            Assert.AreEqual(
                "transitions:TransitionSet state:PanelState reactOnTapOnly:Boolean revealOnOwnTap:Boolean " +
                    "dismissOnEmptyPress:Boolean dismissOnOtherPress:Boolean childTapDismisses:Boolean " +
                    "dismissOnLeave:Boolean childTapReveals:Boolean initialState:PanelState lastPressSerial:Int32 " +
                    "lastPointerDevice:Int32 listenerDevice:Int32 listening:Boolean",
                Fields(typeof(UITwoStatePanel)));
            Assert.AreEqual("transitions:TransitionSet state:InputState draggable:Boolean constrainToBox:Boolean " +
                            "boxMin:Vector3 boxMax:Vector3", Fields(typeof(UIInputPanel)));
            Assert.AreEqual(new[] { 0, 1, 2, 3 }, new[] { (int)ShowMode.EnterForward, (int)ShowMode.EnterBackward,
                                                          (int)ShowMode.ExitForward, (int)ShowMode.ExitBackward });
            Assert.AreEqual(new[] { 0, 1, 2 },
                            new[] { (int)NavigationDirection.Onward, (int)NavigationDirection.Homeward,
                                    (int)NavigationDirection.ByOrder });
            Assert.AreEqual(new[] { 0, 1 },
                            new[] { (int)UITwoStatePanel.PanelState.Shown, (int)UITwoStatePanel.PanelState.Hidden });
            Assert.AreEqual(new[] { 0, 1, 2 },
                            new[] { (int)UIInputPanel.InputState.Normal, (int)UIInputPanel.InputState.Over,
                                    (int)UIInputPanel.InputState.Dragging });
            UITwoStatePanel twoState = UITwoStatePanel.Create("defaults", Vector3.zero);
            made.Add(twoState.gameObject);
            Assert.AreEqual(UITwoStatePanel.PanelState.Hidden, twoState.State, "initial state taken at Awake");
            Assert.IsTrue(twoState.reactOnTapOnly && twoState.revealOnOwnTap && twoState.dismissOnEmptyPress &&
                          twoState.childTapReveals);
            Assert.IsFalse(twoState.dismissOnOtherPress || twoState.childTapDismisses || twoState.dismissOnLeave);
            Assert.AreEqual(ToolkitLiterals.Panels.ShowHideNames, twoState.GetTransitionNames());
            UIInputPanel input = UIInputPanel.Create("input defaults", Vector3.zero);
            made.Add(input.gameObject);
            Assert.AreEqual(9, input.Transitions.list.Length);
            Assert.AreEqual(ToolkitLiterals.Panels.InputStateNames[4], input.Transitions.list[8].name);
            // a panel never drags
            IDragDropObject panel = input;
            Assert.AreEqual(-1, (int)panel.DropLayers);
            Assert.AreEqual(-1, panel.ReturnEasing);
            Assert.IsFalse(panel.CanDrag || panel.DragInProgress || panel.DropAccepted);
            Assert.AreEqual(0f, panel.DragLift);
            Assert.AreEqual(0f, panel.ReturnDuration);
            Assert.IsNull(panel.UserData);
            input.index = 3;
            twoState.index = 1;
            Assert.AreEqual(2, UIPanelBase.Compare(input, twoState));
        }

        [Test]
        public void AnEarlyTransitionStartsThePanelAndTheLockIsCountedPerTransition()
        {
            UIPushButton button;
            UIBasicPanel panel = Panel<UIBasicPanel>("early panel", -2, 0, out button);
            ButtonScene.Timed(panel.FindTransition(ShowMode.EnterForward), 0.5f);
            ButtonScene.Timed(panel.FindTransition(ShowMode.ExitForward), 0.5f);
            panel.RunTransition(ShowMode.EnterForward);
            Assert.AreEqual(1, panel.ControlCount, "scanned first");
            Assert.AreSame(panel, button.Container, "the button took the panel as its container");
            Assert.AreEqual(2, panel.SubjectCount, "the button, then the inactive sprite below it");
            Assert.AreSame(panel.gameObject, panel.FindTransition(0).MainSubject);
            Assert.IsTrue(panel.IsTransitioning);
            Assert.AreEqual(1, Locks());
            int ends = 0;
            panel.AddOneShotEndHandler(delegate(UIPanelBase p, EZTransition t) { ++ends; });
            // a new transition stops the running one: its end handler runs and unlocks
            panel.RunTransition(ShowMode.ExitForward);
            Assert.AreEqual(1, ends);
            Assert.AreEqual(1, Locks());
            panel.gameObject.active = true;
            EngineHost.StepFrames(20);
            Assert.IsFalse(panel.IsTransitioning);
            Assert.AreEqual(0, Locks());
            Assert.AreEqual(1, ends, "one-shot handlers are dropped");
            panel.Start();
            Assert.AreEqual(1, panel.ControlCount, "Start runs once");
        }

        [Test]
        public void DismissingDeactivatesTheTreeAndDisablingMidTransitionGivesTheLockBack()
        {
            UIPushButton button;
            UIBasicPanel panel = Panel<UIBasicPanel>("tree panel", -2, 0, out button);
            panel.deactivateTreeOnDismiss = true;
            panel.gameObject.active = true;
            EngineHost.StepFrames(1);
            ButtonScene.Timed(panel.FindTransition(ShowMode.ExitBackward), 0.2f);
            panel.RunTransition(ShowMode.ExitBackward);
            EngineHost.StepFrames(10);
            Assert.IsFalse(panel.gameObject.active);
            Assert.IsFalse(button.gameObject.active, "the whole tree");
            ButtonScene.Timed(panel.FindTransition(ShowMode.EnterForward), 1);
            panel.RunTransition(ShowMode.EnterForward);
            Assert.IsTrue(panel.gameObject.active && button.gameObject.active);
            Assert.AreEqual(1, Locks());
            // disabled while it moves: the transition ends and the lock is given back
            panel.enabled = false;
            Assert.AreEqual(0, Locks());
            Assert.IsFalse(panel.IsTransitioning);
            FireRecorder recorder = button.gameObject.AddComponent<FireRecorder>();
            button.targetScript = recorder;
            button.targetMethod = "Fired";
            UIScene.Play("0 0 began 64 240; 2 0 ended 64 240 1", 4);
            Assert.AreEqual(1, recorder.times.Count, "the UI takes input again");
        }

        [Test]
        public void TransitionsByNameRunEveryMatchAndTheInputPanelsStatesTakeNoLock()
        {
            UIPushButton button;
            UIBasicPanel panel = Panel<UIBasicPanel>("named panel", -2, 0, out button);
            panel.FindTransition(3).name = panel.FindTransition(2).name;
            panel.RunTransition(panel.FindTransition(2).name.ToUpper());
            Assert.AreEqual(3,
                            (int)typeof(UIPanelBase)
                                .GetField("currentTransitionIndex", BindingFlags.NonPublic | BindingFlags.Instance)
                                .GetValue(panel),
                            "the last match stays");
            Assert.AreSame(panel.FindTransition(2), panel.FindTransition("DISMISS FORWARD"));
            Assert.IsNull(panel.FindTransition(9));
            Assert.IsNull(panel.FindTransition("no such"));

            UIInputPanel input = UIInputPanel.Create("named input panel", Vector3.zero);
            made.Add(input.gameObject);
            ButtonScene.Timed(input.Transitions.list[UIInputPanel.ToDragging], 0.5f);
            int before = Locks();
            Assert.DoesNotThrow(delegate { input.RunTransition(ToolkitLiterals.Panels.InputStateNames[4]); });
            Assert.AreEqual(before, Locks(), "no lock for a state transition");
            Assert.AreSame(input.Transitions.list[UIInputPanel.ToDragging], input.CurrentTransition);
        }

        [Test]
        public void ChildrenAttachedAndSubjectsPassUpNestedContainers()
        {
            UIBasicPanel outer = UIBasicPanel.Create("outer panel", Vector3.zero);
            UIBasicPanel inner = UIBasicPanel.Create("inner panel", Vector3.zero);
            made.Add(outer.gameObject);
            inner.transform.parent = outer.transform;
            EngineHost.StepFrames(1);
            Assert.AreSame(outer, inner.Container);
            GameObject part = new GameObject("attached part");
            inner.AttachChild(part);
            Assert.AreEqual(1, inner.SubjectCount);
            Assert.AreEqual(1, outer.SubjectCount, "passed up");
            UIBasicPanel other = UIBasicPanel.Create("other panel", Vector3.zero);
            made.Add(other.gameObject);
            inner.Container = other;
            Assert.AreEqual(0, outer.SubjectCount, "moved away from the old container");
            Assert.AreEqual(1, other.SubjectCount);
            inner.Container = null;
            Assert.AreEqual(0, other.SubjectCount);
            // a child attached to an inactive panel is deactivated with its children
            UIPushButton button = ButtonScene.Button("attached button", 2, 0);
            made.Add(button);
            inner.gameObject.active = false;
            inner.MakeChild(button.gameObject);
            Assert.IsFalse(button.gameObject.active);
            Assert.AreSame(inner, button.Container);
            Assert.AreEqual(1, inner.ControlCount);
            inner.DetachChild(button.gameObject);
            Assert.IsNull(button.Container);
            Assert.AreEqual(0, inner.ControlCount);
            part.transform.parent = outer.transform;
        }

        // --- the two-state panel ---

        static POINTER_INFO Record(PointerEventKind kind, int serial, bool relayed)
        {
            POINTER_INFO ptr = ButtonScene.Record(kind, PointerDevice.Touch);
            ptr.pressSerial = serial;
            ptr.relayed = relayed;
            return ptr;
        }

        int Listeners(string field)
        {
            System.Delegate d = (System.Delegate) typeof(UIManager)
                                    .GetField(field, BindingFlags.NonPublic | BindingFlags.Instance)
                                    .GetValue(manager);
            return d == null ? 0 : d.GetInvocationList().Length;
        }

        [Test]
        public void ARayTappedTwoStatePanelListensOnTheRayListAndARayPressOnNothingHidesIt()
        {
            // a manager of the ray alone, its ray from an eye whose place the test moves, pressed
            // through RayState
            made.Add(manager);
            UIScene.Destroy(manager);
            Camera eye = UIScene.MakeCamera("ray eye", -2, 0);
            made.Add(eye);
            GameObject holder = new GameObject("Ray UI Manager");
            holder.active = false;
            manager = holder.AddComponent<UIManager>();
            manager.inputMode = PointerInputMode.RayOnly;
            manager.pointerCameras = new UIRayCamera[] { new UIRayCamera() };
            manager.pointerCameras[0].camera = uiCamera;
            manager.rayCamera = eye;
            manager.rayButtonName = "";
            manager.warnOnNonUIHits = false;
            holder.active = true;
            UIPushButton button;
            UITwoStatePanel panel = Panel<UITwoStatePanel>("ray pop-up", -2, 0, out button);
            panel.gameObject.active = true;
            button.gameObject.active = false;
            BoxCollider box = panel.gameObject.AddComponent<BoxCollider>();
            box.size = new Vector3(3, 3, 1);
            EngineHost.StepFrames(1);
            manager.RayState = RayButtonState.Momentary;
            EngineHost.StepFrames(3);
            Assert.IsTrue(panel.IsShown, "the ray's tap");
            Assert.AreEqual(1, Listeners("rayListener"), "on the ray list");
            Assert.AreEqual(0, Listeners("pointerListener"));
            eye.transform.position = new Vector3(3, 4, -10);
            EngineHost.StepFrames(1);
            manager.RayState = RayButtonState.Momentary;
            EngineHost.StepFrames(3);
            Assert.IsFalse(panel.IsShown, "a ray press on nothing");
            Assert.AreEqual(0, Listeners("rayListener"), "removed from the list it was added to");
        }

        [Test]
        public void ATwoStatePanelShowsOncePerPressAndHidesOnAPressElsewhere()
        {
            UIPushButton button;
            UITwoStatePanel panel = Panel<UITwoStatePanel>("pop-up", -2, 0, out button);
            panel.gameObject.active = true;
            BoxCollider box = panel.gameObject.AddComponent<BoxCollider>();
            box.size = new Vector3(3, 3, 1);
            box.center = new Vector3(0, 0, 0.5f);
            EngineHost.StepFrames(1);
            int starts = 0;
            foreach (EZTransition t in panel.Transitions.list) t.AddEndDelegate(delegate(EZTransition e) { ++starts; });
            panel.ReceivePointer(Record(PointerEventKind.Press, 7, false));
            Assert.IsFalse(panel.IsShown, "a press alone does nothing");
            panel.ReceivePointer(Record(PointerEventKind.Tap, 7, false));
            Assert.IsTrue(panel.IsShown);
            Assert.AreEqual(1, starts);
            Assert.AreEqual(1, PointerListeners(), "listening while shown");
            panel.Present();
            Assert.AreEqual(1, starts, "already shown: nothing starts");
            // Leave while still over its collider goes on as Hover, ReleaseOutside as Release
            RecordingContainer container = new GameObject("pop-up container").AddComponent<RecordingContainer>();
            made.Add(container.gameObject);
            panel.Container = container;
            POINTER_INFO leave = Record(PointerEventKind.Leave, 8, false);
            leave.ray = new Ray(new Vector3(-2, 0, -10), Vector3.forward);
            leave.rayLength = 100;
            panel.ReceivePointer(leave);
            leave.eventKind = PointerEventKind.ReleaseOutside;
            panel.ReceivePointer(leave);
            Assert.AreEqual(PointerEventKind.Hover, container.received[0].eventKind);
            Assert.AreEqual(PointerEventKind.Release, container.received[1].eventKind);
            panel.Container = null;
            // a press on its own button keeps it; a press on nothing hides it
            UIScene.Play("0 0 began 64 240; 1 0 ended 64 240 1", 3);
            Assert.IsTrue(panel.IsShown, "its own control");
            UIScene.Play("0 0 began 250 60; 1 0 ended 250 60 1", 3);
            Assert.IsFalse(panel.IsShown, "empty space");
            Assert.AreEqual(0, PointerListeners());

            // with reactOnTapOnly off the press switches and its tap does nothing
            panel.reactOnTapOnly = false;
            panel.revealOnOwnTap = false;
            panel.ReceivePointer(Record(PointerEventKind.Press, 9, false));
            Assert.IsTrue(panel.IsShown);
            panel.ReceivePointer(Record(PointerEventKind.Tap, 9, false));
            Assert.IsTrue(panel.IsShown, "the same press");
            panel.ReceivePointer(Record(PointerEventKind.Tap, 10, false));
            Assert.IsFalse(panel.IsShown, "toggled by a new press");
        }

        [Test]
        public void APressOnAnotherControlHidesOnlyWhenAskedAndAGonePanelStopsListening()
        {
            UIPushButton button;
            UITwoStatePanel panel = Panel<UITwoStatePanel>("drawer", -2, 0, out button);
            panel.gameObject.active = true;
            UIPushButton elsewhere = ButtonScene.Button("elsewhere", 2, 0);
            made.Add(elsewhere);
            EngineHost.StepFrames(1);
            panel.SetState(UITwoStatePanel.PanelState.Shown);
            UIScene.Play("0 0 began 256 240; 1 0 ended 256 240 1", 3);
            Assert.IsTrue(panel.IsShown, "not without dismissOnOtherPress");
            panel.dismissOnOtherPress = true;
            UIScene.Play("0 0 began 256 240; 1 0 ended 256 240 1", 3);
            Assert.IsFalse(panel.IsShown);
            panel.SetState(UITwoStatePanel.PanelState.Shown);
            Assert.AreEqual(1, PointerListeners());
            Object.Destroy(panel.gameObject);
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, PointerListeners(), "a destroyed panel hears no more presses");
            UIScene.Play("0 0 began 256 240; 1 0 ended 256 240 1", 3);
        }

        // --- the input panel ---

        [Test]
        public void AnInputPanelsStatesPickTheirTransitionsAndItsDragStaysInTheBox()
        {
            UIInputPanel panel = UIInputPanel.Create("input panel", new Vector3(-2, 0, 0));
            made.Add(panel.gameObject);
            panel.gameObject.AddComponent<BoxCollider>().size = new Vector3(2, 2, 1);
            EngineHost.StepFrames(1);
            panel.draggable = true;
            panel.constrainToBox = true;
            panel.boxMin = new Vector3(-10, -10, -10);
            panel.boxMax = new Vector3(0, 10, 10);
            POINTER_INFO drag = ButtonScene.Record(PointerEventKind.Drag, PointerDevice.Touch);
            drag.prevRay = new Ray(new Vector3(-2, 0, -10), Vector3.forward);
            drag.ray = new Ray(new Vector3(1, 0, -10), Vector3.forward);
            drag.delta = new Vector3(144, 0, 0);
            panel.ReceivePointer(drag);
            Assert.AreEqual(new Vector3(0, 0, 0), panel.transform.position, "stopped at the box");
            Assert.AreEqual(UIInputPanel.InputState.Dragging, panel.State);
            Assert.AreEqual(UIInputPanel.ToDragging, panel.CurrentTransitionIndex);
            panel.ReceivePointer(ButtonScene.Record(PointerEventKind.Release, PointerDevice.Touch));
            Assert.AreEqual(UIInputPanel.InputState.Dragging, panel.State, "no change on release");
            panel.ReceivePointer(ButtonScene.Record(PointerEventKind.Hover, PointerDevice.Mouse));
            Assert.AreEqual(UIInputPanel.OverFromOther, panel.CurrentTransitionIndex);
            POINTER_INFO leave = ButtonScene.Record(PointerEventKind.Leave, PointerDevice.Mouse);
            leave.ray = new Ray(new Vector3(5, 5, -10), Vector3.forward);
            leave.rayLength = 100;
            panel.ReceivePointer(leave);
            Assert.AreEqual(UIInputPanel.InputState.Normal, panel.State);
            Assert.AreEqual(UIInputPanel.NormalFromOver, panel.CurrentTransitionIndex);
            drag.relayed = true;
            panel.ReceivePointer(drag);
            Assert.AreEqual(UIInputPanel.InputState.Normal, panel.State, "a relayed drag does not move it");
        }
    }
}
