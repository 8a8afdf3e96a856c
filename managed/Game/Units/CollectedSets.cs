// The collected sets the save file keeps: which of the 52 named items were picked up (A), and
// three sets of 512 flags by id (C and E picked up, D destroyed scene objects). Only what the
// save file uses is here yet.
public sealed class CollectedFlags
{
    bool[] flags;

    public CollectedFlags(int count) { flags = new bool[count]; }

    public bool[] GetFlags() { return flags; }
    public void SetFlags(bool[] source) { flags = (bool[])source.Clone(); }
    public void Reset(int count) { flags = new bool[count]; }
    public void Mark(int id) { if (id >= 0 && id < flags.Length) flags[id] = true; }
    public bool IsCollected(int id) { return id >= 0 && id < flags.Length && flags[id]; }
}

public static class CollectedSetA
{
    public const int Count = 52;
    static readonly CollectedFlags set = new CollectedFlags(Count);

    public static bool[] GetFlags() { return set.GetFlags(); }
    public static void SetFlags(bool[] source) { set.SetFlags(source); }
    public static void Mark(int id) { set.Mark(id); }
    public static bool IsCollected(int id) { return set.IsCollected(id); }
}

public static class CollectedSetC
{
    public static int capacity = 512;
    public static readonly CollectedFlags set = new CollectedFlags(capacity);

    public static bool[] GetFlags() { return set.GetFlags(); }
    public static void SetFlags(bool[] source) { set.SetFlags(source); }
    public static void Reset() { set.Reset(capacity); }
    public static void Mark(int id) { set.Mark(id); }
}

public static class CollectedSetD
{
    public static int capacity = 512;
    public static readonly CollectedFlags set = new CollectedFlags(capacity);

    public static bool[] GetFlags() { return set.GetFlags(); }
    public static void SetFlags(bool[] source) { set.SetFlags(source); }
    public static void Reset() { set.Reset(capacity); }
    public static void Mark(int id) { set.Mark(id); }
}

public static class CollectedSetE
{
    public static int capacity = 512;
    public static readonly CollectedFlags set = new CollectedFlags(capacity);

    public static bool[] GetFlags() { return set.GetFlags(); }
    public static void SetFlags(bool[] source) { set.SetFlags(source); }
    public static void Reset() { set.Reset(capacity); }
    public static void Mark(int id) { set.Mark(id); }
}
