// The plug-in bridge on the whole engine: the platform gate, values across the native boundary,
// the manager's object and events, and answers coming back through the send-message queue.
using System;
using System.Collections.Generic;
using System.Threading;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace PlatformServicesTests
{
    [TestFixture]
    public class PluginBridgeTests
    {
        GameObject m_Manager;

        [TestFixtureSetUp]
        public void FindOrPlaceTheManager()
        {
            if (EngineHost.hasBundle)
            {
                Assert.IsNull(GameObject.Find("Plugin Host"), "the manager renames its object");
            }
            else
            {
                GameObject host = new GameObject("Plugin Host");
                host.AddComponent<EchoManager>();
            }
            m_Manager = GameObject.Find("EchoManager");
            Assert.IsNotNull(m_Manager);
        }

        [SetUp]
        public void ResetStandIn()
        {
            EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            StandIn._korvaPluginsReset();
            EngineHost.StepFrames(1);
            EngineHost.ClearLog();
        }

        [Test]
        public void OffTheDeviceBindingsAnswerTheirOffDeviceValuesAndCallNothing()
        {
            EngineHost.SetReportedPlatform(RuntimePlatform.OSXPlayer);
            Assert.AreEqual("", EchoBinding.EchoString("x"));
            Assert.AreEqual("", EchoBinding.EchoNullResult());
            Assert.AreEqual(0, EchoBinding.EchoStringBytes("x"));
            Assert.IsFalse(EchoBinding.EchoBool(true));
            EchoBinding.EchoArguments("x", true, 1, 2, 3, 4, 5);
            EchoBinding.EchoCall("x");
            Assert.AreEqual(0, StandIn.Journal().Length);

            EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            Assert.AreEqual("x", EchoBinding.EchoString("x"));
            Assert.AreEqual(1, StandIn.Journal().Length);
        }

        [Test]
        public void ValuesCrossTheBridgeAsTheNativeSideExpectsThem()
        {
            // Strings as UTF-8 copies, a null string as a null pointer.
            string[][] strings = {
                new[] { "e\u0301", "65cc81", "3" },
                new[] { "\u00e9", "c3a9", "2" },
                new[] { "\U0001F600", "f09f9880", "4" },
                new[] { "", "", "0" },
                new[] { null, "null", "-1" },
            };
            foreach (string[] row in strings)
            {
                StandIn._korvaPluginsReset();
                Assert.AreEqual(int.Parse(row[2]), EchoBinding.EchoStringBytes(row[0]), "bytes of " + row[1]);
                Assert.AreEqual(row[1], StandIn.Journal()[0].arguments[0]);
            }

            // Numbers unchanged, bools as exactly 0 or 1, in signature order.
            StandIn._korvaPluginsReset();
            EchoBinding.EchoArguments("a", true, -5, 4000000000u, 1.5f, Math.PI, 9007199254740993L);
            EchoBinding.EchoArguments(null, false, int.MinValue, uint.MaxValue, -0.0f, double.MaxValue, long.MinValue);
            StandIn.Call[] calls = StandIn.Journal();
            Assert.AreEqual(new[] { "61", "1", "-5", "4000000000", "3fc00000", "400921fb54442d18", "9007199254740993" },
                            calls[0].arguments);
            Assert.AreEqual(new[] { "null", "0", "-2147483648", "4294967295", "80000000", "7fefffffffffffff",
                                    "-9223372036854775808" },
                            calls[1].arguments);

            // String results converted and released exactly once; a null result is a null string.
            int releasedBefore = StandIn._korvaPluginsReleasedResults();
            Assert.AreEqual("h\u00e9llo \U0001F600", EchoBinding.EchoString("h\u00e9llo \U0001F600"));
            Assert.AreEqual("", EchoBinding.EchoString(""));
            Assert.IsNull(EchoBinding.EchoString(null));
            Assert.IsNull(EchoBinding.EchoNullResult());
            if (releasedBefore >= 0)
                Assert.AreEqual(releasedBefore + 2, StandIn._korvaPluginsReleasedResults(),
                                "each non-null result freed once");

            // A bool result is the low byte of the native result.
            Assert.IsTrue(EchoBinding.EchoRawBool(1));
            Assert.IsFalse(EchoBinding.EchoRawBool(0x100));
            Assert.IsTrue(EchoBinding.EchoRawBool(0x101));
            Assert.IsTrue(EchoBinding.EchoBool(true));
            Assert.IsFalse(EchoBinding.EchoBool(false));
        }

        [Test]
        public void EventCallbacksAreAddedAppendedAndRemovedFromTheEnd()
        {
            List<string> seen = new List<string>();
            Action<string> a = text => seen.Add("a:" + text);
            Action<string> b = text => seen.Add("b:" + text);
            EchoManager.RaiseAnswered("nobody listens");  // no callbacks: nothing happens

            EchoManager.echoAnsweredEvent += a;
            EchoManager.echoAnsweredEvent += b;
            EchoManager.echoAnsweredEvent += a;
            EchoManager.RaiseAnswered("1");
            Assert.AreEqual(new[] { "a:1", "b:1", "a:1" }, seen.ToArray(), "in add order, twice when added twice");

            seen.Clear();
            EchoManager.echoAnsweredEvent -= a;  // the last a goes
            EchoManager.RaiseAnswered("2");
            Assert.AreEqual(new[] { "a:2", "b:2" }, seen.ToArray());

            seen.Clear();
            Action<string> absent = text => seen.Add("absent");
            EchoManager.echoAnsweredEvent -= absent;
            EchoManager.RaiseAnswered("3");
            Assert.AreEqual(new[] { "a:3", "b:3" }, seen.ToArray(), "removing an absent callback changes nothing");

            EchoManager.echoAnsweredEvent -= a;
            EchoManager.echoAnsweredEvent -= b;
            Assert.AreEqual(0, EchoManager.callbackCount);
        }

        [Test]
        public void AddsAndRemovesFromManyThreadsLoseNothing()
        {
            const int kThreads = 4, kRounds = 500;
            Action<string> kept = text => { };
            Thread[] threads = new Thread[kThreads];
            for (int t = 0; t < kThreads; ++t)
            {
                threads[t] = new Thread(() => {
                    Action<string> mine = text => { };
                    for (int i = 0; i < kRounds; ++i)
                    {
                        EchoManager.echoAnsweredEvent += mine;
                        EchoManager.echoAnsweredEvent += kept;
                        EchoManager.echoAnsweredEvent -= mine;
                    }
                });
                threads[t].Start();
            }
            foreach (Thread thread in threads) thread.Join();
            Assert.AreEqual(kThreads * kRounds, EchoManager.callbackCount);
            for (int i = 0; i < kThreads * kRounds; ++i) EchoManager.echoAnsweredEvent -= kept;
            Assert.AreEqual(0, EchoManager.callbackCount);
        }

        [Test]
        public void AnswersArriveThroughTheSendMessageQueueInALaterFrame()
        {
            List<string> seen = new List<string>();
            Action<string> record = text => seen.Add(text + "@" + Time.frameCount);
            EchoManager.echoAnsweredEvent += record;
            try
            {
                Assert.AreEqual(
                    2,
                    StandIn._korvaPluginsLoadScript(
                        "# two answers in one frame, then one from a worker thread after 30 ms\n" +
                        "{\"on\": \"_korvaEchoCall\", \"answer\": [{\"object\": \"EchoManager\", \"method\": \"echoAnswered\", \"text\": \"first\"}," +
                        " {\"object\": \"EchoManager\", \"method\": \"echoAnswered\", \"text\": \"second\"}]}\n" +
                        "{\"on\": \"_korvaEchoCall\", \"answer\": {\"object\": \"EchoManager\", \"method\": \"echoAnswered\", \"text\": \"late\"}, \"after_ms\": 30}\n"));
                int frame = Time.frameCount;
                EchoBinding.EchoCall("ping");
                Assert.AreEqual(0, seen.Count, "a script never gets its answer inside the call");
                EngineHost.StepFrames(1);
                Assert.AreEqual(new[] { "first@" + (frame + 1), "second@" + (frame + 1) }, seen.ToArray());

                seen.Clear();
                EchoBinding.EchoCall("ping");
                for (int i = 0; i < 400 && seen.Count == 0; ++i)
                {
                    Thread.Sleep(5);
                    EngineHost.StepFrames(1);
                }
                Assert.AreEqual(1, seen.Count, "the worker's answer arrived");
                StringAssert.StartsWith("late@", seen[0]);
                Assert.AreEqual(0, StandIn._korvaPluginsPendingAnswers());

                StandIn.Call[] calls = StandIn.Journal();
                Assert.AreEqual(2, calls.Length);
                Assert.AreEqual("_korvaEchoCall", calls[0].name);
                Assert.AreEqual(new[] { "ping" }, calls[0].arguments);
                Assert.AreEqual(frame, calls[0].frame);
            }
            finally
            {
                EchoManager.echoAnsweredEvent -= record;
            }
        }

        [Test]
        public void AnAnswerNobodyCanReceiveIsDroppedWithTheEnginesLine()
        {
            StandIn._korvaPluginsLoadScript(
                "{\"on\": \"_korvaEchoCall\", \"answer\": [{\"object\": \"NoSuchManager\", \"method\": \"echoAnswered\", \"text\": \"x\"}," +
                " {\"object\": \"EchoManager\", \"method\": \"noSuchCallback\", \"text\": \"y\"}]}");
            EchoBinding.EchoCall("ping");
            EngineHost.StepFrames(1);
            string log = EngineHost.ReadLog();
            StringAssert.Contains("SendMessage: object NoSuchManager not found!", log);
            StringAssert.Contains("SendMessage: object EchoManager does not have receiver for function noSuchCallback!",
                                  log);
        }

        [Test]
        public void AThrowingCallbackEndsOnlyItsRaiseAndIsLogged()
        {
            List<string> seen = new List<string>();
            Action<string> thrower = text =>
            {
                seen.Add("thrower:" + text);
                throw new InvalidOperationException("boom");
            };
            Action<string> after = text => seen.Add("after:" + text);
            EchoManager.echoAnsweredEvent += thrower;
            EchoManager.echoAnsweredEvent += after;
            try
            {
                StandIn._korvaPluginsLoadScript(
                    "{\"on\": \"_korvaEchoCall\", \"answer\": [{\"object\": \"EchoManager\", \"method\": \"echoAnswered\", \"text\": \"1\"}," +
                    " {\"object\": \"EchoManager\", \"method\": \"echoAnswered\", \"text\": \"2\"}]}");
                EchoBinding.EchoCall("ping");
                EngineHost.StepFrames(1);
                Assert.AreEqual(
                    new[] { "thrower:1", "thrower:2" }, seen.ToArray(),
                    "the callback after the thrower misses both answers; the second answer is still delivered");
                StringAssert.Contains("A callback of echoAnsweredEvent failed: System.InvalidOperationException: boom",
                                      EngineHost.ReadLog());
            }
            finally
            {
                EchoManager.echoAnsweredEvent -= thrower;
                EchoManager.echoAnsweredEvent -= after;
            }
        }

        [Test]
        public void ModalScreensPauseThePlayerAroundTheirDisplay()
        {
            StandIn.PausePlayerFromNative(true);
            Assert.AreEqual(2, EngineHost.playerPause);
            StandIn.PausePlayerFromNative(false);
            Assert.AreEqual(0, EngineHost.playerPause);

            int closed = 0;
            Action onClosed = () => ++closed;
            EchoManager.echoClosedEvent += onClosed;
            try
            {
                StandIn._korvaPluginsLoadScript(
                    "{\"on\": \"_korvaEchoCall\", \"modal\": true, \"answer\": {\"object\": \"EchoManager\", \"method\": \"echoClosed\"}}");
                EchoBinding.EchoCall("show");
                string[] names = Array.ConvertAll(StandIn.Journal(), call => call.ToString());
                Assert.AreEqual(
                    new[] { "_korvaEchoCall(show)", "PausePlayerFromNative(1)", "PausePlayerFromNative(0)" }, names);
                Assert.AreEqual(0, EngineHost.playerPause);
                EngineHost.StepFrames(1);
                Assert.AreEqual(1, closed);
            }
            finally
            {
                EchoManager.echoClosedEvent -= onClosed;
            }
        }

        [Test]
        public void BadResponderScriptsAreRefusedWithTheirLine()
        {
            string[] bad = {
                "{\"answer\": {\"object\": \"A\", \"method\": \"b\"}}",
                "{\"on\": \"_x\", \"answer\": {\"method\": \"b\"}}",
                "{\"on\": \"_x\", \"after_ms\": -1}",
                "{\"on\": \"_x\", \"times\": 0}",
                "{\"on\": \"_x\", \"modal\": true, \"thread\": true}",
                "{\"on\": \"_x\", \"colour\": 1}",
                "not json",
            };
            foreach (string script in bad)
            {
                EngineHost.ClearLog();
                Assert.AreEqual(-1, StandIn._korvaPluginsLoadScript("# fine\n" + script), script);
                StringAssert.Contains("Plug-in responder script refused: line 2:", EngineHost.ReadLog(), script);
            }
            EchoBinding.EchoCall("x");
            Assert.AreEqual(0, StandIn._korvaPluginsPendingAnswers());
        }

        // Runs last: a level load.
        [Test]
        public void ZManagerKeepsItsNameAndObjectAcrossALevelLoad()
        {
            Assert.AreEqual("EchoManager", m_Manager.name);
            Assert.IsTrue(EngineHost.LoadLevelAt(1));
            EngineHost.StepFrames(1);
            GameObject manager = GameObject.Find("EchoManager");
            Assert.IsNotNull(manager);
            Assert.AreSame(m_Manager, manager);
            Assert.IsNotNull(manager.GetComponent<EchoManager>());
        }
    }
}
