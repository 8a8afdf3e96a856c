// The render-texture proxy: a second camera renders a push button into a 1024 x 512 texture
// shown on a quad with a mesh collider; hits on the quad map to the render camera's pixels, the
// button's records are rewritten into that camera's space, the camera is kept off while idle,
// registration is idempotent, and a finger's tap on the quad fires the button through the manager.
using System.Collections.Generic;
using System.Reflection;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class TextureProxyTests
    {
        Camera uiCamera;
        Camera renderCamera;
        RenderTexture texture;
        UIManager manager;
        readonly List<Object> made = new List<Object>();

        [TestFixtureSetUp]
        public void MakeCameras()
        {
            uiCamera = UIScene.MakeCamera("proxy view camera", 0, 0);
            texture = new RenderTexture(1024, 512, 16);
        }

        [TestFixtureTearDown]
        public void DropCameras()
        {
            UIScene.Destroy(uiCamera, texture);
        }

        [SetUp]
        public void MakeRenderCamera()
        {
            // 20 x 10 units around (100, 0): pixel (512, 128) is the point (100, -2.5)
            renderCamera = UIScene.MakeCamera("render camera", 100, 0);
            renderCamera.targetTexture = texture;
            made.Add(renderCamera);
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

        // A 4 x 2 quad at the origin whose texture coordinates run 0..1 left to right and bottom to
        // top, with a mesh collider, and the proxy on it (set up before it wakes).
        UIRenderTextureProxy Proxy(GameObject root, System.Action<UIRenderTextureProxy> setUp)
        {
            GameObject quad = new GameObject("texture quad");
            quad.active = false;
            Mesh mesh = new Mesh();
            mesh.vertices =
                new[] { new Vector3(-2, -1, 0), new Vector3(2, -1, 0), new Vector3(-2, 1, 0), new Vector3(2, 1, 0) };
            mesh.uv = new[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 1) };
            mesh.triangles = new[] { 0, 2, 1, 2, 3, 1 };
            mesh.RecalculateBounds();
            quad.AddComponent<MeshFilter>().sharedMesh = mesh;
            quad.AddComponent<MeshCollider>().sharedMesh = mesh;
            UIRenderTextureProxy proxy = quad.AddComponent<UIRenderTextureProxy>();
            proxy.viewCamera = renderCamera;
            proxy.controlRoot = root;
            if (setUp != null) setUp(proxy);
            quad.active = true;
            made.Add(quad);
            made.Add(mesh);
            return proxy;
        }

        // Controls below a root in the render camera's view: a button at the pixel (512, 128).
        GameObject Root(out UIPushButton button)
        {
            GameObject root = new GameObject("rendered controls");
            button = ButtonScene.Button("rendered button", 100, -2.5f);
            button.transform.parent = root.transform;
            made.Add(root);
            return root;
        }

        // A record that hit the quad at the texture coordinate uv.
        static POINTER_INFO OnQuad(UIRenderTextureProxy proxy, Vector2 uv, PointerEventKind kind)
        {
            POINTER_INFO p = ButtonScene.Record(kind, PointerDevice.Touch);
            p.ray = RayAt(uv);
            p.rayLength = 100;
            p.rayMask = -1;
            Assert.IsTrue(proxy.collider.Raycast(p.ray, out p.hit, 100));
            return p;
        }

        static Ray RayAt(Vector2 uv)
        {
            return new Ray(new Vector3(-2 + 4 * uv.x, -1 + 2 * uv.y, -10), Vector3.forward);
        }

        static int Count(System.Delegate d)
        {
            return d == null ? 0 : d.GetInvocationList().Length;
        }

        static int InputHandlers(UIPushButton button)
        {
            FieldInfo f =
                typeof(UISpriteControl).GetField("inputHandlers", BindingFlags.NonPublic | BindingFlags.Instance);
            return Count((System.Delegate)f.GetValue(button));
        }

        [Test]
        public void TheFieldsAndFixedAnswersAreTheTablesOnes()
        {
            // the table's fields, then one that is not stored (whether a coroutine waits)
            Assert.AreEqual(
                "viewCamera:Camera controlRoot:GameObject registeredControls:List`1* container:IControlContainer* " +
                    "rayMask:Int32 rayLength:Single autoRegister:Boolean cameraOnDemand:Boolean switchOffDelay:Single " +
                    "switchOffPending:Boolean* routinesWaiting:Boolean*",
                ButtonActionTests.Fields(typeof(UIRenderTextureProxy)));
            UIRenderTextureProxy proxy = Proxy(null, null);
            Assert.AreEqual(-1, proxy.rayMask);
            Assert.IsTrue(float.IsPositiveInfinity(proxy.rayLength));
            Assert.IsTrue(proxy.autoRegister);
            Assert.AreEqual(0, proxy.switchOffDelay);
            Assert.IsTrue(proxy.collider.isTrigger, "made a trigger at Awake");
            proxy.IsEnabled = true;
            Assert.IsFalse(proxy.IsEnabled, "the proxy never takes input");
            Assert.IsFalse(proxy.TakesFocus());
            IDragDropObject d = proxy;
            Assert.AreEqual(-1, (int)d.DropLayers);
            Assert.AreEqual(0, d.ReturnEasing);
            Assert.IsFalse(d.CanDrag);
        }

        [Test]
        public void ControlForMapsTheTextureCoordinateToTheRenderCamerasPixels()
        {
            UIPushButton button;
            UIRenderTextureProxy proxy = Proxy(Root(out button), null);
            Assert.AreEqual(1024, renderCamera.pixelWidth);
            Assert.AreEqual(512, renderCamera.pixelHeight);
            renderCamera.gameObject.active = false;
            POINTER_INFO p = OnQuad(proxy, new Vector2(0.5f, 0.25f), PointerEventKind.Press);
            Assert.AreSame(button, proxy.ControlFor(ref p));
            Assert.IsFalse(renderCamera.gameObject.active, "activated only for the test");
            // another point of the texture holds no control
            GameObject plain = UIScene.World("no control", 95, 3, 0);
            made.Add(plain);
            POINTER_INFO q = OnQuad(proxy, new Vector2(0.25f, 0.8f), PointerEventKind.Press);
            Assert.IsNull(proxy.ControlFor(ref q));
            POINTER_INFO nothing = OnQuad(proxy, new Vector2(0.9f, 0.9f), PointerEventKind.Press);
            Assert.IsNull(proxy.ControlFor(ref nothing));
            proxy.cameraOnDemand = true;
            Assert.IsNull(proxy.ControlFor(ref q));
            Assert.IsFalse(renderCamera.gameObject.active, "off again: no control there");
            Assert.AreSame(button, proxy.ControlFor(ref p));
            Assert.IsTrue(renderCamera.gameObject.active, "kept on for the control's interaction");
        }

        [Test]
        public void RecordsAreRewrittenIntoTheRenderCamerasSpace()
        {
            UIPushButton button;
            UIRenderTextureProxy proxy = Proxy(Root(out button), delegate(UIRenderTextureProxy x) {
                x.rayLength = 50;
                x.rayMask = 1;
            });
            POINTER_INFO p = OnQuad(proxy, new Vector2(0.5f, 0.25f), PointerEventKind.Drag);
            p.delta = new Vector3(3, 4, 2.5f);
            p.prevRay = RayAt(new Vector2(0.25f, 0.5f));
            proxy.OnControlInput(ref p);
            Assert.AreEqual(new Vector3(512, 128, 0), p.screenPos);
            Assert.AreEqual(new Vector3(256, -128, 2.5f), p.delta, "from the previous point, the wheel kept");
            Assert.AreSame(renderCamera, p.camera);
            Assert.AreEqual(50, p.rayLength);
            Assert.AreEqual(1, p.rayMask);
            Ray expected = renderCamera.ScreenPointToRay(new Vector3(512, 128, 0));
            Assert.AreEqual(expected.origin, p.ray.origin);
            Assert.AreEqual(renderCamera.ScreenPointToRay(new Vector3(256, 256, 0)).origin, p.prevRay.origin);
            Assert.AreSame(button.collider, p.hit.collider, "the ray test in the render camera's space");
            // the first record of a press has no previous ray
            POINTER_INFO first = OnQuad(proxy, new Vector2(0.5f, 0.25f), PointerEventKind.Press);
            first.delta = new Vector3(7, 7, -1);
            proxy.OnControlInput(ref first);
            Assert.AreEqual(new Vector3(0, 0, -1), first.delta);
            Assert.AreEqual(first.ray.origin, first.prevRay.origin);
        }

        [Test]
        public void OnDemandTheCameraGoesOffAfterTheDelayUnlessANewRecordComes()
        {
            UIPushButton button;
            UIRenderTextureProxy proxy = Proxy(Root(out button), delegate(UIRenderTextureProxy x) {
                x.cameraOnDemand = true;
                x.switchOffDelay = 0.5f;
            });
            EngineHost.StepFrames(2);
            Assert.IsFalse(renderCamera.gameObject.active, "off after the first frame");
            POINTER_INFO p = OnQuad(proxy, new Vector2(0.5f, 0.25f), PointerEventKind.Press);
            Assert.AreSame(button, proxy.ControlFor(ref p));
            Assert.IsTrue(renderCamera.gameObject.active);
            p.eventKind = PointerEventKind.ReleaseOutside;
            proxy.OnControlInput(ref p);
            Assert.IsTrue(proxy.SwitchOffPending);
            EngineHost.StepFrames(10);
            POINTER_INFO again = OnQuad(proxy, new Vector2(0.5f, 0.25f), PointerEventKind.Hover);
            proxy.OnControlInput(ref again);
            Assert.IsFalse(proxy.SwitchOffPending, "a new record cancels it");
            EngineHost.StepFrames(20);
            Assert.IsTrue(renderCamera.gameObject.active, "kept on");
            again.eventKind = PointerEventKind.Leave;
            proxy.OnControlInput(ref again);
            int frames = 0;
            while (renderCamera.gameObject.active && frames < 40)
            {
                EngineHost.StepFrames(1);
                ++frames;
            }
            Assert.AreEqual(15, frames, "0.5 s of 1/30 s frames");
            // a tap that ends on its control keeps the camera on; one that ends off it does not
            proxy.KeepCameraOn();
            Assert.IsFalse(proxy.cameraOnDemand);
            proxy.cameraOnDemand = true;
            POINTER_INFO tap = OnQuad(proxy, new Vector2(0.5f, 0.25f), PointerEventKind.Tap);
            tap.target = button;
            proxy.OnControlInput(ref tap);
            Assert.IsFalse(proxy.SwitchOffPending);
            proxy.switchOffDelay = 0;
            tap = OnQuad(proxy, new Vector2(0.1f, 0.9f), PointerEventKind.Tap);
            tap.target = button;
            proxy.OnControlInput(ref tap);
            Assert.IsTrue(proxy.SwitchOffPending);
            EngineHost.StepFrames(1);
            Assert.IsFalse(renderCamera.gameObject.active, "one frame without a delay, at its end");
            // waking an idle camera lets it render for the delay
            Assert.IsFalse(renderCamera.gameObject.active);
            proxy.WakeCamera();
            Assert.IsTrue(renderCamera.gameObject.active);
            EngineHost.StepFrames(2);
            Assert.IsFalse(renderCamera.gameObject.active);
        }

        [Test]
        public void RegisteringTwiceLeavesOneHandlerAndOneHookPerControl()
        {
            UIPushButton button;
            GameObject root = Root(out button);
            UIPushButton hidden = ButtonScene.Button("inactive rendered button", 104, 2);
            hidden.transform.parent = root.transform;
            hidden.gameObject.active = false;
            UIRenderTextureProxy proxy = Proxy(root, null);
            Assert.AreEqual(2, proxy.RegisteredControls.Count, "inactive ones included");
            proxy.RefreshControls();
            proxy.RefreshControls();
            Assert.AreEqual(2, proxy.RegisteredControls.Count);
            Assert.AreEqual(1, InputHandlers(button));
            Assert.AreEqual(1, Count(button.GetDragDropHook()));
            proxy.RemoveControl(button);
            Assert.AreEqual(0, InputHandlers(button));
            proxy.AddControl(button);
            Assert.AreEqual(1, InputHandlers(button));
            Assert.AreEqual(1, Count(button.GetDragDropHook()), "AddControl adds the input handler only");
            proxy.ControlRoot = null;
            Assert.AreEqual(0, proxy.RegisteredControls.Count);
            Assert.AreEqual(0, InputHandlers(button));
            Assert.AreEqual(0, Count(button.GetDragDropHook()));
        }

        [Test]
        public void WithoutAColliderTheProxyNamesItselfInAnError()
        {
            GameObject bare = new GameObject("bare proxy");
            bare.AddComponent<UIRenderTextureProxy>();
            made.Add(bare);
            StringAssert.Contains(ToolkitLiterals.TextureProxy.NoCollider + "bare proxy", EngineHost.ReadLog());
        }

        [Test]
        public void AFingerTapsTheQuadAndTheButtonBehindItFires()
        {
            manager = UIScene.Manager(PointerInputMode.TouchOnly, uiCamera);
            UIPushButton button;
            UIRenderTextureProxy proxy = Proxy(Root(out button), x => x.cameraOnDemand = true);
            List<POINTER_INFO> seen = new List<POINTER_INFO>();
            button.AddInputHandler(delegate(ref POINTER_INFO p) { seen.Add(p); });
            int fired = 0;
            button.AddChangeHandler(delegate(IUIObject o) { ++fired; });
            EngineHost.StepFrames(2);
            Assert.IsFalse(renderCamera.gameObject.active);
            // the quad's point (0, -0.5) is the texture coordinate (0.5, 0.25): points (160, 264)
            UIScene.Play("0 0 began 160 264; 3 0 ended 160 264 1", 6);
            Assert.AreEqual(1, fired);
            Assert.Greater(seen.Count, 1);
            foreach (POINTER_INFO p in seen)
            {
                Assert.AreSame(renderCamera, p.camera, p.eventKind.ToString());
                Assert.Less(Vector3.Distance(new Vector3(512, 128, 0), p.screenPos), 0.01f,
                            "the hit's texture coordinate");
                Assert.AreSame(button.collider, p.hit.collider);
            }
            Assert.AreEqual(PointerEventKind.Tap, seen[seen.Count - 1].eventKind);
            Assert.IsTrue(renderCamera.gameObject.active, "the tap ended on its control");
            Assert.IsTrue(proxy.RegisteredControls.Contains(button));
        }
    }
}
