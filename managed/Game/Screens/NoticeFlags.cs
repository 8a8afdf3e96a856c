// The six one-time notices of the barracks screen, kept in the save file.
public static class NoticeFlags
{
    public static bool IntroShown;
    public static bool Type20Shown;
    public static bool Type1Shown;
    public static bool Type2Shown;
    public static bool Type3Shown;
    public static bool Type4Shown;

    public static void Reset()
    {
        IntroShown = Type20Shown = Type1Shown = Type2Shown = Type3Shown = Type4Shown = false;
    }
}
