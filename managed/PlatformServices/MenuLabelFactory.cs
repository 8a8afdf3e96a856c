// Stand-in for the menu message factory, of which only the message number and the asking are
// needed yet: it records each message number shown, in order, until the factory's own issue
// instantiates the message prefabs. Its owner replaces this file with the whole behaviour.
using System.Collections.Generic;

public static class MenuLabelFactory
{
    public static int MessageNumber;
    public static readonly List<int> Shown = new List<int>();

    public static void ShowMessage()
    {
        Shown.Add(MessageNumber);
    }
}
