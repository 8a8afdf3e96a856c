// Real effects on the scene camera's image: pixels against ImageMagick's version of the same
// operation, images an effect must leave unchanged, and the values the effects bake, clamp and
// hand their shaders.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.ImageEffects
{
    [TestFixture]
    public class EffectPixelTests
    {
        const int W = 96, H = 64;
        EffectRig rig;

        [SetUp]
        public void MakeRig()
        {
            rig = EffectRig.Scene(W, H);
        }

        [TearDown]
        public void DropRig()
        {
            rig.Dispose();
        }

        // The camera's own image, without effects.
        byte[] Plain()
        {
            rig.Frame();
            return rig.Pixels();
        }

        T Real<T>() where T : PostEffectBase
        {
            T effect = rig.Add<T>();
            RealShaders.Assign(effect, rig.shelf);
            return effect;
        }

        static void AssertClose(byte[] actual, byte[] reference, int tolerance)
        {
            string where;
            int worst = MagickReference.MaxDifference(actual, reference, W, out where);
            Assert.LessOrEqual(worst, tolerance, where);
        }

        [Test]
        public void TheSceneHasBrightAndDarkParts()
        {
            byte[] plain = Plain();
            int bright = 0, dark = 0;
            for (int i = 0; i < plain.Length; i += 4)
            {
                if (plain[i] > 200)
                    bright++;
                if (plain[i] < 100)
                    dark++;
            }
            Assert.Greater(bright, 50);
            Assert.Greater(dark, 50);
        }

        // Darkening towards the edges by the two strengths, within 2/255 of ImageMagick's -fx.
        [Test]
        public void AspectStrengthMatchesImageMagick()
        {
            byte[] plain = Plain();
            var effect = Real<AspectStrengthEffect>();
            effect.strengthX = 1.0f;
            effect.strengthY = 0.6f;
            rig.Frame();
            float sx = 1.0f * (W / (float)H) * 0.15625f, sy = 0.6f * 0.15625f;
            string fx = string.Format(System.Globalization.CultureInfo.InvariantCulture,
                                      "u*max(0,min(1,1-16*({0}*((i+0.5)/w-0.5)^2+{1}*((j+0.5)/h-0.5)^2)))", sx, sy);
            byte[] reference = MagickReference.Convert(plain, W, H, "-fx", fx);
            AssertClose(rig.Pixels(), reference, 2);
            EffectRig.AssertPoolBalanced();
        }

        // The bright pass alone (pass 0 of its material) is ImageMagick's per-channel threshold.
        [Test]
        public void TheThresholdGlowsBrightPassMatchesImageMagicksThreshold()
        {
            byte[] plain = Plain();
            var effect = Real<ThresholdGlowEffect>();
            rig.Frame();
            EffectRig.AssertPoolBalanced();
            RenderTexture source = new RenderTexture(W, H, 0);
            RenderTexture bright = new RenderTexture(W, H, 0);
            rig.camera.targetTexture = source;
            effect.enabled = false;
            rig.Frame();
            Graphics.Blit(source, bright, effect.brightPassMaterial, 0);
            byte[] pixels = EngineHost.TargetPixels(bright);
            byte[] reference = MagickReference.Convert(plain, W, H, "-channel", "RGB", "-threshold", "50%");
            AssertClose(pixels, reference, 0);
            rig.camera.targetTexture = rig.target;
            Object.DestroyImmediate(source);
            Object.DestroyImmediate(bright);
        }

        static AnimationCurve Identity()
        {
            return AnimationCurve.Linear(0, 0, 1, 1);
        }

        [Test]
        public void IdentityCurvesBakeARampAndLeaveTheImageUnchanged()
        {
            byte[] plain = Plain();
            var effect = Real<CurveColourEffect>();
            effect.redCurve = Identity();
            effect.greenCurve = Identity();
            effect.blueCurve = Identity();
            rig.Frame();
            if (!effect.enabled)
                Assert.Ignore("the device has no depth render textures");
            Assert.IsFalse(effect.texturesDirty);
            Color32[] ramp = effect.rgbLookup.GetPixels32();
            for (int x = 0; x < 256; x++)
                for (int row = 0; row < 3; row++)
                    Assert.AreEqual(x, ramp[row * 256 + x].r, "column " + x + " row " + row);
            byte[] after = rig.Pixels();
            for (int i = 0; i < after.Length; i++)
                if (i % 4 != 3)
                    Assert.AreEqual(plain[i], after[i], "byte " + i);
        }

        [Test]
        public void ASunBehindTheCameraAddsNoShaftColour()
        {
            byte[] plain = Plain();
            var effect = Real<LightShaftEffect>();
            effect.readDepth = false;
            GameObject sun = GameObject.Find("Sun");
            Vector3 was = sun.transform.position;
            sun.transform.position = new Vector3(0, 0, -40);
            effect.sunObject = sun.transform;
            rig.Frame();
            sun.transform.position = was;
            Assert.AreEqual(Vector4.zero, effect.shaftsMaterial.GetVector(EffectLiterals.SunColour));
            byte[] after = rig.Pixels();
            for (int i = 0; i < after.Length; i++)
                if (i % 4 != 3)
                    Assert.LessOrEqual(System.Math.Abs(plain[i] - after[i]), 1, "byte " + i);
            EffectRig.AssertPoolBalanced();
        }

        [Test]
        public void ASunInFrontColoursTheShafts()
        {
            var effect = Real<LightShaftEffect>();
            effect.readDepth = false;
            effect.sunObject = GameObject.Find("Sun").transform;
            rig.Frame();
            Vector4 expected = (Vector4)Color.white * 1.15f;
            Assert.AreEqual(expected, effect.shaftsMaterial.GetVector(EffectLiterals.SunColour));
        }

        [Test]
        public void TheFogsCornerRaysHaveOneLength()
        {
            var fog = rig.Add<FrustumFogEffect>();
            fog.enabled = false;
            fog.fieldOfView = 60;
            fog.aspect = 1.5f;
            fog.nearPlane = 0.3f;
            fog.farPlane = 50;
            float scale;
            Matrix4x4 corners = fog.FrustumCorners(out scale);
            float half = Mathf.Tan(30 * 0.017453292f) * 0.3f;
            Assert.AreEqual(new Vector3(half * 1.5f, half, 0.3f).magnitude * 50 / 0.3f, scale, 1e-3);
            for (int row = 0; row < 4; row++)
            {
                Vector4 ray = Row(corners, row);
                Assert.AreEqual(scale, new Vector3(ray.x, ray.y, ray.z).magnitude, 1e-3, "row " + row);
                Assert.AreEqual(0, ray.w);
            }
            // Top-left first, then clockwise: x goes -, +, +, - and y +, +, -, -.
            Assert.Less(Row(corners, 0).x, 0);
            Assert.Greater(Row(corners, 1).y, 0);
            Assert.Less(Row(corners, 2).y, 0);
            Assert.Less(Row(corners, 3).x, 0);
        }

        static Vector4 Row(Matrix4x4 m, int row)
        {
            return new Vector4(m[row, 0], m[row, 1], m[row, 2], m[row, 3]);
        }

        BokehFocusEffect Bokeh()
        {
            var effect = Real<BokehFocusEffect>();
            effect.focusObject = GameObject.Find("Focus").transform;
            return effect;
        }

        // (detail, medium and defocus size, low size) on 960 x 640.
        [TestCase(4, "480x320", "240x160")]
        [TestCase(1, "960x640", "960x640")]
        [TestCase(2, "960x640", "480x320")]
        public void BokehWorkTexturesFollowTheDetail(int detail, string medium, string low)
        {
            rig.Dispose();
            rig = EffectRig.Scene(960, 640);
            var effect = Bokeh();
            effect.detail = detail;
            Assert.IsTrue(EngineHost.EmptyTemporaryPool());
            rig.Frame();
            if (!effect.enabled)
                Assert.Ignore("the device has no depth render textures");
            EffectRig.AssertPoolBalanced();
            var free = EffectRig.FreeSizes();
            Assert.Contains(medium, free);
            free.Remove(medium);
            Assert.Contains(medium, free);
            Assert.Contains(low, free);
            Assert.IsNull(effect.mediumTexture);
        }

        [Test]
        public void ASoftnessOfZeroKeepsTheFocalCurveFinite()
        {
            var effect = Bokeh();
            effect.focusSoftness = -1;
            rig.Frame();
            if (!effect.enabled)
                Assert.Ignore("the device has no depth render textures");
            Assert.AreEqual(0, effect.focusSoftness);
            Assert.AreEqual(BokehFocusEffect.MinimumCurve, effect.activeNearCurve);
            Assert.AreEqual(effect.activeNearCurve, effect.activeFarCurve);
            Vector4 curves = effect.focusMaterial.GetVector(EffectLiterals.CurveParameters);
            Assert.AreEqual(1 / BokehFocusEffect.MinimumCurve, curves.x, 1);
            Assert.IsFalse(float.IsInfinity(curves.y) || float.IsNaN(curves.y));
            byte[] pixels = rig.Pixels();
            int lit = 0;
            for (int i = 0; i < pixels.Length; i += 4)
                if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 30)
                    lit++;
            Assert.Greater(lit, pixels.Length / 8, "the image is not black");
        }

        [Test]
        public void SpritesOnAnUnsupportedShaderSwitchOffAndStayOff()
        {
            var effect = Bokeh();
            effect.spritesOn = true;
            effect.spriteShader = rig.shelf.Mark("Unsupported");
            rig.Frame();
            if (!effect.enabled)
                Assert.Ignore("the device has no depth render textures");
            Assert.IsFalse(effect.spritesSupported);
            Assert.IsFalse(effect.spritesOn);
            Assert.IsNull(effect.spriteMaterial);
            rig.Frame();
            Assert.IsFalse(effect.spritesOn);
            Assert.IsTrue(effect.enabled, "the effect runs on without its sprites");
            EffectRig.AssertPoolBalanced();
        }

        [Test]
        public void SpritesOnASupportedShaderScatterOverTheBackground()
        {
            var effect = Bokeh();
            effect.spritesOn = true;
            Assert.IsTrue(EngineHost.EmptyTemporaryPool());
            rig.Frame();
            if (!effect.enabled)
                Assert.Ignore("the device has no depth render textures");
            Assert.IsTrue(effect.spritesOn);
            Assert.IsNotNull(effect.spriteMaterial);
            Assert.IsTrue(QuadMeshCache.HasMeshes());
            // 96 x 64 at detail 4: sprite textures at a quarter, 24 x 16.
            Assert.AreEqual(24 * 16 * 4, QuadMeshCache.GetMeshes(24, 16)[0].vertexCount);
            EffectRig.AssertPoolBalanced();
        }

        [Test]
        public void EveryEffectRendersTheSceneWithItsRealShaders()
        {
            foreach (System.Type type in new[] { typeof(MultiModeFilterEffect), typeof(BlurCompositeEffect),
                                                 typeof(DepthMaskBlurEffect), typeof(DepthNormalsEdgeEffect),
                                                 typeof(FrustumFogEffect), typeof(FlareGlowEffect),
                                                 typeof(FocusBlurEffect) })
            {
                var effect = (PostEffectBase)rig.camera.gameObject.AddComponent(type);
                RealShaders.Assign(effect, rig.shelf);
                EngineHost.ClearLog();
                rig.Frame();
                rig.Frame();
                StringAssert.DoesNotContain("rror", EngineHost.ReadLog(), type.Name);
                EffectRig.AssertPoolBalanced();
                Object.DestroyImmediate(effect);
            }
        }
    }
}
