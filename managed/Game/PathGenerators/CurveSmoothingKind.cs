// How CurveSmoothingModifier smooths a path.
public enum CurveSmoothingKind
{
    SubdivideAndRelax = 0,
    CubicBezier = 1,
    OffsetCorners = 2,
}
