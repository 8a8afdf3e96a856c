// The game's achievements. Only the earning of an achievement is here yet: it is marked unlocked
// once, and reported while the player is signed in (never here: no Game Center runs).
public static class GameCenterController
{
    public enum AchievementState
    {
        Locked = 0,
        Unlocked = 1,   // earned; a report is due or in flight
        Confirmed = 2,  // Game Center stored the report
    }

    public const int AchievementCount = 20;

    public static readonly AchievementState[] achievementStates = new AchievementState[AchievementCount];
    public static bool signedIn;

    public static bool IsUnlocked(int index)
    {
        return achievementStates[index] != AchievementState.Locked;
    }

    public static void UnlockAchievement(int index)
    {
        if (IsUnlocked(index)) return;
        achievementStates[index] = AchievementState.Unlocked;
    }

    public const int RepeatedEventAchievement = 7;
    public const int RepeatedEventThreshold = 9;

    // Kept with the other counters across runs.
    public static int repeatedEventCount;

    // One more of the repeated events; past the threshold it earns its achievement. The scripted
    // first level counts nothing.
    public static void CountAchievement7Step()
    {
        if (SceneNavigator.TutorialActive) return;
        repeatedEventCount++;
        if (repeatedEventCount > RepeatedEventThreshold) UnlockAchievement(RepeatedEventAchievement);
    }

    // Every state back to Locked.
    public static void ResetCounters()
    {
        for (int i = 0; i < AchievementCount; i++)
            achievementStates[i] = AchievementState.Locked;
    }
}
