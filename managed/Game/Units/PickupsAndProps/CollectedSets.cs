// The collected sets the save file keeps from one launch to the next: which of the 52 named
// items were picked up (A), which numbered collectibles of the two other kinds (C and E), and
// which scene objects were destroyed for good (D). Ids outside a set are ignored when marked and
// read as not collected.
public static class CollectedFlags
{
    public static void Mark(bool[] flags, int id)
    {
        if (id >= 0 && id < flags.Length) flags[id] = true;
    }

    public static bool IsCollected(bool[] flags, int id)
    {
        return id >= 0 && id < flags.Length && flags[id];
    }

    // A copy of the given flags, of their length.
    public static bool[] Copy(bool[] source)
    {
        bool[] copy = new bool[source.Length];
        System.Array.Copy(source, copy, source.Length);
        return copy;
    }
}

// The 52 items of set A, by id.
public enum CollectedItemA
{
    Compass, FieldMap, Canteen, Binoculars, DogTag, Lighter, PocketWatch, Harmonica,
    Medal, Photograph, Letter, Diary, Flag, Helmet, Badge, Whistle,
    Flashlight, Knife, Radio, Codebook, Cipher, Key, Ring, Locket,
    Coin, Banknote, Stamp, Postcard, Ticket, Button, Buckle, Patch,
    Goggles, Scarf, Glove, Boot, Bayonet, Shell, Ration, Matchbox,
    Pipe, Cards, Dice, Chess, Book, Pen, Ink, Spoon,
    Cup, Mirror, Comb, Razor,
}

public static class CollectedSetA
{
    public const int Count = 52;
    public static bool[] flags = new bool[Count];

    public static void Mark(int id) { CollectedFlags.Mark(flags, id); }
    public static bool IsCollected(int id) { return CollectedFlags.IsCollected(flags, id); }
    public static void SetFlags(bool[] source) { flags = CollectedFlags.Copy(source); }
    public static bool[] GetFlags() { return flags; }
    public static string ItemName(int id) { return ((CollectedItemA)id).ToString(); }
}

// A numbered set of 512 flags (C, D and E). Each set is its own closed type of this class, so
// each keeps flags of its own; its members are reached through the set's name
// (CollectedSetC.Mark).
public abstract class NumberedCollectedSet<TSet>
{
    public static int capacity = 512;
    public static bool[] flags = new bool[capacity];

    public static void Mark(int id) { CollectedFlags.Mark(flags, id); }
    public static bool IsCollected(int id) { return CollectedFlags.IsCollected(flags, id); }
    public static void SetFlags(bool[] source) { flags = CollectedFlags.Copy(source); }
    public static bool[] GetFlags() { return flags; }
    public static void Reset() { flags = new bool[capacity]; }
}

public sealed class CollectedSetC : NumberedCollectedSet<CollectedSetC>
{
    CollectedSetC() {}
}

public sealed class CollectedSetD : NumberedCollectedSet<CollectedSetD>
{
    CollectedSetD() {}
}

public sealed class CollectedSetE : NumberedCollectedSet<CollectedSetE>
{
    CollectedSetE() {}
}
