// The plug-in stand-in as the Game Center tests drive it: the service's scripted state, its
// journal of entry-point calls, what the platform received, and the frames that deliver the
// answers.
using System.Collections;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;

namespace GameCenterTests
{
    public static class GameCenterStandIn
    {
        [DllImport("__Internal")] static extern int _korvaPluginsLoadScript(string text);
        [DllImport("__Internal")] static extern void _korvaPluginsReset();
        [DllImport("__Internal")] static extern int _korvaGameCenterConfigure(string script);
        [DllImport("__Internal")] static extern void _korvaGameCenterReset();
        [DllImport("__Internal")] static extern void _korvaGameCenterWait();
        [DllImport("__Internal")] static extern string _korvaGameCenterReceived();

        // Journal, rules and the service's scripted state back to their defaults.
        public static void Reset()
        {
            EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            _korvaGameCenterReset();
            _korvaPluginsReset();
            EngineHost.StepFrames(1);
            EngineHost.ClearLog();
        }

        public static void Configure(string json)
        {
            Assert.AreEqual(1, _korvaGameCenterConfigure(json.Replace('\'', '"')), "stand-in script " + json);
        }

        public static void Respond(string rules)
        {
            Assert.That(_korvaPluginsLoadScript(rules.Replace('\'', '"')), Is.GreaterThan(0), rules);
        }

        public static void ClearJournal()
        {
            _korvaPluginsReset();
        }

        // Every call as "name(arg, arg)".
        public static string[] Journal()
        {
            return PluginJournal.Entries();
        }

        // Calls of one entry point, as in Journal().
        public static string[] Calls(string name)
        {
            List<string> found = new List<string>();
            foreach (string call in Journal())
                if (call.StartsWith(name + "(")) found.Add(call);
            return found.ToArray();
        }

        // What the platform received: "achievements" ([id, percent, banner]), "scores"
        // ([category, value]), "screens", "authentications".
        public static Hashtable Received()
        {
            return JsonTextParser.DecodeDictionary(_korvaGameCenterReceived());
        }

        // Lets the service finish and the engine deliver its answers, also those that answers
        // set off (a sign-in reports what is pending, and the reports are answered).
        public static void Settle()
        {
            for (int i = 0; i < 4; ++i)
            {
                _korvaGameCenterWait();
                EngineHost.StepFrames(1);
            }
        }
    }
}
