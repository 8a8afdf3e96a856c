// The input vocabulary of the toolkit as scenes, tools and controls rely on it: the pointer
// record's copies, the request and camera records, the interfaces' operations in slot order, the
// UI manager's stored fields and every enumeration value.
using System;
using System.Collections.Generic;
using System.Reflection;
using KorvaEngine;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class PointerRecordTests
    {
        // What each operation leaves in a field: the source's value, the destination's own, a
        // zero (cleared) value, or the operation's special value (the serial, stillTap true).
        const char S = 's', D = 'd', Z = 'z', X = 'x';

        static readonly object[][] kFieldTable = {
            //            field          Copy CopyInput Reuse
            new object[] { "device",      S, D, D },
            new object[] { "camera",      S, D, D },
            new object[] { "index",       S, D, D },
            new object[] { "pressSerial", S, S, X },
            new object[] { "eventKind",   S, S, Z },
            new object[] { "hit",         S, Z, Z },
            new object[] { "isDown",      S, S, Z },
            new object[] { "screenPos",   S, S, Z },
            new object[] { "pressPos",    S, S, Z },
            new object[] { "delta",       S, S, Z },
            new object[] { "stillTap",    S, S, X },
            new object[] { "ray",         S, D, Z },
            new object[] { "prevRay",     S, D, Z },
            new object[] { "rayLength",   S, D, D },
            new object[] { "target",      S, D, D },
            new object[] { "rayMask",     S, D, D },
            new object[] { "relayed",     D, D, D },
            new object[] { "pressTime",   S, S, Z },
        };

        Camera first, second;
        RecordingControl firstTarget, secondTarget;

        [TestFixtureSetUp]
        public void MakeObjects()
        {
            first = new GameObject("record camera a").AddComponent<Camera>();
            second = new GameObject("record camera b").AddComponent<Camera>();
            firstTarget = new GameObject("record target a").AddComponent<RecordingControl>();
            secondTarget = new GameObject("record target b").AddComponent<RecordingControl>();
        }

        [TestFixtureTearDown]
        public void DropObjects()
        {
            UIScene.Destroy(first, second, firstTarget, secondTarget);
        }

        // Every field set, to values that differ between the two variants (bools flipped too).
        POINTER_INFO Filled(bool variant)
        {
            POINTER_INFO p = new POINTER_INFO();
            int k = variant ? 1 : 2;
            p.device = variant ? PointerDevice.Mouse : PointerDevice.Touch;
            p.camera = variant ? first : second;
            p.index = 3 * k;
            p.pressSerial = 40 + k;
            p.eventKind = variant ? PointerEventKind.Drag : PointerEventKind.Hover;
            RaycastHit hit = new RaycastHit();
            hit.point = new Vector3(k, 2 * k, 3 * k);
            hit.distance = 5 * k;
            p.hit = hit;
            p.isDown = variant;
            p.screenPos = new Vector3(10 * k, 11, 0);
            p.pressPos = new Vector3(12 * k, 13, 0);
            p.delta = new Vector3(1, k, 0.5f * k);
            p.stillTap = !variant;
            p.ray = new Ray(new Vector3(k, 0, -10), new Vector3(0, 0, 1));
            p.prevRay = new Ray(new Vector3(0, k, -10), new Vector3(0, 1, 0));
            p.rayLength = 100 * k;
            p.target = variant ? firstTarget : secondTarget;
            p.rayMask = 0x100 * k;
            p.relayed = variant;
            p.pressTime = 1.5f * k;
            return p;
        }

        static object Field(POINTER_INFO p, string name)
        {
            return typeof(POINTER_INFO).GetField(name).GetValue(p);
        }

        [Test]
        public void TheEighteenFieldsCopyAsTheTableSays()
        {
            FieldInfo[] fields = typeof(POINTER_INFO).GetFields(BindingFlags.Public | BindingFlags.Instance);
            Assert.AreEqual(kFieldTable.Length, fields.Length);
            for (int i = 0; i < fields.Length; ++i)
                Assert.AreEqual(kFieldTable[i][0], fields[i].Name, "field " + (i + 1));
            POINTER_INFO zero = new POINTER_INFO();
            const int serial = 77;
            foreach (bool variant in new[] { true, false })
            {
                POINTER_INFO source = Filled(variant), copied = Filled(!variant), mirrored = Filled(!variant),
                             reused = Filled(!variant);
                POINTER_INFO destination = Filled(!variant);
                copied.Copy(source);
                mirrored.CopyInput(source);
                reused.Reuse(serial);
                POINTER_INFO[] results = { copied, mirrored, reused };
                string[] operations = { "Copy", "CopyInput", "Reuse" };
                foreach (object[] row in kFieldTable)
                {
                    string name = (string)row[0];
                    for (int op = 0; op < 3; ++op)
                    {
                        object expected;
                        switch ((char)row[op + 1])
                        {
                            case S: expected = Field(source, name); break;
                            case D: expected = Field(destination, name); break;
                            case Z: expected = Field(zero, name); break;
                            default: expected = name == "pressSerial" ? (object)serial : (object)true; break;
                        }
                        Assert.AreEqual(expected, Field(results[op], name), operations[op] + " " + name);
                    }
                }
            }
        }

        [Test]
        public void SmallRecordsHaveTheirFieldsAndDefaults()
        {
            UIRayCamera camera = new UIRayCamera();
            Assert.IsNull(camera.camera);
            Assert.AreEqual(-1, camera.rayMask);
            Assert.IsTrue(float.IsPositiveInfinity(camera.rayLength));
            AssertFields(typeof(UIRayCamera), "camera:Camera rayMask:Int32 rayLength:Single");
            AssertFields(typeof(KEYBOARD_INFO),
                         "keyboardType:Int32 autoCorrect:Boolean multiline:Boolean secure:Boolean alert:Boolean " +
                         "hideInput:Boolean caret:Int32");
            AssertFields(typeof(EZDragDropParams),
                         "dragEvent:EZDragDropEvent dragObject:IUIObject pointer:POINTER_INFO");
            AssertFields(typeof(UIManager.NonUIHitInfo), "pointerIndex:Int32 cameraIndex:Int32");
            UIManager.NonUIHitInfo info = new UIManager.NonUIHitInfo(4, 2);
            Assert.AreEqual(4, info.pointerIndex);
            Assert.AreEqual(2, info.cameraIndex);
            POINTER_INFO ptr = Filled(true);
            EZDragDropParams parms = new EZDragDropParams(EZDragDropEvent.Delivered, firstTarget, ptr);
            ptr.index = 99;  // copied in: later changes do not reach it
            Assert.AreEqual(3, parms.pointer.index);
            Assert.AreSame(firstTarget, parms.dragObject);
        }

        static void AssertFields(Type type, string expected)
        {
            List<string> names = new List<string>();
            foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.Instance))
                names.Add(field.Name + ":" + field.FieldType.Name);
            Assert.AreEqual(expected, string.Join(" ", names.ToArray()), type.Name);
        }

        static readonly object[][] kInterfaces = {
            new object[] {
                typeof(IPointerTarget),
                "get_IsEnabled() set_IsEnabled(Boolean) get_ReleaseOnDisable() set_ReleaseOnDisable(Boolean) " +
                    "ControlFor(POINTER_INFO&) get_Container() set_Container(IControlContainer)"
            },
            new object[] {
                typeof(IUIObject),
                "get_gameObject() get_transform() ToString() get_name() AcceptContainer(IControlContainer) " +
                    "TakesFocus() ReceivePointer(POINTER_INFO) SetInputHandler(InputHandler) AddInputHandler(InputHandler) " +
                    "RemoveInputHandler(InputHandler) SetChangeHandler(ChangeHandler) AddChangeHandler(ChangeHandler) " +
                    "RemoveChangeHandler(ChangeHandler)"
            },
            new object[] {
                typeof(IKeyFocusable),
                "FocusLost() ApplyTypedText(String,Int32&) FillKeyboardRequest(KEYBOARD_INFO&) CommitText() " +
                    "SetCommitHandler(FocusCommitHandler) get_CurrentText() CaretUp() CaretDown()"
            },
            new object[] {
                typeof(IControlContainer),
                "AttachChild(GameObject) DetachChild(GameObject) AttachSubject(GameObject) DetachSubject(GameObject)"
            },
            new object[] {
                typeof(IDragDropObject),
                "get_UserData() set_UserData(Object) get_CanDrag() set_CanDrag(Boolean) get_DropLayers() " +
                    "set_DropLayers(LayerMask) get_DragInProgress() set_DragInProgress(Boolean) get_DropCandidate() " +
                    "set_DropCandidate(GameObject) get_DropAccepted() set_DropAccepted(Boolean) get_DragLift() " +
                    "set_DragLift(Single) get_ReturnEasing() set_ReturnEasing(Int32) get_ReturnDuration() " +
                    "set_ReturnDuration(Single) StepDragPosition(POINTER_INFO) AbortDrag() " +
                    "HandleDragDropEvent(EZDragDropParams) AddDragDropHandler(DragDropHandler) " +
                    "RemoveDragDropHandler(DragDropHandler) SetDragDropHandler(DragDropHandler) SetDragDropHook(DragDropHook) " +
                    "AddDragDropHook(DragDropHook) RemoveDragDropHook(DragDropHook) GetDragDropHook()"
            },
            new object[] {
                typeof(IControlStateInfo),
                "get_Text() set_Text(String) get_FitColliderToText() set_FitColliderToText(Boolean) RefitCollider() " +
                    "CopyFrom(Object) CopyFrom(Object,Int32) DrawStateListEditor(Int32) DrawStateNameEditor(Int32) " +
                    "DrawInvokeTargetEditor() ListStates() TransitionsOf(Int32) get_TransitionSets() " +
                    "set_TransitionSets(TransitionSet[]) StateTextOf(Int32) SetStateText(Int32,String) DescribeState(Int32) " +
                    "get_UserData() set_UserData(Object)"
            },
        };

        [Test]
        public void TheSixInterfacesHaveTheirOperationsInSlotOrder()
        {
            int[] counts = { 7, 13, 8, 4, 28, 19 };
            for (int i = 0; i < kInterfaces.Length; ++i)
            {
                Type type = (Type)kInterfaces[i][0];
                List<string> operations = new List<string>();
                foreach (MethodInfo method in type.GetMethods())
                {
                    List<string> parameters = new List<string>();
                    foreach (ParameterInfo parameter in method.GetParameters())
                        parameters.Add(parameter.ParameterType.Name);
                    operations.Add(method.Name + "(" + string.Join(",", parameters.ToArray()) + ")");
                }
                Assert.AreEqual(counts[i], operations.Count, type.Name);
                Assert.AreEqual(kInterfaces[i][1], string.Join(" ", operations.ToArray()), type.Name);
            }
            Assert.IsTrue(typeof(IPointerTarget).IsAssignableFrom(typeof(IUIObject)));
        }

        static readonly object[][] kManagerFields = {
            new object[] { "rayButtonName", typeof(string), ToolkitLiterals.UIInput.RayButton },
            new object[] { "rayTransform", typeof(Transform), null },
            new object[] { "pointerCameras", typeof(UIRayCamera[]), "one record with no camera" },
            new object[] { "rayCamera", typeof(Camera), null },
            new object[] { "fallbackFont", typeof(TextAsset), null },
            new object[] { "fallbackFontMaterial", typeof(Material), null },
            new object[] { "inputMode", typeof(PointerInputMode), PointerInputMode.TouchAuto },
            new object[] { "dragMinimum", typeof(float), 8f },
            new object[] { "rayDragThreshold", typeof(float), 2f },
            new object[] { "rayLength", typeof(float), float.PositiveInfinity },
            new object[] { "rayMask", typeof(int), -1 },
            new object[] { "rayTakesFocus", typeof(bool), false },
            new object[] { "warnOnNonUIHits", typeof(bool), true },
            new object[] { "defaultDragLift", typeof(float), 1f },
            new object[] { "defaultDragEasing", typeof(int), 22 },
            new object[] { "defaultDragDuration", typeof(float), 1f },
            new object[] { "keyboardRotatesToPortrait", typeof(bool), true },
            new object[] { "keyboardRotatesToPortraitUpsideDown", typeof(bool), true },
            new object[] { "keyboardRotatesToLandscapeLeft", typeof(bool), true },
            new object[] { "keyboardRotatesToLandscapeRight", typeof(bool), true },
        };

        [Test]
        public void TheManagersStoredFieldsHaveTheirNamesTypesOrderAndDefaults()
        {
            GameObject holder = new GameObject("unwoken manager");
            holder.active = false;  // read before its awake changes anything
            UIManager manager = holder.AddComponent<UIManager>();
            FieldInfo[] fields = typeof(UIManager).GetFields(BindingFlags.Public | BindingFlags.Instance |
                                                             BindingFlags.DeclaredOnly);
            Assert.AreEqual(kManagerFields.Length, fields.Length);
            for (int i = 0; i < fields.Length; ++i)
            {
                object[] row = kManagerFields[i];
                Assert.AreEqual(row[0], fields[i].Name, "field " + (i + 1));
                Assert.AreEqual(row[1], fields[i].FieldType, fields[i].Name);
                object value = fields[i].GetValue(manager);
                if (fields[i].Name == "pointerCameras")
                {
                    UIRayCamera[] cameras = (UIRayCamera[])value;
                    Assert.AreEqual(1, cameras.Length);
                    Assert.IsNull(cameras[0].camera);
                }
                else if (row[2] == null)
                {
                    Assert.IsTrue(value == null || value.Equals(null), fields[i].Name);
                }
                else
                {
                    Assert.AreEqual(row[2], value, fields[i].Name);
                }
            }
            UIScene.Destroy(holder);
        }

        static readonly object[][] kEnums = {
            new object[] { typeof(PointerEventKind),
                           "Idle=0 Press=1 Release=2 Tap=3 Hover=4 Leave=5 ReleaseOutside=6 Drag=7" },
            new object[] { typeof(PointerDevice), "Mouse=1 Touch=2 Ray=4" },
            new object[] { typeof(PointerInputMode),
                           "MouseOnly=0 TouchOnly=1 TouchAuto=2 RayOnly=3 MouseAndRay=4 TouchAndRay=5" },
            new object[] { typeof(RayButtonState), "Off=0 Momentary=1 Held=2" },
            new object[] { typeof(EZDragDropEvent),
                           "Begin=0 Update=1 TargetEntered=2 TargetLeft=3 Aborted=4 ReturnDone=5 Delivered=6" },
        };

        [Test]
        public void EveryEnumerationValueIsPinned()
        {
            foreach (object[] row in kEnums)
            {
                Type type = (Type)row[0];
                List<string> values = new List<string>();
                foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.Static))
                    values.Add(field.Name + "=" + Convert.ToInt32(field.GetValue(null)));
                Assert.AreEqual(row[1], string.Join(" ", values.ToArray()), type.Name);
                Assert.AreEqual(typeof(int), Enum.GetUnderlyingType(type), type.Name);
            }
        }
    }
}
