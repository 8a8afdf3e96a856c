// The text table's lookups (ours) against a plain Dictionary<string, string> of the same keys
// (the reference), over n keys of the form the language resources use.
using System.Collections.Generic;
using System.Reflection;

namespace KorvaGameDataBench
{
    public static class TextTableLoops
    {
        static string[] s_Keys;
        static Dictionary<string, string> s_Plain;

        // The table is class state that only a resource fills; the benchmark puts the same pairs
        // into it directly.
        public static int Setup(int n)
        {
            s_Keys = new string[n];
            s_Plain = new Dictionary<string, string>();
            for (int i = 0; i < n; i++)
            {
                s_Keys[i] = "menu_item_" + i;
                s_Plain[s_Keys[i]] = "Text number " + i;
            }
            FieldInfo table = typeof(LocalizedText).GetField("table", BindingFlags.NonPublic | BindingFlags.Static);
            table.SetValue(null, new Dictionary<string, string>(s_Plain));
            return n;
        }

        public static int GetOurs(int n)
        {
            int length = 0;
            string[] keys = s_Keys;
            for (int i = 0; i < keys.Length; i++)
                length += LocalizedText.Get(keys[i]).Length;
            return length;
        }

        public static int GetReference(int n)
        {
            int length = 0;
            string[] keys = s_Keys;
            Dictionary<string, string> plain = s_Plain;
            for (int i = 0; i < keys.Length; i++)
            {
                string text;
                if (plain.TryGetValue(keys[i], out text)) length += text.Length;
            }
            return length;
        }
    }
}
