// A binding over the stand-in's echo entry points, written as every service binding is: the
// platform gate first, then one native call with the arguments in signature order.
using System;
using System.Runtime.InteropServices;
using PlatformServices;

namespace PlatformServicesTests
{
    public static class EchoBinding
    {
        [DllImport("__Internal")] static extern string _korvaEchoString(string text);
        [DllImport("__Internal")] static extern int _korvaEchoStringBytes(string text);
        [DllImport("__Internal")]
        static extern void _korvaEchoArguments(string text, bool flag, int number, uint unsignedNumber, float single,
                                               double wide, long score);
        [DllImport("__Internal")] [return: MarshalAs(UnmanagedType.I1)] static extern bool _korvaEchoRawBool(int raw);
        [DllImport("__Internal")] [return: MarshalAs(UnmanagedType.I1)] static extern bool _korvaEchoBool(bool flag);
        [DllImport("__Internal")] static extern string _korvaEchoNullResult();
        [DllImport("__Internal")] static extern void _korvaEchoCall(string text);

        public static string EchoString(string text)
        {
            if (!PluginPlatform.servicesAvailable) return "";
            return _korvaEchoString(text);
        }

        public static int EchoStringBytes(string text)
        {
            if (!PluginPlatform.servicesAvailable) return 0;
            return _korvaEchoStringBytes(text);
        }

        public static void EchoArguments(string text, bool flag, int number, uint unsignedNumber, float single,
                                         double wide, long score)
        {
            if (!PluginPlatform.servicesAvailable) return;
            _korvaEchoArguments(text, flag, number, unsignedNumber, single, wide, score);
        }

        public static bool EchoRawBool(int raw)
        {
            if (!PluginPlatform.servicesAvailable) return false;
            return _korvaEchoRawBool(raw);
        }

        public static bool EchoBool(bool flag)
        {
            if (!PluginPlatform.servicesAvailable) return false;
            return _korvaEchoBool(flag);
        }

        public static string EchoNullResult()
        {
            if (!PluginPlatform.servicesAvailable) return "";
            return _korvaEchoNullResult();
        }

        public static void EchoCall(string text)
        {
            if (!PluginPlatform.servicesAvailable) return;
            _korvaEchoCall(text);
        }
    }

    // The stand-in's control calls: responder scripts and the call journal.
    public static class StandIn
    {
        [DllImport("__Internal")] public static extern int _korvaPluginsLoadScript(string text);
        [DllImport("__Internal")] public static extern void _korvaPluginsReset();
        [DllImport("__Internal")] static extern int _korvaPluginsJournalCount();
        [DllImport("__Internal")] static extern string _korvaPluginsJournalName(int index);
        [DllImport("__Internal")] static extern int _korvaPluginsJournalFrame(int index);
        [DllImport("__Internal")] static extern int _korvaPluginsJournalArgumentCount(int index);
        [DllImport("__Internal")] static extern string _korvaPluginsJournalArgument(int index, int argument);
        [DllImport("__Internal")] public static extern int _korvaPluginsPendingAnswers();
        [DllImport("__Internal")] public static extern int _korvaPluginsReleasedResults();
        [DllImport("__Internal")] public static extern void PausePlayerFromNative(bool pause);

        public struct Call
        {
            public string name;
            public int frame;
            public string[] arguments;

            public override string ToString()
            {
                return name + "(" + string.Join(", ", arguments) + ")";
            }
        }

        public static Call[] Journal()
        {
            int count = _korvaPluginsJournalCount();
            Call[] calls = new Call[count];
            for (int i = 0; i < count; ++i)
            {
                calls[i].name = _korvaPluginsJournalName(i);
                calls[i].frame = _korvaPluginsJournalFrame(i);
                calls[i].arguments = new string[_korvaPluginsJournalArgumentCount(i)];
                for (int j = 0; j < calls[i].arguments.Length; ++j)
                    calls[i].arguments[j] = _korvaPluginsJournalArgument(i, j);
            }
            return calls;
        }
    }
}
