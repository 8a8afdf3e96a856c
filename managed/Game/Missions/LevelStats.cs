// What the game counts during one level. Only the level mode value that the roster reads, the
// money earned that the HUD shows and the two level-wide flags (the running flag units read, the
// level-in-progress flag the button labels read) are here yet.
public static class LevelStats
{
    // 1 until the start-up screen has run: the level was entered directly, and the roster gains no
    // experience in it. A reset leaves it.
    public static int DirectStart = 1;

    // True while the level's units may act.
    public static bool MissionRunning;

    // From the level's start until its mission ends.
    public static bool LevelInProgress;

    // The sum of the amounts reported since the last reset.
    public static int MoneyEarned;

    // Clears the per-level counters and flags, the running flag included.
    public static void Reset()
    {
        MissionRunning = false;
        LevelInProgress = false;
        MoneyEarned = 0;
    }
}
