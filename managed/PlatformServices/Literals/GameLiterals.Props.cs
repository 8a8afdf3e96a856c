// Names the props, surface marks and barriers look for in their scenes.
public static partial class GameLiterals
{
    // A destructible prop's child that blocks the path graph; removed with the collider when the
    // prop breaks, so the re-scan finds the place free.
    public const string PropBlockerChildName = "PathBlocker";
    // The second surface that takes marks (the first is the walkable ground, GroundLayer). An
    // object carrying a tag of the same text takes no blast or corpse marks, only footsteps.
    public const string MarkSurfaceLayer = "MarkSurface";
    // The animation states whose speed a barrier's factors scale, one per moving part.
    public const string BarrierStateA = "barrierA";
    public const string BarrierStateB = "barrierB";

    public const string MissingPathFinderLine =
        "No active path finder in the scene: the graph is not updated where {0} was destroyed";
    public const string MissingMarkSpawnerLine = "The main camera carries no SurfaceMarkSpawner: {0} leaves no mark";
    public const string MissingBattleCameraLine = "The main camera carries no BattleCamera: {0} does not shake it";
}
