// The plug-in stand-in as the social tests drive it: the two networks' scripted answers, the
// journal of entry-point calls, and the manager the answers are sent to.
using System.Collections.Generic;
using System.Runtime.InteropServices;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;

namespace SocialTests
{
    public static class SocialStandIn
    {
        [DllImport("__Internal")] static extern void _korvaPluginsReset();
        [DllImport("__Internal")] static extern int _korvaPluginsJournalCount();
        [DllImport("__Internal")] static extern string _korvaPluginsJournalName(int index);
        [DllImport("__Internal")] static extern int _korvaPluginsJournalArgumentCount(int index);
        [DllImport("__Internal")] static extern string _korvaPluginsJournalArgument(int index, int argument);
        [DllImport("__Internal")] static extern int _korvaPluginsLoadScript(string text);
        [DllImport("__Internal")] static extern int _korvaSocialConfigure(string script);
        [DllImport("__Internal")] static extern void _korvaSocialReset();
        [DllImport("__Internal")] static extern int _korvaSocialFinishLogin(string network, int succeed);
        [DllImport("__Internal")] public static extern void _korvaEchoCall(string text);

        // Both networks signed out and scripted to their defaults, an empty journal.
        public static void Reset()
        {
            EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            _korvaSocialReset();
            FacebookBinding.Logout();
            TwitterBinding.Logout();
            EngineHost.StepFrames(1);
            _korvaPluginsReset();
            EngineHost.ClearLog();
        }

        public static void Configure(string json)
        {
            Assert.AreEqual(1, _korvaSocialConfigure(json.Replace('\'', '"')), json);
        }

        public static bool Refused(string json)
        {
            return _korvaSocialConfigure(json.Replace('\'', '"')) == 0;
        }

        public static bool FinishLogin(string network, bool succeed)
        {
            return _korvaSocialFinishLogin(network, succeed ? 1 : 0) == 1;
        }

        public static void LoadScript(string text)
        {
            Assert.That(_korvaPluginsLoadScript(text.Replace('\'', '"')), Is.GreaterThan(0), text);
        }

        public static void ClearJournal()
        {
            _korvaPluginsReset();
        }

        public static string[] Journal()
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

        public static SocialNetworkingManager Manager()
        {
            GameObject found = GameObject.Find("SocialNetworkingManager");
            if (found == null) (found = new GameObject("Social Host")).AddComponent<SocialNetworkingManager>();
            return found.GetComponent<SocialNetworkingManager>();
        }
    }

    // Every event of the manager recorded as "event: argument", in the order raised.
    public sealed class SocialAnswers : System.IDisposable
    {
        public readonly List<string> lines = new List<string>();
        readonly List<System.Action> m_Removals = new List<System.Action>();

        public SocialAnswers()
        {
            foreach (System.Reflection.EventInfo e in typeof(SocialNetworkingManager).GetEvents())
            {
                string name = e.Name;
                System.Delegate handler;
                System.Type type = e.EventHandlerType;
                if (type == typeof(System.Action)) handler = (System.Action)(() => lines.Add(name));
                else if (type == typeof(System.Action<string>)) handler = (System.Action<string>)(t => lines.Add(name + ": text " + t));
                else if (type == typeof(System.Action<System.Collections.ArrayList>)) handler = (System.Action<System.Collections.ArrayList>)(l => lines.Add(name + ": " + Describe(l)));
                else if (type == typeof(System.Action<object>)) handler = (System.Action<object>)(v => lines.Add(name + ": " + Describe(v)));
                else handler = (System.Action<System.DateTime>)(d => lines.Add(name + ": " + Describe(d)));
                e.AddEventHandler(null, handler);
                System.Delegate kept = handler;
                m_Removals.Add(() => e.RemoveEventHandler(null, kept));
            }
        }

        public static string Describe(object value)
        {
            if (value == null) return "null";
            if (value is System.Collections.ArrayList) return "list " + ((System.Collections.ArrayList)value).Count;
            if (value is System.Collections.Hashtable) return "dictionary " + ((System.Collections.Hashtable)value).Count;
            if (value is System.DateTime)
            {
                System.DateTime d = (System.DateTime)value;
                return d.ToString("yyyy-MM-dd HH:mm:ss.fff", System.Globalization.CultureInfo.InvariantCulture) + " " + d.Kind;
            }
            if (value is string) return "text " + value;
            return value.GetType().Name + " " + System.Convert.ToString(value, System.Globalization.CultureInfo.InvariantCulture);
        }

        public void Dispose()
        {
            foreach (System.Action remove in m_Removals) remove();
        }
    }
}
