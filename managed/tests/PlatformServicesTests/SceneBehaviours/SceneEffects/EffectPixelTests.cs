// Every scene effect on generated images in the camera's filter chain, against a numpy model of
// its shader; the values the effects clamp, store and hand their materials; the pool after each
// frame.
using System.Reflection;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.SceneEffects
{
    [TestFixture]
    public class EffectPixelTests
    {
        const int W = 64, H = 64;
        EffectRig rig;

        [SetUp]
        public void MakeRig()
        {
            rig = new EffectRig(W, H);
        }

        [TearDown]
        public void DropRig()
        {
            rig.Dispose();
            EngineHost.SetTimeScale(1);
        }

        public static Material MaterialIn(object effect, string field)
        {
            System.Type type = effect.GetType();
            while (type != null)
            {
                FieldInfo info =
                    type.GetField(field, BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.Static);
                if (info != null)
                    return (Material)info.GetValue(effect);
                type = type.BaseType;
            }
            throw new System.ArgumentException("no field " + field);
        }

        T Effect<T>(string shader) where T : ShaderEffectBase
        {
            T effect = rig.Add<T>();
            effect.shader = rig.shelf.Effect(shader);
            return effect;
        }

        static void AssertVector(Vector4 expected, Vector4 actual, string what)
        {
            for (int i = 0; i < 4; i++)
                Assert.AreEqual(expected[i], actual[i], 1e-5f, what + " [" + i + "]");
        }

        [Test]
        public void ConeBlurOfOneWhitePixel([Values(0, 3)] int iterations)
        {
            byte[] image = EffectRig.SingleWhitePixel(W, H, 30, 33);
            rig.Show(image, W, H);
            var blur = rig.Add<ConeBlurEffect>();
            blur.blurIterations = iterations;
            rig.Frame();
            rig.AssertMatches("cone", new float[] { iterations, 0.6f }, 2, image);
            EffectRig.AssertPoolBalanced();
            Assert.AreEqual(13, EngineHost.HideFlagsOf(MaterialIn(blur, "sharedMaterial")));
        }

        static byte[] Ramp()
        {
            byte[] ramp = new byte[256 * 4];
            for (int k = 0; k < 256; k++)
            {
                ramp[k * 4] = (byte)(255 - k);
                ramp[k * 4 + 1] = (byte)(k * k / 255);
                ramp[k * 4 + 2] = (byte)(128 + 127 * System.Math.Sin(k / 20.0));
                ramp[k * 4 + 3] = 255;
            }
            return ramp;
        }

        [Test]
        public void RampColourMapsLookUpEveryChannel([Values(false, true)] bool withOffset)
        {
            byte[] image = EffectRig.Gradient(W, H);
            rig.Show(image, W, H);
            Texture2D ramp = rig.Texture(Ramp(), 256, 1);
            if (withOffset)
            {
                var effect = Effect<RampOffsetEffect>("RampOffset");
                effect.rampTexture = ramp;
                effect.rampOffset = 0.2f;
                rig.Frame();
                rig.AssertMatches("rampoffset", new float[] { 0.2f }, 2, image, Ramp());
                Assert.AreEqual(0.2f, MaterialIn(effect, "cachedMaterial").GetFloat(SceneEffectProperties.RampOffset));
            }
            else
            {
                var effect = Effect<RampColorCorrectionEffect>("RampColor");
                effect.rampTexture = ramp;
                rig.Frame();
                rig.AssertMatches("ramp", new float[0], 2, image, Ramp());
            }
            EffectRig.AssertPoolBalanced();
        }

        [Test]
        public void EdgeThresholdDarkensEdgesPastTheSquaredThreshold()
        {
            byte[] image = EffectRig.Shapes(W, H);
            rig.Show(image, W, H);
            var effect = Effect<EdgeThresholdEffect>("EdgeThreshold");
            effect.threshold = 0.3f;
            rig.Frame();
            Assert.AreEqual(0.09f, MaterialIn(effect, "cachedMaterial").GetFloat(SceneEffectProperties.Threshold),
                            1e-6f);
            rig.AssertMatches("edge", new float[] { 0.09f }, 2, image);
            EffectRig.AssertPoolBalanced();
        }

        AdaptiveContrastEffect Contrast()
        {
            var effect = rig.Add<AdaptiveContrastEffect>();
            effect.luminanceShader = rig.shelf.Effect("Luminance");
            effect.reductionShader = rig.shelf.Effect("Reduction");
            effect.adaptationShader = rig.shelf.Effect("Adaptation");
            effect.applicationShader = rig.shelf.Effect("ContrastApply");
            return effect;
        }

        // Frame 1 adopts the frame's luminance (speed 1), frame 2 moves half way (speed 0.5 over
        // one 1/30 s frame), frame 3 lasts 0 s: its rate is clamped to 0.01.
        [Test]
        public void AdaptiveContrastFollowsTheSceneOverFrames()
        {
            byte[] first = EffectRig.Shapes(W, H), second = EffectRig.Uniform(W, H, 200, 190, 180);
            byte[] third = EffectRig.Gradient(W, H);
            var effect = Contrast();
            effect.adaptationSpeed = 1;
            rig.Show(first, W, H);
            rig.Frame();
            rig.AssertMatches("contrast", new float[] { 0, 1, 0.2f, 0.6f }, 2, first);
            effect.adaptationSpeed = 0.5f;
            rig.Show(second, W, H);
            rig.Frame();
            rig.AssertMatches("contrast", new float[] { 0, 1, 0.2f, 0.6f, 0.5f, 0.2f, 0.6f }, 2, first, second);
            Assert.AreEqual(
                0.5f, MaterialIn(effect, "adaptationMaterial").GetVector(SceneEffectProperties.AdaptationParameters).x,
                1e-4f);
            EngineHost.SetTimeScale(0);
            rig.Show(third, W, H);
            rig.Frame();
            Assert.AreEqual(0f, Time.deltaTime);
            AssertVector(new Vector4(0.01f, 0.2f, 0.6f, 0),
                         MaterialIn(effect, "adaptationMaterial").GetVector(SceneEffectProperties.AdaptationParameters),
                         "adaptation parameters");
            rig.AssertMatches("contrast", new float[] { 0, 1, 0.2f, 0.6f, 0.5f, 0.2f, 0.6f, 0.01f, 0.2f, 0.6f }, 2,
                              first, second, third);
            EffectRig.AssertPoolBalanced();
        }

        [Test]
        public void AdaptiveContrastOfAOnePixelImageSkipsTheReduction()
        {
            rig.Resize(1, 1);
            byte[] image = EffectRig.Uniform(1, 1, 90, 60, 30);
            rig.Show(image, 1, 1);
            var effect = Contrast();
            effect.adaptationSpeed = 1;
            EngineHost.EmptyTemporaryPool();
            rig.Frame();
            rig.AssertMatches("contrast", new float[] { 0, 1, 0.2f, 0.6f }, 2, image);
            // One 1 × 1 luminance texture taken and given back (the chain's own are the target's size).
            CollectionAssert.DoesNotContain(FreeSizesOtherThan(1, 1), "0x0");
            EffectRig.AssertPoolBalanced();
        }

        static System.Collections.Generic.List<string> FreeSizesOtherThan(int w, int h)
        {
            int[] pool = EngineHost.TemporaryPool();
            var sizes = new System.Collections.Generic.List<string>();
            for (int i = 2; i + 1 < pool.Length; i += 2)
                if (pool[i] != w || pool[i + 1] != h)
                    sizes.Add(pool[i] + "x" + pool[i + 1]);
            Assert.IsEmpty(sizes, "a reduction ran on a one-pixel image");
            return sizes;
        }

        BloomGlowEffect Bloom()
        {
            var bloom = rig.Add<BloomGlowEffect>();
            bloom.compositeShader = rig.shelf.Effect("BloomComposite");
            bloom.blurShader = rig.shelf.Effect("BloomBlur");
            bloom.downsampleShader = rig.shelf.Effect("BloomDownsample");
            return bloom;
        }

        [Test]
        public void BloomAddsTheBlurredTintedGlow([Values(1f, 20f)] float intensity)
        {
            byte[] image = EffectRig.Shapes(W, H);
            rig.Show(image, W, H);
            var bloom = Bloom();
            bloom.glowIntensity = intensity;
            bloom.blurIterations = 2;
            bloom.glowTint = new Color(1, 0.8f, 0.6f, 0.4f);
            rig.Frame();
            float stored = Mathf.Min(intensity, 10);
            Assert.AreEqual(stored, bloom.glowIntensity);
            float blurAlpha = 0.25f + Mathf.Clamp01((stored - 1) / 4);
            Assert.AreEqual(blurAlpha, MaterialIn(bloom, "blurMaterial").GetColor(SceneEffectProperties.Color).a,
                            1e-6f);
            Assert.AreEqual(0.1f, MaterialIn(bloom, "downsampleMaterial").GetColor(SceneEffectProperties.Color).a,
                            1e-6f);
            Assert.AreEqual(Mathf.Clamp01(stored),
                            MaterialIn(bloom, "compositeMaterial").GetColor(SceneEffectProperties.Color).a, 1e-6f);
            rig.AssertMatches("bloom", new float[] { 2, 0.7f, stored, 1, 0.8f, 0.6f, 0.4f }, 2, image);
            EffectRig.AssertPoolBalanced();
        }

        [Test]
        public void BloomClampsItsSettings()
        {
            rig.Show(EffectRig.Shapes(W, H), W, H);
            var bloom = Bloom();
            bloom.glowIntensity = -1;
            bloom.blurIterations = 40;
            bloom.blurSpread = 0.1f;
            rig.Frame();
            Assert.AreEqual(0f, bloom.glowIntensity);
            Assert.AreEqual(30, bloom.blurIterations);
            Assert.AreEqual(0.5f, bloom.blurSpread);
            EffectRig.AssertPoolBalanced();
        }

        // blurAmount 1 is used as 0.92; a new size starts again from a copy of the frame.
        [Test]
        public void AccumulationBlurBlendsFramesAndStartsAgainAfterAResize()
        {
            byte[] first = EffectRig.Shapes(W, H), second = EffectRig.Checkerboard(W, H, 8);
            var effect = Effect<AccumulationBlurEffect>("Accumulation");
            effect.blurAmount = 1.0f;
            rig.Show(first, W, H);
            rig.Frame();
            rig.AssertMatches("accumulation", new float[0], 2, first);
            rig.Show(second, W, H);
            rig.Frame();
            Assert.AreEqual(0.92f, effect.blurAmount);
            rig.AssertMatches("accumulation", new float[] { 1 - 0.92f }, 2, first, second);
            RenderTexture before = effect.accumulationTexture;

            rig.Resize(32, 32);
            byte[] small = EffectRig.Gradient(32, 32);
            rig.Show(small, 32, 32);
            rig.Frame();
            Assert.IsFalse(before, "the old accumulation texture is destroyed");
            Assert.AreEqual(32, effect.accumulationTexture.width);
            Assert.AreEqual(13, EngineHost.HideFlagsOf(effect.accumulationTexture));
            rig.AssertMatches("accumulation", new float[0], 2, small);
            effect.blurAmount = -3;
            effect.extraBlur = true;
            rig.Frame();
            Assert.AreEqual(0f, effect.blurAmount);
            EffectRig.AssertPoolBalanced();
        }

        [Test]
        public void DistortionsTurnACheckerboard([Values("Twirl", "Vortex")] string kind)
        {
            byte[] image = EffectRig.Checkerboard(W, H, 8);
            rig.Show(image, W, H);
            ShaderEffectBase effect;
            if (kind == "Twirl")
            {
                var twirl = Effect<TwirlDistortionEffect>("Twirl");
                twirl.center = new Vector2(0.45f, 0.55f);
                effect = twirl;
            }
            else
            {
                var vortex = Effect<VortexDistortionEffect>("Vortex");
                vortex.center = new Vector2(0.45f, 0.55f);
                vortex.angle = 70;
                effect = vortex;
            }
            rig.Frame();
            Material material = MaterialIn(effect, "cachedMaterial");
            float degrees = kind == "Twirl" ? 50 : 70;
            float radius = kind == "Twirl" ? 0.3f : 0.4f;
            AssertVector(new Vector4(0.45f, 0.55f, radius, radius),
                         material.GetVector(SceneEffectProperties.CenterRadius), "centre and radius");
            Assert.AreEqual(degrees * 0.017453292f, material.GetFloat(SceneEffectProperties.Angle), 1e-6f);
            AssertRotation(degrees, EngineHost.MaterialMatrix(material, SceneEffectProperties.RotationMatrix));
            rig.AssertMatches(kind.ToLowerInvariant(),
                              new float[] { 0.45f, 0.55f, radius, radius, degrees * 0.017453292f }, 2, image);
            EffectRig.AssertPoolBalanced();
        }

        static void AssertRotation(float degrees, float[] columns)
        {
            Assert.IsNotNull(columns, "no rotation matrix");
            double a = degrees * System.Math.PI / 180;
            float[] expected = { (float)System.Math.Cos(a),
                                 (float)System.Math.Sin(a),
                                 0,
                                 0,
                                 -(float)System.Math.Sin(a),
                                 (float)System.Math.Cos(a),
                                 0,
                                 0,
                                 0,
                                 0,
                                 1,
                                 0,
                                 0,
                                 0,
                                 0,
                                 1 };
            for (int i = 0; i < 16; i++)
                Assert.AreEqual(expected[i], columns[i], 1e-5f, "rotation matrix value " + i);
        }

        // An image stored upside down: the centre mirrored vertically and the turn reversed.
        [Test]
        public void ADistortionOfAnUpsideDownImageMirrorsItsCentre()
        {
            Material material = ScreenEffectUtil.MakeMaterial(rig.shelf.Effect("Twirl"));
            RenderTexture source = new RenderTexture(W, H, 0), destination = new RenderTexture(W, H, 0);
            EngineHost.SetTexelHeightSign(source, false);
            Assert.Less(source.texelSize.y, 0f);
            ScreenEffectUtil.DistortionBlit(material, source, destination, 40, new Vector2(0.5f, 0.3f),
                                            new Vector2(0.2f, 0.25f));
            AssertVector(new Vector4(0.5f, 0.7f, 0.2f, 0.25f), material.GetVector(SceneEffectProperties.CenterRadius),
                         "centre and radius");
            Assert.AreEqual(-40 * 0.017453292f, material.GetFloat(SceneEffectProperties.Angle), 1e-6f);
            AssertRotation(-40, EngineHost.MaterialMatrix(material, SceneEffectProperties.RotationMatrix));
            Assert.AreEqual(13, EngineHost.HideFlagsOf(material));
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(source);
            Object.DestroyImmediate(destination);
        }

        [Test]
        public void PlainShaderPassRunsTheShader()
        {
            byte[] image = EffectRig.Shapes(W, H);
            rig.Show(image, W, H);
            Effect<PlainShaderEffect>("PlainNegative");
            rig.Frame();
            rig.AssertMatches("plain", new float[0], 2, image);
            EffectRig.AssertPoolBalanced();
        }

        // The scripts' generator replayed from the same seed gives the draws in the written order;
        // a scratch rate of 0 is used as 1 per second.
        [Test]
        public void FilmGrainHandsItsDrawsToTheMaterialInOrder()
        {
            rig.Show(EffectRig.Shapes(W, H), W, H);
            var grain = rig.Add<FilmGrainEffect>();
            grain.monoShader = rig.shelf.Effect("GrainMono");
            grain.colourShader = rig.shelf.Effect("GrainColour");
            grain.grainTexture = rig.Texture(EffectRig.Checkerboard(16, 16, 2), 16, 16);
            grain.scratchTexture = rig.Texture(EffectRig.Gradient(32, 8), 32, 8);
            grain.monochrome = false;
            rig.Frame();
            Assert.IsTrue(grain.enabled);
            grain.scratchFps = 0;
            grain.scratchTimeLeft = 0;
            Random.seed = 4711;
            rig.Frame();
            Random.seed = 4711;
            Material material = MaterialIn(grain, "colourMaterial");
            float interval = Random.value * 2 / 1f, x = Random.value, y = Random.value;
            float g1 = Random.value, g2 = Random.value, j1 = Random.value, j2 = Random.value;
            float gi = Random.Range(0.1f, 0.2f), si = Random.Range(0.05f, 0.25f);
            Assert.AreEqual(1f, grain.scratchFps);
            Assert.AreEqual(interval - Time.deltaTime, grain.scratchTimeLeft, 1e-6f, "scratch interval");
            Assert.AreEqual(x, grain.scratchX);
            Assert.AreEqual(y, grain.scratchY);
            AssertVector(new Vector4(g1, g2, Screen.width / 16f / 2f, Screen.height / 16f / 2f),
                         material.GetVector(SceneEffectProperties.GrainVector), "grain vector");
            AssertVector(new Vector4(x + j1 * 0.01f, y + j2 * 0.01f, Screen.width / 32f, Screen.height / 8f),
                         material.GetVector(SceneEffectProperties.ScratchVector), "scratch vector");
            AssertVector(new Vector4(gi, si, 0, 0), material.GetVector(SceneEffectProperties.IntensityVector),
                         "intensity vector");
            Assert.AreEqual(13, EngineHost.HideFlagsOf(material));
            EffectRig.AssertPoolBalanced();
        }

        // Over an empty view the depth-and-normals texture is flat: nothing is occluded, so the
        // composite shows the source, with and without the blur passes.
        [Test]
        public void OcclusionCompositeOverAFlatView([Values(0, 2)] int blurWidth)
        {
            byte[] image = EffectRig.Shapes(W, H);
            rig.Show(image, W, H);
            rig.camera.depthTextureMode = 1;
            var occlusion = rig.Add<ScreenSpaceOcclusionEffect>();
            occlusion.occlusionShader = rig.shelf.Effect("Occlusion");
            occlusion.noiseTexture = rig.Texture(EffectRig.Checkerboard(4, 8, 1), 4, 8);
            occlusion.blurWidth = blurWidth;
            occlusion.sampleCount = ScreenSpaceOcclusionEffect.SampleCount.High;
            occlusion.radius = 3;
            Assert.AreEqual(3, rig.camera.depthTextureMode, "the depth-and-normals bit joins the depth bit");
            rig.Frame();
            Assert.IsTrue(occlusion.supported);
            Assert.IsTrue(occlusion.enabled);
            Assert.AreEqual(1f, occlusion.radius);
            rig.AssertMatches("identity", new float[0], 2, image);
            Material material = MaterialIn(occlusion, "occlusionMaterial");
            Camera view = rig.camera;
            float y = Mathf.Tan(view.fieldOfView * 0.017453292f * 0.5f) * view.farClipPlane;
            AssertVector(new Vector4(y * view.aspect, y, view.farClipPlane, 0),
                         material.GetVector(SceneEffectProperties.FarCorner), "far corner");
            AssertVector(new Vector4(32 / 4f, 32 / 8f, 0, 0), material.GetVector(SceneEffectProperties.NoiseScale),
                         "noise scale");
            AssertVector(new Vector4(1, 0.01f, 1, 1.5f), material.GetVector(SceneEffectProperties.OcclusionParameters),
                         "parameters");
            if (blurWidth > 0)
                AssertVector(new Vector4(0, blurWidth / (float)H, 0, 0),
                             material.GetVector(SceneEffectProperties.TexelOffset), "texel offset");
            Assert.AreEqual(13, EngineHost.HideFlagsOf(material));
            Assert.AreEqual(5, material.passCount);
            EffectRig.AssertPoolBalanced();
        }
    }
}
