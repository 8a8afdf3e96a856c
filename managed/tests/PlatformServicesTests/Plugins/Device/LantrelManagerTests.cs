// The player-services facade: every request's command text (under the invariant and the de-DE
// culture), what is never queued, the off-device log lines, texts that hold separators, the
// native peer consuming while the script queues, and the poll cycle driven frame by frame with
// the result envelopes, entry lists and player integers.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Linq;
using System.Runtime.InteropServices;
using System.Threading;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;
using Object = KorvaEngine.Object;

namespace DeviceTests
{
    [TestFixture]
    public class LantrelManagerTests
    {
        [DllImport("__Internal")] static extern int _korvaLantrelPeerRun();
        [DllImport("__Internal")] static extern void _korvaLantrelPeerStart();
        [DllImport("__Internal")] static extern int _korvaLantrelPeerStop();
        [DllImport("__Internal")] static extern int _korvaLantrelPeerAnswers(string script);
        [DllImport("__Internal")] static extern void _korvaLantrelPeerReset();

        const string S = LantrelLiterals.ArgumentSeparator;
        LantrelManager m_Manager;

        [SetUp]
        public void Start()
        {
            EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            _korvaLantrelPeerReset();
            DeviceStandIn.ClearJournal();
            m_Manager = LantrelManager.Instance;
            foreach (string key in new[] { LantrelLiterals.TextNoticeKey, LantrelLiterals.SignalKey,
                                           LantrelLiterals.TextListKey, LantrelLiterals.FirstCountsKey,
                                           LantrelLiterals.SecondCountsKey, LantrelLiterals.SecondTextNoticeKey,
                                           LantrelLiterals.PlayerKey, LantrelLiterals.FlagKey })
                PlayerPrefs.DeleteKey(key);
            EngineHost.ClearLog();
        }

        static string LastCommand()
        {
            int last = PlayerPrefs.GetInt(LantrelLiterals.LastCommandKey, 0);
            return PlayerPrefs.GetString(LantrelLiterals.CommandKeyPrefix + last, null);
        }

        static int Queued() { return PlayerPrefs.GetInt(LantrelLiterals.LastCommandKey, 0); }

        [Test]
        public void EachRequestQueuesItsCommandTextInEveryCulture()
        {
            var list = new List<string> { "a", "b\"c" };
            var table = new Dictionary<string, int> { { "gold", 12 } };
            object[,] cases = {
                { (Action<LantrelManager>)(m => m.Command01(LantrelManager.LantrelEnumA.Second)), "W012" },
                { (Action<LantrelManager>)(m => m.Command01()), "W010" },
                { (Action<LantrelManager>)(m => m.Command02("hi")), "W02\"hi\"" },
                { (Action<LantrelManager>)(m => m.Command02(null)), "W02" },
                { (Action<LantrelManager>)(m => m.Command03()), "W03" },
                { (Action<LantrelManager>)(m => m.Command04(LantrelManager.LantrelEnumB.Third, "t")),
                  "W043" + S + "\"t\"" + S + "True" },
                { (Action<LantrelManager>)(m => m.Command05("a", "b", false)), "W05\"a\"" + S + "\"b\"" + S + "False" },
                { (Action<LantrelManager>)(m => m.Command06(list, "c")),
                  "W06[\"a\", \"b\\\"c\"]" + S + S + "\"c\"" + S + "True" },
                { (Action<LantrelManager>)(m => m.Command06(new List<string>(), "b", "c", false)),
                  "W06[]" + S + "\"b\"" + S + "\"c\"" + S + "False" },
                { (Action<LantrelManager>)(m => m.Command09(1.5, true)), "W091.5" + S + "True" },
                { (Action<LantrelManager>)(m => m.Command10("a", true, "b", false)),
                  "W10\"a\"" + S + "True" + S + "\"b\"" + S + "False" + S + "\"a\"" },
                { (Action<LantrelManager>)(m => m.Command11("a", 0.25f, true, false)),
                  "W11\"a\"" + S + "0.25" + S + "True" + S + "\"a\"" + S + "False" },
                { (Action<LantrelManager>)(m => m.Command12("a", "b", -2.5e20, "c")),
                  "W12\"a\"" + S + "\"b\"" + S + "-2.5E+20" + S + "\"c\"" },
                { (Action<LantrelManager>)(m => m.Command13(4)), "W13kind-four" },
                { (Action<LantrelManager>)(m => m.Command14(-7, "x")), "W14-7" + S + "\"x\"" },
                { (Action<LantrelManager>)(m => m.Command17(1, 0.5)), "W17kind-one" + S + "0.5" },
                { (Action<LantrelManager>)(m => m.Command18(2)), "W18kind-two" },
                { (Action<LantrelManager>)(m => m.Command19("t")), "W19\"t\"" },
                { (Action<LantrelManager>)(m => m.Command19("t", 3)), "W19\"t\"" + S + "3" + S + "False" },
                { (Action<LantrelManager>)(m => m.Command20(table)), "W20{\"gold\":12}" },
                { (Action<LantrelManager>)(m => m.Command21(list)), "W21[\"a\", \"b\\\"c\"]" },
                { (Action<LantrelManager>)(m => m.Command21(new List<string>())), "W21" },
                { (Action<LantrelManager>)(m => m.Command22(table)), "W22{\"gold\":12}" },
                { (Action<LantrelManager>)(m => m.Command26()), "W26" },
            };
            CultureInfo culture = Thread.CurrentThread.CurrentCulture;
            try
            {
                foreach (string name in new[] { "", "de-DE" })
                {
                    Thread.CurrentThread.CurrentCulture = new CultureInfo(name);
                    for (int i = 0; i < cases.GetLength(0); i++)
                    {
                        int before = Queued();
                        ((Action<LantrelManager>)cases[i, 0])(m_Manager);
                        Assert.AreEqual(before + 1, Queued(), name + " case " + i);
                        Assert.AreEqual(cases[i, 1], LastCommand(), name + " case " + i);
                    }
                }
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = culture;
            }
            string log = EngineHost.ReadLog();
            StringAssert.Contains(LantrelLiterals.RequestPrefix + "Command04(Third, text of 1 characters, True)", log,
                                  "logged on the device too, by kind and length");
            StringAssert.DoesNotContain("Command02", log);

            int queued = Queued();
            m_Manager.Command13(0);
            m_Manager.Command13(5);
            m_Manager.Command17(9, 1);
            m_Manager.Command14(1, null);
            m_Manager.Command20(new Dictionary<string, int>());
            m_Manager.Command22(null);
            Assert.AreEqual(queued, Queued(), "nothing queued");
        }

        [Test]
        public void OffTheDeviceTheFirstNineLogAndTheRestAreSilent()
        {
            EngineHost.SetReportedPlatform(RuntimePlatform.OSXPlayer);
            int queued = Queued();
            m_Manager.Command02("account-name");
            m_Manager.Command09(2, false);
            m_Manager.Command10("a", true, "b", true);
            m_Manager.Command26();
            m_Manager.Command13(0);
            Assert.AreEqual(queued, Queued());
            Assert.IsFalse(m_Manager.QueryFlag());
            string log = EngineHost.ReadLog();
            StringAssert.Contains(LantrelLiterals.RequestPrefix + "Command02(text of 12 characters)", log);
            StringAssert.Contains(LantrelLiterals.RequestPrefix + "Command09(2, False)", log);
            StringAssert.DoesNotContain("account-name", log);
            StringAssert.DoesNotContain("Command10", log);
            StringAssert.DoesNotContain("Command26", log);
        }

        // A text holding the separator, quotes and a line break reaches the peer as one argument,
        // unchanged; the peer runs what the script queues while it consumes, each once, in order.
        [Test]
        public void ThePeerGetsEveryCommandOnceInOrderAndNoTextForgesAnArgument()
        {
            string hostile = "a" + S + "True" + S + "\"x\nW03";
            m_Manager.Command05(hostile, "b", false);
            m_Manager.Command02("second");
            Assert.AreEqual(2, _korvaLantrelPeerRun());
            CollectionAssert.AreEqual(
                new[] { "lantrelCommand(W05, " + hostile + ", b, False)", "lantrelCommand(W02, second)" },
                DeviceStandIn.Journal().Where(c => c.StartsWith("lantrelCommand")).ToArray());
            Assert.IsFalse(PlayerPrefs.HasKey(LantrelLiterals.CommandKeyPrefix + Queued()),
                           "the peer deletes what it ran");

            DeviceStandIn.ClearJournal();
            _korvaLantrelPeerStart();
            for (int i = 0; i < 400; i++) m_Manager.Command14(i, "n");
            Thread.Sleep(20);
            int ran = _korvaLantrelPeerStop() + _korvaLantrelPeerRun();
            Assert.AreEqual(400, ran);
            string[] journal = DeviceStandIn.Journal().Where(c => c.StartsWith("lantrelCommand")).ToArray();
            CollectionAssert.AreEqual(
                Enumerable.Range(0, 400).Select(i => "lantrelCommand(W14, " + i + ", n)").ToArray(), journal);
        }

        // Steps to the frame before the cycle starts, then runs it whole; the events seen, with
        // the frame phase at which each came.
        List<string> Cycle()
        {
            while (Time.frameCount % LantrelManager.PollCycle != LantrelManager.PollCycle - 1) EngineHost.StepFrames(1);
            var seen = new List<string>();
            Action<string> note = e => seen.Add(Time.frameCount % LantrelManager.PollCycle + " " + e);
            Action notice = () => note("notice " + m_Manager.TextNotice);
            Action signal = () => note("signal");
            Action<bool, List<string>> list = (ok, l) =>
                note("list " + ok + " " + (l == null ? "none" : string.Join(",", l.ToArray())));
            Action<bool, Dictionary<string, int>> first = (ok, d) => note("first " + ok + " " + Describe(d));
            Action<bool, Dictionary<string, int>> second = (ok, d) => note("second " + ok + " " + Describe(d));
            Action notice2 = () => note("notice2 " + m_Manager.SecondTextNotice);
            Action<bool, LantrelPlayer> player = (ok, p) => note("player " + ok);
            Action flag = () => note("flag " + m_Manager.FlagState);
            m_Manager.TextNoticeReceived += notice;
            m_Manager.SignalReceived += signal;
            m_Manager.TextListReceived += list;
            m_Manager.FirstCountsReceived += first;
            m_Manager.SecondCountsReceived += second;
            m_Manager.SecondTextNoticeReceived += notice2;
            m_Manager.PlayerReceived += player;
            m_Manager.FlagChanged += flag;
            try
            {
                EngineHost.StepFrames(LantrelManager.PollCycle);
            }
            finally
            {
                m_Manager.TextNoticeReceived -= notice;
                m_Manager.SignalReceived -= signal;
                m_Manager.TextListReceived -= list;
                m_Manager.FirstCountsReceived -= first;
                m_Manager.SecondCountsReceived -= second;
                m_Manager.SecondTextNoticeReceived -= notice2;
                m_Manager.PlayerReceived -= player;
                m_Manager.FlagChanged -= flag;
            }
            return seen;
        }

        static string Describe(Dictionary<string, int> d)
        {
            return d == null ? "none"
                             : string.Join(",", d.OrderBy(p => p.Key, StringComparer.Ordinal)
                                                    .Select(p => p.Key + "=" + p.Value)
                                                    .ToArray());
        }

        [Test]
        public void ThePollCycleReadsEachKeyOnItsPhase()
        {
            PlayerPrefs.SetString(LantrelLiterals.TextNoticeKey, "hello");
            PlayerPrefs.SetString(LantrelLiterals.SignalKey, "x");
            PlayerPrefs.SetString(LantrelLiterals.TextListKey, "{\"success\": true, \"list\": [\"a\", 2]}");
            PlayerPrefs.SetString(LantrelLiterals.FirstCountsKey,
                                  "{\"success\": true, \"counts1\": {\"gold\": 2.5, \"gems\": 3.5}}");
            PlayerPrefs.SetString(LantrelLiterals.SecondCountsKey, "{\"counts2\": {\"x\": \"7\", \"y\": true}}");
            PlayerPrefs.SetString(LantrelLiterals.SecondTextNoticeKey, "later");
            PlayerPrefs.SetString(LantrelLiterals.PlayerKey, "{\"success\": true, \"payload\": \"{}\"}");
            PlayerPrefs.SetString(LantrelLiterals.FlagKey, LantrelLiterals.TruthText);
            CollectionAssert.AreEqual(new[] { "0 notice hello", "0 signal", "0 list True a,2",
                                              "5 first True gems=4,gold=2", "5 second False x=7,y=1",
                                              "10 notice2 later", "15 player True", "20 flag True" },
                                      Cycle(), "banker's rounding; no success member reports false");
            foreach (string key in new[] { LantrelLiterals.TextNoticeKey, LantrelLiterals.TextListKey,
                                           LantrelLiterals.PlayerKey, LantrelLiterals.SecondTextNoticeKey })
                Assert.AreEqual("", PlayerPrefs.GetString(key, ""), key + " emptied");
            Assert.AreEqual(LantrelLiterals.TruthText, PlayerPrefs.GetString(LantrelLiterals.FlagKey, ""),
                            "the flag is a level, never emptied");
            Assert.IsNull(m_Manager.Player, "a player result without data leaves the player none");
            Assert.AreEqual("hello", m_Manager.TextNotice);

            // Nothing new: the flag stays on and raises nothing; the second notice reads empty again.
            CollectionAssert.IsEmpty(Cycle());
            Assert.IsFalse(m_Manager.HasSecondTextNotice);
            foreach (string off in new[] { "YES", " yes", "ye" })
            {
                PlayerPrefs.SetString(LantrelLiterals.FlagKey, off);
                CollectionAssert.AreEqual(new[] { "20 flag False" }, Cycle(), off);
                PlayerPrefs.SetString(LantrelLiterals.FlagKey, LantrelLiterals.TruthText);
                CollectionAssert.AreEqual(new[] { "20 flag True" }, Cycle());
            }
            PlayerPrefs.DeleteKey(LantrelLiterals.FlagKey);
            CollectionAssert.AreEqual(new[] { "20 flag False" }, Cycle());
        }

        // A result that cannot be read is reported once with false and its key emptied; what
        // was read before the bad member keeps its new value.
        [Test]
        public void ResultsThatCannotBeReadAreReportedOnce()
        {
            string[,] cases = {
                { "not json", "0 list False none" },
                { "{\"success\": false, \"list\": [\"x\"]}", "0 list False none" },
                { "[1, 2]", "0 list False none" },
                { "{\"success\": true, \"list\": \"a\"}", "0 list False none" },
                { "{\"list\": [\"kept\"]}", "0 list False kept" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                PlayerPrefs.SetString(LantrelLiterals.TextListKey, cases[i, 0]);
                CollectionAssert.AreEqual(new[] { cases[i, 1] }, Cycle(), cases[i, 0]);
                Assert.AreEqual("", PlayerPrefs.GetString(LantrelLiterals.TextListKey, ""), cases[i, 0]);
            }
            CollectionAssert.IsEmpty(Cycle(), "reported once, not on every cycle");

            string data =
                "{\"m1\": true, \"m2\": false, \"m3\": 2.5, \"m4\": -3.5, \"m5\": [1.5, 2], \"m6\": {\"a\": 4.5}, \"m7\": \"name\", \"m8\": false, \"m9\": 1e3, \"m10\": [\"x\"], \"m11\": 0.125}";
            PlayerPrefs.SetString(
                LantrelLiterals.PlayerKey,
                "{\"success\": true, \"payload\": " + JsonValueCodec.Encode("{\"data\": " + data + "}") + "}");
            CollectionAssert.AreEqual(new[] { "15 player True" }, Cycle());
            LantrelPlayer p = m_Manager.Player;
            Assert.AreEqual("True False 2 -4 1.5,2 a=4 name True 1000 x 0.125",
                            p.flagB + " " + p.flagC + " " + p.valueA + " " + p.valueB + " " +
                                string.Join(",", p.numberList.ToArray()) + " " + Describe(p.countTable) + " " + p.text +
                                " " + p.flagA + " " + p.valueC + " " + string.Join(",", p.textList.ToArray()) + " " +
                                p.numberText);
            PlayerPrefs.SetString(LantrelLiterals.PlayerKey,
                                  "{\"success\": true, \"payload\": " +
                                      JsonValueCodec.Encode("{\"data\": {\"m3\": 7, \"m4\": 3e10}}") + "}");
            CollectionAssert.AreEqual(new[] { "15 player False" }, Cycle(), "a value outside 32 bits is an error");
            Assert.AreSame(p, m_Manager.Player, "the record is reused");
            Assert.AreEqual(7, p.valueA, "read before the bad member");
            Assert.AreEqual(-4, p.valueB);
        }

        [Test]
        public void EntryListsFillTheListOfTheirKind()
        {
            var seen = new List<string>();
            Action<bool, string> note = (ok, title) => seen.Add(ok + " " + title);
            m_Manager.EntriesReceived += note;
            try
            {
                string two =
                    "[{\"textA\": \"a\", \"number\": 1.5}, {\"textB\": \"b\", \"textC\": \"c\", \"textD\": \"d\", \"number\": 2}]";
                m_Manager.ReceiveEntries(
                    "{\"success\": true, \"title\": \"Top\", \"number\": -2.7, \"kind\": 1, \"entries\": " + two + "}");
                Assert.AreEqual(2, m_Manager.FirstEntries.Count);
                Assert.AreEqual(-2, m_Manager.EntriesNumber, "truncated toward zero");
                m_Manager.ReceiveEntries("{\"success\": true, \"kind\": 4.9, \"entries\": " + two + "}");
                Assert.AreEqual(4, m_Manager.EntriesKind);
                Assert.AreEqual("b c d", m_Manager.ThirdEntries[1].textB + " " + m_Manager.ThirdEntries[1].textC + " " +
                                             m_Manager.ThirdEntries[1].textD);
                m_Manager.ReceiveEntries("{\"success\": true, \"kind\": 8, \"entries\": " + two + "}");
                Assert.AreEqual("a 1.5", m_Manager.SingleEntry.textA + " " +
                                             m_Manager.SingleEntry.number.ToString(CultureInfo.InvariantCulture));
                m_Manager.ReceiveEntries("{\"success\": true, \"title\": \"Three\", \"kind\": 3, \"entries\": " + two +
                                         "}");
                Assert.AreEqual(3, m_Manager.EntriesKind);
                Assert.AreEqual(2, m_Manager.FirstEntries.Count, "kind 3 stores no entries");
                m_Manager.ReceiveEntries("{\"success\": true, \"kind\": 8, \"entries\": []}");
                m_Manager.ReceiveEntries("{\"success\": true, \"kind\": 2, \"entries\": [3]}");
                CollectionAssert.AreEqual(
                    new[] { "True Top", "True Top", "True Top", "True Three", "False Three", "False Three" }, seen);
                Assert.AreEqual("a", m_Manager.SingleEntry.textA, "the failed kind 8 left the entry as it was");
            }
            finally
            {
                m_Manager.EntriesReceived -= note;
            }
        }

        [Test]
        public void TheInstanceIsMadeOnceAndAgainAfterItIsDestroyed()
        {
            LantrelManager first = LantrelManager.Instance;
            Assert.AreSame(first, LantrelManager.Instance);
            Assert.AreEqual(LantrelLiterals.ObjectName, first.gameObject.name);
            EngineHost.ClearLog();
            Object.DestroyImmediate(first.gameObject);
            LantrelManager second = LantrelManager.Instance;
            Assert.AreNotSame(first, second);
            StringAssert.Contains(LantrelLiterals.CreatedLine, EngineHost.ReadLog());
            m_Manager = second;
        }
    }
}
