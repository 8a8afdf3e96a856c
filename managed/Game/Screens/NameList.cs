// The generated soldiers' names of a replay squad, one per starting rank: a static list split
// from one localised text.
public static class NameList
{
    public static string[] Entries = new string[0];

    public static void Init()
    {
        Entries = LocalizedText.Get(GameLiterals.ReplayNameListKey).Split(' ');
    }

    // The empty name past the list's end.
    public static string EntryAt(int index)
    {
        return index >= 0 && index < Entries.Length ? Entries[index] : "";
    }
}
