// The material property names the camera effects set and their shaders (content/
// shaders/scene-effects.shaders and the cone blur's own text) read: one name per role.
public static class SceneEffectProperties
{
    public const string MainTex = "_MainTex";
    public const string Color = "_Color";
    public const string RampTexture = "_RampTex";
    public const string RampOffset = "_RampOffset";
    public const string Threshold = "_Threshold";
    public const string AdaptationTexture = "_AdaptationTex";
    public const string CurrentTexture = "_CurrentTex";
    public const string AdaptationParameters = "_AdaptParams";
    public const string Blend = "_Blend";
    public const string GrainTexture = "_GrainTex";
    public const string ScratchTexture = "_ScratchTex";
    public const string GrainVector = "_GrainOffsetScale";
    public const string ScratchVector = "_ScratchOffsetScale";
    public const string IntensityVector = "_Intensity";
    public const string RotationMatrix = "_RotationMatrix";
    public const string CenterRadius = "_CenterRadius";
    public const string Angle = "_Angle";
    public const string FarCorner = "_FarCorner";
    public const string NoiseScale = "_NoiseScale";
    public const string OcclusionParameters = "_OcclusionParams";
    public const string TexelOffset = "_TexelOffset";
    public const string OcclusionTexture = "_OcclusionTex";
    public const string NoiseTexture = "_NoiseTex";

    // Materials the effects make are hidden and never saved.
    public const int MaterialHideFlags = 13;

    public const string MissingBloomDownsampleLine = "The bloom glow has no downsample shader and switches itself off";
    public const string MissingGrainShaderLine = "The film grain needs both its shaders and switches itself off";
}
