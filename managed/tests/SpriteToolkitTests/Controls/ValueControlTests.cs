// The value controls: the progress meter's two parts cut at the value (checked on the meshes'
// vertices and UVs), its empty part's settings, manager and error, what follows to the empty part,
// and its deafness to pointers; the scroll thumb's drag along its parent's x, the bound of its
// last point, its scaled collider, SetValue and copying; the slider's bar and knob, its value
// and handlers, the knob it makes, disabling, hiding, resizing and a knob dragged by a finger.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class ValueControlTests
    {
        Camera uiCamera;
        UIManager manager;
        readonly List<Object> made = new List<Object>();

        [TestFixtureSetUp]
        public void MakeCamera()
        {
            uiCamera = UIScene.MakeCamera("value camera", 0, 0);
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

        // n states, each the whole texture (so UVs run 0..1 across the sprite).
        public static AtlasAnimationSource[] WholeStates(string[] names)
        {
            AtlasAnimationSource[] states = new AtlasAnimationSource[names.Length];
            for (int i = 0; i < names.Length; ++i)
            {
                states[i] = new AtlasAnimationSource(names[i]);
                states[i].frames = new StoredFrame[] { new StoredFrame() };
                states[i].frames[0].frameUV = new Rect(0, 0, 1, 1);
            }
            return states;
        }

        T Make<T>(string name, System.Action<T> setUp) where T : UISpriteControl
        {
            GameObject holder = new GameObject(name);
            holder.active = false;
            T control = holder.AddComponent<T>();
            control.viewCamera = uiCamera;
            if (setUp != null) setUp(control);
            holder.active = true;
            made.Add(holder);
            EngineHost.StepFrames(1);
            return control;
        }

        UIProgressMeter Meter(System.Action<UIProgressMeter> setUp)
        {
            return Make<UIProgressMeter>("meter", delegate(UIProgressMeter m) {
                m.stateAnimations = WholeStates(ToolkitLiterals.ChildSprites.MeterStateNames);
                m.width = 10;
                m.height = 2;
                if (setUp != null) setUp(m);
            });
        }

        // Left and right edge of the quad and of its UVs.
        static float[] Edges(SpriteRoot s)
        {
            Vector3[] v = s.MeshImpl.VertexArray;
            Vector2[] uv = s.MeshImpl.UVArray;
            return new[] { v[1].x, v[2].x, uv[1].x, uv[2].x };
        }

        static void AreEdges(float[] expected, SpriteRoot s, string what)
        {
            float[] got = Edges(s);
            for (int i = 0; i < 4; ++i) Assert.AreEqual(expected[i], got[i], 1e-5f, what + " edge " + i);
        }

        [Test]
        public void TheFieldsAreTheTablesOnes()
        {
            Assert.AreEqual(
                "emptySprite:AtlasSprite stateAnimations:AtlasAnimationSource[] filledLayers:SpriteRoot[] " +
                    "emptyLayers:SpriteRoot[] filledLayerIndices:Int32[]* emptyLayerIndices:Int32[]* progressValue:Single*",
                ButtonActionTests.Fields(typeof(UIProgressMeter)));
            Assert.AreEqual(
                "owner:UISliderBar* startPosition:Vector3* travel:Single* dragPlane:Plane* colliderScale:Vector2* " +
                    "colliderHalfWidth:Single* dragDelta:Single* currentPoint:Vector3* newPosition:Vector3* lastPoint:Vector3* " +
                    "givenBoxSize:Vector3*",
                ButtonActionTests.Fields(typeof(UIScrollThumb)));
            Assert.AreEqual(
                "targetScript:MonoBehaviour targetMethod:String emptySprite:AtlasSprite knob:UIScrollThumb " +
                    "stateAnimations:AtlasAnimationSource[] stateTransitions:TransitionSet[] filledLayers:SpriteRoot[] " +
                    "emptyLayers:SpriteRoot[] knobLayers:SpriteRoot[] filledLayerIndices:Int32[]* emptyLayerIndices:Int32[]* " +
                    "sliderValue:Single* startValue:Single knobEndInset:Single knobShift:Vector3 knobSize:Vector2 " +
                    "knobColliderScale:Vector2 barStart:Single* barRange:Single*",
                ButtonActionTests.Fields(typeof(UISliderBar)));
            UISliderBar fresh = new GameObject("fresh slider").AddComponent<UISliderBar>();
            made.Add(fresh);
            Assert.AreEqual(new Vector3(0, 0, -0.1f), fresh.knobShift);
            Assert.AreEqual(new Vector2(1, 1), fresh.knobColliderScale);
            Assert.AreEqual(Vector2.zero, fresh.knobSize);
            Assert.IsNull(fresh.TransitionsOf(0));
            Assert.IsNull(fresh.TransitionsOf(5));
            Assert.AreEqual(UIPushButton.DefaultTransitions() [1].GetNames(), fresh.TransitionsOf(3).GetNames(),
                            "the push button's sets");
            Assert.AreEqual(5, new HashSet<string>(ToolkitLiterals.ChildSprites.SliderStateNames).Count);
            UIProgressMeter meter = new GameObject("fresh meter").AddComponent<UIProgressMeter>();
            made.Add(meter);
            Assert.IsNull(meter.TransitionSets);
            Assert.AreEqual(ToolkitLiterals.ChildSprites.MeterStateNames,
                            new[] { meter.stateAnimations[0].name, meter.stateAnimations[1].name });
        }

        [Test]
        public void TheMeterCutsItsTwoPartsAtTheValue()
        {
            UIProgressMeter m = Meter(null);
            UIProgressMeter.Spawn("spawned", Vector3.zero);
            Assert.IsNotNull(m.emptySprite);
            m.Value = 1.5f;
            Assert.AreEqual(1, m.Value);
            AreEdges(new[] { -5f, 5f, 0f, 1f }, m, "filled at 1");
            AreEdges(new[] { 5f, 5f, 1f, 1f }, m.emptySprite, "empty at 1");
            m.Value = -1;
            Assert.AreEqual(0, m.Value);
            AreEdges(new[] { -5f, -5f, 0f, 0f }, m, "filled at 0");
            AreEdges(new[] { -5f, 5f, 0f, 1f }, m.emptySprite, "empty at 0");
            m.Value = 0.37f;
            AreEdges(new[] { -5f, -5f + 3.7f, 0f, 0.37f }, m, "filled at 0.37");
            AreEdges(new[] { -5f + 3.7f, 5f, 0.37f, 1f }, m.emptySprite, "empty at 0.37");
            // the empty part: a child named after the meter at its pose, its size and its state
            Transform e = m.emptySprite.transform;
            Assert.AreEqual("meter" + ToolkitLiterals.ChildSprites.EmptySuffix, e.name);
            Assert.AreSame(m.transform, e.parent);
            Assert.AreEqual(Vector3.zero, e.localPosition);
            Assert.AreEqual(10, m.emptySprite.width);
            Assert.AreEqual(ToolkitLiterals.ChildSprites.MeterStateNames[1], m.emptySprite.Animations[0].name);
            Assert.AreEqual(1, m.emptySprite.Animations.Length);
            Assert.AreSame(m.renderer.sharedMaterial, m.emptySprite.renderer.sharedMaterial,
                           "unmanaged: the meter's material");
            // hiding and colouring follow; pointers reach nothing
            m.SetHidden(true);
            Assert.IsTrue(m.emptySprite.IsHidden());
            m.SetHidden(false);
            m.SetColor(Color.red);
            Assert.AreEqual(Color.red, m.emptySprite.tint);
            int heard = 0;
            m.AddInputHandler(delegate(ref POINTER_INFO p) { ++heard; });
            RecordingContainer box = new GameObject("meter container").AddComponent<RecordingContainer>();
            made.Add(box);
            m.Container = box;
            Assert.Contains(m.emptySprite.gameObject, box.children, "the empty part is attached");
            m.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.AreEqual(0, heard);
            Assert.AreEqual(0, box.received.Count, "nothing relayed");
        }

        // Vertex-coloured and unlit: a sprite shows its tint on the white texture.
        const string kTintShader =
            "Shader \"Tests/Tinted Meter\" {\n" +
            "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
            "  SubShader {\n" +
            "    Pass {\n" +
            "      Lighting Off Cull Off ZWrite Off\n" +
            "      BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color Bind \"TexCoord\", texcoord }\n" +
            "      SetTexture [_MainTex] { combine texture * primary }\n" +
            "    }\n" +
            "  }\n" +
            "}\n";

        [Test]
        public void OnScreenTheFilledPartEndsAtTheValuesColumn()
        {
            Material material = new Material(kTintShader);
            Texture2D white = new Texture2D(2, 2);
            white.SetPixels(new[] { Color.white, Color.white, Color.white, Color.white });
            white.Apply();
            material.mainTexture = white;
            // on a layer of its own: what other fixtures leave in the scene stays out of the frame
            UIProgressMeter m = Meter(delegate(UIProgressMeter x) {
                x.width = 5;
                x.height = 1;
                x.gameObject.layer = 30;
            });
            Assert.AreEqual(30, m.emptySprite.gameObject.layer);
            m.AssignMaterial(material);
            m.emptySprite.AssignMaterial(material);
            m.SetColor(new Color(1, 0, 0, 1));
            m.emptySprite.SetColor(new Color(0, 0, 1, 1));
            Camera eye = UIScene.MakeCamera("meter camera", 0, 0);
            eye.cullingMask = 1 << 30;
            eye.clearFlags = 2;
            eye.backgroundColor = new Color(0, 0, 0, 1);
            List<Camera> off = new List<Camera>();
            foreach (Object o in Object.FindObjectsOfType(typeof(Camera)))
            {
                Camera c = (Camera)o;
                if (c == eye || !c.enabled) continue;
                c.enabled = false;
                off.Add(c);
            }
            string path = System.IO.Path.GetTempFileName();
            try
            {
                // the camera shows 10 units over the screen's height, centred on the meter
                float perUnit = Screen.height / 10f;
                int left = (int)Mathf.Round(Screen.width / 2f - 2.5f * perUnit);
                int widthPx = (int)Mathf.Round(5 * perUnit);
                foreach (float value in new[] { 0f, 0.37f, 1f })
                {
                    m.Value = value;
                    EngineHost.StepFrames(2);
                    Assert.IsTrue(EngineHost.CaptureFrame(path));
                    int boundary = -1;
                    for (int x = left; x < left + widthPx; ++x)
                    {
                        Color32 seen = EngineHost.PixelOfPng(path, x, Screen.height / 2);
                        Assert.Greater(seen.r + seen.b, 200, "meter pixel at column " + x + " for " + value);
                        if (seen.b > seen.r)
                        {
                            boundary = x;
                            break;
                        }
                    }
                    int expected = value == 1 ? -1 : left + (int)Mathf.Round(value * widthPx);
                    if (expected < 0)
                        Assert.AreEqual(-1, boundary, "all filled at 1");
                    else
                        Assert.AreEqual(expected, boundary, 1, "the first empty column at " + value);
                    Color32 outside = EngineHost.PixelOfPng(path, left + widthPx + 2, Screen.height / 2);
                    Assert.Less(outside.r + outside.b, 30, "nothing right of the meter");
                }
            }
            finally
            {
                System.IO.File.Delete(path);
                foreach (Camera c in off) c.enabled = true;
                Object.Destroy(eye.gameObject);
                Object.Destroy(material);
                Object.Destroy(white);
            }
        }

        [Test]
        public void AValueBeforeStartCutsOnlyTheMeterAndTheEmptyPartTakesItAtStart()
        {
            UIProgressMeter m = Make<UIProgressMeter>("early meter", delegate(UIProgressMeter x) {
                x.stateAnimations = WholeStates(ToolkitLiterals.ChildSprites.MeterStateNames);
                x.width = 10;
                x.height = 2;
            });
            Assert.IsNotNull(m.emptySprite);
            UIProgressMeter late = new GameObject("late meter").AddComponent<UIProgressMeter>();
            made.Add(late);
            late.width = 10;
            late.height = 2;
            late.Value = 0.25f;
            Assert.IsNull(late.emptySprite);
            EngineHost.StepFrames(1);
            AreEdges(new[] { -2.5f, 5f, 0.25f, 1f }, late.emptySprite, "taken at start");
        }

        [Test]
        public void AManagedMeterPutsItsEmptyPartInItsManagerOrNamesItselfInAnError()
        {
            GameObject batch = new GameObject("meter batch");
            batch.AddComponent<SpriteBatchManager>();
            made.Add(batch);
            SpriteBatchManager manager = batch.GetComponent<SpriteBatchManager>();
            EngineHost.StepFrames(1);
            UIProgressMeter m = Meter(delegate(UIProgressMeter x) {
                x.managed = true;
                x.batchManager = manager;
                x.drawLayer = 3;
            });
            Assert.IsTrue(m.emptySprite.managed);
            Assert.AreSame(manager, m.emptySprite.batchManager);
            Assert.AreEqual(3, m.emptySprite.drawLayer);
            UIProgressMeter lost = Make<UIProgressMeter>("lost meter", delegate(UIProgressMeter x) {
                x.width = 10;
                x.height = 2;
                x.managed = true;
            });
            StringAssert.Contains(ToolkitLiterals.ChildSprites.NoManagerBefore + "lost meter" +
                                      ToolkitLiterals.ChildSprites.NoManagerAfter,
                                  EngineHost.ReadLog());
            Assert.IsFalse(lost.emptySprite.managed, "stays unmanaged");
        }

        // A thumb below a parent at the origin, with its own box of the size, owned by a slider
        // that is never started (it only hears the reports).
        UIScrollThumb Thumb(Vector3 colliderSize, out UISliderBar owner)
        {
            GameObject parent = new GameObject("thumb parent");
            made.Add(parent);
            GameObject holder = new GameObject("thumb");
            holder.active = false;
            holder.transform.parent = parent.transform;
            holder.transform.localPosition = Vector3.zero;
            holder.AddComponent<BoxCollider>().size = colliderSize;
            UIScrollThumb thumb = holder.AddComponent<UIScrollThumb>();
            thumb.stateAnimations = ButtonScene.QuarterStates();
            thumb.width = thumb.height = 2;
            thumb.viewCamera = uiCamera;
            thumb.SetTravel(80);
            thumb.SetColliderScale(new Vector2(0.5f, 2));
            GameObject ownerHolder = new GameObject("thumb owner");
            ownerHolder.active = false;
            owner = ownerHolder.AddComponent<UISliderBar>();
            made.Add(ownerHolder);
            thumb.Owner = owner;
            holder.active = true;
            EngineHost.StepFrames(1);
            return thumb;
        }

        static POINTER_INFO At(PointerEventKind kind, float x, float y)
        {
            POINTER_INFO p = ButtonScene.Record(kind, PointerDevice.Touch);
            p.ray = new Ray(new Vector3(x, y, -10), Vector3.forward);
            return p;
        }

        [Test]
        public void TheThumbFollowsDragsAlongXBetweenItsEndsAndResumesWithinHalfItsCollider()
        {
            UISliderBar owner;
            UIScrollThumb thumb = Thumb(new Vector3(40, 20, 5), out owner);
            BoxCollider box = (BoxCollider)thumb.collider;
            Assert.AreEqual(new Vector3(20, 40, 0.001f), box.size, "scaled, 0.001 deep");
            Assert.AreEqual(10, thumb.ColliderHalfWidth);
            Assert.AreEqual(Vector3.zero, thumb.StartPosition, "its place at Awake");
            thumb.ReceivePointer(At(PointerEventKind.Press, 10, 0));
            thumb.ReceivePointer(At(PointerEventKind.Drag, 30, 7));
            Assert.AreEqual(new Vector3(20, 0, 0), thumb.transform.localPosition, "x only");
            Assert.AreEqual(0.25f, thumb.Value, 1e-6f);
            Assert.AreEqual(0.25f, owner.Value, 1e-6f, "reported to the owner");
            thumb.ReceivePointer(At(PointerEventKind.Drag, 280, -3));
            Assert.AreEqual(80, thumb.transform.localPosition.x, "held at the end");
            Assert.AreEqual(1, thumb.Value);
            Assert.AreEqual(90, thumb.LastPoint.x, "the end plus half the collider");
            thumb.ReceivePointer(At(PointerEventKind.Drag, 95, 0));
            Assert.AreEqual(80, thumb.transform.localPosition.x, "outside the bound: no movement back yet");
            thumb.ReceivePointer(At(PointerEventKind.Drag, 84, 0));
            Assert.AreEqual(74, thumb.transform.localPosition.x, 1e-5f,
                            "by as much as the pointer came inside the bound (6)");
            thumb.ReceivePointer(At(PointerEventKind.Drag, -500, 0));
            Assert.AreEqual(0, thumb.transform.localPosition.x);
            Assert.AreEqual(-10, thumb.LastPoint.x);
            thumb.IsEnabled = false;
            thumb.ReceivePointer(At(PointerEventKind.Drag, 40, 0));
            Assert.AreEqual(0, thumb.transform.localPosition.x, "a disabled thumb stays");
        }

        [Test]
        public void SetValueHiddenCollidersAndCopyingOfTheThumb()
        {
            UISliderBar owner;
            UIScrollThumb thumb = Thumb(new Vector3(40, 20, 5), out owner);
            thumb.SetStartPosition(new Vector3(0, 3, 1));
            thumb.SetValue(0.5f);
            Assert.AreEqual(new Vector3(40, 3, 1), thumb.transform.localPosition);
            BoxCollider box = (BoxCollider)thumb.collider;
            for (int i = 0; i < 5; ++i) thumb.RefitCollider();
            Assert.AreEqual(new Vector3(20, 40, 0.001f), box.size, "refits scale the given box afresh");
            thumb.SetHidden(true);
            box.size = new Vector3(7, 7, 7);
            thumb.RefitCollider();
            Assert.AreEqual(new Vector3(7, 7, 7), box.size, "not scaled while hidden");
            UIPushButton plain = ButtonScene.Button("plain", 0, 0);
            made.Add(plain);
            plain.fireDelay = 0.75f;
            thumb.CopyFrom(plain);
            Assert.AreEqual(0.75f, thumb.fireDelay, "the button's part");
            Assert.AreEqual(80, thumb.Travel, "its own parts stay");
            Assert.AreEqual(new Vector3(0, 3, 1), thumb.StartPosition);
        }

        UISliderBar Slider(string name, System.Action<UISliderBar> setUp)
        {
            return Make<UISliderBar>(name, delegate(UISliderBar s) {
                s.stateAnimations = WholeStates(ToolkitLiterals.ChildSprites.SliderStateNames);
                s.width = 100;
                s.height = 10;
                s.knobEndInset = 10;
                s.knobSize = new Vector2(4, 6);
                if (setUp != null) setUp(s);
            });
        }

        [Test]
        public void TheSliderCutsItsBarAndPlacesItsKnobAtTheValue()
        {
            List<float> changes = new List<float>();
            UISliderBar s = Slider("slider", delegate(UISliderBar x) {
                x.startValue = 0.3f;
                x.AddChangeHandler(delegate(IUIObject o) { changes.Add(((UISliderBar)o).Value); });
            });
            Assert.AreEqual(new[] { 0.3f }, changes.ToArray(), "once at start, with the start value");
            Assert.AreEqual(0.1f, s.BarStart, 1e-6f);
            Assert.AreEqual(0.8f, s.BarRange, 1e-6f);
            UIScrollThumb knob = s.knob;
            Assert.AreEqual("slider" + ToolkitLiterals.ChildSprites.KnobSuffix, knob.name);
            Assert.AreSame(s.transform, knob.transform.parent);
            Assert.AreEqual(new Vector3(-40, 0, 0), knob.StartPosition, "anchor 9: -w/2 + inset");
            Assert.AreEqual(80, knob.Travel);
            Assert.AreEqual(new Vector3(0, 0, -0.1f), knob.localOffset);
            Assert.AreEqual(4, knob.width);
            Assert.AreEqual(6, knob.height);
            Assert.AreSame(s, knob.Owner);
            Assert.AreSame(s.stateTransitions[2], knob.stateTransitions[0], "sets 2-4 as the knob's 0-2");
            Assert.AreSame(s.stateTransitions[4], knob.stateTransitions[2]);
            Assert.AreEqual(ToolkitLiterals.ChildSprites.SliderStateNames[3], knob.stateAnimations[1].name);
            Assert.AreEqual(ToolkitLiterals.PushButton.StateNames[3], knob.stateAnimations[3].name,
                            "its own disabled look");
            s.Value = 0.5f;
            Assert.AreEqual(new[] { 0.3f, 0.5f }, changes.ToArray());
            AreEdges(new[] { -50f, 0f, 0f, 0.5f }, s, "filled to 0.1 + 0.5 x 0.8");
            AreEdges(new[] { 0f, 50f, 0.5f, 1f }, s.emptySprite, "empty from there");
            Assert.AreEqual(new Vector3(0, 0, 0), knob.transform.localPosition, "40 right of its start");
            s.Value = 0.5f;
            Assert.AreEqual(2, changes.Count, "the same value calls nothing");
            s.Value = 2;
            Assert.AreEqual(1, s.Value);
            // disabling reaches the knob; hiding hides all three parts
            s.IsEnabled = false;
            Assert.IsFalse(knob.IsEnabled);
            s.IsEnabled = true;
            s.SetHidden(true);
            Assert.IsTrue(s.IsHidden() && s.emptySprite.IsHidden() && knob.IsHidden());
            s.SetHidden(false);
            // a resize moves the knob along the new travel; the bar keeps its proportions
            s.Value = 0.5f;
            s.Resize(200, 10);
            Assert.AreEqual(new Vector3(-90, 0, 0), knob.StartPosition);
            Assert.AreEqual(180, knob.Travel);
            Assert.AreEqual(0, knob.transform.localPosition.x, 1e-4f);
            Assert.AreEqual(0.1f, s.BarStart, 1e-6f);
            Assert.AreEqual(200, s.emptySprite.width);
        }

        [Test]
        public void TheKnobMadeByAnchorAndASliderBeforeStart()
        {
            // the start table by anchor: x by the column, y by the row
            object[][] table = {
                new object[] { QuadAnchor.UpperLeft, 10f, -5f }, new object[] { QuadAnchor.UpperCenter, -40f, -5f },
                new object[] { QuadAnchor.UpperRight, -90f, -5f }, new object[] { QuadAnchor.MiddleLeft, 10f, 0f },
                new object[] { QuadAnchor.MiddleRight, -90f, 0f }, new object[] { QuadAnchor.BottomLeft, 10f, 5f },
                new object[] { QuadAnchor.BottomCenter, -40f, 5f }, new object[] { QuadAnchor.BottomRight, -90f, 5f },
                new object[] { QuadAnchor.MiddleCenter, -40f, 0f }, new object[] { QuadAnchor.FromFrame, -40f, 0f },
                new object[] { (QuadAnchor)12, 0f, 0f }
            };
            GameObject holder = new GameObject("anchored");
            made.Add(holder);
            UISliderBar s = holder.AddComponent<UISliderBar>();
            s.width = 100;
            s.height = 10;
            s.knobEndInset = 10;
            foreach (object[] row in table)
            {
                s.anchor = (QuadAnchor)row[0];
                Assert.AreEqual(new Vector3((float)row[1], (float)row[2], 0), s.GetKnobStartPosition(),
                                row[0].ToString());
            }
            UISliderBar early = new GameObject("early slider").AddComponent<UISliderBar>();
            made.Add(early);
            early.Value = 0.7f;
            Assert.AreEqual(0.7f, early.Value, "only stored before start");
            Assert.IsNull(early.knob);
        }

        [Test]
        public void AFingerDragsTheKnobAndTheSliderReports()
        {
            manager = UIScene.Manager(PointerInputMode.TouchOnly, uiCamera);
            manager.warnOnNonUIHits = false;
            FireRecorder recorder = null;
            List<float> changes = new List<float>();
            List<PointerEventKind> heard = new List<PointerEventKind>();
            UISliderBar s = Make<UISliderBar>("dragged slider", delegate(UISliderBar x) {
                x.stateAnimations = WholeStates(ToolkitLiterals.ChildSprites.SliderStateNames);
                x.width = 5;
                x.height = 1;
                x.knobEndInset = 0.5f;
                x.knobSize = new Vector2(1, 1);
                recorder = x.gameObject.AddComponent<FireRecorder>();
                x.targetScript = recorder;
                x.targetMethod = "Fired";
            });
            s.AddChangeHandler(delegate(IUIObject o) { changes.Add(s.Value); });
            s.AddInputHandler(delegate(ref POINTER_INFO p) { heard.Add(p.eventKind); });
            recorder.order.Clear();
            // the knob's start is x = -2 (64 points); one unit right is 48 points
            UIScene.Play("0 0 began 64 240; 2 0 moved 88 250; 4 0 moved 112 230; 6 0 ended 112 230", 9);
            Assert.AreEqual(0.25f, s.Value, 1e-4f);
            Assert.AreEqual(0.25f, changes[changes.Count - 1], 1e-4f);
            Assert.AreEqual(-1, s.knob.transform.localPosition.x, 1e-4f);
            Assert.AreEqual(0, s.knob.transform.localPosition.y, "x only");
            Assert.GreaterOrEqual(recorder.order.Count, 2, "invoked for each step");
            Assert.Contains(PointerEventKind.Drag, heard, "the knob's records reach the slider's input handlers");
        }
    }
}
