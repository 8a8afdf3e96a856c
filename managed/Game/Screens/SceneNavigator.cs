// State the game's scenes share across scene loads. Only what the game data and the level's flow
// read is here yet: the furthest level reached, the flag of the special squad mode (the scripted
// level), under which units, rewards and counters change their behaviour, the replay flag under
// which a level counts no attempt, the attempts counted, and whether the last level was lost.
public static class SceneNavigator
{
    // The highest level number reached (1-based); the inventory offers some special units only
    // from fixed levels on.
    public static int HighestLevel = 1;

    // Set while the special squad mode (the scripted level) runs.
    public static bool TutorialActive;

    // Set while a level is replayed: it counts no attempt.
    public static bool ReplayMode;

    // Attempts at the current level.
    public static int AttemptCount;

    // Set when a level ends in defeat.
    public static bool LevelFailed;

    // Set to keep achievements from being checked.
    public static bool AchievementsSuppressed;
}
