// Campaign points (with the separate account and the kept balance money has) and the
// collectibles found: three slots for each of the 30 levels.
using System.IO;

public static class CampaignProgress
{
    public const int LevelCount = 30;

    public static int Points;
    public static int SeparatePoints;
    public static int KeptPoints;
    public static int SlotsPerLevel = 3;

    // How many collectibles level n holds (entry n - 1); entries above 3 act as 3.
    public static readonly int[] CollectiblesPerLevel = {
        1, 1, 2, 2, 2, 3, 2, 3, 3, 3,
        2, 3, 3, 3, 3, 2, 3, 3, 3, 3,
        3, 3, 2, 3, 3, 3, 3, 3, 3, 3,
    };

    public static bool[,] Collected = new bool[LevelCount, 3];

    // Larger saved tables are cut to 30 x SlotsPerLevel; a table of fewer rows or columns is
    // refused.
    public const int MaxSavedTableSide = 4096;

    public static int GetPoints()
    {
        return PlayerMoney.InSeparateAccountLevel() ? SeparatePoints : Points;
    }

    public static void AddPoints(int amount)
    {
        if (PlayerMoney.InSeparateAccountLevel()) SeparatePoints += amount;
        else Points += amount;
    }

    static bool IsSlot(int level, int slot)
    {
        return level >= 1 && level <= LevelCount && slot >= 0 && slot < SlotsPerLevel;
    }

    public static void SetCollected(int level, int slot)
    {
        if (IsSlot(level, slot)) Collected[level - 1, slot] = true;
    }

    public static bool IsCollected(int level, int slot)
    {
        return IsSlot(level, slot) && Collected[level - 1, slot];
    }

    public static int CountMissing(int level)
    {
        if (level < 1 || level > LevelCount) return 0;
        int missing = 0;
        for (int slot = 0; slot < CollectiblesPerLevel[level - 1] && slot < SlotsPerLevel; slot++)
            if (!Collected[level - 1, slot]) missing++;
        return missing;
    }

    public static int GetCollectibleCount(int level)
    {
        return level >= 1 && level <= LevelCount ? CollectiblesPerLevel[level - 1] : 0;
    }

    // A new 30 x SlotsPerLevel table with the given table's cells; cells it lacks stay false.
    public static void LoadCollected(bool[,] table)
    {
        bool[,] collected = new bool[LevelCount, SlotsPerLevel];
        int rows = System.Math.Min(LevelCount, table.GetLength(0));
        int columns = System.Math.Min(SlotsPerLevel, table.GetLength(1));
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < columns; j++)
                collected[i, j] = table[i, j];
        Collected = collected;
    }

    // The main save stream's fields after the inventory arrays: Int32 Points, Int32 KeptPoints,
    // Int32 rows, Int32 columns, one Boolean per cell row by row.
    public static void WriteSaveFields(BinaryWriter writer)
    {
        writer.Write(Points);
        writer.Write(KeptPoints);
        int rows = Collected.GetLength(0);
        int columns = Collected.GetLength(1);
        writer.Write(rows);
        writer.Write(columns);
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < columns; j++)
                writer.Write(Collected[i, j]);
    }

    // All of it or, with one error, nothing.
    public static bool ReadSaveFields(BinaryReader reader)
    {
        int points = 0;
        int kept = 0;
        bool[,] table = null;
        if (!SaveStreamFields.TryRead(GameLiterals.CampaignStreamError, () => {
                SaveStreamFields.BeginPart(GameLiterals.CampaignFields);
                points = reader.ReadInt32();
                kept = reader.ReadInt32();
                SaveStreamFields.BeginPart(GameLiterals.CollectedTable);
                int rows = reader.ReadInt32();
                int columns = reader.ReadInt32();
                if (rows < LevelCount || columns < SlotsPerLevel || rows > MaxSavedTableSide ||
                    columns > MaxSavedTableSide)
                    throw new SaveStreamFields.Problem(string.Format(GameLiterals.StreamTableProblem, rows, columns,
                                                                     LevelCount, SlotsPerLevel, MaxSavedTableSide));
                SaveStreamFields.CheckRemaining(reader, (long)rows * columns);
                table = new bool[rows, columns];
                for (int i = 0; i < rows; i++)
                    for (int j = 0; j < columns; j++)
                        table[i, j] = reader.ReadBoolean();
            }))
            return false;
        Points = points;
        KeptPoints = kept;
        LoadCollected(table);
        return true;
    }
}
