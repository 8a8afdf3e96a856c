// The collected sets the save file keeps: which of the 52 named items were picked up (A), and
// three sets of 512 flags by id (C and E picked up, D destroyed scene objects). Only what the
// save file uses is here yet.
public static class CollectedSetA
{
    public const int Count = 52;
    static bool[] flags = new bool[Count];

    public static bool[] GetFlags() { return flags; }
    public static void SetFlags(bool[] source) { flags = (bool[])source.Clone(); }
    public static void Mark(int id) { if (id >= 0 && id < flags.Length) flags[id] = true; }
    public static bool IsCollected(int id) { return id >= 0 && id < flags.Length && flags[id]; }
}

public static class CollectedSetC
{
    public static int capacity = 512;
    static bool[] flags = new bool[capacity];

    public static bool[] GetFlags() { return flags; }
    public static void SetFlags(bool[] source) { flags = (bool[])source.Clone(); }
    public static void Reset() { flags = new bool[capacity]; }
    public static void Mark(int id) { if (id >= 0 && id < flags.Length) flags[id] = true; }
    public static bool IsCollected(int id) { return id >= 0 && id < flags.Length && flags[id]; }
}

public static class CollectedSetD
{
    public static int capacity = 512;
    static bool[] flags = new bool[capacity];

    public static bool[] GetFlags() { return flags; }
    public static void SetFlags(bool[] source) { flags = (bool[])source.Clone(); }
    public static void Reset() { flags = new bool[capacity]; }
    public static void Mark(int id) { if (id >= 0 && id < flags.Length) flags[id] = true; }
    public static bool IsCollected(int id) { return id >= 0 && id < flags.Length && flags[id]; }
}

public static class CollectedSetE
{
    public static int capacity = 512;
    static bool[] flags = new bool[capacity];

    public static bool[] GetFlags() { return flags; }
    public static void SetFlags(bool[] source) { flags = (bool[])source.Clone(); }
    public static void Reset() { flags = new bool[capacity]; }
    public static void Mark(int id) { if (id >= 0 && id < flags.Length) flags[id] = true; }
    public static bool IsCollected(int id) { return id >= 0 && id < flags.Length && flags[id]; }
}
