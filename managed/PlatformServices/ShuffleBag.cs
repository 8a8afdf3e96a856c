// Draws integers at random without repeating any until all have been drawn once, then starts a
// new cycle over the same entries. A value added n times is n entries.
using System.Collections.Generic;
using KorvaEngine;

public class ShuffleBag
{
    readonly List<int> items = new List<int>(100);
    int cursor = -1;  // last position not yet drawn in the current cycle

    // Appends the value count times; every entry becomes drawable again.
    public void Add(int value, int count)
    {
        for (int i = 0; i < count; i++)
            items.Add(value);
        cursor = items.Count - 1;
    }

    // 0 from an empty bag.
    public int Next()
    {
        if (items.Count == 0) return 0;
        if (cursor < 1)
        {
            cursor = items.Count - 1;
            return items[0];
        }
        int drawn = Random.Range(0, cursor + 1);
        int value = items[drawn];
        items[drawn] = items[cursor];
        items[cursor] = value;
        cursor--;
        return value;
    }

    public void Clear()
    {
        items.Clear();
    }
}
