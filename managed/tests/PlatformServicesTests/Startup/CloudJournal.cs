// The plug-in stand-in's cloud as the start-up tests drive it: its scripted state and the journal
// of the entry points called.
using System.Runtime.InteropServices;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Startup
{
    public static class CloudJournal
    {
        [DllImport("__Internal")] static extern void _korvaPluginsReset();
        [DllImport("__Internal")] static extern int _korvaCloudConfigure(string script);
        [DllImport("__Internal")] static extern void _korvaCloudReset();

        // No cloud and an empty journal, on the device.
        public static void Reset()
        {
            EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            _korvaCloudReset();
            _korvaPluginsReset();
        }

        public static void Configure(string json)
        {
            Assert.AreEqual(1, _korvaCloudConfigure(json.Replace('\'', '"')), json);
        }

        public static void Clear()
        {
            _korvaPluginsReset();
        }

        public static string[] Calls()
        {
            return PluginJournal.Entries();
        }
    }
}
