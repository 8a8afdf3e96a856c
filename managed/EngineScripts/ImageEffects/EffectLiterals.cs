// The image effects' texts: their log messages and the shader property names the effects and
// their shaders share (one name per role, so a renamed property is renamed everywhere).
public static class EffectLiterals
{
    // Log texts: the missing-shader text is followed by the effect's name; the unsupported-shader
    // text by the shader's name, the middle text, the effect's name and a closing text; the
    // disabled-effect text by the effect's name and its closing text.
    public const string MissingShader = "Missing shader in ";
    public const string UnsupportedShader = "The shader ";
    public const string UnsupportedShaderMiddle = " on effect ";
    public const string UnsupportedShaderClosing = " is not supported on this platform!";
    public const string ReportShaderClosing = " is not supported on this platform.";
    public const string DisabledEffect = "The image effect ";
    public const string DisabledEffectClosing = " has been disabled as it's not supported on the current platform.";
    public const string ScreenQuadNotice = "ScreenQuadPasses only draws; it keeps no state.";

    // Shared by every effect and shader.
    public const string MainTex = "_MainTex";
    public const string BlurOffsets = "_BlurOffsets";

    // The multi-variant filter's third variant.
    public const string VariantFirst = "_VariantFirst";
    public const string VariantSecond = "_VariantSecond";

    // Composites.
    public const string CompositeTex = "_CompositeTex";
    public const string CompositeFirst = "_CompositeFirst";
    public const string CompositeSecond = "_CompositeSecond";
    public const string MaskTex = "_MaskTex";
    public const string BlurredTex = "_BlurredTex";
    public const string Intensity = "_Intensity";

    // Depth and normals edges.
    public const string Sensitivity = "_Sensitivity";
    public const string EdgeWeight = "_EdgeWeight";
    public const string BackgroundColour = "_BackgroundColour";

    // The two-strength filter.
    public const string Strengths = "_Strengths";

    // Fog.
    public const string FrustumCorners = "_FrustumCorners";
    public const string CameraPosition = "_CameraWorldPosition";
    public const string FogDistances = "_FogDistances";
    public const string FogHeights = "_FogHeights";
    public const string FogDensity = "_FogDensity";
    public const string FogColour = "_FogColour";

    // Glows and flares.
    public const string FirstWeight = "_FirstWeight";
    public const string SecondWeight = "_SecondWeight";
    public const string FinalWeight = "_FinalWeight";
    public const string Threshold = "_Threshold";
    public const string BrightFactor = "_BrightFactor";
    public const string AddFactor = "_AddFactor";
    public const string TintA = "_TintA";
    public const string TintB = "_TintB";
    public const string TintC = "_TintC";
    public const string TintD = "_TintD";
    public const string StretchColour = "_StretchColour";
    public const string StretchWidth = "_StretchWidth";
    public const string GlowIntensity = "_GlowIntensity";
    public const string SourceTex = "_SourceTex";

    // Curves.
    public const string RgbLookup = "_RgbLookup";
    public const string DepthLookup = "_DepthLookup";
    public const string DepthRgbLookup = "_DepthRgbLookup";
    public const string SelectFromColour = "_SelectFromColour";
    public const string SelectToColour = "_SelectToColour";

    // Light shafts.
    public const string ShaftBlurRadius = "_ShaftBlurRadius";
    public const string SunPosition = "_SunPosition";
    public const string SkyWeight = "_SkyWeight";
    public const string SkyTex = "_SkyTex";
    public const string ShaftTex = "_ShaftTex";
    public const string SunColour = "_SunColour";

    // Focus.
    public const string FocalParameters = "_FocalParameters";
    public const string FocusTex = "_FocusTex";
    public const string ForegroundSpread = "_ForegroundSpread";
    public const string CurveParameters = "_CurveParameters";
    public const string TexelSize = "_TexelSize";
    public const string LowTex = "_LowTex";
    public const string MediumTex = "_MediumTex";
    public const string DefocusTex = "_DefocusTex";
    public const string SpriteThresholds = "_SpriteThresholds";
    public const string SpriteInfoTex = "_SpriteInfoTex";
    public const string SpriteShapeTex = "_SpriteShapeTex";
    public const string SpriteSize = "_SpriteSize";
    public const string SpriteIntensity = "_SpriteIntensity";
    public const string ForegroundTex = "_ForegroundTex";
}
