// The planar water surface on the scene camera: the modes its material allows, the targets and
// auxiliary cameras it makes and keeps, the auxiliary renders' settings, the reflection against a
// camera mirrored in the plane, the refraction's clipping, the waves, and a failure inside the
// auxiliary renders.
using System.Collections;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Water
{
    [TestFixture]
    public class PlanarWaterTests
    {
        WaterRig rig;

        [SetUp]
        public void MakeRig()
        {
            rig = new WaterRig();
        }

        [TearDown]
        public void DropRig()
        {
            rig.Dispose();
        }

        PlanarWaterSurface Surface(Material material)
        {
            GameObject water = rig.Water("Pool", material);
            return (PlanarWaterSurface)water.AddComponent(typeof(PlanarWaterSurface));
        }

        static string AuxiliaryName(string prefix, PlanarWaterSurface surface, Camera viewing)
        {
            return prefix + surface.GetInstanceID() + PlanarWaterSurface.CameraNameJoin + viewing.GetInstanceID();
        }

        static Camera Auxiliary(string prefix, PlanarWaterSurface surface, Camera viewing)
        {
            GameObject holder = GameObject.Find(AuxiliaryName(prefix, surface, viewing));
            return holder ? holder.camera : null;
        }

        static RenderTexture Target(PlanarWaterSurface surface, string field)
        {
            return (RenderTexture)typeof(PlanarWaterSurface)
                .GetField(field, System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic)
                .GetValue(surface);
        }

        static void AssertKeywords(bool plain, bool reflective, bool refractive)
        {
            Assert.AreEqual(plain, EngineHost.GlobalKeywordOn(PlanarMirror.PlainKeyword), "plain keyword");
            Assert.AreEqual(reflective, EngineHost.GlobalKeywordOn(PlanarMirror.ReflectiveKeyword),
                            "reflective keyword");
            Assert.AreEqual(refractive, EngineHost.GlobalKeywordOn(PlanarMirror.RefractiveKeyword),
                            "refractive keyword");
        }

        [Test]
        public void TheMaterialTagDecidesTheMode()
        {
            PlanarWaterSurface full = Surface(rig.shelf.water);
            rig.Frame();
            Assert.AreEqual(WaterSurfaceMode.ReflectionAndRefraction, full.DetectSupportedMode());
            Assert.IsNotNull(Auxiliary(PlanarWaterSurface.ReflectionCameraPrefix, full, rig.camera));
            Assert.IsNotNull(Auxiliary(PlanarWaterSurface.RefractionCameraPrefix, full, rig.camera));
            AssertKeywords(false, false, true);
            Object.DestroyImmediate(full.gameObject);

            PlanarWaterSurface reflective = Surface(rig.shelf.reflective);
            rig.Frame();
            Assert.AreEqual(WaterSurfaceMode.ReflectionOnly, reflective.DetectSupportedMode());
            Assert.AreEqual(WaterSurfaceMode.ReflectionOnly, reflective.EffectiveMode());
            Assert.IsNotNull(Auxiliary(PlanarWaterSurface.ReflectionCameraPrefix, reflective, rig.camera));
            Assert.IsNull(Auxiliary(PlanarWaterSurface.RefractionCameraPrefix, reflective, rig.camera));
            Assert.IsNull(Target(reflective, "refractionTarget"));
            AssertKeywords(false, true, false);
            Object.DestroyImmediate(reflective.gameObject);

            PlanarWaterSurface plain = Surface(rig.shelf.plain);
            rig.Frame();
            Assert.AreEqual(WaterSurfaceMode.PlainSurface, plain.DetectSupportedMode());
            Assert.IsNull(Auxiliary(PlanarWaterSurface.ReflectionCameraPrefix, plain, rig.camera));
            Assert.IsNull(Target(plain, "reflectionTarget"));
            AssertKeywords(true, false, false);
        }

        [Test]
        public void TargetsAndCamerasAreMadeOnceAndRemadeOnASizeChange()
        {
            PlanarWaterSurface surface = Surface(rig.shelf.water);
            rig.Frame();
            RenderTexture reflection = Target(surface, "reflectionTarget"),
                          refraction = Target(surface, "refractionTarget");
            RenderTexture sixteenBits = new RenderTexture(8, 8, 16);
            rig.Keep(sixteenBits);
            int depth16 = EngineHost.RenderTextureFacts(sixteenBits)[2];
            foreach (RenderTexture t in new[] { reflection, refraction })
            {
                CollectionAssert.AreEqual(new[] { 256, 256, depth16, 1 }, EngineHost.RenderTextureFacts(t));
                Assert.AreEqual(4, EngineHost.HideFlagsOf(t));
            }
            Assert.AreEqual(PlanarWaterSurface.ReflectionTargetPrefix + surface.GetInstanceID(), reflection.name);
            Assert.AreEqual(PlanarWaterSurface.RefractionTargetPrefix + surface.GetInstanceID(), refraction.name);
            Assert.AreSame(reflection, rig.shelf.water.GetTexture(PlanarMirror.ReflectionMap));
            Assert.AreSame(refraction, rig.shelf.water.GetTexture(PlanarMirror.RefractionMap));
            Camera mirror = Auxiliary(PlanarWaterSurface.ReflectionCameraPrefix, surface, rig.camera);
            foreach (Camera aux in new[] { mirror,
                                           Auxiliary(PlanarWaterSurface.RefractionCameraPrefix, surface, rig.camera) })
            {
                Assert.IsFalse(aux.enabled);
                Assert.AreEqual(13, EngineHost.HideFlagsOf(aux.gameObject));
                Assert.IsNotNull(aux.GetComponent(typeof(Skybox)));
                Assert.IsNotNull(aux.GetComponent(PlanarWaterSurface.AuxiliaryComponentClass));
                Assert.AreEqual(~(1 << 4), EngineHost.CullingMaskOf(aux), "every layer but the water's");
                Assert.AreEqual(rig.camera.fieldOfView, aux.fieldOfView);
                Assert.AreEqual(rig.camera.farClipPlane, aux.farClipPlane);
            }
            // Pitched 15 degrees down: the reflection is pitched 15 up.
            Assert.AreEqual(360 - 15, mirror.transform.eulerAngles.x, 0.01f);
            rig.Frame();
            Assert.AreSame(reflection, Target(surface, "reflectionTarget"), "made once");

            surface.targetSize = 512;
            rig.Frame();
            Assert.IsFalse(reflection);
            Assert.IsFalse(refraction);
            Assert.AreEqual(512, Target(surface, "reflectionTarget").width);
            Assert.AreEqual(512, Target(surface, "refractionTarget").width);
            Assert.AreSame(mirror, Auxiliary(PlanarWaterSurface.ReflectionCameraPrefix, surface, rig.camera),
                           "the cameras stay");

            Camera second = rig.SecondCamera();
            rig.Frame();
            Camera secondMirror = Auxiliary(PlanarWaterSurface.ReflectionCameraPrefix, surface, second);
            Assert.IsNotNull(secondMirror);
            Assert.AreNotSame(mirror, secondMirror);
            Assert.IsNotNull(Auxiliary(PlanarWaterSurface.RefractionCameraPrefix, surface, second));

            // One destroyed from outside is made again.
            Object.DestroyImmediate(mirror.gameObject);
            rig.Frame();
            Assert.IsNotNull(Auxiliary(PlanarWaterSurface.ReflectionCameraPrefix, surface, rig.camera));

            surface.enabled = false;
            Assert.IsNull(Target(surface, "reflectionTarget"));
            Assert.IsNull(Auxiliary(PlanarWaterSurface.ReflectionCameraPrefix, surface, rig.camera));
            Assert.IsNull(Auxiliary(PlanarWaterSurface.RefractionCameraPrefix, surface, second));
            surface.enabled = true;
            rig.Frame();
            Assert.IsNotNull(Target(surface, "reflectionTarget"));
            Assert.IsNotNull(Auxiliary(PlanarWaterSurface.ReflectionCameraPrefix, surface, rig.camera));
        }

        // The auxiliary renders switch pixel lights off and the camera's own render has them back;
        // only the reflection render reverses the winding.
        [Test]
        public void PixelLightsAreOffOnlyDuringTheAuxiliaryRenders()
        {
            PlanarWaterSurface surface = Surface(rig.shelf.water);
            QualitySettings.pixelLightCount = 3;
            rig.Frame();
            Camera mirror = Auxiliary(PlanarWaterSurface.ReflectionCameraPrefix, surface, rig.camera);
            Camera refraction = Auxiliary(PlanarWaterSurface.RefractionCameraPrefix, surface, rig.camera);
            var seen = (RenderSettingsProbe)mirror.gameObject.AddComponent(typeof(RenderSettingsProbe));
            var seenRefraction = (RenderSettingsProbe)refraction.gameObject.AddComponent(typeof(RenderSettingsProbe));
            rig.Frame();
            Assert.AreEqual(0, seen.pixelLights);
            Assert.AreEqual(0, seenRefraction.pixelLights);
            Assert.AreEqual(1, seen.renders);
            Assert.AreEqual(1, seenRefraction.renders);
            Assert.AreEqual(3, QualitySettings.pixelLightCount);
            surface.suppressPixelLights = false;
            rig.Frame();
            Assert.AreEqual(3, seen.pixelLights);
        }

        // Two surfaces in view: each renders its own cameras, never from inside the other's.
        [Test]
        public void TwoSurfacesNeverRenderIntoEachOther()
        {
            PlanarWaterSurface first = Surface(rig.shelf.water);
            GameObject otherWater = rig.Water("Other Pool", rig.shelf.reflective);
            otherWater.transform.position = new Vector3(3, 0.2f, 2);
            var second = (PlanarWaterSurface)otherWater.AddComponent(typeof(PlanarWaterSurface));
            rig.Frame();
            Camera a = Auxiliary(PlanarWaterSurface.ReflectionCameraPrefix, first, rig.camera);
            Camera b = Auxiliary(PlanarWaterSurface.ReflectionCameraPrefix, second, rig.camera);
            Assert.IsNotNull(a);
            Assert.IsNotNull(b);
            Assert.AreNotSame(a.targetTexture, b.targetTexture);
            var countA = (RenderCounter)a.gameObject.AddComponent(typeof(RenderCounter));
            var countB = (RenderCounter)b.gameObject.AddComponent(typeof(RenderCounter));
            rig.Frame();
            Assert.AreEqual(1, countA.renders);
            Assert.AreEqual(1, countB.renders);
            // Neither surface made cameras for the other's auxiliary cameras.
            Assert.IsNull(Auxiliary(PlanarWaterSurface.ReflectionCameraPrefix, first, b));
            Assert.IsNull(Auxiliary(PlanarWaterSurface.ReflectionCameraPrefix, second, a));
        }

        // A failure inside the auxiliary renders (the viewing camera clears with its skybox and the
        // reflection camera's Skybox was destroyed from outside) leaves no flag, light count or
        // winding behind: the next frame's reflections render again.
        [Test]
        public void AFailureInsideTheAuxiliaryRendersLeavesNothingSwitched()
        {
            PlanarWaterSurface surface = Surface(rig.shelf.water);
            rig.Frame();
            Camera mirror = Auxiliary(PlanarWaterSurface.ReflectionCameraPrefix, surface, rig.camera);
            Object.DestroyImmediate(mirror.GetComponent(typeof(Skybox)));
            QualitySettings.pixelLightCount = 2;
            int clear = rig.camera.clearFlags;
            rig.camera.clearFlags = 1;
            try
            {
                rig.Frame();
            }
            finally
            {
                rig.camera.clearFlags = clear;
            }
            Assert.AreEqual(2, QualitySettings.pixelLightCount);
            Object.DestroyImmediate(mirror.gameObject);
            rig.Frame();
            Camera again = Auxiliary(PlanarWaterSurface.ReflectionCameraPrefix, surface, rig.camera);
            Assert.IsNotNull(again, "reflections render again after the failure");
            var count = (RenderCounter)again.gameObject.AddComponent(typeof(RenderCounter));
            rig.Frame();
            Assert.AreEqual(1, count.renders);
        }

        [Test]
        public void WavesScrollWithinTheirRanges()
        {
            PlanarWaterSurface surface = Surface(rig.shelf.water);
            EngineHost.StepFrames(40);
            Material m = rig.shelf.water;
            Vector4 v = m.GetVector(PlanarMirror.WaveVelocity);
            float s = m.GetFloat(PlanarMirror.WaveScaleFactor);
            double t = Time.timeSinceLevelLoad / 20.0;
            Vector4 w = new Vector4(s, s, 0.4f * s, 0.45f * s);
            Vector4 phase = m.GetVector(PlanarMirror.WavePhase);
            for (int i = 0; i < 4; i++)
            {
                Assert.AreEqual((float)System.Math.IEEERemainder(v[i] * w[i] * t, 1), phase[i], 1e-5f, "phase " + i);
                Assert.LessOrEqual(System.Math.Abs(phase[i]), 0.5f);
                Assert.AreEqual(w[i], m.GetVector(PlanarMirror.WaveScales)[i], 1e-6f);
            }
            Vector3 b = surface.renderer.bounds.size;
            float[] a = EngineHost.MaterialMatrix(m, PlanarMirror.WaveUvMatrixA);
            Assert.AreEqual(b.x * w.x, a[0], 1e-4f);
            Assert.AreEqual(b.z * w.y, a[5], 1e-4f);
            Assert.AreEqual(phase.x, a[12], 1e-6f);
            Assert.AreEqual(phase.y, a[13], 1e-6f);
            float[] bm = EngineHost.MaterialMatrix(m, PlanarMirror.WaveUvMatrixB);
            Assert.AreEqual(b.x * w.z, bm[0], 1e-4f);
            Assert.AreEqual(phase.w, bm[13], 1e-6f);

            Object.DestroyImmediate(surface);
            rig.Water("Scrolled", rig.shelf.water).AddComponent(typeof(WaveScroller));
            EngineHost.StepFrames(3);
            float ts = Time.timeSinceLevelLoad / 20.0f;
            Vector4 scrolled = m.GetVector(PlanarMirror.WavePhase);
            for (int i = 0; i < 4; i++)
            {
                float x = v[i] * (ts * s);
                Assert.AreEqual(x - Mathf.Floor(x / 300) * 300, scrolled[i], 1e-4f, "scrolled phase " + i);
                Assert.GreaterOrEqual(scrolled[i], 0f);
                Assert.Less(scrolled[i], 300f);
            }
            float[] sa = EngineHost.MaterialMatrix(m, PlanarMirror.WaveUvMatrixA),
                    sb = EngineHost.MaterialMatrix(m, PlanarMirror.WaveUvMatrixB);
            Assert.AreEqual(1 / s, sa[0], 1e-5f);
            Assert.AreEqual(0.45f / s, sb[0], 1e-5f);
            Assert.AreEqual(scrolled.z, sb[12], 1e-5f);
        }

        // The reflection target holds what a camera mirrored in the plane sees of the cube above it
        // (the clip plane on the water, without the bias).
        [Test]
        public void TheReflectionIsTheSceneSeenByAMirroredCamera()
        {
            PlanarWaterSurface surface = Surface(rig.shelf.water);
            surface.clipPlaneBias = 0;
            rig.Frame();
            RenderTexture reflection = Target(surface, "reflectionTarget");
            byte[] reflected = EngineHost.TargetPixels(reflection);

            GameObject holder = new GameObject("Mirrored Reference");
            rig.Keep(holder);
            Camera reference = (Camera)holder.AddComponent(typeof(Camera));
            reference.enabled = false;
            reference.clearFlags = rig.camera.clearFlags;
            reference.backgroundColor = rig.camera.backgroundColor;
            reference.nearClipPlane = rig.camera.nearClipPlane;
            reference.farClipPlane = rig.camera.farClipPlane;
            reference.fieldOfView = rig.camera.fieldOfView;
            reference.aspect = rig.camera.aspect;
            RenderTexture referenceTarget = new RenderTexture(256, 256, 16);
            rig.Keep(referenceTarget);
            reference.targetTexture = referenceTarget;
            reference.cullingMask = ~(1 << 4);
            Matrix4x4 mirror = PlanarMirror.MakeReflectionMatrix(new Vector4(0, 1, 0, 0));
            reference.worldToCameraMatrix = rig.camera.worldToCameraMatrix * mirror;
            reference.projectionMatrix = rig.camera.projectionMatrix;
            // The oblique clip keeps what lies below the plane out of the reflection: the
            // reference leaves the lower cube out.
            Renderer lower = GameObject.Find("Lower Cube").renderer;
            lower.enabled = false;
            GL.SetRevertBackfacing(true);
            reference.Render();
            GL.SetRevertBackfacing(false);
            lower.enabled = true;
            byte[] expected = EngineHost.TargetPixels(referenceTarget);
            int worst = 0, red = 0;
            for (int i = 0; i < expected.Length; i++)
            {
                if (i % 4 == 3)
                    continue;
                worst = System.Math.Max(worst, System.Math.Abs(expected[i] - reflected[i]));
                if (i % 4 == 0 && reflected[i] > 200)
                    red++;
            }
            Assert.Greater(red, 100, "the cube is in the reflection");
            Assert.LessOrEqual(worst, 2);
        }

        // The refraction shows what lies below the plane: the green cube, not the red one.
        [Test]
        public void TheRefractionShowsOnlyTheSceneBelowThePlane()
        {
            PlanarWaterSurface surface = Surface(rig.shelf.water);
            rig.Frame();
            byte[] refracted = EngineHost.TargetPixels(Target(surface, "refractionTarget"));
            int red = 0, green = 0;
            for (int i = 0; i < refracted.Length; i += 4)
            {
                if (refracted[i] > 200 && refracted[i + 1] < 50)
                    red++;
                if (refracted[i + 1] > 200 && refracted[i] < 50)
                    green++;
            }
            Assert.AreEqual(0, red, "nothing above the plane");
            Assert.Greater(green, 100, "the cube below");
        }

        // A viewing camera clearing with a skybox it does not have: the auxiliary cameras clear the
        // same way with their skybox off.
        [Test]
        public void ASkyboxClearWithoutASkyboxSwitchesTheAuxiliarySkyboxOff()
        {
            PlanarWaterSurface surface = Surface(rig.shelf.water);
            int clear = rig.camera.clearFlags;
            rig.camera.clearFlags = 1;
            try
            {
                rig.Frame();
            }
            finally
            {
                rig.camera.clearFlags = clear;
            }
            foreach (string prefix in new[] { PlanarWaterSurface.ReflectionCameraPrefix,
                                              PlanarWaterSurface.RefractionCameraPrefix })
            {
                Camera aux = Auxiliary(prefix, surface, rig.camera);
                Assert.AreEqual(1, aux.clearFlags, prefix);
                Assert.IsFalse(((Skybox)aux.GetComponent(typeof(Skybox))).enabled, prefix);
            }
        }

        // The reflective variant draws the reflection target at each water pixel's place on the
        // screen: every pixel the water changed is the target sampled there.
        [Test]
        public void TheWaterShowsItsReflectionWhereItIsDrawn()
        {
            PlanarWaterSurface surface = Surface(rig.shelf.reflective);
            surface.renderer.enabled = false;
            rig.Frame();
            byte[] without = EngineHost.TargetPixels(rig.target);
            surface.renderer.enabled = true;
            rig.Frame();
            byte[] with = EngineHost.TargetPixels(rig.target);
            RenderTexture reflection = Target(surface, "reflectionTarget");
            byte[] mirrored = EngineHost.TargetPixels(reflection);
            int w = rig.target.width, h = rig.target.height, size = reflection.width, changed = 0, worst = 0;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                {
                    int i = (y * w + x) * 4;
                    if (with[i] == without[i] && with[i + 1] == without[i + 1] && with[i + 2] == without[i + 2])
                        continue;
                    changed++;
                    float u = (x + 0.5f) / w * size - 0.5f, v = (y + 0.5f) / h * size - 0.5f;
                    int x0 = (int)Mathf.Floor(u), y0 = (int)Mathf.Floor(v);
                    float fx = u - x0, fy = v - y0;
                    for (int c = 0; c < 3; c++)
                    {
                        System.Func<int, int, float> at = (tx, ty) =>
                            mirrored[(Mathf.Clamp(ty, 0, size - 1) * size + Mathf.Clamp(tx, 0, size - 1)) * 4 + c];
                        float sample = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                                       (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
                        worst = System.Math.Max(worst, (int)System.Math.Abs(with[i + c] - sample + 0.5f));
                    }
                }
            Assert.Greater(changed, 20, "the water covers part of the view");
            Assert.LessOrEqual(worst, 3);
        }
    }

    // What the camera on its object saw of the quality settings as it rendered.
    public class RenderSettingsProbe : MonoBehaviour
    {
        public int pixelLights = -1;
        public int renders;

        void OnPreRender()
        {
            pixelLights = QualitySettings.pixelLightCount;
            renders++;
        }
    }
}
