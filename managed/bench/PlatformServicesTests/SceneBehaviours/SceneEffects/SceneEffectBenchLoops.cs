// The loops of the scene effects' benchmark (bench/sceneeffects), on this assembly's bundle: the
// scene camera, its image replaced by a generated one, rendering into a target of 480 x 320 or
// 960 x 640 through one effect with its shaders, through a plain copy (the unit every effect is
// measured in) or through nothing beyond the stage.
using KorvaEngine;
using KorvaTestHost;

namespace GameTests.SceneEffects
{
    // The reference filter: one full-size Graphics.Blit copy.
    public class PlainCopyFilter : MonoBehaviour
    {
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Graphics.Blit(source, destination);
        }
    }

    public static class SceneEffectBenchLoops
    {
        // Setup's effect numbers: 0 none, 1 the plain copy, then the effects in this order (the
        // benchmark's names list them the same way).
        static readonly string[] kNames = {
            "none", "plain_copy", "ConeBlurEffect", "RampColorCorrectionEffect", "AdaptiveContrastEffect",
            "EdgeThresholdEffect", "BloomGlowEffect", "RampOffsetEffect", "AccumulationBlurEffect",
            "FilmGrainEffect", "ScreenSpaceOcclusionEffect", "PlainShaderEffect", "TwirlDistortionEffect",
            "VortexDistortionEffect",
        };

        static EffectRig rig;

        // value = effect * 10 + size (0: 480 x 320, 1: 960 x 640). Answers the temporaries one
        // frame takes from a pool emptied before it (the camera's own included).
        public static int Setup(int value)
        {
            Teardown(0);
            int effect = value / 10, size = value % 10;
            int w = size == 0 ? 480 : 960, h = size == 0 ? 320 : 640;
            rig = new EffectRig(w, h);
            rig.Show(EffectRig.Shapes(w, h), w, h);
            EffectShelf shelf = rig.shelf;
            switch (kNames[effect])
            {
                case "plain_copy": rig.Add<PlainCopyFilter>(); break;
                case "ConeBlurEffect": rig.Add<ConeBlurEffect>(); break;
                case "RampColorCorrectionEffect":
                    var ramp = rig.Add<RampColorCorrectionEffect>();
                    ramp.shader = shelf.Effect("RampColor");
                    ramp.rampTexture = rig.Texture(EffectRig.Gradient(256, 2), 256, 1);
                    break;
                case "AdaptiveContrastEffect":
                    var contrast = rig.Add<AdaptiveContrastEffect>();
                    contrast.luminanceShader = shelf.Effect("Luminance");
                    contrast.reductionShader = shelf.Effect("Reduction");
                    contrast.adaptationShader = shelf.Effect("Adaptation");
                    contrast.applicationShader = shelf.Effect("ContrastApply");
                    break;
                case "EdgeThresholdEffect":
                    rig.Add<EdgeThresholdEffect>().shader = shelf.Effect("EdgeThreshold");
                    break;
                case "BloomGlowEffect":
                    var bloom = rig.Add<BloomGlowEffect>();
                    bloom.compositeShader = shelf.Effect("BloomComposite");
                    bloom.blurShader = shelf.Effect("BloomBlur");
                    bloom.downsampleShader = shelf.Effect("BloomDownsample");
                    break;
                case "RampOffsetEffect":
                    var offset = rig.Add<RampOffsetEffect>();
                    offset.shader = shelf.Effect("RampOffset");
                    offset.rampTexture = rig.Texture(EffectRig.Gradient(256, 2), 256, 1);
                    offset.rampOffset = 0.1f;
                    break;
                case "AccumulationBlurEffect":
                    rig.Add<AccumulationBlurEffect>().shader = shelf.Effect("Accumulation");
                    break;
                case "FilmGrainEffect":
                    var grain = rig.Add<FilmGrainEffect>();
                    grain.monoShader = shelf.Effect("GrainMono");
                    grain.colourShader = shelf.Effect("GrainColour");
                    grain.grainTexture = rig.Texture(EffectRig.Checkerboard(64, 64, 1), 64, 64);
                    grain.scratchTexture = rig.Texture(EffectRig.Gradient(64, 64), 64, 64);
                    break;
                case "ScreenSpaceOcclusionEffect":
                    var occlusion = rig.Add<ScreenSpaceOcclusionEffect>();
                    occlusion.occlusionShader = shelf.Effect("Occlusion");
                    occlusion.noiseTexture = rig.Texture(EffectRig.Checkerboard(64, 64, 1), 64, 64);
                    break;
                case "PlainShaderEffect": rig.Add<PlainShaderEffect>().shader = shelf.Effect("PlainNegative"); break;
                case "TwirlDistortionEffect": rig.Add<TwirlDistortionEffect>().shader = shelf.Effect("Twirl"); break;
                case "VortexDistortionEffect": rig.Add<VortexDistortionEffect>().shader = shelf.Effect("Vortex"); break;
            }
            EngineHost.StepFrames(2);
            EngineHost.EmptyTemporaryPool();
            EngineHost.StepFrames(1);
            return EngineHost.TemporaryPool()[1];
        }

        public static int Frames(int count)
        {
            EngineHost.StepFrames(count);
            return 0;
        }

        public static int Teardown(int unused)
        {
            if (rig != null)
                rig.Dispose();
            rig = null;
            return 0;
        }
    }
}
