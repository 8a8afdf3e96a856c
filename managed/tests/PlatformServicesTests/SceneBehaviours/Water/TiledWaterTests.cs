// The tiled water: ten patches in view cost one mirror render per viewing camera and frame, the
// mirror camera's name, target and settings, the material control's level of detail, keywords and
// depth flags, the light direction, the keyword switches, and the patches' lookups.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Water
{
    // A reflection that excludes a layer name the engine does not know.
    public class UnknownLayerReflection : SharedPlanarReflection
    {
        protected override string ExcludedLayerName
        {
            get { return "No Such Layer"; }
        }
    }

    [TestFixture]
    public class TiledWaterTests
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
            foreach (GameObject mirror in WaterRig.Named("Lake"))
                Object.DestroyImmediate(mirror);
        }

        // The water object (no renderer of its own) with its controls and ten patch children.
        GameObject Lake(System.Type reflectionType, Material material, int patches)
        {
            GameObject lake = new GameObject("Lake");
            rig.Keep(lake);
            var control = (WaterMaterialControl)lake.AddComponent(typeof(WaterMaterialControl));
            control.waterMaterial = material;
            var reflection = (SharedPlanarReflection)lake.AddComponent(reflectionType);
            reflection.reflectionLayers = -1;
            for (int i = 0; i < patches; i++)
            {
                GameObject patch = rig.Water("Patch " + i, material);
                patch.transform.parent = lake.transform;
                patch.transform.localPosition = new Vector3((i % 5) - 2, 0, i / 5);
                patch.transform.localScale = new Vector3(0.1f, 1, 0.1f);
                patch.AddComponent(typeof(WaterPatch));
            }
            return lake;
        }

        [Test]
        public void TenPatchesCostOneMirrorRenderPerCameraAndFrame()
        {
            Lake(typeof(SharedPlanarReflection), rig.shelf.reflective, 10);
            rig.Frame();
            GameObject mirrorObject = GameObject.Find("Lake" + SharedPlanarReflection.MirrorNameJoin + "Main Camera");
            Assert.IsNotNull(mirrorObject, "the mirror camera is named after the water and the first camera");
            Camera mirror = mirrorObject.camera;
            Assert.IsFalse(mirror.enabled);
            CollectionAssert.AreEqual(new[] { 32, 24 },
                                      new[] { EngineHost.RenderTextureFacts(mirror.targetTexture)[0],
                                              EngineHost.RenderTextureFacts(mirror.targetTexture)[1] });
            RenderTexture depth24 = new RenderTexture(8, 8, 24);
            rig.Keep(depth24);
            Assert.AreEqual(EngineHost.RenderTextureFacts(depth24)[2],
                            EngineHost.RenderTextureFacts(mirror.targetTexture)[2]);
            Assert.AreEqual(4, EngineHost.HideFlagsOf(mirror.targetTexture));
            Assert.AreEqual(~(1 << 4), EngineHost.CullingMaskOf(mirror));
            Assert.AreSame(mirror.targetTexture, rig.shelf.reflective.GetTexture(PlanarMirror.ReflectionMap));
            RenderTexture target = mirror.targetTexture;

            var counter = (RenderCounter)mirrorObject.AddComponent(typeof(RenderCounter));
            rig.Frame();
            Assert.AreEqual(1, counter.renders, "one render for ten patches");
            rig.Frame();
            Assert.AreEqual(2, counter.renders, "one more the next frame");

            Camera second = rig.SecondCamera();
            rig.Frame();
            Assert.AreEqual(4, counter.renders, "the second camera renders the same mirror again");
            Assert.AreSame(mirror,
                           GameObject.Find("Lake" + SharedPlanarReflection.MirrorNameJoin + "Main Camera").camera);
            Assert.AreSame(target, mirror.targetTexture, "the first camera's target stays");
            Assert.IsNull(GameObject.Find("Lake" + SharedPlanarReflection.MirrorNameJoin + second.gameObject.name));
        }

        // The mirror object is one the scene already holds under the mirror's name (reused, its
        // camera added): over a material without the reflection property it renders nothing.
        [Test]
        public void AMaterialWithoutTheReflectionPropertyRendersNoReflection()
        {
            GameObject existing = new GameObject("Lake" + SharedPlanarReflection.MirrorNameJoin + "Main Camera");
            var counter = (RenderCounter)existing.AddComponent(typeof(RenderCounter));
            Lake(typeof(SharedPlanarReflection), rig.shelf.plain, 2);
            rig.Frame();
            Assert.IsNotNull(existing.camera, "the object of the mirror's name is the mirror camera");
            Assert.IsNotNull(existing.camera.targetTexture);
            Assert.AreEqual(0, counter.renders);
        }

        [Test]
        public void AnUnknownWaterLayerClearsBit31()
        {
            Lake(typeof(UnknownLayerReflection), rig.shelf.reflective, 1);
            rig.Frame();
            Camera mirror = GameObject.Find("Lake" + SharedPlanarReflection.MirrorNameJoin + "Main Camera").camera;
            Assert.AreEqual(int.MaxValue, EngineHost.CullingMaskOf(mirror));
        }

        [TestCase(WaterQualityLevel.LowQuality, 201)]
        [TestCase(WaterQualityLevel.MediumQuality, 301)]
        [TestCase(WaterQualityLevel.HighQuality, 501)]
        public void QualityCapsTheShaderLevelOfDetail(WaterQualityLevel quality, int lod)
        {
            GameObject lake = Lake(typeof(SharedPlanarReflection), rig.shelf.reflective, 1);
            ((WaterMaterialControl)lake.GetComponent(typeof(WaterMaterialControl))).quality = quality;
            rig.Frame();
            Assert.AreEqual(lod, EngineHost.ShaderLodOf(rig.shelf.reflective.shader));
            rig.shelf.reflective.shader.maximumLOD = -1;
        }

        [Test]
        public void DepthEffectsSwitchKeywordsAndAskTheCamerasForDepth()
        {
            GameObject lake = Lake(typeof(SharedPlanarReflection), rig.shelf.reflective, 2);
            var control = (WaterMaterialControl)lake.GetComponent(typeof(WaterMaterialControl));
            Camera second = rig.SecondCamera();
            rig.Frame();
            Assert.IsTrue(EngineHost.GlobalKeywordOn(PlanarMirror.DepthOnKeyword));
            Assert.IsFalse(EngineHost.GlobalKeywordOn(PlanarMirror.DepthOffKeyword));
            Assert.AreEqual(1, rig.camera.depthTextureMode & 1, "the main camera");
            Assert.AreEqual(1, second.depthTextureMode & 1, "a camera that drew a patch");

            rig.camera.depthTextureMode = 0;
            second.depthTextureMode = 0;
            control.useDepthEffects = false;
            rig.Frame();
            Assert.IsFalse(EngineHost.GlobalKeywordOn(PlanarMirror.DepthOnKeyword));
            Assert.IsTrue(EngineHost.GlobalKeywordOn(PlanarMirror.DepthOffKeyword));
            Assert.AreEqual(0, rig.camera.depthTextureMode);
            Assert.AreEqual(0, second.depthTextureMode);
        }

        [Test]
        public void TheLightDirectionAndTheKeywordSwitches()
        {
            GameObject lake = Lake(typeof(SharedPlanarReflection), rig.shelf.reflective, 1);
            GameObject sun = new GameObject("Sun");
            rig.Keep(sun);
            sun.transform.eulerAngles = new Vector3(40, 70, 0);
            var light = (WaterLightDirection)lake.AddComponent(typeof(WaterLightDirection));
            light.lightSource = sun.transform;
            rig.Frame();
            Vector3 forward = sun.transform.forward;
            Vector4 written = rig.shelf.reflective.GetVector(PlanarMirror.LightDirectionWorld);
            Assert.AreEqual(forward.x, written.x, 1e-5f);
            Assert.AreEqual(forward.y, written.y, 1e-5f);
            Assert.AreEqual(forward.z, written.z, 1e-5f);
            Assert.AreEqual(0f, written.w);

            Assert.IsTrue(EngineHost.GlobalKeywordOn(PlanarMirror.ReflectiveKeyword));
            Assert.IsFalse(EngineHost.GlobalKeywordOn(PlanarMirror.PlainKeyword));
            var reflection = (Behaviour)lake.GetComponent(typeof(SharedPlanarReflection));
            reflection.enabled = false;
            Assert.IsTrue(EngineHost.GlobalKeywordOn(PlanarMirror.PlainKeyword));
            Assert.IsFalse(EngineHost.GlobalKeywordOn(PlanarMirror.ReflectiveKeyword));
            reflection.enabled = true;
            Assert.IsTrue(EngineHost.GlobalKeywordOn(PlanarMirror.ReflectiveKeyword));

            foreach (System.Type type in new[] { typeof(WaterFeatureSwitch), typeof(WaterFeatureSwitchVariant) })
            {
                var feature = (Behaviour)lake.AddComponent(type);
                Assert.IsTrue(EngineHost.GlobalKeywordOn(PlanarMirror.FeatureOnKeyword), type.Name);
                Assert.IsFalse(EngineHost.GlobalKeywordOn(PlanarMirror.FeatureOffKeyword), type.Name);
                feature.enabled = false;
                Assert.IsFalse(EngineHost.GlobalKeywordOn(PlanarMirror.FeatureOnKeyword), type.Name);
                Assert.IsTrue(EngineHost.GlobalKeywordOn(PlanarMirror.FeatureOffKeyword), type.Name);
                Object.DestroyImmediate(feature);
            }
        }

        [Test]
        public void APatchWithoutAParentFindsItsComponentsOnItself()
        {
            GameObject alone = rig.Water("Lone Patch", rig.shelf.reflective);
            var control = (WaterMaterialControl)alone.AddComponent(typeof(WaterMaterialControl));
            control.waterMaterial = rig.shelf.reflective;
            var reflection = (SharedPlanarReflection)alone.AddComponent(typeof(SharedPlanarReflection));
            var patch = (WaterPatch)alone.AddComponent(typeof(WaterPatch));
            rig.Frame();
            Assert.AreSame(reflection, patch.sharedReflection);
            Assert.AreSame(control, patch.waterControl);
            GameObject mirror = GameObject.Find("Lone Patch" + SharedPlanarReflection.MirrorNameJoin + "Main Camera");
            Assert.IsNotNull(mirror);
            rig.Keep(mirror);
        }
    }
}
