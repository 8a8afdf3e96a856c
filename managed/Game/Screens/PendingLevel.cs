// The build index of the level the loading scene loads next, and the way there.
using KorvaEngine;

public static class PendingLevel
{
    // Kept in the chosen mission's record.
    public static int Index
    {
        get { return SceneNavigator.Mission.BuildIndex; }
        set { SceneNavigator.Mission.BuildIndex = value; }
    }

    // Remembers the level and opens the loading scene. An index the build does not hold would
    // leave the player on the loading screen for good: it is refused with an error.
    public static void Request(int index)
    {
        if (index < 0 || index >= Application.levelCount)
        {
            Debug.LogError(string.Format(GameLiterals.UnknownBuildIndexError, index, Application.levelCount));
            return;
        }
        Index = index;
        SceneNavigator.LoadScene(GameLiterals.LoadingSceneName);
    }
}
