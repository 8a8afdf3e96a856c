// Radio buttons and their groups: siblings forming a group by their parent, checking through the
// members' setters, joining checked, unchanged values, start without a transition, the group of
// groupId, disabling, overlays with and without highlight, touch and mouse releases, changes while
// inactive, leaving the group (and the group going with its last member), the transition index,
// the mesh radio button, mixed groups, the panel tab button and the field tables.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class RadioButtonTests
    {
        const int C = UIRadioButton.CheckedState, U = UIRadioButton.UncheckedState, D = UIRadioButton.DisabledState;
        readonly List<Object> made = new List<Object>();

        [TearDown]
        public void DropScene()
        {
            UIScene.Destroy(made.ToArray());
            made.Clear();
            EngineHost.ClearLog();
        }

        // One frame per state, state i the i-th quarter of the texture's width.
        static AtlasAnimationSource[] States(string[] names)
        {
            AtlasAnimationSource[] states = new AtlasAnimationSource[names.Length];
            for (int i = 0; i < states.Length; ++i)
            {
                states[i] = new AtlasAnimationSource(names[i]);
                states[i].frames = new StoredFrame[] { new StoredFrame() };
                states[i].frames[0].frameUV = new Rect(i * 0.25f, 0, 0.25f, 1);
            }
            return states;
        }

        GameObject Parent(string name)
        {
            GameObject parent = new GameObject(name);
            made.Add(parent);
            return parent;
        }

        // A radio button of kind T below the parent (none: at the root), set up before it wakes.
        T Radio<T>(string name, GameObject parent, bool startChecked, System.Action<T> setUp) where T : UIRadioButton
        {
            GameObject holder = new GameObject(name);
            holder.active = false;
            if (parent != null) holder.transform.parent = parent.transform;
            T radio = holder.AddComponent<T>();
            radio.stateAnimations = States(ToolkitLiterals.Radio.StateNames);
            radio.width = radio.height = 2;
            radio.startChecked = startChecked;
            if (setUp != null) setUp(radio);
            holder.active = true;
            if (parent == null) made.Add(holder);
            EngineHost.StepFrames(1);
            return radio;
        }

        UIRadioButton Radio(string name, GameObject parent, bool startChecked)
        {
            return Radio<UIRadioButton>(name, parent, startChecked, null);
        }

        static EZTransition Into(UIRadioButton r, int state, int index)
        {
            return r.stateTransitions[state].list[index];
        }

        [Test]
        public void TheFieldsStatesAndTransitionTablesAreTheTablesOnes()
        {
            Assert.AreEqual(
                "owningGroup:RadioButtonGroup* stateAnimations:AtlasAnimationSource[] stateTexts:String[] " +
                    "stateTransitions:TransitionSet[] currentTransition:EZTransition* overlaySprites:SpriteRoot[] " +
                    "targetScript:MonoBehaviour targetMethod:String clickSound:AudioSource overlayAnimIndex:Int32[,]* " +
                    "currentState:Int32* currentOverlayState:Int32* checkedValue:Boolean* groupByParent:Boolean " +
                    "groupId:Int32 startChecked:Boolean refreshOnEnable:Boolean* fireOn:PointerEventKind " +
                    "fireDelay:Single suppressHighlight:Boolean",
                ButtonActionTests.Fields(typeof(UIRadioButton)));
            Assert.AreEqual(
                "switcher:UIPanelSwitcher targetPanel:UIPanelBase toggleMode:Boolean panelShownAtStart:Boolean " +
                    "panelShown:Boolean* handlingInput:Boolean*",
                ButtonActionTests.Fields(typeof(UIPanelTabButton)));
            Assert.AreEqual(
                "owningGroup:RadioButtonGroup* stateNames:String[] stateTransitions:TransitionSet[] " +
                    "currentTransition:EZTransition* stateTexts:String[] targetScript:MonoBehaviour targetMethod:String " +
                    "clickSound:AudioSource currentState:Int32* checkedValue:Boolean* groupByParent:Boolean groupId:Int32 " +
                    "startChecked:Boolean refreshOnEnable:Boolean* fireOn:PointerEventKind fireDelay:Single",
                ButtonActionTests.Fields(typeof(UIMeshRadioButton)));
            Assert.AreEqual("members:List`1 groupId:Int32", ButtonActionTests.Fields(typeof(RadioButtonGroup)));
            Assert.AreEqual(new[] { 0, 1, 2, 3, 4 }, new[] { UIRadioButton.CheckedState, UIRadioButton.UncheckedState,
                                                             UIRadioButton.DisabledState, UIRadioButton.HoverOverlay,
                                                             UIRadioButton.PressedOverlay });
            UIRadioButton r = Radio("defaults", null, false);
            Assert.AreEqual(PointerEventKind.Tap, r.fireOn);
            Assert.IsTrue(r.groupByParent);
            Assert.AreEqual(ToolkitLiterals.PushButton.StateNames[3], ToolkitLiterals.Radio.StateNames[D],
                            "the push button's");
            Assert.AreEqual(new[] { ToolkitLiterals.Radio.FromStateNames[U], ToolkitLiterals.Radio.FromStateNames[D] },
                            r.stateTransitions[C].GetNames());
            Assert.AreEqual(new[] { ToolkitLiterals.Radio.FromStateNames[C], ToolkitLiterals.Radio.FromStateNames[D] },
                            r.stateTransitions[U].GetNames());
            Assert.AreEqual(new[] { ToolkitLiterals.Radio.FromStateNames[C], ToolkitLiterals.Radio.FromStateNames[U] },
                            r.stateTransitions[D].GetNames());
            Assert.AreEqual(ToolkitLiterals.PushButton.FromStateNames[3], ToolkitLiterals.Radio.FromStateNames[D]);
            Assert.AreEqual(ToolkitLiterals.PushButton.OverlayStateNames[1], ToolkitLiterals.Radio.OverlayNames[3]);
            Assert.AreEqual(5, new HashSet<string>(ToolkitLiterals.Radio.OverlayNames).Count);
            Assert.IsNull(r.TransitionsOf(3));
            Assert.Throws<System.IndexOutOfRangeException>(delegate { r.StateTextOf(3); });
            // the index rule: (new, old) -> entry; an old state of 3 or more selects 0
            int[,] rule = { { C, U, 0 }, { C, D, 1 }, { U, C, 0 }, { U, D, 1 },
                            { D, C, 0 }, { D, U, 1 }, { C, 3, 0 }, { D, 4, 0 } };
            for (int i = 0; i < rule.GetLength(0); ++i)
                Assert.AreEqual(rule[i, 2], UIRadioButton.TransitionIndex(rule[i, 0], rule[i, 1]),
                                "new " + rule[i, 0] + " old " + rule[i, 1]);
        }

        [Test]
        public void SiblingsFormAGroupAndCheckingOneUnchecksTheOthersThroughTheirSetters()
        {
            GameObject parent = Parent("radio parent");
            UIRadioButton a = Radio("a", parent, true);
            UIRadioButton b = Radio("b", parent, false);
            UIRadioButton c = Radio("c", parent, false);
            Assert.AreSame(a.OwningGroup, b.OwningGroup);
            Assert.AreEqual(parent.transform.GetInstanceID(), a.OwningGroup.groupId);
            Assert.AreEqual(new object[] { a, b, c }, a.OwningGroup.members.ToArray(), "in joining order");
            Assert.AreEqual(C, ButtonScene.ShownState(a));
            Assert.AreEqual(U, ButtonScene.ShownState(b));
            Assert.IsNull(a.CurrentTransition, "no transition at start");
            Assert.AreSame(a, RadioButtonGroup.GetChecked(parent));
            List<string> changes = new List<string>();
            foreach (UIRadioButton r in new[] { a, b, c })
                r.AddChangeHandler(delegate(IUIObject o) { changes.Add(o.name + "=" + ((IRadioMember)o).Value); });
            b.Value = true;
            Assert.AreEqual(new[] { "a=False", "b=True" }, changes.ToArray(), "the other's handler runs first, inside");
            Assert.AreEqual(U, ButtonScene.ShownState(a));
            Assert.AreEqual(C, ButtonScene.ShownState(b));
            Assert.AreSame(Into(b, C, 0), b.CurrentTransition, "checked from unchecked");
            Assert.AreSame(Into(a, U, 0), a.CurrentTransition, "unchecked from checked");
            changes.Clear();
            EZTransition before = b.CurrentTransition;
            b.Value = true;
            Assert.AreEqual(0, changes.Count, "an unchanged value runs no handler");
            Assert.IsNull(b.CurrentTransition, "and starts no transition");
            Assert.AreSame(before, Into(b, C, 0));
            c.SetChecked(true, true);
            Assert.AreEqual(C, ButtonScene.ShownState(c), "the sprite changes");
            Assert.IsNull(c.CurrentTransition, "without a transition");
            Assert.AreEqual(U, ButtonScene.ShownState(b));
            Assert.AreSame(c, RadioButtonGroup.GetChecked(parent.transform.GetInstanceID()));
            // a checked button joining unchecks the members already there
            UIRadioButton d = Radio("d", parent, true);
            Assert.IsFalse(c.Value);
            Assert.AreSame(d, RadioButtonGroup.GetChecked(parent));
        }

        [Test]
        public void WithoutAParentOrGroupingByParentTheGroupIsGroupId()
        {
            UIRadioButton a = Radio<UIRadioButton>("root a", null, true, r => r.groupId = 4711);
            UIRadioButton b = Radio<UIRadioButton>("root b", null, false, r => r.groupId = 4711);
            GameObject parent = Parent("ignored parent");
            UIRadioButton c = Radio<UIRadioButton>("c", parent, false, delegate(UIRadioButton r) {
                r.groupByParent = false;
                r.groupId = 4711;
            });
            Assert.AreEqual(4711, a.OwningGroup.groupId);
            Assert.AreSame(a.OwningGroup, c.OwningGroup);
            c.Value = true;
            Assert.IsFalse(a.Value);
            Assert.IsFalse(b.Value);
            Assert.IsNull(RadioButtonGroup.GetChecked(4712), "no such group");
        }

        [Test]
        public void DisablingShowsTheDisabledStateAndInactiveChangesApplyAtEnable()
        {
            GameObject parent = Parent("disabled parent");
            UIRadioButton a = Radio("a", parent, true);
            UIRadioButton b = Radio("b", parent, false);
            a.IsEnabled = false;
            Assert.AreEqual(D, ButtonScene.ShownState(a));
            Assert.AreEqual(D, a.CurrentState);
            Assert.AreSame(Into(a, D, 0), a.CurrentTransition, "disabled from checked");
            a.IsEnabled = true;
            Assert.AreEqual(C, ButtonScene.ShownState(a), "checked again");
            Assert.AreSame(Into(a, C, 1), a.CurrentTransition, "checked from disabled");
            // a change while inactive is shown at OnEnable
            b.gameObject.active = false;
            b.Value = true;
            Assert.AreEqual(U, ButtonScene.ShownState(b), "not shown while inactive");
            Assert.AreEqual(U, ButtonScene.ShownState(a), "the other is active: shown at once");
            b.gameObject.active = true;
            Assert.AreEqual(C, ButtonScene.ShownState(b));
        }

        [Test]
        public void OverlaysFollowTheEventTableAndSuppressedHighlightStillRestoresTheState()
        {
            AtlasSprite overlay = null;
            GameObject parent = Parent("overlay parent");
            UIRadioButton r = Radio<UIRadioButton>("overlaid", parent, false, delegate(UIRadioButton radio) {
                GameObject o = new GameObject("overlay");
                o.transform.parent = radio.transform;
                o.active = false;
                overlay = o.AddComponent<AtlasSprite>();
                // quarters: checked 0, unchecked 1, hover 2, pressed 3; no disabled overlay
                AtlasAnimationSource[] s =
                    States(new[] { ToolkitLiterals.Radio.OverlayNames[0], ToolkitLiterals.Radio.OverlayNames[1],
                                   ToolkitLiterals.Radio.OverlayNames[3], ToolkitLiterals.Radio.OverlayNames[4] });
                overlay.states = s;
                overlay.width = overlay.height = 1;
                o.active = true;
                radio.overlaySprites = new SpriteRoot[] { overlay, null };
            });
            StringAssert.Contains(ToolkitLiterals.PushButton.MissingOverlayBefore + "overlaid" +
                                      ToolkitLiterals.PushButton.MissingOverlayAfter,
                                  EngineHost.ReadLog());
            Assert.AreEqual(1, ButtonScene.ShownState(overlay), "unchecked");
            Assert.AreEqual(1, Into(r, U, 0).ExtraSubjects.Count, "a subject of the states it has an animation for");
            Assert.AreEqual(0, Into(r, D, 0).ExtraSubjects.Count);
            POINTER_INFO mouseOver = ButtonScene.Record(PointerEventKind.Hover, PointerDevice.Mouse);
            Ray ray = new Ray(r.transform.position - new Vector3(0, 0, 10), Vector3.forward);
            r.collider.Raycast(ray, out mouseOver.hit, 100);
            // event, device, overlay quarter shown after it
            object[][] table = {
                new object[] { PointerEventKind.Hover, PointerDevice.Mouse, 2 },
                new object[] { PointerEventKind.Press, PointerDevice.Mouse, 3 },
                new object[] { PointerEventKind.Idle, PointerDevice.Mouse, 3 },
                new object[] { PointerEventKind.Release, PointerDevice.Mouse, 2 },  // a mouse over it: hover
                new object[] { PointerEventKind.Drag, PointerDevice.Touch, 3 },
                new object[] { PointerEventKind.Release, PointerDevice.Touch, 1 },  // a touch: the state
                new object[] { PointerEventKind.Press, PointerDevice.Touch, 3 },
                new object[] { PointerEventKind.Leave, PointerDevice.Touch, 1 },
                new object[] { PointerEventKind.Press, PointerDevice.Touch, 3 },
                new object[] { PointerEventKind.ReleaseOutside, PointerDevice.Touch, 1 },
                new object[] { PointerEventKind.Tap, PointerDevice.Mouse, 2 },  // fires: checked, then hover
            };
            foreach (object[] row in table)
            {
                POINTER_INFO p = mouseOver;
                p.eventKind = (PointerEventKind)row[0];
                p.device = (PointerDevice)row[1];
                r.ReceivePointer(p);
                Assert.AreEqual(row[2], ButtonScene.ShownState(overlay), row[0] + " by " + row[1]);
            }
            Assert.IsTrue(r.Value);
            r.suppressHighlight = true;
            foreach (PointerEventKind kind in new[] { PointerEventKind.Leave, PointerEventKind.Hover,
                                                      PointerEventKind.Press, PointerEventKind.Drag,
                                                      PointerEventKind.Release })
            {
                POINTER_INFO p = mouseOver;
                p.eventKind = kind;
                r.ReceivePointer(p);
                Assert.AreEqual(0, ButtonScene.ShownState(overlay), kind + " with the highlight suppressed");
            }
            POINTER_INFO hover = mouseOver;
            r.suppressHighlight = false;
            r.ReceivePointer(hover);
            r.suppressHighlight = true;
            hover.eventKind = PointerEventKind.ReleaseOutside;
            r.ReceivePointer(hover);
            Assert.AreEqual(0, ButtonScene.ShownState(overlay), "ReleaseOutside restores the state");
            r.IsEnabled = false;
            Assert.IsFalse(overlay.IsHidden(), "no disabled overlay: left as it is");
        }

        [Test]
        public void ADestroyedButtonLeavesItsGroupAndTheLastOneTakesTheGroupAlong()
        {
            int groupsBefore = RadioButtonGroup.AllGroups.Count;
            GameObject parent = Parent("short-lived parent");
            UIRadioButton a = Radio("a", parent, false);
            UIRadioButton b = Radio("b", parent, true);
            RadioButtonGroup group = a.OwningGroup;
            Assert.AreEqual(groupsBefore + 1, RadioButtonGroup.AllGroups.Count);
            UIScene.Destroy(b);
            Assert.AreEqual(new object[] { a }, group.members.ToArray());
            Assert.IsNull(RadioButtonGroup.GetChecked(parent));
            UIScene.Destroy(a);
            Assert.AreEqual(groupsBefore, RadioButtonGroup.AllGroups.Count, "an emptied group does not stay behind");
            // joining another group leaves the old one
            UIRadioButton c = Radio<UIRadioButton>("c", null, false, r => r.groupId = 12);
            RadioButtonGroup twelve = c.OwningGroup;
            c.JoinGroup(13);
            Assert.IsFalse(RadioButtonGroup.AllGroups.Contains(twelve));
            Assert.AreEqual(13, c.groupId);
            RadioButtonGroup.Remove(c.OwningGroup);
            Assert.AreEqual(groupsBefore, RadioButtonGroup.AllGroups.Count, "Remove stays for callers");
        }

        [Test]
        public void TheMeshRadioButtonSharesTheGroupsAndAMixedGroupIsACastError()
        {
            GameObject parent = Parent("mesh parent");
            UIMeshRadioButton[] mesh = new UIMeshRadioButton[2];
            for (int i = 0; i < 2; ++i)
            {
                GameObject holder = new GameObject("mesh radio " + i);
                holder.active = false;
                holder.transform.parent = parent.transform;
                holder.AddComponent<BoxCollider>().size = new Vector3(2, 2, 1);
                mesh[i] = holder.AddComponent<UIMeshRadioButton>();
                mesh[i].startChecked = i == 0;
                holder.active = true;
            }
            EngineHost.StepFrames(1);
            Assert.AreSame(mesh[0].OwningGroup, mesh[1].OwningGroup);
            int changes = 0;
            mesh[0].AddChangeHandler(delegate(IUIObject o) { ++changes; });
            mesh[1].ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.IsTrue(mesh[1].Value);
            Assert.IsFalse(mesh[0].Value);
            Assert.AreEqual(1, changes);
            Assert.AreEqual(U, mesh[0].CurrentState);
            Assert.AreSame(mesh[0].stateTransitions[U].list[0], mesh[0].CurrentTransition);
            mesh[1].IsEnabled = false;
            Assert.AreEqual(D, mesh[1].CurrentState);
            Assert.AreSame(mesh[1].stateTransitions[D].list[0], mesh[1].CurrentTransition);
            UIRadioButton sprite = Radio("sprite member", parent, false);
            Assert.AreSame(mesh[0].OwningGroup, sprite.OwningGroup);
            Assert.Throws<System.InvalidCastException>(delegate { sprite.Value = true; });
        }

        // A switcher (inactive until the tabs exist) of panels A and B, the tabs below another parent.
        UIPanelSwitcher Switcher(out UIBasicPanel[] panels)
        {
            GameObject holder = new GameObject("tab switcher");
            holder.active = false;
            UIPanelSwitcher switcher = holder.AddComponent<UIPanelSwitcher>();
            panels = new UIBasicPanel[2];
            for (int i = 0; i < 2; ++i)
            {
                panels[i] = UIBasicPanel.Create(i == 0 ? "A" : "B", Vector3.zero);
                panels[i].index = i;
                panels[i].holdInputWhileMoving = new bool[4];
                panels[i].transform.parent = holder.transform;
                foreach (EZTransition t in panels[i].Transitions.list) ButtonScene.Timed(t, 0.2f);
            }
            made.Add(holder);
            holder.active = true;
            EngineHost.StepFrames(1);
            return switcher;
        }

        [Test]
        public void ATabFindsItsSwitcherAndBringsItsPanelInWhenChecked()
        {
            UIBasicPanel[] panels;
            UIPanelSwitcher switcher = Switcher(out panels);
            GameObject tabs = Parent("tabs");
            UIPanelTabButton a = Radio<UIPanelTabButton>("tab a", tabs, false, delegate(UIPanelTabButton t) {
                t.targetPanel = panels[0];
                t.panelShownAtStart = false;
            });
            UIPanelTabButton b = Radio<UIPanelTabButton>("tab b", tabs, false, delegate(UIPanelTabButton t) {
                t.targetPanel = panels[1];
                t.panelShownAtStart = false;
            });
            Assert.AreSame(switcher, a.switcher, "from the panel's container");
            Assert.IsFalse(a.Value || a.PanelShown);
            Assert.IsNull(switcher.ActivePanel);
            a.Value = true;
            Assert.AreSame(panels[0], switcher.ActivePanel);
            Assert.AreSame(panels[0].FindTransition(ShowMode.EnterForward), panels[0].CurrentTransition, "onward");
            b.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.AreSame(panels[1], switcher.ActivePanel);
            Assert.IsFalse(a.Value, "the group unchecked it");
            Assert.IsTrue(b.Value && b.PanelShown);
            Assert.IsFalse(a.PanelShown);
            b.Value = false;
            Assert.IsNull(switcher.ActivePanel, "withdrawn: its panel was the active one");
            // a panel whose container is no switcher cannot be a tab's
            GameObject other = Parent("not a switcher");
            other.AddComponent<RecordingContainer>();
            UIBasicPanel stray = UIBasicPanel.Create("stray", Vector3.zero);
            stray.transform.parent = other.transform;
            made.Add(stray);
            EngineHost.StepFrames(1);
            stray.Container = other.GetComponent<RecordingContainer>();
            UIPanelTabButton c = Radio<UIPanelTabButton>("stray tab", null, false, t => t.targetPanel = stray);
            StringAssert.Contains("InvalidCastException", EngineHost.ReadLog(), "raised in its Start");
            Assert.IsNull(c.switcher);
        }

        [Test]
        public void AToggleModeTabDismissesTheShowingPanelAndBringsItBack()
        {
            UIBasicPanel[] panels;
            UIPanelSwitcher switcher = Switcher(out panels);
            UIPanelTabButton tab =
                Radio<UIPanelTabButton>("toggling tab", Parent("toggle tabs"), false, delegate(UIPanelTabButton t) {
                    t.targetPanel = panels[1];
                    t.toggleMode = true;
                });
            Assert.IsTrue(tab.Value, "panelShownAtStart");
            Assert.AreSame(panels[1], switcher.ActivePanel, "a toggle tab's start value presents it");
            EngineHost.StepFrames(10);
            tab.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.IsNull(switcher.ActivePanel, "dismissed");
            Assert.IsFalse(tab.Value, "left unchecked");
            Assert.IsFalse(tab.PanelShown);
            Assert.AreSame(panels[1].FindTransition(ShowMode.ExitForward), panels[1].CurrentTransition);
            EngineHost.StepFrames(10);
            tab.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.AreSame(panels[1], switcher.ActivePanel, "back again");
            Assert.IsTrue(tab.Value && tab.PanelShown);
            // without a switcher the panel itself comes and goes
            GameObject loose = new GameObject("loose panel holder");
            made.Add(loose);
            UIBasicPanel own = UIBasicPanel.Create("own panel", Vector3.zero);
            own.transform.parent = loose.transform;
            foreach (EZTransition t in own.Transitions.list) ButtonScene.Timed(t, 0.2f);
            made.Add(own);
            UIPanelTabButton solo = Radio<UIPanelTabButton>("solo tab", null, false, delegate(UIPanelTabButton t) {
                t.targetPanel = own;
                t.toggleMode = true;
            });
            Assert.IsNull(solo.switcher);
            solo.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.AreSame(own.FindTransition(ShowMode.ExitForward), own.CurrentTransition);
            Assert.IsFalse(solo.Value);
            solo.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.AreSame(own.FindTransition(ShowMode.EnterForward), own.CurrentTransition);
            Assert.IsTrue(solo.Value);
        }
    }
}
