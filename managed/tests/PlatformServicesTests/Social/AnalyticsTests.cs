// The analytics binding: the parameter text it writes, what the stand-in receives after decoding
// it exactly as the device's plug-in does, the offers with their icons, and nothing off the
// device.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Runtime.InteropServices;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SocialTests
{
    [TestFixture]
    public class AnalyticsTests
    {
        [DllImport("__Internal")] static extern int _korvaAnalyticsConfigure(string script);
        [DllImport("__Internal")] static extern void _korvaAnalyticsRaiseUncaught(string reason);

        [SetUp]
        public void Start()
        {
            SocialStandIn.Reset();
            AnalyticsRecorder.Clear();
        }

        static string Received()
        {
            return string.Join(
                "; ", AnalyticsRecorder.Received()
                          .Select(e => e.kind + " " + e.name + (e.timed ? " (timed)" : "") +
                                       string.Concat(e.parameters.Select(p => " " + p.Key + "=" + p.Value).ToArray()))
                          .ToArray());
        }

        [Test]
        public void ParametersCrossAsOneTextInTheDictionarysOrder()
        {
            var two = new Dictionary<string, string> { { "k1", "v1" }, { "k2", "v2" } };
            Assert.AreEqual("k1||v1|||k2||v2", FlurryBinding.ParametersToString(two));
            Assert.AreEqual("", FlurryBinding.ParametersToString(new Dictionary<string, string>()));
            Assert.AreEqual("a||", FlurryBinding.ParametersToString(new Dictionary<string, string> { { "a", null } }));
            // A pair the service would lose or split into a forged one is left out, with a warning.
            var forged = new Dictionary<string, string> {
                { "ok", "1" }, { "bad", "x|||admin||true" }, { "b||c", "2" }, { "tail", "3|" }, { "last", "4" }
            };
            Assert.AreEqual("ok||1|||last||4", FlurryBinding.ParametersToString(forged));
            Assert.AreEqual(
                3,
                EngineHost.ReadLog().Split(new[] { "Analytics: the parameter" }, StringSplitOptions.None).Length - 1);
        }

        [Test]
        public void TheServiceReceivesTheEventsAsTheDeviceDecodesThem()
        {
            FlurryBinding.StartSession("sample-" + Guid.NewGuid().ToString("N"));
            FlurryBinding.LogEventWithParameters(
                "Level End", new Dictionary<string, string> { { "k1", "v1" }, { "k2", "v2" }, { "empty", null } },
                false);
            FlurryBinding.LogEvent("Loading", true);
            FlurryBinding.EndTimedEvent("Loading");
            FlurryBinding.EndTimedEvent("Loading", new Dictionary<string, string> { { "ms", "120" } });
            _korvaAnalyticsRaiseUncaught("SIGSEGV");
            Assert.AreEqual(
                "session ; event Level End k1=v1 k2=v2 empty=; event Loading (timed); end Loading (timed); end Loading (timed) ms=120; " +
                    "error Uncaught Exception message=Crashed reason=SIGSEGV",
                Received());
            Assert.Contains("_flurryEndTimedEvent(Loading, )", SocialStandIn.Journal(), "one argument: the empty text");
            Assert.IsFalse(string.Join(" ", SocialStandIn.Journal()).Contains("sample-"), "the key is not journaled");
        }

        // The device's decoding: split at every |||, then at every ||; only key-value entries
        // stay, a later key replacing an earlier one in its place.
        [Test]
        public void TheServiceKeepsOnlyWholeEntriesAndTheLaterOfTwoKeys()
        {
            string[,] cases = {
                { "a||1|||b||2|||a||3", "a=3 b=2" },
                { "a||1|||junk|||b||2||extra|||c||", "a=1 c=" },
                { "||v", "=v" },
                { "", "" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                AnalyticsRecorder.Clear();
                SocialStandIn_LogRaw(cases[i, 0]);
                AnalyticsRecorder.RecordedEvent e = AnalyticsRecorder.events.Single();
                Assert.AreEqual(cases[i, 1],
                                string.Join(" ", e.parameters.Select(p => p.Key + "=" + p.Value).ToArray()),
                                cases[i, 0]);
            }
        }

        [DllImport("__Internal")]
        static extern void _flurryLogEventWithParameters(string eventName, string parameters, bool isTimed);

        static void SocialStandIn_LogRaw(string text)
        {
            _flurryLogEventWithParameters("raw", text, false);
        }

        [Test]
        public void AnOfferNamesItsIconAPngInTheCachesFolder()
        {
            Assert.AreEqual(0, FlurryBinding.GetOfferCount("hook"));
            Assert.IsNull(FlurryBinding.GetOffer("hook"));
            Assert.AreEqual(
                1, _korvaAnalyticsConfigure(
                       ("{'offers': {'hook': [{'appName': 'Tank (Deluxe) = <Mk-2> #1/x', 'appPrice': '0.99', " +
                        "'appDescription': 'd', 'referralUrl': 'https://example.invalid/r', 'iconSize': 24}]}}")
                           .Replace('\'', '"')));
            Assert.AreEqual(1, FlurryBinding.GetOfferCount("hook"));
            Hashtable offer = FlurryBinding.GetOffer("hook");
            string icon = (string)offer["appIcon"];
            Assert.AreEqual("TankDeluxeMk21x.png", Path.GetFileName(icon));
            Assert.AreEqual("Caches", Path.GetFileName(Path.GetDirectoryName(icon)));
            Assert.AreEqual(
                "24 24",
                PythonOracle.Run(
                    "import struct, sys\nb = open(sys.stdin.read(), 'rb').read()\nassert b[:8] == b'\\x89PNG\\r\\n\\x1a\\n' and b[-8:-4] == b'IEND'\n" +
                        "print(*struct.unpack('>II', b[16:24]))",
                    icon)[0]);
            Assert.AreEqual("0.99", offer["appPrice"]);
            Assert.AreEqual("https://example.invalid/r", offer["referralUrl"]);
        }

        [Test]
        public void OffTheDeviceNothingIsSent()
        {
            _korvaAnalyticsConfigure("{\"offers\": {\"hook\": [{\"appName\": \"A\"}]}}");
            EngineHost.SetReportedPlatform(RuntimePlatform.OSXPlayer);
            try
            {
                FlurryBinding.StartSession("k");
                FlurryBinding.LogEventWithParameters("e", new Dictionary<string, string> { { "a", "b" } }, false);
                FlurryBinding.EndTimedEvent("e");
                Assert.AreEqual(0, FlurryBinding.GetOfferCount("hook"));
                Assert.IsNull(FlurryBinding.GetOffer("hook"));
                Assert.AreEqual(0, SocialStandIn.Journal().Length);
                Assert.AreEqual(0, AnalyticsRecorder.Received().Count);
            }
            finally
            {
                EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            }
        }
    }
}
