// A game scene on the whole engine: the stored fields of a script as written, the player loop's
// callbacks over 60 frames of the manual clock, a touch on the lit mesh seen by Input.touches and
// by a physics ray, the rendered frame, a level load that keeps one object and a background load
// that ends in the next frame. The same tests run on korva-mkdata's bundle (korva-testhost
// --bundle) and on the empty level of --no-bundle, where EngineScene builds the scene through the
// script API.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Engine
{
    [TestFixture]
    public class EngineSceneTests
    {
        EngineScene scene;

        [TestFixtureSetUp]
        public void LoadScene()
        {
            scene = EngineHost.hasBundle ? EngineScene.Find() : EngineScene.Build();
            EngineHost.StepFrames(1);  // the behaviours' Start
        }

        [Test]
        public void A_TheSceneHoldsItsCamerasBodyTextAndSound()
        {
            Assert.IsFalse(scene.mainCamera.orthographic);
            Assert.IsTrue(scene.overlayCamera.orthographic);
            Assert.AreEqual(5.0f, scene.overlayCamera.orthographicSize);
            Assert.IsTrue(scene.cube.rigidbody.isKinematic);
            Assert.AreEqual(new Vector3(1, 1, 1), scene.cube.GetComponent<BoxCollider>().size);
            Assert.IsNotNull(GameObject.Find("Score").guiText);
            AudioSource source = GameObject.Find("Speaker").audio;
            Assert.IsNotNull(source);
            if (EngineHost.hasBundle) Assert.AreEqual("Beep", source.clip.name);
        }

        [Test]
        public void A_ScriptFieldsHoldTheirWrittenValues()
        {
            SceneProbe probe = scene.probe;
            Assert.AreEqual(42, probe.count);
            Assert.AreEqual(2.5f, probe.speed);
            Assert.IsTrue(probe.armed);
            Assert.AreEqual("Squad Leader", probe.title);
            Assert.AreEqual(ProbeMode.Attack, probe.mode);
            Assert.AreEqual(new Vector3(1, -2, 3.5f), probe.offset);
            Assert.AreEqual(new Color(1, 0.5f, 0.25f, 1), probe.tint);
            Assert.AreSame(scene.cube, probe.target);
            Assert.AreSame(scene.cube.GetComponent<BoxCollider>(), probe.targetCollider);
            Assert.AreSame(scene.cube.renderer.sharedMaterial, probe.targetMaterial);
            Assert.IsNotNull(probe.targetMaterial.mainTexture);
            Assert.AreEqual(new[] { 1, 2, 3 }, probe.levels);
            Assert.AreEqual(new[] { "alpha", "", "gamma" }, probe.names);
            Assert.AreEqual(new[] { Vector3.zero, new Vector3(0, 0, 5) }, probe.path);
            Assert.AreEqual(2, probe.group.Length);
            Assert.AreSame(scene.cube, probe.group[0]);
            Assert.AreSame(scene.mainCamera.gameObject, probe.group[1]);
            Assert.AreEqual(new List<float> { 0.25f, 0.75f }, probe.weights);
            Assert.AreEqual(new List<Color> { Color.red, Color.blue }, probe.palette);
            Assert.AreEqual(1, probe.materials.Count);
            Assert.AreSame(probe.targetMaterial, probe.materials[0]);
            Assert.AreEqual(new List<ProbeMode> { ProbeMode.Patrol, ProbeMode.Idle }, probe.modes);
        }

        [Test]
        public void B_SixtyFramesRunEveryCallbackOnTheManualClock()
        {
            SceneProbe probe = scene.probe;
            Assert.AreEqual(1, probe.awakeCalls);
            Assert.AreEqual(1, probe.startCalls);
            int updates = probe.updateCalls, fixedUpdates = probe.fixedUpdateCalls;
            int steps = probe.coroutineSteps, frames = Time.frameCount;
            float time = Time.time;
            EngineHost.StepFrames(60);
            Assert.AreEqual(frames + 60, Time.frameCount);
            Assert.AreEqual(2.0f, Time.time - time, 1e-4f);  // 60 frames of 1/30 s
            Assert.AreEqual(updates + 60, probe.updateCalls);
            Assert.AreEqual(steps + 60, probe.coroutineSteps);
            Assert.AreEqual(fixedUpdates + 100, probe.fixedUpdateCalls);  // 2 s of 0.02 s steps
            Assert.AreEqual(1, probe.awakeCalls);
            Assert.AreEqual(1, probe.startCalls);
        }

        [Test]
        public void C_ATouchOnTheMeshReachesInputAndAPhysicsRay()
        {
            Vector3 screen = scene.mainCamera.WorldToScreenPoint(scene.cube.transform.position);
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(screen.x, screen.y));
            EngineHost.StepFrames(1);
            Assert.AreEqual(1, Input.touchCount);
            Touch touch = Input.touches[0];
            Assert.AreEqual(TouchPhase.Began, touch.phase);
            Assert.AreEqual(1, touch.tapCount);
            Assert.AreEqual(screen.x, touch.position.x, 1.0f);
            Assert.AreEqual(screen.y, touch.position.y, 1.0f);

            RaycastHit hit;
            Ray ray = scene.mainCamera.ScreenPointToRay(new Vector3(touch.position.x, touch.position.y, 0));
            Assert.IsTrue(Physics.Raycast(ray.origin, ray.direction, out hit, 100.0f));
            Assert.AreSame(scene.cube.GetComponent<BoxCollider>(), hit.collider);

            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(screen.x, screen.y));
            EngineHost.StepFrames(1);
            Assert.AreEqual(TouchPhase.Ended, Input.touches[0].phase);
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, Input.touchCount);
            Assert.Throws<System.ArgumentException>(
                () => EngineHost.Touch(0, TouchPhase.Moved, Vector2.zero));
        }

        [Test]
        public void D_TheCapturedFrameShowsTheLitMesh()
        {
            EngineHost.StepFrames(1);
            string path = System.IO.Path.GetTempFileName();
            try
            {
                Assert.IsTrue(EngineHost.CaptureFrame(path));
                Vector3 screen = scene.mainCamera.WorldToScreenPoint(scene.cube.transform.position);
                Color32 mesh = EngineHost.PixelOfPng(path, (int)screen.x, (int)screen.y);
                Color32 corner = EngineHost.PixelOfPng(path, 4, 4);
                // The background in the corner; the orange mesh lit by the sun in the middle.
                Assert.Less(System.Math.Abs(corner.b - 77), 6, "background " + corner);
                Assert.Greater(mesh.r, mesh.b + 60, "mesh " + mesh);
                Assert.Greater(mesh.r, 120, "mesh " + mesh);
            }
            finally
            {
                System.IO.File.Delete(path);
            }
        }

        [Test]
        public void E_SensorKeyboardTimeScaleAndSeedsReachTheScripts()
        {
            EngineHost.Accelerate(new Vector3(0.25f, -1, 0.5f));
            EngineHost.StepFrames(1);
            Assert.AreEqual(new Vector3(0.25f, -1, 0.5f), Input.acceleration);

            EngineHost.SetTimeScale(0.5f);
            float time = Time.time;
            EngineHost.StepFrames(3);
            Assert.AreEqual(0.05f, Time.time - time, 1e-4f);  // 3 frames of 1/30 s at half speed
            EngineHost.SetTimeScale(1);

            TouchScreenKeyboard keyboard =
                TouchScreenKeyboard.Open("", TouchScreenKeyboardType.Default, false, false, false);
            EngineHost.TypeKeyboardText("Squad 7");
            EngineHost.StepFrames(1);
            Assert.AreEqual("Squad 7", keyboard.text);

            EngineHost.Seed(7);
            float first = Random.value;
            int second = Random.Range(0, 1000);
            EngineHost.Seed(7);
            Assert.AreEqual(first, Random.value);
            Assert.AreEqual(second, Random.Range(0, 1000));
        }

        [Test]
        public void Z_ALevelLoadedByNameKeepsOnlyTheSurvivor()
        {
            Object.DontDestroyOnLoad(scene.probe.gameObject);
            EngineHost.ClearLog();
            Assert.IsTrue(EngineHost.LoadLevel("Level1"));
            StringAssert.Contains("Loaded level 1 \"Level1\"", EngineHost.ReadLog());
            EngineHost.StepFrames(1);
            Assert.AreEqual(1, Application.loadedLevel);
            Assert.IsTrue(scene.probe != null);
            Assert.IsNotNull(GameObject.Find("Probe"));
            Assert.IsTrue(scene.cube == null);
            Assert.IsTrue(scene.mainCamera == null);
            Assert.IsNull(GameObject.Find("Lit Cube"));
            Assert.IsFalse(EngineHost.LoadLevel("No Such Level"));
            StringAssert.Contains("No Such Level", EngineHost.ReadLog());
        }

        // A script's background load ends in the next frame the host steps, however long the
        // loading thread takes: a load landing a frame later in one run than in another would
        // shift every later frame of a seeded play.
        [Test]
        public void Z_ThenABackgroundLoadEndsInTheNextFrame()
        {
            for (int run = 0; run < 3; run++)
            {
                EngineHost.ClearLog();
                AsyncOperation load = Application.LoadLevelAsync(1);
                int frame = Time.frameCount;
                EngineHost.StepFrames(1);
                Assert.IsTrue(load.isDone, "run " + run);
                StringAssert.Contains("Loaded level 1 \"Level1\" at frame " + (frame + 1), EngineHost.ReadLog());
            }
        }
    }
}
