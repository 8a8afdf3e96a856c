// The action buttons: the ray button driven by an action button, the ten switcher actions of the
// panel-switch button against a real switcher (its fallbacks, releasing other pointers first,
// the action before the button's own handling), web links through the engine's URL recorder and
// its reachability, copying under the class-settings bit, and the field tables.
using System.Collections.Generic;
using System.Reflection;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class ButtonActionTests
    {
        Camera uiCamera;
        UIManager manager;
        readonly List<Object> made = new List<Object>();

        [TestFixtureSetUp]
        public void MakeCamera()
        {
            uiCamera = UIScene.MakeCamera("action camera", 0, 0);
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
            EngineHost.SetReachability(-1);
            EngineHost.ClearLog();
        }

        T Button<T>(string name, float x) where T : UIPushButton
        {
            T button = ButtonScene.Button<T>(name, x, 0);
            made.Add(button);
            return button;
        }

        static POINTER_INFO Record(PointerEventKind kind)
        {
            return ButtonScene.Record(kind, PointerDevice.Touch);
        }

        public static string Fields(System.Type type)
        {
            List<string> names = new List<string>();
            foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.NonPublic |
                                                       BindingFlags.Instance | BindingFlags.DeclaredOnly))
                names.Add(field.Name + ":" + field.FieldType.Name + (field.IsPublic ? "" : "*"));
            return string.Join(" ", names.ToArray());
        }

        [Test]
        public void TheFieldsAndTheSwitchActionsAreTheTablesOnes()
        {
            Assert.AreEqual("", Fields(typeof(UIActionButton)));
            Assert.AreEqual(
                "switcher:UIPanelSwitcher panelName:String switchAction:SwitchAction releaseOtherPointers:Boolean",
                Fields(typeof(UIPanelSwitchButton)));
            Assert.AreEqual("sceneName:String loadingPanel:UIPanelBase", Fields(typeof(UISceneLoadButton)));
            Assert.AreEqual("url:String", Fields(typeof(UIWebLinkButton)));
            string[] actions = { "ShowNamed", "ShowNamedForward", "ShowNamedBackward", "HideIfNamedShown", "HideShown",
                                 "ToggleNamed", "StepForward", "StepBack", "ShowNamedAtOnce", "HideShownAtOnce" };
            for (int i = 0; i < actions.Length; ++i)
                Assert.AreEqual(actions[i], ((UIPanelSwitchButton.SwitchAction)i).ToString());
            Assert.AreEqual(actions.Length, System.Enum.GetValues(typeof(UIPanelSwitchButton.SwitchAction)).Length);
            UIPanelSwitchButton b = Button<UIPanelSwitchButton>("switch defaults", 0);
            Assert.IsTrue(b.releaseOtherPointers);
            Assert.AreEqual(UIPanelSwitchButton.SwitchAction.ShowNamed, b.switchAction);
            Assert.IsNull(b.switcher);
            Assert.AreEqual(PointerEventKind.Tap, b.fireOn, "the push button's defaults");
            Assert.AreEqual("LoadSceneSoon", ToolkitLiterals.ButtonActions.LoadSceneMethod);
            Assert.IsNotNull(typeof(UISceneLoadButton).GetMethod(ToolkitLiterals.ButtonActions.LoadSceneMethod));
            Assert.IsNotNull(typeof(UIWebLinkButton).GetMethod(ToolkitLiterals.ButtonActions.OpenLinkMethod));
        }

        [Test]
        public void AnActionButtonHoldsTheRayButtonWhileHeldOrPressesItOnceOnTheTap()
        {
            manager = UIScene.Manager(PointerInputMode.TouchOnly, uiCamera);
            UIActionButton button = Button<UIActionButton>("action", 0);
            button.autoRepeat = true;
            button.ReceivePointer(Record(PointerEventKind.Press));
            Assert.AreEqual(RayButtonState.Off, manager.RayState, "the state it had when the record came");
            button.ReceivePointer(Record(PointerEventKind.Drag));
            Assert.AreEqual(RayButtonState.Held, manager.RayState, "held while pressed");
            button.ReceivePointer(Record(PointerEventKind.Tap));
            Assert.AreEqual(RayButtonState.Held, manager.RayState, "the release came while pressed");
            button.ReceivePointer(Record(PointerEventKind.Idle));
            Assert.AreEqual(RayButtonState.Off, manager.RayState, "off on the first record after the release");
            button.autoRepeat = false;
            button.ReceivePointer(Record(PointerEventKind.Press));
            Assert.AreEqual(RayButtonState.Off, manager.RayState);
            button.ReceivePointer(Record(PointerEventKind.Tap));
            Assert.AreEqual(RayButtonState.Momentary, manager.RayState);
            Assert.AreEqual(UIPushButton.ButtonState.Normal, button.ControlState, "the push button's own handling ran");
            manager.RayState = RayButtonState.Off;
            button.IsEnabled = false;
            button.ReceivePointer(Record(PointerEventKind.Tap));
            Assert.AreEqual(RayButtonState.Off, manager.RayState, "a disabled button leaves the ray button alone");
        }

        // A switcher of P0, P1, P2 (untimed input holds, timed transitions) showing P1 after P0.
        UIPanelSwitcher Switcher(string name)
        {
            GameObject holder = new GameObject(name);
            holder.active = false;
            UIPanelSwitcher switcher = holder.AddComponent<UIPanelSwitcher>();
            for (int i = 0; i < 3; ++i)
            {
                UIBasicPanel panel = UIBasicPanel.Create("P" + i, Vector3.zero);
                panel.index = i;
                panel.holdInputWhileMoving = new bool[4];
                panel.transform.parent = holder.transform;
                foreach (EZTransition t in panel.Transitions.list) ButtonScene.Timed(t, 0.2f);
            }
            made.Add(holder);
            holder.active = true;
            switcher.PresentAtOnce("P0");
            switcher.PresentAtOnce("P1");
            return switcher;
        }

        // The shown panel and each panel's running transition (-1: none), as "P1 -1 2 0".
        static string Look(UIPanelSwitcher s)
        {
            List<string> words = new List<string>();
            words.Add(s.ActivePanel == null ? "-" : s.ActivePanel.name);
            foreach (UIPanelBase p in s.Panels)
            {
                int running = -1;
                for (int i = 0; i < 4; ++i)
                    if (p.CurrentTransition != null && p.FindTransition(i) == p.CurrentTransition) running = i;
                words.Add(running.ToString());
            }
            return string.Join(" ", words.ToArray());
        }

        [Test]
        public void EachSwitchActionRunsItsSwitcherOperationOnTheFiringEvent()
        {
            // action, panel name, the switcher's look after the tap (transitions 0 in forward,
            // 1 in back, 2 out forward, 3 out back)
            object[][] cases = {
                new object[] { 0, "p0", "P0 1 3 -1" },  // by order: back to a smaller index
                new object[] { 1, "p0", "P0 0 2 -1" },
                new object[] { 2, "P2", "P2 -1 3 1" },
                new object[] { 3, "p1", "- -1 2 -1" },
                new object[] { 3, "P0", "P1 -1 -1 -1" },  // another panel is current: nothing
                new object[] { 4, "", "- -1 2 -1" },
                new object[] { 5, "P0", "P0 1 3 -1" },
                new object[] { 5, "P1", "- -1 2 -1" },
                new object[] { 6, "", "P2 -1 2 0" },
                new object[] { 7, "", "P0 1 3 -1" },  // back the way it came
                new object[] { 8, "P2", "P2 -1 -1 -1" },
                new object[] { 9, "", "- -1 -1 -1" },
                new object[] { 10, "P2", "P1 -1 -1 -1" },  // no such action
                new object[] { -1, "P2", "P1 -1 -1 -1" }
            };
            foreach (object[] c in cases)
            {
                UIPanelSwitcher s = Switcher("switcher " + c[0] + c[1]);
                UIPanelSwitchButton button = Button<UIPanelSwitchButton>("switch button", 0);
                button.switcher = s;
                button.switchAction = (UIPanelSwitchButton.SwitchAction)(int)c[0];
                button.panelName = (string)c[1];
                button.ReceivePointer(Record(PointerEventKind.Press));
                Assert.AreEqual("P1 -1 -1 -1", Look(s), "nothing before the firing event");
                button.ReceivePointer(Record(PointerEventKind.Tap));
                Assert.AreEqual(c[2], Look(s), "action " + c[0] + " " + c[1]);
                UIScene.Destroy(s, button);
                made.Clear();
            }
        }

        [Test]
        public void ToggleNamedTwiceBringsThePanelInAndDismissesIt()
        {
            UIPanelSwitcher s = Switcher("toggle switcher");
            UIPanelSwitchButton button = Button<UIPanelSwitchButton>("toggle", 0);
            button.switcher = s;
            button.switchAction = UIPanelSwitchButton.SwitchAction.ToggleNamed;
            button.panelName = "p2";
            button.ReceivePointer(Record(PointerEventKind.Tap));
            Assert.AreEqual("P2", s.ActivePanel.name);
            EngineHost.StepFrames(10);
            button.ReceivePointer(Record(PointerEventKind.Tap));
            Assert.IsNull(s.ActivePanel);
            Assert.AreEqual("- -1 -1 2", Look(s));
        }

        [Test]
        public void WithoutASwitcherTheInstanceIsTakenAndKeptAndWithoutAnyTheButtonIsPlain()
        {
            UIPanelSwitchButton button = Button<UIPanelSwitchButton>("no switcher", 0);
            button.switchAction = UIPanelSwitchButton.SwitchAction.HideShown;
            int changes = 0;
            button.AddChangeHandler(delegate(IUIObject o) { ++changes; });
            Assert.IsNull(UIPanelSwitcher.instance);
            button.ReceivePointer(Record(PointerEventKind.Tap));
            Assert.IsNull(button.switcher);
            Assert.AreEqual(1, changes, "fired as a plain push button");
            UIPanelSwitcher s = Switcher("the instance");
            Assert.AreSame(s, UIPanelSwitcher.instance);
            button.ReceivePointer(Record(PointerEventKind.Tap));
            Assert.AreSame(s, button.switcher, "kept");
            Assert.IsNull(s.ActivePanel);
            Assert.AreEqual(2, changes);
        }

        [Test]
        public void ThePanelActionComesBeforeTheButtonsOwnHandlingAndOtherPointersAreReleasedFirst()
        {
            manager = UIScene.Manager(PointerInputMode.TouchOnly, uiCamera);
            manager.warnOnNonUIHits = false;
            UIPanelSwitcher s = Switcher("ordered switcher");
            UIPanelSwitchButton button = Button<UIPanelSwitchButton>("ordered", -2);
            button.switcher = s;
            button.panelName = "P2";
            RecordingControl other = UIScene.Control("held elsewhere", 2, 0);
            made.Add(other);
            List<string> order = new List<string>();
            UIPushButton.ButtonState stateInHandler = UIPushButton.ButtonState.Disabled;
            button.AddInputHandler(delegate(ref POINTER_INFO p) {
                if (p.eventKind != PointerEventKind.Tap) return;
                order.Add("input handler sees " + s.ActivePanel.name);
                stateInHandler = button.ControlState;
                order.Add("other got " + other.received[other.received.Count - 1].eventKind);
            });
            button.AddChangeHandler(delegate(IUIObject o) { order.Add("changed"); });
            // finger 0 holds the other control, finger 1 taps the button
            UIScene.Play("0 0 began 256 240; 2 1 began 64 240; 4 1 ended 64 240 1; 8 0 ended 256 240", 10);
            Assert.AreEqual(new[] { "input handler sees P2", "other got ReleaseOutside", "changed" }, order.ToArray());
            Assert.AreEqual(UIPushButton.ButtonState.Pressed, stateInHandler, "before the button's state change");
            Assert.AreEqual(1, other.received.FindAll(p => p.eventKind == PointerEventKind.ReleaseOutside).Count);
            Assert.AreEqual(0, other.received.FindAll(p => p.eventKind == PointerEventKind.Release ||
                                                            p.eventKind == PointerEventKind.Tap).Count,
                            "the released pointer reaches it no more");
        }

        [Test]
        public void AWebLinkOpensItsAddressAfterTheDelayOnlyWhenTheDeviceIsReachable()
        {
            UIWebLinkButton button = Button<UIWebLinkButton>("link", 0);
            button.url = "https://korva.example/news";
            button.fireDelay = 0.2f;
            int before = EngineHost.OpenedURLs().Length;
            EngineHost.SetReachability(2);
            button.ReceivePointer(Record(PointerEventKind.Press));
            button.ReceivePointer(Record(PointerEventKind.Tap));
            EngineHost.StepFrames(5);
            Assert.AreEqual(before, EngineHost.OpenedURLs().Length, "not before the delay");
            EngineHost.StepFrames(3);
            string[] opened = EngineHost.OpenedURLs();
            Assert.AreEqual(before + 1, opened.Length);
            Assert.AreEqual("https://korva.example/news", opened[opened.Length - 1]);
            EngineHost.SetReachability(0);
            button.ReceivePointer(Record(PointerEventKind.Tap));
            EngineHost.StepFrames(8);
            Assert.AreEqual(before + 1, EngineHost.OpenedURLs().Length, "no connection: nothing opened");
            EngineHost.SetReachability(1);
            button.url = "file:///etc/passwd";
            EngineHost.ClearLog();
            button.ReceivePointer(Record(PointerEventKind.Tap));
            EngineHost.StepFrames(8);
            Assert.AreEqual(before + 1, EngineHost.OpenedURLs().Length, "the opener refuses other schemes");
            StringAssert.Contains("OpenURL refused", EngineHost.ReadLog(), "the engine's opener says so");
        }

        [Test]
        public void CopyingUnderTheSettingsBitCopiesEachClassesFieldsButNotReleaseOtherPointers()
        {
            UIPanelSwitcher s = Switcher("copied switcher");
            UIPanelSwitchButton a = Button<UIPanelSwitchButton>("source", 0);
            a.switcher = s;
            a.panelName = "P2";
            a.switchAction = UIPanelSwitchButton.SwitchAction.StepBack;
            a.releaseOtherPointers = false;
            a.autoRepeat = true;
            UIPanelSwitchButton b = Button<UIPanelSwitchButton>("target", 3);
            b.CopyFrom(a, UISpriteControl.CopyHandlers);
            Assert.IsNull(b.switcher, "only under 0x80");
            b.CopyFrom(a, UISpriteControl.CopyReleaseOnDisable);
            Assert.AreSame(s, b.switcher);
            Assert.AreEqual("P2", b.panelName);
            Assert.AreEqual(UIPanelSwitchButton.SwitchAction.StepBack, b.switchAction);
            Assert.IsTrue(b.releaseOtherPointers, "its own");
            Assert.IsTrue(b.autoRepeat, "the push button's part of the bit");
            UISceneLoadButton la = Button<UISceneLoadButton>("load source", 0),
                              lb = Button<UISceneLoadButton>("load target", 0);
            la.sceneName = "Second";
            la.loadingPanel = s.Panels[0];
            lb.CopyFrom(la, UISpriteControl.CopyReleaseOnDisable);
            Assert.AreEqual("Second", lb.sceneName);
            Assert.AreSame(s.Panels[0], lb.loadingPanel);
            UIWebLinkButton wa = Button<UIWebLinkButton>("link source", 0),
                            wb = Button<UIWebLinkButton>("link target", 0);
            wa.url = "mailto:team@korva.example";
            wb.CopyFrom(wa, UISpriteControl.CopyReleaseOnDisable);
            Assert.AreEqual("mailto:team@korva.example", wb.url);
            wb.url = null;
            wb.CopyFrom(la, UISpriteControl.CopyEverything);
            Assert.IsNull(wb.url, "a source of another class copies none of them");
        }
    }
}
