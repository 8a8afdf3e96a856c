// The plug-in stand-in as the social tests drive it: the two networks' scripted answers, the
// journal of entry-point calls, the manager the answers are sent to, and the local HTTPS server
// that plays the two services.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Runtime.InteropServices;
using System.Threading;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;

namespace SocialTests
{
    public static class SocialStandIn
    {
        [DllImport("__Internal")] static extern void _korvaPluginsReset();
        [DllImport("__Internal")] static extern int _korvaPluginsLoadScript(string text);
        [DllImport("__Internal")] static extern int _korvaSocialConfigure(string script);
        [DllImport("__Internal")] static extern void _korvaSocialReset();
        [DllImport("__Internal")] static extern int _korvaSocialFinishLogin(string network, int succeed);
        [DllImport("__Internal")] static extern int _korvaSocialPendingRequests();
        [DllImport("__Internal")] public static extern void _korvaEchoCall(string text);

        // Both networks signed out and scripted to their defaults, pointed at the local services
        // with the consumer credentials the server knows; an empty journal.
        public static void Reset()
        {
            EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            Settle();
            _korvaSocialReset();
            SocialServer.Start();
            Configure(SocialServer.Addresses());
            SocialServer.Scenarios(null);
            TwitterBinding.Init(SocialServer.ConsumerKey, SocialServer.ConsumerSecret);
            FacebookBinding.Logout();
            TwitterBinding.Logout();
            Settle();
            _korvaPluginsReset();
            EngineHost.ClearLog();
        }

        // Waits (real time, at most 30 s) until every request to the services has its answer,
        // then runs one frame, which delivers the answers.
        public static void Settle()
        {
            Stopwatch waited = Stopwatch.StartNew();
            while (_korvaSocialPendingRequests() > 0 && waited.Elapsed.TotalSeconds < 30) Thread.Sleep(2);
            Assert.AreEqual(0, _korvaSocialPendingRequests(), "the services did not answer within 30 s");
            EngineHost.StepFrames(1);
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
            return PluginJournal.Entries();
        }

        public static SocialNetworkingManager Manager()
        {
            GameObject found = GameObject.Find("SocialNetworkingManager");
            if (found == null) (found = new GameObject("Social Host")).AddComponent<SocialNetworkingManager>();
            return found.GetComponent<SocialNetworkingManager>();
        }
    }

    // The two services on 127.0.0.1 (social_server.py), one process for the whole assembly:
    // consumer credentials generated for the run, answers planned per path, requests read back.
    public static class SocialServer
    {
        static Process server;
        static string folder;
        static int port;
        static string certificate;
        public static string ConsumerKey, ConsumerSecret;

        public static void Start()
        {
            if (server != null) return;
            folder = Path.Combine(Path.GetTempPath(), "korva-social-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            ConsumerKey = "ck-" + Guid.NewGuid().ToString("N");
            ConsumerSecret = "cs&" + Guid.NewGuid().ToString("N") + "~";
            File.WriteAllText(Path.Combine(folder, "settings.json"),
                              JsonTextParser.Encode(new Hashtable { { "consumer_key", ConsumerKey },
                                                                    { "consumer_secret", ConsumerSecret } }));
            string script =
                Path.Combine(Environment.GetEnvironmentVariable("KORVA_SOCIAL_SERVER_DIR"), "social_server.py");
            ProcessStartInfo start =
                new ProcessStartInfo("/usr/bin/python3", "\"" + script + "\" \"" + folder + "\" 600");
            start.UseShellExecute = false;
            start.RedirectStandardInput = true;
            start.RedirectStandardOutput = true;
            server = Process.Start(start);
            string[] first = server.StandardOutput.ReadLine().Split(' ');
            port = int.Parse(first[0]);
            certificate = first[1];
            AppDomain.CurrentDomain.DomainUnload += (sender, e) => Stop();
        }

        public static void Stop()
        {
            if (server == null) return;
            server.StandardInput.Close();
            if (!server.WaitForExit(10000)) server.Kill();
            server.Dispose();
            server = null;
            Directory.Delete(folder, true);
        }

        public static string Root { get { return "https://127.0.0.1:" + port; } }

        // The stand-in's settings that point both networks at this server.
        public static string Addresses()
        {
            return JsonTextParser.Encode(new Hashtable {
                { "ca_file", certificate },
                { "facebook", new Hashtable { { "graph_base", Root + "/graph" } } },
                { "twitter", new Hashtable { { "rest_base", Root + "/1.1" }, { "oauth_base", Root } } },
            });
        }

        // Planned answers: path -> status and body (null: the services' own answers).
        public static void Scenarios(Hashtable paths)
        {
            File.WriteAllText(Path.Combine(folder, "scenarios.json"), JsonTextParser.Encode(paths ?? new Hashtable()));
            File.WriteAllText(Path.Combine(folder, "requests.jsonl"), "");
        }

        public static void Plan(string path, int status, string body)
        {
            Scenarios(new Hashtable { { path, new Hashtable { { "status", (double)status }, { "body", body } } } });
        }

        // The requests the server received since the last Scenarios, as decoded dictionaries.
        public static List<Hashtable> Requests()
        {
            List<Hashtable> requests = new List<Hashtable>();
            string path = Path.Combine(folder, "requests.jsonl");
            if (!File.Exists(path)) return requests;
            foreach (string line in File.ReadAllLines(path))
                if (line.Length > 0) requests.Add(JsonTextParser.DecodeDictionary(line));
            return requests;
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
                else if (type == typeof(System.Action<string>))
                    handler = (System.Action<string>)(t => lines.Add(name + ": text " + t));
                else if (type == typeof(System.Action<System.Collections.ArrayList>))
                    handler = (System.Action<System.Collections.ArrayList>)(l => lines.Add(name + ": " + Describe(l)));
                else if (type == typeof(System.Action<object>))
                    handler = (System.Action<object>)(v => lines.Add(name + ": " + Describe(v)));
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
            if (value is System.Collections.Hashtable)
                return "dictionary " + ((System.Collections.Hashtable)value).Count;
            if (value is System.DateTime)
            {
                System.DateTime d = (System.DateTime)value;
                return d.ToString("yyyy-MM-dd HH:mm:ss.fff", System.Globalization.CultureInfo.InvariantCulture) + " " +
                       d.Kind;
            }
            if (value is string) return "text " + value;
            return value.GetType().Name + " " +
                   System.Convert.ToString(value, System.Globalization.CultureInfo.InvariantCulture);
        }

        public void Dispose()
        {
            foreach (System.Action remove in m_Removals) remove();
        }
    }
}
