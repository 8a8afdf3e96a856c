// Puts the shipped shaders into an effect's shader fields, by the field names the effects use.
using System.Reflection;
using KorvaEngine;

namespace GameTests.ImageEffects
{
    public static class RealShaders
    {
        // Field name -> the effect shader it takes.
        static readonly string[,] kFields = {
            { "MultiModeFilterEffect.firstShader", "FilterGrey" },
            { "MultiModeFilterEffect.secondShader", "FilterTwoStage" },
            { "MultiModeFilterEffect.thirdShader", "FilterPosterize" },
            { "MultiModeFilterEffect.fourthShader", "FilterContrast" },
            { "MultiModeFilterEffect.fifthShader", "FilterInvert" },
            { "MultiModeFilterEffect.sixthShader", "FilterWarm" },
            { "BlurCompositeEffect.blurShader", "BoxBlur" },
            { "BlurCompositeEffect.compositeShader", "BlurComposite" },
            { "DepthMaskBlurEffect.blurShader", "BoxBlur" },
            { "DepthMaskBlurEffect.maskShader", "DepthMask" },
            { "DepthMaskBlurEffect.compositeShader", "DepthMaskComposite" },
            { "DepthNormalsEdgeEffect.edgeShader", "DepthNormalsEdges" },
            { "AspectStrengthEffect.strengthShader", "AspectStrength" },
            { "FrustumFogEffect.fogShader", "FrustumFog" },
            { "ThresholdGlowEffect.compositeShader", "GlowComposite" },
            { "ThresholdGlowEffect.blurShader", "BoxBlur" },
            { "ThresholdGlowEffect.brightPassShader", "BrightPass" },
            { "FlareGlowEffect.tintShader", "FlareTint" },
            { "FlareGlowEffect.addShader", "AddBlend" },
            { "FlareGlowEffect.blurShader", "BoxBlur" },
            { "FlareGlowEffect.finalAddShader", "AddBlend" },
            { "FlareGlowEffect.screenBlendShader", "ScreenBlend" },
            { "FlareGlowEffect.stretchShader", "FlareStretch" },
            { "FlareGlowEffect.brightPassShader", "FlareBrightPass" },
            { "CurveColourEffect.simpleShader", "CurvesSimple" },
            { "CurveColourEffect.depthShader", "CurvesDepth" },
            { "CurveColourEffect.selectiveShader", "CurvesSelective" },
            { "LightShaftEffect.shaftsShader", "LightShafts" },
            { "LightShaftEffect.clearShader", "ShaftClear" },
            { "FocusBlurEffect.focusShader", "FocusBlur" },
            { "BokehFocusEffect.blurShader", "BokehBlur" },
            { "BokehFocusEffect.focusShader", "BokehFocus" },
            { "BokehFocusEffect.spriteShader", "BokehSprite" },
        };

        public static void Assign(PostEffectBase effect, ShaderShelf shelf)
        {
            string type = effect.GetType().Name;
            for (int i = 0; i < kFields.GetLength(0); i++)
            {
                string[] parts = kFields[i, 0].Split('.');
                if (parts[0] != type)
                    continue;
                FieldInfo field = effect.GetType().GetField(parts[1]);
                field.SetValue(effect, shelf.Effect(kFields[i, 1]));
            }
            if (effect is BokehFocusEffect)
                ((BokehFocusEffect)effect).spriteTexture = shelf.sprite;
        }

        // Whether the device runs the shipped shaders.
        public static bool Supported(ShaderShelf shelf)
        {
            for (int i = 0; i < kFields.GetLength(0); i++)
                if (!shelf.Effect(kFields[i, 1]).isSupported)
                    return false;
            return true;
        }
    }
}
