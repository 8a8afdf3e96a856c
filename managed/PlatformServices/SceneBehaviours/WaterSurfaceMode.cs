// How much of its surroundings a water surface shows; the order matters (modes compare by size).
public enum WaterSurfaceMode
{
    PlainSurface = 0,
    ReflectionOnly = 1,
    ReflectionAndRefraction = 2,
}
