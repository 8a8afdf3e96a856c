// The plug-in stand-in as the cloud tests drive it: the directory-backed cloud's scripted state,
// the journal of entry-point calls, and the stores' first use run again as in a new run.
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.InteropServices;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;

namespace CloudTests
{
    public static class CloudStandIn
    {
        [DllImport("__Internal")] static extern void _korvaPluginsReset();
        [DllImport("__Internal")] static extern int _korvaCloudConfigure(string script);
        [DllImport("__Internal")] static extern void _korvaCloudReset();

        // No cloud, an empty journal, and the stores as before their first use.
        public static void Reset()
        {
            EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            _korvaCloudReset();
            _korvaPluginsReset();
            ForgetFirstUse();
            EngineHost.StepFrames(1);
            EngineHost.ClearLog();
        }

        public static void Configure(string json)
        {
            Assert.AreEqual(1, _korvaCloudConfigure(json.Replace('\'', '"')), json);
        }

        public static void ClearJournal()
        {
            _korvaPluginsReset();
        }

        public static string[] Journal()
        {
            return PluginJournal.Entries();
        }

        // The stores decide at their first use in a run; a test starts a new one.
        public static void ForgetFirstUse()
        {
            BindingFlags statics = BindingFlags.NonPublic | BindingFlags.Static;
            typeof(CloudKeyValueStore).GetField("initialised", statics).SetValue(null, false);
            typeof(CloudFileStore).GetField("backend", statics).SetValue(null, null);
        }

        public static iCloudManager Manager()
        {
            GameObject found = GameObject.Find("iCloudManager");
            if (found == null) (found = new GameObject("Cloud Host")).AddComponent<iCloudManager>();
            return found.GetComponent<iCloudManager>();
        }
    }
}
