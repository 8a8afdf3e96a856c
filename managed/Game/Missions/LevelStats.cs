// What the game counts during one level. Only the level mode value that the roster reads is here
// yet.
public static class LevelStats
{
    // 1 until the start-up screen has run: the level was entered directly, and the roster gains no
    // experience in it.
    public static int DirectStart = 1;
}
