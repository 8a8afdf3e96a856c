// Every effect's pass chain, read back from the pixels of pass-marking shaders: pass k of a
// shader tagged T adds (k + 1, 1, T) to what it reads, so the middle pixel of the camera that
// sees nothing sums the passes on the way to it (copies add nothing). After each frame the pool
// holds no taken temporary, and its free ones have the sizes the chain asked for.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.ImageEffects
{
    [TestFixture]
    public class PassChainTests
    {
        EffectRig rig;

        [SetUp]
        public void MakeRig()
        {
            rig = EffectRig.Marks(100, 60);
        }

        [TearDown]
        public void DropRig()
        {
            rig.Dispose();
        }

        Shader Mark(string name)
        {
            return rig.shelf.Mark(name);
        }

        void Run(int red, int green, int blue)
        {
            Assert.IsTrue(EngineHost.EmptyTemporaryPool());
            rig.Frame();
            int[] pixel = rig.Middle();
            Assert.AreEqual(new[] { red, green, blue }, new[] { pixel[0], pixel[1], pixel[2] }, "the chain's sum");
            EffectRig.AssertPoolBalanced();
        }

        static void AssertSizes(params string[] sizes)
        {
            var free = EffectRig.FreeSizes();
            foreach (string size in sizes)
            {
                Assert.Contains(size, free, "a temporary of " + size);
                free.Remove(size);
            }
        }

        // Variants by material: 6 for 0, 4 for 1, 5 for 2, 1 for 4; 5 two-stage, 3 with a pass choice.
        [TestCase(0, false, false, 1, 1, 6)]
        [TestCase(1, false, false, 1, 1, 4)]
        [TestCase(2, false, false, 1, 1, 5)]
        [TestCase(4, false, false, 1, 1, 1)]
        [TestCase(5, false, false, 3, 2, 4)]
        [TestCase(5, false, true, 4, 2, 4)]
        [TestCase(3, false, false, 1, 1, 3)]
        [TestCase(3, true, false, 2, 1, 3)]
        [TestCase(6, false, false, 0, 0, 0)]
        [TestCase(-2, false, false, 1, 1, 6)]
        public void MultiModeFilterVariants(int variant, bool threeAlt, bool fiveAlt, int red, int green, int blue)
        {
            var effect = rig.Add<MultiModeFilterEffect>();
            effect.firstShader = Mark("Mark1Tag1");
            effect.secondShader = Mark("Mark3Tag2");
            effect.thirdShader = Mark("Mark2Tag3");
            effect.fourthShader = Mark("Mark1Tag4");
            effect.fifthShader = Mark("Mark1Tag5");
            effect.sixthShader = Mark("Mark1Tag6");
            effect.variant = variant;
            effect.variantThreeAltPass = threeAlt;
            effect.variantFiveAltPass = fiveAlt;
            Run(red, green, blue);
            if (variant == 3)
                Assert.AreEqual(18.0f, effect.thirdMaterial.GetFloat(EffectLiterals.VariantSecond));
        }

        [Test]
        public void BlurCompositeBlursAQuarterAndCompositesIt()
        {
            var effect = rig.Add<BlurCompositeEffect>();
            effect.blurShader = Mark("Mark1Tag1");
            effect.compositeShader = Mark("MarkCompositeTag2");
            // q2 = q1 + (1,1,1); q1 = q2 + (1,1,1); out = source + q1 + (1,1,2).
            Run(3, 3, 4);
            AssertSizes("50x30", "25x15", "25x15");
            Assert.AreEqual(new Vector4(1.0f / 25, 0, 0, 0), effect.blurMaterial.GetVector(EffectLiterals.BlurOffsets));
        }

        [TestCase(1, 5, 5, 9)]
        [TestCase(0, 3, 3, 7)]
        [TestCase(2, 7, 7, 11)]
        public void DepthMaskBlurCompositesTheMaskAndItsBlur(int iterations, int red, int green, int blue)
        {
            if (!SystemInfo.SupportsRenderTextureFormat(1))
                Assert.Ignore("the device has no depth render textures");
            var effect = rig.Add<DepthMaskBlurEffect>();
            effect.blurShader = Mark("Mark1Tag1");
            effect.maskShader = Mark("Mark1Tag2");
            effect.compositeShader = Mark("MarkMaskCompositeTag3");
            effect.iterations = iterations;
            // m = (1,1,2), a = m + 2 (1,1,1) per iteration; out = source + m + a + (1,1,3).
            Run(red, green, blue);
            AssertSizes("100x60", "50x30", "50x30");
            Assert.AreEqual(1, rig.camera.depthTextureMode & 1);
        }

        [TestCase(0, 1)]
        [TestCase(3, 2)]
        public void DepthNormalsEdgeChoosesItsPass(int secondPass, int red)
        {
            if (!SystemInfo.SupportsRenderTextureFormat(1))
                Assert.Ignore("the device has no depth render textures");
            var effect = rig.Add<DepthNormalsEdgeEffect>();
            effect.edgeShader = Mark("Mark2Tag1");
            effect.secondPass = secondPass;
            Run(red, 1, 1);
            Assert.AreEqual(2, rig.camera.depthTextureMode & 2);
        }

        [Test]
        public void AspectStrengthAndFogAreOneBlit()
        {
            var strength = rig.Add<AspectStrengthEffect>();
            strength.strengthShader = Mark("Mark1Tag1");
            Run(1, 1, 1);
            float aspect = 100f / 60f;
            Vector4 expected = new Vector4(0.05f * aspect * 0.15625f, 0.05f * 0.15625f, 0.05f * aspect * 0.15625f,
                                           0.05f * 0.15625f);
            Assert.AreEqual(expected, strength.strengthMaterial.GetVector(EffectLiterals.Strengths));
        }

        [Test]
        public void FrustumFogIsOneCornerBlit()
        {
            if (!SystemInfo.SupportsRenderTextureFormat(1))
                Assert.Ignore("the device has no depth render textures");
            var fog = rig.Add<FrustumFogEffect>();
            fog.fogShader = Mark("MarkCornerTag1");
            Run(1, 1, 1);
            Assert.AreEqual(0.3f, fog.nearPlane, 1e-6);
            Assert.AreEqual(50f, fog.farPlane, 1e-6);
            Assert.AreEqual(rig.camera.aspect, fog.aspect, 1e-6);
            Assert.AreEqual(0.01f, fog.fogMaterial.GetFloat(EffectLiterals.FogDensity), 1e-7);
        }

        [Test]
        public void ThresholdGlowBrightPassesBlursTwiceAndWeights()
        {
            var effect = rig.Add<ThresholdGlowEffect>();
            effect.compositeShader = Mark("MarkCompositeTag1");
            effect.blurShader = Mark("Mark1Tag2");
            effect.brightPassShader = Mark("Mark2Tag3");
            // half = (1,1,3); q1 = half + 4 (1,1,2); full = source + q1 + (1,1,1); out = full + (2,1,3).
            Run(8, 7, 15);
            AssertSizes("100x60", "50x30", "25x15", "25x15");
        }

        FlareGlowEffect Flare()
        {
            var effect = rig.Add<FlareGlowEffect>();
            effect.tintShader = Mark("Mark1Tag1");
            effect.addShader = Mark("Mark1Tag2");
            effect.blurShader = Mark("Mark1Tag3");
            effect.finalAddShader = Mark("Mark1Tag4");
            effect.screenBlendShader = Mark("MarkScreenBlendTag5");
            effect.stretchShader = Mark("Mark4Tag6");
            effect.brightPassShader = Mark("Mark1Tag7");
            return effect;
        }

        // half and q by pass 2 (3,1,5) each; q2 = q + (1,1,7); per iteration two blurs (1,1,3);
        // out = q + source + (blend pass + 1, 1, 5).
        [TestCase(2, 0, 2, 12, 8, 34)]
        [TestCase(0, 0, 1, 10, 6, 28)]
        [TestCase(3, 1, 3, 15, 10, 40)]
        public void FlareGlowRaisesItsIterationsAndBlendsWithItsPass(int iterations, int blendPass, int stored, int red,
                                                                     int green, int blue)
        {
            var effect = Flare();
            effect.glowIterations = iterations;
            effect.blendPassIndex = blendPass;
            Run(red, green, blue);
            Assert.AreEqual(stored, effect.glowIterations);
            AssertSizes("50x30", "25x15", "25x15", "25x15");
        }

        [Test]
        public void FlareGlowStreaksAddOntoTheGlow()
        {
            var effect = Flare();
            effect.flaresOn = true;
            effect.flareMode = 1;
            // The glow ends in q (11,7,29) and q3 (10,6,26); q2 = q3 + stretch passes 2, then q3 =
            // q2 + pass 3, then q2, q3, q2 by pass 1 each; two blur round trips; q = q2 + (1,1,4);
            // out = q + source + (1,1,5).
            int[] q3 = { 10, 6, 26 };
            int[] q2 = { q3[0] + 3 + 4 + 2 + 2 + 2 + 4 * 1, q3[1] + 5 + 4, q3[2] + 5 * 6 + 4 * 3 };
            Run(q2[0] + 1 + 1, q2[1] + 1 + 1, q2[2] + 4 + 5);
        }

        [TestCase(false, 1, 1, 1)]
        [TestCase(true, 2, 2, 4)]
        public void CurveColourSimpleAndSelective(bool selective, int red, int green, int blue)
        {
            if (!SystemInfo.SupportsRenderTextureFormat(1))
                Assert.Ignore("the device has no depth render textures");
            var effect = rig.Add<CurveColourEffect>();
            effect.simpleShader = Mark("Mark1Tag1");
            effect.depthShader = Mark("Mark1Tag2");
            effect.selectiveShader = Mark("Mark1Tag3");
            effect.selective = selective;
            Run(red, green, blue);
        }

        // b = (3,1,1) by pass 2; two pass-1 blits per iteration; out = source + b + (1,1,1).
        [TestCase(2, 2, 12, 6, 6)]
        [TestCase(9, 4, 20, 10, 10)]
        [TestCase(0, 1, 8, 4, 4)]
        public void LightShaftsClampTheirPasses(int passes, int stored, int red, int green, int blue)
        {
            if (!SystemInfo.SupportsRenderTextureFormat(1))
                Assert.Ignore("the device has no depth render textures");
            var effect = rig.Add<LightShaftEffect>();
            effect.shaftsShader = Mark("MarkShaftsTag1");
            effect.clearShader = Mark("Mark1Tag2");
            effect.rayPasses = passes;
            Run(red, green, blue);
            Assert.AreEqual(stored, effect.rayPasses);
            AssertSizes("50x30", "50x30");
        }

        [Test]
        public void LightShaftsWithoutDepthRenderTheSkyAtTheirDetail()
        {
            var effect = rig.Add<LightShaftEffect>();
            effect.shaftsShader = Mark("MarkShaftsTag1");
            effect.clearShader = Mark("Mark1Tag2");
            effect.readDepth = false;
            effect.detailLevel = 0;
            // b = (4,1,1) by pass 3 from the source; then as with depth.
            Run(13, 6, 6);
            AssertSizes("25x15", "25x15", "100x60");
        }

        // A = (1,1,1); near blur 2 x 2 pass 3 then pass 7 into B; A = (6,1,1); S = copy of the
        // source, blurred by pass 6; out = source + S + (pass + 1, 1, 1).
        [TestCase(2, 2, false, 30, 5, 5)]
        [TestCase(9, -1, false, 2, 1, 1)]
        [TestCase(2, 2, true, 5, 1, 1)]
        public void FocusBlurClampsAndComposes(int downscale, int backPasses, bool showFocus, int red, int green,
                                              int blue)
        {
            if (!SystemInfo.SupportsRenderTextureFormat(1))
                Assert.Ignore("the device has no depth render textures");
            var effect = rig.Add<FocusBlurEffect>();
            effect.focusShader = Mark("MarkFocusBlurTag1");
            effect.downscale = downscale;
            effect.backPasses = backPasses;
            effect.showFocusArea = showFocus;
            Run(red, green, blue);
            Assert.AreEqual(Mathf.Clamp(downscale, 1, 4), effect.downscale);
            Assert.AreEqual(Mathf.Clamp(backPasses, 0, 4), effect.backPasses);
            int w = 100 / effect.downscale, h = 60 / effect.downscale;
            AssertSizes("100x60", "100x60", w + "x" + h, w + "x" + h);
        }

        [Test]
        public void FocusBlursFocalVectorKeepsItsEdgesApart()
        {
            if (!SystemInfo.SupportsRenderTextureFormat(1))
                Assert.Ignore("the device has no depth render textures");
            var effect = rig.Add<FocusBlurEffect>();
            effect.focusShader = Mark("MarkFocusBlurTag1");
            effect.focusDistance = 10;
            rig.Frame();
            float d = 10f / 50f;
            Assert.AreEqual(d, effect.focalDepth, 1e-5);
            Assert.AreEqual(0, effect.focalStart);
            Assert.AreEqual(1, effect.focalEnd);
            Assert.AreEqual(1.65f * d, effect.focalWidth, 1e-5);
            Assert.AreEqual(new Vector4(0, effect.focalDepth, 1, effect.focalWidth),
                            effect.focusMaterial.GetVector(EffectLiterals.FocalParameters));
        }

        [Test]
        public void BokehFocusBlursTheBackgroundAtItsDetail()
        {
            if (!SystemInfo.SupportsRenderTextureFormat(1))
                Assert.Ignore("the device has no depth render textures");
            var effect = rig.Add<BokehFocusEffect>();
            effect.focusShader = Mark("MarkBokehFocusTag1");
            effect.blurShader = Mark("MarkBokehBlurTag2");
            // The source gets pass 3 (4,1,1); medium = downsample (+7,1,1) and a two-pass blur
            // (+2 x (5,1,2)); low = downsample of medium and the six-tap blur (+4 x (1,1,2));
            // defocus = low + medium + (4,1,2); out = source + defocus + (1,1,1).
            Run(62, 16, 25);
            AssertSizes("50x30", "50x30", "25x15");
        }
    }
}
