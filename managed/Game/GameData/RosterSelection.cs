// Up to eight skin variants chosen on a roster screen, handed once to the squad assembly.
public static class RosterSelection
{
    public static int[] SelectedLooks = new int[8];
    public static bool SelectionPending;

    // Entries beyond the given looks keep their values.
    public static void SetSelection(int[] looks)
    {
        SelectionPending = true;
        for (int i = 0; i < looks.Length && i < SelectedLooks.Length; i++)
            SelectedLooks[i] = looks[i];
    }

    public static void ClearSelection()
    {
        SelectionPending = false;
        for (int i = 0; i < SelectedLooks.Length; i++)
            SelectedLooks[i] = 0;
    }

    // The selection itself once, then null until the next SetSelection.
    public static int[] TakeSelection()
    {
        if (!SelectionPending) return null;
        SelectionPending = false;
        return SelectedLooks;
    }
}
