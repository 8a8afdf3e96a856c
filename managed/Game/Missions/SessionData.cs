// What a playing session knows of the campaign's levels: how many supply drops the squad may
// call in each, one entry per level, level 1 first.
public static class SessionData
{
    public static readonly int[] DropsPerLevel = {
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
        3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
    };

    // 0 for a level number outside the table.
    public static int DropsForLevel(int levelNumber)
    {
        int index = levelNumber - 1;
        return index >= 0 && index < DropsPerLevel.Length ? DropsPerLevel[index] : 0;
    }
}
