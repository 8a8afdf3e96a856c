// Random draws without repetition: every value added comes out once per cycle of as many draws
// as entries, in an order the engine's random generator picks; a value added n times is n
// entries. ShuffleBag holds integers (loot kinds, the game flow's choices), FloatShuffleBag
// floats (per-unit random values). A draw allocates nothing once the entries are in.
using System.Collections.Generic;

public class ShuffleBagOf<T>
{
    readonly List<T> items = new List<T>(100);
    // The last position not yet drawn in this cycle; the positions after it were drawn.
    int cursor = -1;

    // Appends count copies and starts a new cycle over every entry.
    public void Add(T value, int count)
    {
        for (int i = 0; i < count; ++i) items.Add(value);
        cursor = items.Count - 1;
    }

    // The zero value when the bag is empty.
    public T Next()
    {
        if (items.Count == 0) return default(T);
        if (cursor < 1)
        {
            cursor = items.Count - 1;
            return items[0];
        }
        int j = KorvaEngine.Random.Range(0, cursor + 1);
        T value = items[j];
        items[j] = items[cursor];
        items[cursor] = value;
        --cursor;
        return value;
    }

    public void Clear()
    {
        items.Clear();
    }
}

public class ShuffleBag : ShuffleBagOf<int>
{
}

public class FloatShuffleBag : ShuffleBagOf<float>
{
}
