// Every effect on a device that falls short: on the OpenGL ES 1.1 device (no image effects, or no
// shader program the effects' shaders need) each effect reports itself off once and is no longer
// called; on a device without the depth render-texture format only the effects that read depth
// switch off. Effects without shaders still find their fields: the real shaders are put in place.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.ImageEffects
{
    [TestFixture]
    public class DeviceSupportTests
    {
        // Each effect with its real shaders, and whether it reads depth.
        static readonly Type[] kEffects = {
            typeof(MultiModeFilterEffect), typeof(BlurCompositeEffect), typeof(DepthMaskBlurEffect),
            typeof(DepthNormalsEdgeEffect), typeof(AspectStrengthEffect), typeof(FrustumFogEffect),
            typeof(ThresholdGlowEffect), typeof(FlareGlowEffect), typeof(CurveColourEffect),
            typeof(LightShaftEffect), typeof(FocusBlurEffect), typeof(BokehFocusEffect),
        };
        static readonly Type[] kDepthEffects = {
            typeof(DepthMaskBlurEffect), typeof(DepthNormalsEdgeEffect), typeof(FrustumFogEffect),
            typeof(CurveColourEffect), typeof(LightShaftEffect), typeof(FocusBlurEffect), typeof(BokehFocusEffect),
        };

        List<PostEffectBase> AddAll(EffectRig rig)
        {
            var effects = new List<PostEffectBase>();
            foreach (Type type in kEffects)
            {
                var effect = (PostEffectBase)rig.camera.gameObject.AddComponent(type);
                RealShaders.Assign(effect, rig.shelf);
                effects.Add(effect);
            }
            return effects;
        }

        static int Count(string text, string part)
        {
            int count = 0;
            for (int at = text.IndexOf(part); at >= 0; at = text.IndexOf(part, at + part.Length))
                count++;
            return count;
        }

        [Test]
        public void OnADeviceWithoutImageEffectsEveryEffectSwitchesOffOnce()
        {
            if (SystemInfo.supportsImageEffects && RealShaders.Supported(ShaderShelf.Find()))
                Assert.Ignore("this device runs image effects (the ES 1.1 run checks this)");
            EffectRig rig = EffectRig.Scene(64, 64);
            EngineHost.ClearLog();
            List<PostEffectBase> effects = AddAll(rig);
            rig.Frame();
            rig.Frame();
            string log = EngineHost.ReadLog();
            foreach (PostEffectBase effect in effects)
            {
                Assert.IsFalse(effect.enabled, effect.GetType().Name);
                Assert.AreEqual(1,
                                Count(log, EffectLiterals.DisabledEffect + effect.ToString() +
                                               EffectLiterals.DisabledEffectClosing),
                                effect.GetType().Name + " in\n" + log);
            }
            Assert.AreEqual(0, EngineHost.TemporaryPool()[0]);
            foreach (PostEffectBase effect in effects)
                Drop(effect);
            rig.Dispose();
        }

        [Test]
        public void WithoutTheDepthFormatOnlyTheDepthEffectsSwitchOff()
        {
            if (!SystemInfo.supportsImageEffects || !RealShaders.Supported(ShaderShelf.Find()))
                Assert.Ignore("this device runs no image effect");
            bool depthSupported = SystemInfo.SupportsRenderTextureFormat(1);
            EngineHost.SetRenderTextureFormatSupport(1, false);
            EffectRig rig = EffectRig.Scene(64, 64);
            List<PostEffectBase> effects;
            try
            {
                effects = AddAll(rig);
                rig.Frame();
            }
            finally
            {
                EngineHost.SetRenderTextureFormatSupport(1, depthSupported);
            }
            foreach (PostEffectBase effect in effects)
                Assert.AreEqual(Array.IndexOf(kDepthEffects, effect.GetType()) < 0, effect.enabled,
                                effect.GetType().Name);
            EffectRig.AssertPoolBalanced();
            foreach (PostEffectBase effect in effects)
                Drop(effect);
            rig.Dispose();
        }

        static void Drop(PostEffectBase effect)
        {
            if (effect)
                KorvaEngine.Object.DestroyImmediate(effect);
        }
    }
}
