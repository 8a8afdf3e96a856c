// The effects' start-up checks on devices and shaders that fall short, the occlusion effect's
// own rules, and what the effects make and destroy as they are enabled and disabled.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.SceneEffects
{
    [TestFixture]
    public class SupportAndLifecycleTests
    {
        const int W = 64, H = 64;
        EffectRig rig;

        [SetUp]
        public void MakeRig()
        {
            rig = new EffectRig(W, H);
            rig.Show(EffectRig.Shapes(W, H), W, H);
        }

        [TearDown]
        public void DropRig()
        {
            rig.Dispose();
        }

        static Shader Unsupported()
        {
            Shader unsupported = UnsupportedShader.Get();
            Assert.IsFalse(unsupported.isSupported);
            return unsupported;
        }

        // Every effect with all its shaders and textures.
        List<Behaviour> AddAll()
        {
            EffectShelf shelf = rig.shelf;
            var all = new List<Behaviour>();
            var ramp = rig.Add<RampColorCorrectionEffect>();
            ramp.shader = shelf.Effect("RampColor");
            all.Add(ramp);
            var offset = rig.Add<RampOffsetEffect>();
            offset.shader = shelf.Effect("RampOffset");
            all.Add(offset);
            var edge = rig.Add<EdgeThresholdEffect>();
            edge.shader = shelf.Effect("EdgeThreshold");
            all.Add(edge);
            var accumulation = rig.Add<AccumulationBlurEffect>();
            accumulation.shader = shelf.Effect("Accumulation");
            all.Add(accumulation);
            var plain = rig.Add<PlainShaderEffect>();
            plain.shader = shelf.Effect("PlainNegative");
            all.Add(plain);
            var twirl = rig.Add<TwirlDistortionEffect>();
            twirl.shader = shelf.Effect("Twirl");
            all.Add(twirl);
            var vortex = rig.Add<VortexDistortionEffect>();
            vortex.shader = shelf.Effect("Vortex");
            all.Add(vortex);
            all.Add(rig.Add<ConeBlurEffect>());
            var contrast = rig.Add<AdaptiveContrastEffect>();
            contrast.luminanceShader = shelf.Effect("Luminance");
            contrast.reductionShader = shelf.Effect("Reduction");
            contrast.adaptationShader = shelf.Effect("Adaptation");
            contrast.applicationShader = shelf.Effect("ContrastApply");
            all.Add(contrast);
            var bloom = rig.Add<BloomGlowEffect>();
            bloom.compositeShader = shelf.Effect("BloomComposite");
            bloom.blurShader = shelf.Effect("BloomBlur");
            bloom.downsampleShader = shelf.Effect("BloomDownsample");
            all.Add(bloom);
            var grain = rig.Add<FilmGrainEffect>();
            grain.monoShader = shelf.Effect("GrainMono");
            grain.colourShader = shelf.Effect("GrainColour");
            grain.grainTexture = rig.Texture(EffectRig.Checkerboard(8, 8, 2), 8, 8);
            grain.scratchTexture = grain.grainTexture;
            all.Add(grain);
            var occlusion = rig.Add<ScreenSpaceOcclusionEffect>();
            occlusion.occlusionShader = shelf.Effect("Occlusion");
            all.Add(occlusion);
            return all;
        }

        [Test]
        public void EveryEffectRunsOnThisDevice()
        {
            Assert.IsTrue(SystemInfo.supportsImageEffects);
            List<Behaviour> all = AddAll();
            rig.Frame();
            rig.Frame();
            foreach (Behaviour effect in all)
                Assert.IsTrue(effect.enabled, effect.GetType().Name);
            EffectRig.AssertPoolBalanced();
        }

        [Test]
        public void WithoutNonPowerOfTwoTexturesEveryEffectSwitchesOffAtStart()
        {
            int level = EngineHost.SetNonPowerOfTwoLevel(0);
            List<Behaviour> all;
            try
            {
                Assert.IsFalse(SystemInfo.supportsImageEffects);
                all = AddAll();
                rig.Frame();
            }
            finally
            {
                EngineHost.SetNonPowerOfTwoLevel(level);
            }
            foreach (Behaviour effect in all)
                Assert.IsFalse(effect.enabled, effect.GetType().Name);
            Assert.IsFalse(((ScreenSpaceOcclusionEffect)all[all.Count - 1]).supported);
            EffectRig.AssertPoolBalanced();
        }

        [Test]
        public void AMissingOrUnsupportedShaderSwitchesTheEffectOff([Values(false, true)] bool missing)
        {
            Shader shader = missing ? null : Unsupported();
            var plain = rig.Add<PlainShaderEffect>();
            plain.shader = shader;
            var twirl = rig.Add<TwirlDistortionEffect>();
            twirl.shader = shader;
            var accumulation = rig.Add<AccumulationBlurEffect>();
            accumulation.shader = shader;
            var contrast = rig.Add<AdaptiveContrastEffect>();
            contrast.luminanceShader = rig.shelf.Effect("Luminance");
            contrast.reductionShader = rig.shelf.Effect("Reduction");
            contrast.adaptationShader = rig.shelf.Effect("Adaptation");
            contrast.applicationShader = shader;
            var bloom = rig.Add<BloomGlowEffect>();
            bloom.compositeShader = shader;
            bloom.blurShader = rig.shelf.Effect("BloomBlur");
            bloom.downsampleShader = rig.shelf.Effect("BloomDownsample");
            var occlusion = rig.Add<ScreenSpaceOcclusionEffect>();
            occlusion.occlusionShader = shader;
            rig.Frame();
            foreach (Behaviour effect in new Behaviour[] { plain, twirl, accumulation, contrast, bloom, occlusion })
                Assert.IsFalse(effect.enabled, effect.GetType().Name);
            Assert.IsFalse(occlusion.supported);
            EffectRig.AssertPoolBalanced();
        }

        [Test]
        public void BloomWithoutADownsampleShaderLogsAndSwitchesOff()
        {
            var bloom = rig.Add<BloomGlowEffect>();
            bloom.compositeShader = rig.shelf.Effect("BloomComposite");
            bloom.blurShader = rig.shelf.Effect("BloomBlur");
            EngineHost.ClearLog();
            rig.Frame();
            Assert.IsFalse(bloom.enabled);
            StringAssert.Contains(SceneEffectProperties.MissingBloomDownsampleLine, EngineHost.ReadLog());
        }

        [Test]
        public void FilmGrainWithoutAColourShaderRunsOnTheMonoMaterial()
        {
            var grain = rig.Add<FilmGrainEffect>();
            grain.monoShader = rig.shelf.Effect("GrainMono");
            grain.colourShader = Unsupported();
            grain.monochrome = false;
            grain.grainTexture = rig.Texture(EffectRig.Checkerboard(8, 8, 2), 8, 8);
            grain.scratchTexture = grain.grainTexture;
            rig.Frame();
            rig.Frame();
            Assert.IsTrue(grain.enabled);
            Assert.IsTrue(grain.colourFallback);
            Assert.IsNull(EffectPixelTests.MaterialIn(grain, "colourMaterial"));
            Assert.AreEqual(
                Screen.width / 8f / grain.grainSize,
                EffectPixelTests.MaterialIn(grain, "monoMaterial").GetVector(SceneEffectProperties.GrainVector).z,
                1e-4f);

            var missing = rig.Add<FilmGrainEffect>();
            missing.monoShader = rig.shelf.Effect("GrainMono");
            EngineHost.ClearLog();
            rig.Frame();
            Assert.IsFalse(missing.enabled);
            StringAssert.Contains(SceneEffectProperties.MissingGrainShaderLine, EngineHost.ReadLog());
        }

        [Test]
        public void OcclusionNeedsTheDepthFormatAndFivePasses([Values("depth", "passes")] string lacking)
        {
            bool depth = SystemInfo.SupportsRenderTextureFormat(1);
            var occlusion = rig.Add<ScreenSpaceOcclusionEffect>();
            occlusion.occlusionShader =
                lacking == "passes" ? rig.shelf.Test("FourPasses") : rig.shelf.Effect("Occlusion");
            if (lacking == "depth")
                EngineHost.SetRenderTextureFormatSupport(1, false);
            try
            {
                rig.Frame();
            }
            finally
            {
                EngineHost.SetRenderTextureFormatSupport(1, depth);
            }
            Assert.IsFalse(occlusion.enabled);
            Assert.IsFalse(occlusion.supported);
            EffectRig.AssertPoolBalanced();
        }

        [Test]
        public void MaterialsAreHiddenAndGoWhenTheEffectIsDisabled()
        {
            var plain = rig.Add<PlainShaderEffect>();
            plain.shader = rig.shelf.Effect("PlainNegative");
            var bloom = rig.Add<BloomGlowEffect>();
            bloom.compositeShader = rig.shelf.Effect("BloomComposite");
            bloom.blurShader = rig.shelf.Effect("BloomBlur");
            bloom.downsampleShader = rig.shelf.Effect("BloomDownsample");
            rig.Frame();
            Material plainMaterial = EffectPixelTests.MaterialIn(plain, "cachedMaterial");
            Material[] bloomMaterials = { EffectPixelTests.MaterialIn(bloom, "compositeMaterial"),
                                          EffectPixelTests.MaterialIn(bloom, "blurMaterial"),
                                          EffectPixelTests.MaterialIn(bloom, "downsampleMaterial") };
            Assert.AreEqual(13, EngineHost.HideFlagsOf(plainMaterial));
            foreach (Material m in bloomMaterials)
                Assert.AreEqual(13, EngineHost.HideFlagsOf(m));
            rig.Frame();
            Assert.AreSame(plainMaterial, EffectPixelTests.MaterialIn(plain, "cachedMaterial"), "made once");
            plain.enabled = false;
            bloom.enabled = false;
            Assert.IsFalse(plainMaterial);
            foreach (Material m in bloomMaterials)
                Assert.IsFalse(m);
            plain.enabled = true;
            rig.Frame();
            Assert.IsTrue(EffectPixelTests.MaterialIn(plain, "cachedMaterial"), "made again on next use");
            EffectRig.AssertPoolBalanced();
        }

        // Disabling one of two cone blurs destroys the shared material; the other makes it again
        // and keeps rendering.
        [Test]
        public void TwoConeBlursShareOneMaterial()
        {
            byte[] image = EffectRig.SingleWhitePixel(W, H, 20, 40);
            rig.Show(image, W, H);
            var first = rig.Add<ConeBlurEffect>();
            var second = rig.Add<ConeBlurEffect>();
            first.blurIterations = 0;
            second.blurIterations = 0;
            rig.Frame();
            Material shared = EffectPixelTests.MaterialIn(first, "sharedMaterial");
            Shader shader = shared.shader;
            first.enabled = false;
            Assert.IsFalse(shared);
            Assert.IsFalse(shader);
            second.blurIterations = 2;
            rig.Frame();
            Assert.IsTrue(second.enabled);
            Assert.IsTrue(EffectPixelTests.MaterialIn(second, "sharedMaterial"));
            rig.AssertMatches("cone", new float[] { 2, 0.6f }, 2, image);
            EffectRig.AssertPoolBalanced();
            second.enabled = false;
        }

        [Test]
        public void ReenabledAdaptiveContrastStartsFromFreshTextures()
        {
            var contrast = rig.Add<AdaptiveContrastEffect>();
            contrast.luminanceShader = rig.shelf.Effect("Luminance");
            contrast.reductionShader = rig.shelf.Effect("Reduction");
            contrast.adaptationShader = rig.shelf.Effect("Adaptation");
            contrast.applicationShader = rig.shelf.Effect("ContrastApply");
            rig.Frame();
            RenderTexture[] before = (RenderTexture[]) typeof(AdaptiveContrastEffect)
                                         .GetField("adaptationTextures", System.Reflection.BindingFlags.Instance |
                                                                             System.Reflection.BindingFlags.NonPublic)
                                         .GetValue(contrast);
            RenderTexture a = before[0], b = before[1];
            Assert.AreEqual(1, a.width);
            Assert.AreEqual(13, EngineHost.HideFlagsOf(a));
            contrast.enabled = false;
            Assert.IsFalse(a);
            Assert.IsFalse(b);
            Assert.IsNull(before[0]);
            contrast.enabled = true;
            Assert.IsTrue(before[0]);
            Assert.AreNotSame(a, before[0]);
            contrast.adaptationSpeed = 1;
            rig.Frame();
            Assert.IsTrue(contrast.enabled);
            EffectRig.AssertPoolBalanced();
        }
    }
}
