// The plug-in stand-in's journal and responder as game tests read and script them: every
// entry-point call as "name(argument, argument)" in the order made.
using System.Runtime.InteropServices;

namespace KorvaTestHost
{
    public static class PluginJournal
    {
        [DllImport("__Internal")] static extern void _korvaPluginsReset();
        [DllImport("__Internal")] static extern int _korvaPluginsJournalCount();
        [DllImport("__Internal")] static extern string _korvaPluginsJournalName(int index);
        [DllImport("__Internal")] static extern int _korvaPluginsJournalArgumentCount(int index);
        [DllImport("__Internal")] static extern string _korvaPluginsJournalArgument(int index, int argument);
        [DllImport("__Internal")] static extern int _korvaPluginsLoadScript(string text);

        public static string[] Entries()
        {
            int count = _korvaPluginsJournalCount();
            string[] calls = new string[count];
            for (int i = 0; i < count; ++i)
            {
                string[] arguments = new string[_korvaPluginsJournalArgumentCount(i)];
                for (int j = 0; j < arguments.Length; ++j) arguments[j] = _korvaPluginsJournalArgument(i, j);
                calls[i] = _korvaPluginsJournalName(i) + "(" + string.Join(", ", arguments) + ")";
            }
            return calls;
        }

        // Journal, rules and answers not yet sent dropped.
        public static void Reset() { _korvaPluginsReset(); }

        // Responder rules, one JSON object a line; the number loaded, -1 for a refused script.
        public static int LoadScript(string text) { return _korvaPluginsLoadScript(text); }
    }
}
