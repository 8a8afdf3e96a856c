// The scene objects that props, marks and barriers reach for when they act: the active path
// finder and the main camera's mark spawner and battle camera. A missing one is reported once per
// kind and answered with null, so the caller skips only the step that needs it.
using KorvaEngine;

public static class PropSceneObjects
{
    static bool pathFinderReported;
    static bool markSpawnerReported;
    static bool battleCameraReported;

    // Asks the active path finder to re-scan the bounds; without one, nothing is asked.
    public static void RequestGraphUpdate(Bounds bounds, Object asker)
    {
        PathFinder finder = PathFinder.current;
        if (finder != null)
        {
            finder.RequestGraphUpdate(bounds);
            return;
        }
        if (pathFinderReported) return;
        pathFinderReported = true;
        Debug.LogWarning(string.Format(GameLiterals.MissingPathFinderLine, NameOf(asker)));
    }

    // The main camera's mark spawner, or null (reported once) when the scene has none.
    public static SurfaceMarkSpawner MarkSpawner(Object asker)
    {
        Camera main = Camera.main;
        SurfaceMarkSpawner spawner = main != null ? main.GetComponent<SurfaceMarkSpawner>() : null;
        if (spawner == null && !markSpawnerReported)
        {
            markSpawnerReported = true;
            Debug.LogWarning(string.Format(GameLiterals.MissingMarkSpawnerLine, NameOf(asker)));
        }
        return spawner;
    }

    // The main camera's battle camera, or null (reported once) when the scene has none.
    public static BattleCamera BattleCamera(Object asker)
    {
        Camera main = Camera.main;
        BattleCamera camera = main != null ? main.GetComponent<BattleCamera>() : null;
        if (camera == null && !battleCameraReported)
        {
            battleCameraReported = true;
            Debug.LogWarning(string.Format(GameLiterals.MissingBattleCameraLine, NameOf(asker)));
        }
        return camera;
    }

    static string NameOf(Object asker)
    {
        return asker != null ? asker.name : "an object";
    }
}
