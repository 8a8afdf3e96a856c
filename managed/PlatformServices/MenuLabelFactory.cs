// The menus' short messages by number: ShowMessage makes the message prefab of the number set in
// MessageNumber (from the resources, one prefab a number), which says its text for a moment and
// goes. A newer message takes the place of one still shown. The numbers shown are kept in order.
using System.Collections.Generic;
using KorvaEngine;

public static class MenuLabelFactory
{
    public static int MessageNumber;
    public static readonly List<int> Shown = new List<int>();

    static GameObject current;
    static readonly HashSet<int> warned = new HashSet<int>();

    public static GameObject Current
    {
        get { return current; }
    }

    public static void ShowMessage()
    {
        Shown.Add(MessageNumber);
        string path = GameLiterals.MenuMessagePathPrefix + MessageNumber;
        GameObject prefab = Resources.Load(path, typeof(GameObject)) as GameObject;
        if (prefab == null)
        {
            if (warned.Add(MessageNumber)) Debug.LogWarning(path + GameLiterals.MissingMenuMessageText);
            return;
        }
        if (current != null) Object.Destroy(current);
        current = (GameObject)Object.Instantiate(prefab);
    }
}
