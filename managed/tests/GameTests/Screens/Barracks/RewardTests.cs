// The reward-code exchange: the code forms (round trip, the validity table, the installation id
// against md5sum), and the generated reward scene against a reward server of ours on 127.0.0.1
// (tests/web's kind: python3, answers scripted per case, requests recorded): registration in one
// and two steps, the bonus and redemption answers, a double submit, malformed answers, a stopped
// server, the field's check and the watcher, alone and together with the screen.
using System;
using System.Diagnostics;
using System.IO;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;
using Object = KorvaEngine.Object;

namespace GameTests.Barracks
{
    [TestFixture]
    public class RewardTests
    {
        [Test]
        public void DisplayCodesDecodeBackAndOnlyValidOnesPass()
        {
            System.Random random = new System.Random(7);
            for (int i = 0; i < 3000; i++)
            {
                string code = (i == 0 ? 0 : i == 1 ? 0xfffffff : random.Next(0, 0x10000000)).ToString("x7");
                string shown = RewardCodes.DisplayCode(code);
                Assert.AreEqual(8, shown.Length);
                Assert.AreEqual(code, RewardCodes.FriendCode(shown), code + " shown as " + shown);
                Assert.AreEqual(code, RewardCodes.FriendCode(shown.ToLowerInvariant()), "typed in lower case");
                Assert.IsFalse("0123456789".Any(d => shown.IndexOf(d) >= 0), "no digit shows: " + shown);
            }
            string valid = RewardCodes.DisplayCode("1a2b3c4");
            string decoded = RewardCodes.Decode(valid);
            char wrongCheck = decoded[0] == 'a' ? 'b' : 'a';
            string badCheck = RewardCodes.DisplayCode("1a2b3c4").Replace(valid[0], '?');
            foreach (string typed in new[] { valid.Substring(0, 7), valid + "A", " " + valid.Substring(1),
                                             valid.Substring(0, 4) + " " + valid.Substring(5),
                                             RewardCodes.Decode(wrongCheck + decoded.Substring(1)).ToUpperInvariant(),
                                             badCheck, "", "ZZZZZZZZ" })
                Assert.IsFalse(RewardCodes.IsValidEnteredCode(typed), "'" + typed + "'");
            Assert.IsTrue(RewardCodes.IsValidEnteredCode(valid));
        }

        [Test]
        public void TheInstallationIdIsTheMd5OfItsText()
        {
            const string text = "17.12.2026 10:00:00 0b0e7c1e-1d2a-4b8e-9f61-3a7c2f0d9e11";
            string file = Path.Combine(Path.GetTempPath(), "korva-md5-" + Guid.NewGuid().ToString("N"));
            File.WriteAllText(file, text);
            try
            {
                ProcessStartInfo start = new ProcessStartInfo("/usr/bin/md5sum", "\"" + file + "\"");
                start.UseShellExecute = false;
                start.RedirectStandardOutput = true;
                using (Process md5sum = Process.Start(start))
                {
                    string expected = md5sum.StandardOutput.ReadToEnd().Split(' ')[0];
                    md5sum.WaitForExit();
                    Assert.AreEqual(expected, RewardCodes.InstallationId(text));
                }
            }
            finally
            {
                File.Delete(file);
            }
            string id = RewardCodes.NewInstallationId();
            Assert.IsTrue(System.Text.RegularExpressions.Regex.IsMatch(id, "^[0-9a-f]{32}$"), id);
        }

        [Test]
        public void RegisteredCodesComeOnlyFromWellFormedAnswers()
        {
            Assert.AreEqual("1a2b3c4", RewardServerClient.RegisteredCode("KVREG1a2b3c4x"));
            foreach (string answer in new[] { "KVREG12345zzx", "KVREG1a2b3c4", "KVREG1a2b3c4xy", "XVREG1a2b3c4x",
                                              "PENDING1", "KVREG1a2b&c4x", null })
                Assert.IsNull(RewardServerClient.RegisteredCode(answer), answer);
        }

        // --- against the loopback reward server ---

        Process server;
        string answersFile, requestsFile;
        int port;

        void StartServer()
        {
            string folder = Path.Combine(Path.GetTempPath(), "korva-reward-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            answersFile = Path.Combine(folder, "answers.json");
            requestsFile = Path.Combine(folder, "requests.txt");
            File.WriteAllText(answersFile, "{}");
            File.WriteAllText(requestsFile, "");
            string script =
                Path.Combine(Environment.GetEnvironmentVariable("KORVA_REWARD_SERVER_DIR"), "reward_server.py");
            ProcessStartInfo start = new ProcessStartInfo("/usr/bin/python3", "\"" + script + "\" \"" + answersFile +
                                                                                  "\" \"" + requestsFile + "\"");
            start.UseShellExecute = false;
            start.RedirectStandardInput = true;
            start.RedirectStandardOutput = true;
            server = Process.Start(start);
            port = int.Parse(server.StandardOutput.ReadLine());
            Point("http://127.0.0.1:" + port);
        }

        static void Point(string root)
        {
            RewardCodes.RegisterAddress = root + "/register?id=";
            RewardCodes.RegisterAgainAddress = root + "/register2?id=";
            RewardCodes.BonusAddress = root + "/bonus?code=";
            RewardCodes.RedeemedAddress = root + "/redeemed?code=";
            RewardCodes.RedeemAddress = root + "/redeem?code=";
        }

        void StopServer()
        {
            if (server == null) return;
            server.StandardInput.Close();
            if (!server.WaitForExit(10000)) server.Kill();
            server.Dispose();
            server = null;
            Directory.Delete(Path.GetDirectoryName(answersFile), true);
        }

        void Answer(string register = "!404", string register2 = "!404", string bonus = "NO", string redeemed = "NO",
                    string redeem = "!404")
        {
            File.WriteAllText(
                answersFile,
                string.Format(
                    "{{\"/register\": \"{0}\", \"/register2\": \"{1}\", \"/bonus\": \"{2}\", \"/redeemed\": \"{3}\", \"/redeem\": \"{4}\"}}",
                    register, register2, bonus, redeemed, redeem));
            File.WriteAllText(requestsFile, "");
        }

        string[] Requests()
        {
            return File.ReadAllLines(requestsFile);
        }

        RewardServerClient client;

        // The requests run in real time on the loading thread: frames until none is left.
        void Settle()
        {
            Stopwatch waited = Stopwatch.StartNew();
            EngineHost.StepFrames(1);
            while (client.RequestsRunning > 0 && waited.Elapsed.TotalSeconds < 30)
            {
                EngineHost.StepFrames(1);
                System.Threading.Thread.Sleep(5);
            }
            Assert.AreEqual(0, client.RequestsRunning, "the requests never ended");
            EngineHost.StepFrames(1);
        }

        void Open()
        {
            Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.RewardCodeSceneName));
            EngineHost.StepFrames(1);
            client = Object.FindObjectOfType(typeof(RewardServerClient)) as RewardServerClient;
            Assert.IsNotNull(client);
            Settle();
        }

        static string TextOf(string name)
        {
            return GameObject.Find(name).GetComponent<SpriteText>().Text;
        }

        static string Status()
        {
            return TextOf(GameLiterals.RewardStatusLineName);
        }

        static UIPushButton.ButtonState Submit()
        {
            return GameObject.Find(GameLiterals.RewardRedeemButtonName).GetComponent<UIPushButton>().ControlState;
        }

        [TestFixtureSetUp]
        public void Server()
        {
            if (EngineHost.hasBundle) StartServer();
        }

        [TestFixtureTearDown]
        public void NoServer()
        {
            StopServer();
            Point("https://rewards.korva.example");
        }

        [SetUp]
        public void Fresh()
        {
            BarracksState.Fresh();
            SessionOptions.Reset();
            File.Delete(CloudSaveManager.ProgressPath());
        }

        [Test]
        public void AFreshInstallRegistersAndShowsItsCode()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the reward scene is in the bundle run");
            Answer(register: "KVREG1a2b3c4x");
            Open();
            string[] requests = Requests();
            Assert.AreEqual(1, requests.Length, string.Join(" ", requests));
            StringAssert.IsMatch("^/register\\?id=[0-9a-f]{32}$", requests[0]);
            Assert.IsTrue(client.Registered && SessionOptions.RewardRegistered);
            Assert.AreEqual("1a2b3c4", SessionOptions.RewardCode);
            Assert.AreEqual(RewardCodes.DisplayCode("1a2b3c4").ToUpperInvariant(), TextOf("Own Code"));
            Assert.IsTrue(File.Exists(CloudSaveManager.ProgressPath()), "saved");
            Assert.AreEqual(UIPushButton.ButtonState.Disabled, Submit(), "nothing typed yet");
            Assert.AreEqual(Vector3.zero, GameObject.Find("Busy Marker").transform.localScale);
            Assert.AreEqual(LocalizedText.Get(GameLiterals.RewardIdleCaptionKey), TextOf("Caption"));
        }

        [Test]
        public void TheSecondStepRegistersAgainAndAsksBothQueriesWithoutPaying()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the reward scene is in the bundle run");
            PlayerMoney.Money = 100;
            Answer(register: "PENDING", register2: "KVREG5f5f5f5z", bonus: "YES", redeemed: "YES");
            Open();
            string[] requests = Requests();
            CollectionAssert.AreEquivalent(new[] { "/register", "/register2", "/bonus", "/redeemed" },
                                           requests.Select(r => r.Split('?')[0]).ToArray());
            Assert.IsTrue(requests.Contains("/bonus?code=5f5f5f5") && requests.Contains("/redeemed?code=5f5f5f5"));
            Assert.AreEqual("5f5f5f5", SessionOptions.RewardCode);
            Assert.IsTrue(SessionOptions.OwnCodeBonusReceived && SessionOptions.FriendCodeRedeemed);
            Assert.AreEqual(100, PlayerMoney.Money, "the second step grants nothing");
            Assert.AreEqual(1, BarracksState.NoticeKinds().Count(k => k == 6));
        }

        [Test]
        public void TheOwnBonusPaysOnceAndThenShowsTheDoneText()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the reward scene is in the bundle run");
            SessionOptions.RewardRegistered = true;
            SessionOptions.RewardCode = "0abcdef";
            PlayerMoney.Money = 100;
            Answer(bonus: "YES", redeemed: "NO");
            Open();
            Assert.AreEqual(100 + GameSettings.GiftMoney, PlayerMoney.Money);
            Assert.IsTrue(SessionOptions.OwnCodeBonusReceived);
            Assert.IsFalse(SessionOptions.FriendCodeRedeemed, "no is no");
            Open();
            Assert.AreEqual(100 + GameSettings.GiftMoney, PlayerMoney.Money, "paid once");
            CollectionAssert.AreEqual(new[] { "/redeemed?code=0abcdef" }, Requests().Skip(2).ToArray(),
                                      "the second visit asks only the redemption");
            Assert.AreEqual(LocalizedText.Get(GameLiterals.RewardDoneKey).ToUpperInvariant(), TextOf("Own Code"));
            Answer(bonus: "NO", redeemed: "YES");
            Open();
            Open();
            Assert.AreEqual(LocalizedText.Get(GameLiterals.RewardDoneKey), TextOf("Friend Code"),
                            "redeemed: the field shows the done text");
            Assert.IsFalse(GameObject.Find(GameLiterals.RewardRedeemButtonName).GetComponent<UIPushButton>().IsEnabled);
        }

        // Redeem answers → status key (null: none), money paid.
        static readonly object[][] RedeemRows = {
            new object[] { "ACCEPTED", GameLiterals.RewardAcceptedKey, true },
            new object[] { "YES", GameLiterals.RewardRefusal1Key, false },
            new object[] { "REFUSED", GameLiterals.RewardRefusal2Key, false },
            new object[] { "SILENT", null, false },
            new object[] { "WHATEVER", GameLiterals.RewardRefusal3Key, false },
        };

        [Test]
        public void RedeemAnswersGiveTheirMessagesAndOnlyAcceptancePays()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the reward scene is in the bundle run");
            string friend = RewardCodes.DisplayCode("7777777");
            foreach (object[] row in RedeemRows)
            {
                string answer = (string)row[0];
                Fresh();
                SessionOptions.RewardRegistered = true;
                SessionOptions.RewardCode = "0abcdef";
                SessionOptions.OwnCodeBonusReceived = true;
                PlayerMoney.Money = 0;
                Answer(redeem: answer);
                Open();
                GameObject.Find("Friend Code")
                    .GetComponent<SpriteText>()
                    .SetText(" " + friend.ToLowerInvariant() + " ");
                client.SubmitFriendCode();
                Assert.AreEqual(new Vector3(4, 4, 4), GameObject.Find("Busy Marker").transform.localScale,
                                answer + ": busy");
                Settle();
                Assert.AreEqual("/redeem?code=0abcdef" + GameLiterals.RewardRedeemSeparator + "7777777",
                                Requests().Last(), answer);
                Assert.AreEqual(row[1] == null ? "" : LocalizedText.Get((string)row[1]), Status(), answer);
                Assert.AreEqual((bool)row[2] ? GameSettings.GiftMoney : 0, PlayerMoney.Money, answer);
                Assert.AreEqual((bool)row[2], SessionOptions.FriendCodeRedeemed, answer);
                Assert.AreEqual(" " + friend.ToLowerInvariant() + " ", TextOf("Friend Code"),
                                answer + ": the typed text is back");
            }
        }

        [Test]
        public void ADoubleSubmitRedeemsOnceAndPaysOnce()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the reward scene is in the bundle run");
            SessionOptions.RewardRegistered = true;
            SessionOptions.RewardCode = "0abcdef";
            SessionOptions.OwnCodeBonusReceived = true;
            PlayerMoney.Money = 0;
            Answer(redeem: "ACCEPTED");
            Open();
            GameObject.Find("Friend Code").GetComponent<SpriteText>().SetText(RewardCodes.DisplayCode("7777777"));
            client.SubmitFriendCode();
            client.SubmitFriendCode();
            Settle();
            // Accepted: a later tap with the code typed again asks nothing.
            GameObject.Find("Friend Code").GetComponent<SpriteText>().SetText(RewardCodes.DisplayCode("7777777"));
            client.SubmitFriendCode();
            Settle();
            Assert.AreEqual(1, Requests().Count(r => r.StartsWith("/redeem?")), string.Join(" ", Requests()));
            Assert.AreEqual(GameSettings.GiftMoney, PlayerMoney.Money, "paid once");
        }

        // The title's watcher and the reward screen both asking: whichever answer comes first
        // grants the bonus, once, either paid at once or left pending for the barracks.
        [Test]
        public void TheWatcherAndTheScreenAskingTogetherGrantTheBonusOnce()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the reward scene is in the bundle run");
            SessionOptions.RewardRegistered = true;
            SessionOptions.RewardCode = "0abcdef";
            PlayerMoney.Money = 100;
            Answer(bonus: "YES");
            // The watcher asks from its start, as on the title.
            RewardBonusWatcher watcher = new GameObject("Watcher Probe").AddComponent<RewardBonusWatcher>();
            try
            {
                Open();
                Stopwatch waited = Stopwatch.StartNew();
                while (Requests().Count(r => r.StartsWith("/bonus?")) < 2 && waited.Elapsed.TotalSeconds < 30)
                    EngineHost.StepFrames(1);
                // The watcher counts no requests: a second of frames lets the later answer in.
                waited = Stopwatch.StartNew();
                while (waited.Elapsed.TotalSeconds < 1)
                {
                    EngineHost.StepFrames(1);
                    System.Threading.Thread.Sleep(5);
                }
                Assert.AreEqual(2, Requests().Count(r => r.StartsWith("/bonus?")), "both asked");
                int granted =
                    PlayerMoney.Money - 100 + (SessionOptions.PendingRewardBonus ? GameSettings.GiftMoney : 0);
                Assert.AreEqual(GameSettings.GiftMoney, granted, "one grant");
                Assert.IsTrue(SessionOptions.OwnCodeBonusReceived);
            }
            finally
            {
                Object.Destroy(watcher.gameObject);
                EngineHost.StepFrames(1);
            }
        }

        [Test]
        public void MalformedAnswersAndAStoppedServerStoreNothing()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the reward scene is in the bundle run");
            foreach (string answer in new[] { "KVREG12345zzx", "PENDING1" })
            {
                Fresh();
                Answer(register: answer);
                Open();
                Assert.IsFalse(SessionOptions.RewardRegistered, answer);
                Assert.AreEqual(GameLiterals.DefaultRewardCode, SessionOptions.RewardCode, answer);
                Assert.AreEqual(LocalizedText.Get(GameLiterals.RewardRegisterFailedKey), Status(), answer);
                Assert.IsFalse(File.Exists(CloudSaveManager.ProgressPath()), answer + ": nothing saved");
            }
            // Nobody listens on the port any more.
            Point("http://127.0.0.1:" + port + "/gone");
            StopServer();
            try
            {
                Fresh();
                Open();
                Assert.AreEqual(LocalizedText.Get(GameLiterals.RewardRegisterConnectionKey), Status());
                SessionOptions.RewardRegistered = true;
                SessionOptions.RewardCode = "0abcdef";
                Open();
                Assert.AreEqual("", Status(), "the queries fail silently");
                GameObject.Find("Friend Code").GetComponent<SpriteText>().SetText(RewardCodes.DisplayCode("7777777"));
                client.SubmitFriendCode();
                Settle();
                Assert.AreEqual(LocalizedText.Get(GameLiterals.RewardRedeemConnectionKey), Status());
                Assert.IsFalse(SessionOptions.FriendCodeRedeemed || SessionOptions.OwnCodeBonusReceived);
            }
            finally
            {
                StartServer();
            }
        }

        [Test]
        public void TheFieldChecksEveryChangeAndShowsUpperCase()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the reward scene is in the bundle run");
            SessionOptions.RewardRegistered = true;
            SessionOptions.RewardCode = "0abcdef";
            SessionOptions.OwnCodeBonusReceived = SessionOptions.FriendCodeRedeemed = true;
            Answer();
            Open();
            UITextField field = GameObject.Find("Friend Code Field").GetComponent<UITextField>();
            string valid = RewardCodes.DisplayCode("1234abc");
            field.Text = valid.ToLowerInvariant();
            Assert.AreEqual(valid.ToUpperInvariant(), field.Text, "shown in upper case");
            Assert.AreEqual(UIPushButton.ButtonState.Normal, Submit());
            field.Text = valid.Substring(1);
            Assert.AreEqual(UIPushButton.ButtonState.Disabled, Submit(), "seven characters");
            client.Registered = false;
            field.Text = valid;
            Assert.AreEqual(UIPushButton.ButtonState.Disabled, Submit(), "not registered: never enabled");
        }

        [Test]
        public void TheWatcherLeavesTheBonusPendingOnlyForARegisteredCode()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the reward scene is in the bundle run");
            Answer(bonus: "YES");
            RewardBonusWatcher watcher = new GameObject("Watcher Probe").AddComponent<RewardBonusWatcher>();
            try
            {
                watcher.Check();
                EngineHost.StepFrames(2);
                Assert.AreEqual(0, Requests().Length, "unregistered: nothing asked");
                SessionOptions.RewardRegistered = true;
                SessionOptions.RewardCode = "0abcdef";
                watcher.Check();
                Stopwatch waited = Stopwatch.StartNew();
                while (!SessionOptions.PendingRewardBonus && waited.Elapsed.TotalSeconds < 30)
                    EngineHost.StepFrames(1);
                Assert.IsTrue(SessionOptions.PendingRewardBonus && SessionOptions.OwnCodeBonusReceived);
                CollectionAssert.AreEqual(new[] { "/bonus?code=0abcdef" }, Requests());
                watcher.Check();
                EngineHost.StepFrames(5);
                Assert.AreEqual(1, Requests().Length, "once received, not asked again");
            }
            finally
            {
                Object.Destroy(watcher.gameObject);
                EngineHost.StepFrames(1);
            }
        }
    }
}
