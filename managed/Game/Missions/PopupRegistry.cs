// Which of the missions' one-time pop-ups were shown. Only the flags are here yet.
public static class PopupRegistry
{
    public static bool[] Shown = new bool[15];
}
