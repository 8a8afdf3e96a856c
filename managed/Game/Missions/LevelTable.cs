// The campaign's level table: how many levels it has and the squad a level gives when it is
// entered directly, without the barracks.
public static class LevelTable
{
    public static int LevelCount = 30;

    // Level n's default squad at index n - 1; all 0 until Fill.
    public static int[] SquadSizes = new int[LevelCount];

    static readonly int[] Sizes = {
        2, 2, 3, 1, 3, 2, 3, 2, 3, 2, 3, 3, 3, 2, 3, 2, 2, 1, 3, 2, 3, 3, 1, 3, 3, 3, 3, 3, 2, 3,
    };

    public static void Fill()
    {
        if (SquadSizes == null || SquadSizes.Length != LevelCount) SquadSizes = new int[LevelCount];
        for (int i = 0; i < LevelCount && i < Sizes.Length; i++)
            SquadSizes[i] = Sizes[i];
    }
}
