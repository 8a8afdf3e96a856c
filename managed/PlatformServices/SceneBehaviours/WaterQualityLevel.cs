// The tiled water's quality: the shader level of detail its material runs at.
public enum WaterQualityLevel
{
    LowQuality = 0,
    MediumQuality = 1,
    HighQuality = 2,
}
