// The texts of the graph generators: the triangle graphs' line test, saved form and corridor.
public static partial class GameLiterals
{
    // Line test over triangles.
    public const string LinecastHintNotTriangle = "A line test over triangles needs a triangle node to start from";
    public const string LinecastTooManySteps = "The line test crossed more than 200 triangles and gave up";
    public const string LinecastCrossingOutsideEdge = "The line test's crossing lies outside the edge it crosses";
    // "Line test step 70 at (x, y, z): sides 1000, -20, 300"
    public const string LinecastStepStart = "Line test step ";
    public const string LinecastStepAt = " at ";
    public const string LinecastStepSides = ": sides ";
    public const string LinecastStepSeparator = ", ";

    // Saved form of a triangle graph. The rotation key is the grid graph's.
    public const string MeshOffsetKey = "offset";
    public const string MeshRotationKey = GridRotationKey;
    public const string MeshScaleKey = "scale";
    public const string MeshSourceKey = "sourceMesh";
    public const string MeshRebuiltName = "Mesh rebuilt from saved graph data";
    public const string MeshNodeOfWrongType = "A triangle graph saves and loads triangle nodes only";
    public const string MeshSettingsCorrupt =
        "The saved triangle graph's mesh does not fit its data; the graph is left empty";
    public const string MeshNodesCorrupt = "The saved triangle nodes do not fit their data; the graph is left empty";

    // Corridors.
    public const string CorridorWithoutGraph = "There is no triangle graph to take the corridor from";

    // Path modifiers.
    public const string FunnelStretchWithoutCorridor =
        "A stretch of the path is on a graph without a corridor and keeps its node positions";
    public const string FunnelTooManyPoints =
        "The funnel stops at 200 points; the rest of the stretch goes straight to its end";
    public const string NextTargetNotTriangle = "The path's last node is not a triangle: no next target";
    public const string NextTargetNoSharedEdge = "Two nodes of the path share no edge: no next target";
}
