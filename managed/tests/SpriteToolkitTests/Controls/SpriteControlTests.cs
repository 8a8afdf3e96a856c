// The sprite control base on push buttons: labels that cannot be made, the automatic collider,
// the outer edges with overlays, the relay to the container and moving parts between containers,
// the drag settings taken from the manager, disabling, copying by part, drag and drop of a button,
// and the field table.
using System.Collections.Generic;
using System.Reflection;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class SpriteControlTests
    {
        Camera uiCamera;
        UIManager manager;
        readonly List<Object> made = new List<Object>();

        [TestFixtureSetUp]
        public void MakeCamera()
        {
            uiCamera = UIScene.MakeCamera("sprite control camera", 0, 0);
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
            DropReceiver.log.Clear();
            EngineHost.ClearLog();
        }

        UIPushButton Button(string name, float x, float y)
        {
            UIPushButton button = ButtonScene.Button(name, x, y);
            made.Add(button);
            return button;
        }

        T Made<T>(T thing) where T : Object
        {
            made.Add(thing);
            return thing;
        }

        [Test]
        public void ALabelThatCannotBeMadeWarnsAndKeepsItsText()
        {
            UIPushButton button = Button("unlabelled", -2, 0);
            EngineHost.ClearLog();
            button.Text = "";
            Assert.IsNull(button.textMesh);
            Assert.AreEqual("", EngineHost.ReadLog(), "an empty text makes nothing and says nothing");
            button.Text = "no manager";
            Assert.AreEqual("no manager", button.Text);
            Assert.IsNull(button.textMesh);
            string log = EngineHost.ReadLog();
            StringAssert.Contains(ToolkitLiterals.Controls.NoManagerForLabel + "unlabelled", log);
            EngineHost.ClearLog();
            manager = UIScene.Manager(PointerInputMode.TouchOnly, uiCamera);
            button.Text = "no font";
            Assert.AreEqual("no font", button.text);
            Assert.IsNull(button.textMesh);
            log = EngineHost.ReadLog();
            StringAssert.Contains(ToolkitLiterals.Controls.NoFontForLabel + "unlabelled", log);
            StringAssert.DoesNotContain(ToolkitLiterals.Controls.NoManagerForLabel, log);
            Assert.AreEqual(0, button.transform.childCount);
        }

        [Test]
        public void TheAutomaticColliderCoversTheSpriteAndIsEmptyWhileHidden()
        {
            UIPushButton button = Button("boxed", -2, 0);
            BoxCollider box = (BoxCollider)button.collider;
            Assert.IsTrue(box.isTrigger);
            Assert.AreEqual(new Vector3(2, 2, 0), box.size);
            Assert.AreEqual(Vector3.zero, box.center);
            button.Resize(3, 1);
            Assert.AreEqual(new Vector3(3, 1, 0), box.size, "refitted when the sprite is resized");
            button.SetHidden(true);
            Assert.AreEqual(Vector3.zero, box.size);
            button.SetButtonState(UIPushButton.ButtonState.Pressed);
            Assert.AreEqual(Vector3.zero, box.size, "a hidden control keeps no extent");
            button.SetHidden(false);
            Assert.AreEqual(new Vector3(3, 1, 0), box.size);

            // a collider of the object's own is left alone
            GameObject holder = Made(new GameObject("own collider"));
            holder.active = false;
            BoxCollider own = holder.AddComponent<BoxCollider>();
            own.size = new Vector3(5, 4, 3);
            UIPushButton owner = holder.AddComponent<UIPushButton>();
            owner.stateAnimations = ButtonScene.QuarterStates();
            owner.width = owner.height = 2;
            holder.active = true;
            EngineHost.StepFrames(1);
            owner.SetButtonState(UIPushButton.ButtonState.Pressed);
            owner.SetHidden(true);
            owner.SetHidden(false);
            Assert.AreEqual(new Vector3(5, 4, 3), own.size);
            Assert.AreEqual(1, holder.GetComponents<Collider>().Length);
        }

        [Test]
        public void OuterEdgesTakeInVisibleOverlays()
        {
            UIPushButton button = Button("edged", -2, 0);
            button.ComputeOuterEdges();
            Assert.AreEqual(new Vector2(-1, 1), button.UpperLeftExtent);
            Assert.AreEqual(new Vector2(1, -1), button.LowerRightExtent);
            GameObject holder = new GameObject("wide overlay");
            holder.transform.parent = button.transform;
            holder.transform.localPosition = new Vector3(2, 0, 0);
            AtlasSprite overlay = holder.AddComponent<AtlasSprite>();
            EngineHost.StepFrames(1);
            overlay.Resize(2, 4);
            button.overlaySprites = new SpriteRoot[] { overlay };
            SetOverlays(button, overlay);
            button.ComputeOuterEdges();
            Assert.AreEqual(new Vector2(-1, 2), button.UpperLeftExtent);
            Assert.AreEqual(new Vector2(3, -2), button.LowerRightExtent);
            overlay.SetHidden(true);
            button.ComputeOuterEdges();
            Assert.AreEqual(new Vector2(1, -1), button.LowerRightExtent, "a hidden overlay does not count");
        }

        // What Start sets up from overlaySprites for a button that started without overlays.
        static void SetOverlays(UISpriteControl control, params SpriteRoot[] overlays)
        {
            typeof(UISpriteControl).GetField("overlayGroups", BindingFlags.NonPublic | BindingFlags.Instance)
                .SetValue(control, new SpriteRoot[][] { overlays });
        }

        [Test]
        public void EveryRecordReachesTheContainerMarkedRelayedAndPartsMoveWithTheContainer()
        {
            UIPushButton button = Button("relaying", -2, 0);
            RecordingContainer first = Made(new GameObject("first container").AddComponent<RecordingContainer>());
            RecordingContainer second = Made(new GameObject("second container").AddComponent<RecordingContainer>());
            GameObject overlayHolder = new GameObject("part");
            overlayHolder.transform.parent = button.transform;
            AtlasSprite overlay = overlayHolder.AddComponent<AtlasSprite>();
            SetOverlays(button, overlay);
            button.Container = first;
            Assert.AreEqual(new[] { overlayHolder }, first.children.ToArray());
            foreach (PointerEventKind kind in System.Enum.GetValues(typeof(PointerEventKind)))
            {
                POINTER_INFO ptr = ButtonScene.Record(kind, PointerDevice.Touch);
                button.ReceivePointer(ptr);
                Assert.IsFalse(ptr.relayed, "the caller's record is not changed");
            }
            button.isEnabled = false;
            button.ReceivePointer(ButtonScene.Record(PointerEventKind.Press, PointerDevice.Touch));
            Assert.AreEqual(9, first.received.Count, "every record, disabled too");
            foreach (POINTER_INFO relayed in first.received) Assert.IsTrue(relayed.relayed);
            Assert.AreEqual(PointerEventKind.Drag, first.received[7].eventKind);
            button.Container = second;
            Assert.AreEqual(0, first.children.Count);
            Assert.AreEqual(new[] { overlayHolder }, second.children.ToArray());
            button.Container = null;
            Assert.AreEqual(0, second.children.Count);
            Assert.IsNull(button.Container);
        }

        [Test]
        public void AContainerIsAcceptedOnlyWithoutANearerOne()
        {
            RecordingContainer outer = Made(new GameObject("outer").AddComponent<RecordingContainer>());
            RecordingContainer inner = new GameObject("inner").AddComponent<RecordingContainer>();
            inner.transform.parent = outer.transform;
            GameObject plain = new GameObject("plain parent");
            plain.transform.parent = inner.transform;
            UIPushButton button = Button("contained", -2, 0);
            button.transform.parent = plain.transform;
            Assert.IsFalse(button.AcceptContainer(outer), "the inner container is nearer");
            Assert.IsNull(button.Container);
            Assert.IsTrue(button.AcceptContainer(inner));
            Assert.AreSame(inner, button.Container);
            RecordingContainer elsewhere = Made(new GameObject("elsewhere").AddComponent<RecordingContainer>());
            Assert.IsFalse(button.AcceptContainer(elsewhere));
            Assert.AreSame(inner, button.Container);
        }

        [Test]
        public void StartTakesUnsetDragSettingsFromTheManager()
        {
            manager = UIScene.Manager(PointerInputMode.TouchOnly, uiCamera);
            manager.defaultDragEasing = 5;
            manager.defaultDragDuration = 0.25f;
            manager.defaultDragLift = 2.5f;
            UIPushButton unset = Button("unset", -2, 0);
            Assert.AreEqual(5, unset.ReturnEasing);
            Assert.AreEqual(0.25f, unset.ReturnDuration);
            Assert.AreEqual(2.5f, unset.DragLift);
            Assert.AreSame(uiCamera, unset.ViewCamera, "the first UI camera draws it");
            GameObject holder = Made(new GameObject("set"));
            holder.active = false;
            UIPushButton set = holder.AddComponent<UIPushButton>();
            set.returnEasing = 0;
            set.returnDuration = 0;
            set.dragLift = 0;
            holder.active = true;
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, set.ReturnEasing);
            Assert.AreEqual(0f, set.ReturnDuration);
            Assert.AreEqual(0f, set.DragLift);
        }

        [Test]
        public void DisablingStopsItsAnimationsAndReleasesThePointerWithoutReleaseOutside()
        {
            manager = UIScene.Manager(PointerInputMode.TouchOnly, uiCamera);
            UIPushButton button = Button("released", -2, 0);
            RecordingContainer container =
                Made(new GameObject("released container").AddComponent<RecordingContainer>());
            button.Container = container;
            button.releaseOnDisable = true;
            EZTransition intoPressed =
                ButtonScene.Timed(ButtonScene.Into(button, UIPushButton.ButtonState.Pressed, 0), 1);
            bool wasTargeted = false, stillTargeted = true, wasRunning = false, stillRunning = true;
            UIScene.Play("0 0 began 64 240; 4 0 ended 64 240 1", 6, delegate(int f) {
                if (f != 2) return;
                POINTER_INFO ptr;
                wasRunning = intoPressed.IsRunning();
                wasTargeted = manager.GetPointerTargeting(button, out ptr);
                button.enabled = false;
                stillTargeted = manager.GetPointerTargeting(button, out ptr);
                stillRunning = intoPressed.IsRunning();
            });
            Assert.IsTrue(wasRunning && wasTargeted, "pressed");
            Assert.IsFalse(stillTargeted, "forgotten by the pointer");
            Assert.IsFalse(stillRunning, "its animations stopped");
            Assert.Greater(container.received.Count, 0);
            foreach (POINTER_INFO heard in container.received)
                Assert.AreNotEqual(PointerEventKind.ReleaseOutside, heard.eventKind);
            button.enabled = true;
        }

        // A button set up before it wakes; own: a box of its own instead of the automatic one.
        UIPushButton Unstarted(string name, bool own, bool activate)
        {
            GameObject holder = Made(new GameObject(name));
            holder.active = false;
            if (own) holder.AddComponent<BoxCollider>().size = new Vector3(5, 4, 3);
            UIPushButton button = holder.AddComponent<UIPushButton>();
            button.stateAnimations = ButtonScene.QuarterStates();
            button.width = button.height = 2;
            if (activate) holder.active = true;
            return button;
        }

        static object Hidden(UIPushButton b, string field)
        {
            return typeof(UISpriteControl).GetField(field, BindingFlags.NonPublic | BindingFlags.Instance).GetValue(b);
        }

        // The parts of a copy that show, by name.
        static string Copied(UIPushButton target, UIPushButton source, RecordingContainer container)
        {
            List<string> parts = new List<string>();
            if (target.tint.g == 0) parts.Add("sprite");
            if (ReferenceEquals(target.Container, container)) parts.Add("container");
            if (ButtonScene.ShownState(target) == (int)UIPushButton.ButtonState.Pressed) parts.Add("frame");
            if (target.ControlState == UIPushButton.ButtonState.Pressed) parts.Add("state");
            if (target.GetComponent<SphereCollider>() != null) parts.Add("collider");
            if (target.clickSound == source.clickSound) parts.Add("sounds");
            if (target.text == "label" && target.textDepthOffset == -0.5f && !target.fitColliderToText)
                parts.Add("label");
            if ((string)target.userData == "data") parts.Add("userData");
            if (ButtonScene.Into(target, UIPushButton.ButtonState.Pressed, 1).animationTypes.Length == 1)
                parts.Add("transitions");
            if (Hidden(target, "changeHandlers") != null && Hidden(target, "inputHandlers") != null &&
                target.targetMethod == "Fired" && target.fireDelay == 2 && target.fireOn == PointerEventKind.Press)
                parts.Add("handlers");
            if (target.releaseOnDisable && target.autoRepeat) parts.Add("releaseOnDisable");
            if (target.canDrag && target.dragLift == 3 && target.returnEasing == 7 && target.returnDuration == 0.5f)
                parts.Add("drag");
            return string.Join(" ", parts.ToArray());
        }

        [Test]
        public void CopyFromCopiesThePartsItsFlagsName()
        {
            // the source: a sphere of its own, every setting away from its default, pressed
            GameObject holder = Made(new GameObject("copy source"));
            holder.active = false;
            holder.AddComponent<SphereCollider>().radius = 0.75f;
            UIPushButton source = holder.AddComponent<UIPushButton>();
            source.stateAnimations = ButtonScene.QuarterStates();
            source.width = source.height = 2;
            holder.active = true;
            EngineHost.StepFrames(1);
            RecordingContainer container = Made(new GameObject("copy container").AddComponent<RecordingContainer>());
            source.Container = container;
            source.userData = "data";
            source.text = "label";
            source.textDepthOffset = -0.5f;
            source.fitColliderToText = false;
            source.releaseOnDisable = true;
            source.canDrag = true;
            source.dragLift = 3;
            source.returnEasing = 7;
            source.returnDuration = 0.5f;
            source.SetChangeHandler(delegate(IUIObject o) {});
            source.SetInputHandler(delegate(ref POINTER_INFO p) {});
            source.targetMethod = "Fired";
            source.fireDelay = 2;
            source.fireOn = PointerEventKind.Press;
            source.autoRepeat = true;
            source.clickSound = source.gameObject.AddComponent<AudioSource>();
            source.tint = new Color(1, 0, 0, 1);
            ButtonScene.Timed(ButtonScene.Into(source, UIPushButton.ButtonState.Pressed, 1), 0.75f);
            source.SetButtonState(UIPushButton.ButtonState.Pressed);

            object[][] cases = {
                new object[] { 0x01, "sprite container frame collider" },
                new object[] { 0x02, "sounds" },
                new object[] { 0x04, "label" },
                new object[] { 0x08, "userData" },
                new object[] { 0x10, "container frame state" },
                new object[] { 0x20, "transitions" },
                new object[] { 0x40, "handlers" },
                new object[] { 0x80, "releaseOnDisable" },
                new object[] { 0x100, "drag" },
            };
            foreach (object[] c in cases)
            {
                UIPushButton target = Button("copy of " + c[0], 2, 0);
                target.CopyFrom(source, (int)c[0]);
                Assert.AreEqual((string)c[1], Copied(target, source, container), "flags " + c[0]);
            }
            UIPushButton whole = Button("whole copy", 2, 0);
            ((IControlStateInfo)whole).CopyFrom(source);
            Assert.AreEqual("sprite container frame state collider sounds label userData transitions handlers " +
                            "releaseOnDisable drag", Copied(whole, source, container));
            Assert.AreEqual(0.75f, whole.GetComponent<SphereCollider>().radius);
            ((IControlStateInfo)whole).CopyFrom("no control", 0xFFFF);  // nothing
        }

        [Test]
        public void ACopyFromASourceWithoutColliderOrFromAPlainSpriteTakesItsSize()
        {
            UIPushButton source = Unstarted("colliderless source", false, false);
            source.width = 3;
            source.height = 1.5f;
            UIPushButton target = Unstarted("own box target", true, true);
            EngineHost.StepFrames(1);
            target.CopyFrom(source, UISpriteControl.CopySprite);
            Assert.AreEqual(new Vector3(3, 1.5f, UISpriteControl.CopiedBoxDepth), ((BoxCollider)target.collider).size);
            Assert.AreEqual(0.001f, UISpriteControl.CopiedBoxDepth);

            AtlasSprite plain = Made(new GameObject("plain sprite").AddComponent<AtlasSprite>());
            plain.width = 4;
            plain.height = 1;
            UIPushButton resized = Button("resized by a sprite", 2, 0);
            resized.userData = "kept";
            resized.CopyFrom(plain, 0xFFFF);
            Assert.AreEqual(new Vector3(4, 1, 0), ((BoxCollider)resized.collider).size, "the sprite's size");
            Assert.AreEqual("kept", resized.userData);
        }

        [Test]
        public void ADraggedButtonIsDeliveredOrReturnsToItsStart()
        {
            manager = UIScene.Manager(PointerInputMode.TouchOnly, uiCamera);
            manager.warnOnNonUIHits = false;
            UIPushButton button = Button("dragged", -2, 0);
            button.canDrag = true;
            button.DragLift = 0;
            button.gameObject.AddComponent<DropReceiver>();
            DropReceiver target = Made(UIScene.World("drop target", 2, 0, 2)).AddComponent<DropReceiver>();
            List<string> heard = new List<string>();
            button.AddDragDropHandler(delegate(EZDragDropParams p) { heard.Add(p.dragEvent.ToString()); });
            const string kOntoTarget =
                "0 0 began 64 240; 1 0 moved 100 250; 2 0 moved 160 384; 3 0 moved 256 240; 5 0 ended 256 240";

            target.accepts = true;
            UIScene.Play(kOntoTarget, 6);
            Assert.AreEqual("Begin Update TargetEntered Update Update Delivered", string.Join(" ", heard.ToArray()));
            Assert.AreEqual(
                "dragged:Begin dragged:Update drop target:TargetEntered dragged:TargetEntered " +
                    "drop target:Update dragged:Update drop target:Update dragged:Update drop target:Delivered " +
                    "dragged:Delivered",
                string.Join(" ", DropReceiver.log.ToArray()));
            EngineHost.StepFrames(40);
            Assert.Greater(button.transform.position.x, 1, "stays where dropped");
            Assert.IsFalse(button.DragInProgress);

            // refused: aborted, animated back with the manager's easing and duration, exactly home
            Vector3 home = new Vector3(-2, 0, 0);
            button.transform.localPosition = home;
            target.accepts = false;
            heard.Clear();
            UIScene.Play(kOntoTarget, 6);
            Assert.AreEqual("Begin Update TargetEntered Update Update Delivered Aborted",
                            string.Join(" ", heard.ToArray()));
            Assert.AreEqual(UIPushButton.ButtonState.Normal, button.ControlState, "released outside");
            button.HandleDragDropEvent(new EZDragDropParams(EZDragDropEvent.Begin, button, new POINTER_INFO()));
            Assert.IsFalse(button.DragInProgress, "no new drag while returning");
            EngineHost.StepFrames(15);
            Assert.Less(button.transform.localPosition.x, 1);
            Assert.Greater(button.transform.localPosition.x, home.x);
            EngineHost.StepFrames(25);
            Assert.AreEqual("ReturnDone", heard[heard.Count - 1]);
            Assert.AreEqual(home, button.transform.localPosition);

            // a lift of one at the grab point: one unit towards the camera
            button.DragLift = 1;
            POINTER_INFO ptr = new POINTER_INFO();
            ptr.camera = uiCamera;
            ptr.ray = uiCamera.ScreenPointToRay(uiCamera.WorldToScreenPoint(button.transform.position));
            button.HandleDragDropEvent(new EZDragDropParams(EZDragDropEvent.Begin, button, ptr));
            button.StepDragPosition(ptr);
            Assert.AreEqual(-1f, button.transform.position.z, 1e-4f);
            Assert.AreEqual(home.x, button.transform.position.x, 1e-4f);
            button.DragInProgress = false;
            EngineHost.StepFrames(40);
        }

        [Test]
        public void TheFieldsComeInTheirOrderWithTheirDefaults()
        {
            List<string> names = new List<string>();
            foreach (FieldInfo field in typeof(UISpriteControl)
                         .GetFields(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance |
                                    BindingFlags.DeclaredOnly))
                names.Add(field.Name + ":" + field.FieldType.Name);
            Assert.AreEqual(
                "text:String textMesh:SpriteText userData:Object overlayGroups:SpriteRoot[][] " +
                    "container:IControlContainer inputHandlers:InputHandler changeHandlers:ChangeHandler " +
                    "dragControl:DragDropController cameraUnset:Boolean textDepthOffset:Single " +
                    "fitColliderToText:Boolean textAnchor:Int32 textAlignment:Int32 releaseOnDisable:Boolean " +
                    "hasOwnCollider:Boolean savedColliderSize:Vector3 upperLeftExtent:Vector2 " +
                    "lowerRightExtent:Vector2 isEnabled:Boolean canDrag:Boolean dropLayers:Int32 dragLift:Single " +
                    "returnEasing:Int32 returnDuration:Single controlMirror:ControlSnapshot",
                string.Join(" ", names.ToArray()));
            UIPushButton fresh = Unstarted("defaults", false, false);
            Assert.IsNull(fresh.text);
            Assert.IsNull(fresh.textMesh);
            Assert.IsNull(fresh.userData);
            Assert.IsNull(fresh.Container);
            Assert.AreEqual(-0.1f, fresh.textDepthOffset);
            Assert.IsTrue(fresh.fitColliderToText);
            Assert.AreEqual(4, fresh.textAnchor);
            Assert.AreEqual(1, fresh.textAlignment);
            Assert.IsFalse(fresh.releaseOnDisable || fresh.canDrag);
            Assert.IsTrue(fresh.isEnabled);
            Assert.AreEqual(-1, fresh.dropLayers);
            Assert.IsTrue(float.IsNaN(fresh.dragLift));
            Assert.AreEqual(-1, fresh.returnEasing);
            Assert.AreEqual(-1.0f, fresh.returnDuration);
            Assert.IsNotNull(Hidden(fresh, "dragControl"), "the drag controller exists from construction");
            Assert.AreEqual(new[] { 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x100, 0xFFFF },
                            new[] { UISpriteControl.CopySprite, UISpriteControl.CopySounds, UISpriteControl.CopyLabel,
                                    UISpriteControl.CopyUserData, UISpriteControl.CopyState,
                                    UISpriteControl.CopyTransitions, UISpriteControl.CopyHandlers,
                                    UISpriteControl.CopyReleaseOnDisable, UISpriteControl.CopyDragSettings,
                                    UISpriteControl.CopyEverything });
        }
    }
}
