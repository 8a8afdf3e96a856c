// Random draws without repetition: every value added comes out once per cycle of as many draws
// as entries, in an order the engine's random generator picks; a value added n times is n
// entries. ShuffleBag holds integers (loot kinds, the game flow's choices), FloatShuffleBag
// floats (per-unit random values). A draw allocates nothing once the entries are in.
public class ShuffleBagOf<T>
{
    // The entries in items[0 .. count); room for 100 at first, doubled as needed.
    T[] items = new T[100];
    int count;
    // The last position not yet drawn in this cycle; the positions after it were drawn.
    int cursor = -1;

    // Appends copies copies and starts a new cycle over every entry.
    public void Add(T value, int copies)
    {
        if (copies > 0 && count + copies > items.Length)
            System.Array.Resize(ref items, System.Math.Max(items.Length * 2, count + copies));
        for (int i = 0; i < copies; ++i) items[count++] = value;
        cursor = count - 1;
    }

    // The zero value when the bag is empty.
    public T Next()
    {
        if (count == 0) return default(T);
        if (cursor < 1)
        {
            cursor = count - 1;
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
        System.Array.Clear(items, 0, count);
        count = 0;
    }
}

public class ShuffleBag : ShuffleBagOf<int>
{
}

public class FloatShuffleBag : ShuffleBagOf<float>
{
}
