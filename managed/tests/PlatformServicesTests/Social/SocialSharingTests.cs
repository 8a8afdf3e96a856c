// The social sharing service on the generated bundle: its start through the bootstrap, posts
// while signed in, and pending posts driven on the virtual clock's real time across real scene
// loads: one timeline per case, the sign-in finished at a chosen second.
using System;
using System.Collections;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;
using Object = KorvaEngine.Object;

namespace SocialTests
{
    [TestFixture]
    public class SocialSharingTests
    {
        const float Frame = 1f / 30f;

        [TestFixtureSetUp]
        public void NeedsTheBundle()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the pending posts' prefabs are resources of the bundle");
        }

        [SetUp]
        public void Start()
        {
            SocialStandIn.Reset();
            foreach (PendingPost pending in Object.FindObjectsOfType(typeof(PendingPost)).Cast<PendingPost>())
                Object.Destroy(pending.gameObject);
            EngineHost.StepFrames(1);
            // Generated samples (the local services' for this run): no credential is a literal of
            // the repository.
            ServiceCredentials.twitterConsumerKey = SocialServer.ConsumerKey;
            ServiceCredentials.twitterConsumerSecret = SocialServer.ConsumerSecret;
            ServiceCredentials.facebookAppId = Guid.NewGuid().ToString("N").Substring(0, 12);
            SocialSharing.twitterLoggedIn = SocialSharing.facebookLoggedIn = false;
            SocialSharing.InitTwitter();
            SocialSharing.InitFacebook();
            SocialStandIn.ClearJournal();
            EngineHost.ClearLog();
        }

        static int Pending()
        {
            return Object.FindObjectsOfType(typeof(PendingPost)).Length;
        }

        static string[] Posts()
        {
            return SocialStandIn.Journal()
                .Where(c => c.StartsWith("_twitterPostStatusUpdate(") || c.StartsWith("_facebookGraphRequest("))
                .ToArray();
        }

        // Moves real time on to the given second after the post was asked for, one frame at a
        // time around each check (the clock moves without frames in between).
        static void RunUntil(float start, float second)
        {
            float now = Time.realtimeSinceStartup;
            float target = start + second;
            if (target - now > 2 * Frame) EngineHost.Interrupt(target - now - Frame);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void TheBootstrapRanOnceAndInitialisationTakesTheBindingsState()
        {
            Assert.IsTrue(SocialSharingBootstrap.initialised);
            Assert.AreEqual(1, ServiceMarker.created, "the optional prefab is off: one marker from the third prefab");
            Assert.IsNotNull(GameObject.Find("SocialNetworkingManager"));
            Assert.AreEqual(GameLiterals.SocialStatusIdle, SocialSharing.TwitterStatus());
            TwitterBinding.Login("ann", "pw");
            FacebookBinding.Login();
            SocialStandIn.Settle();
            Assert.AreEqual(GameLiterals.SocialStatusConnected, SocialSharing.TwitterStatus());
            SocialSharing.twitterLoggedIn = SocialSharing.facebookLoggedIn = false;
            SocialSharing.InitTwitter();
            SocialSharing.InitFacebook();
            Assert.IsTrue(SocialSharing.IsTwitterLoggedIn() && SocialSharing.IsFacebookLoggedIn());
            Assert.AreEqual(GameLiterals.SocialStatusConnected, SocialSharing.FacebookStatus());
            Assert.AreEqual(1, SocialNetworkingManager.CallbackCount("twitterPostSucceededEvent"), "subscribed once");
            Assert.AreEqual(1, SocialNetworkingManager.CallbackCount("facebookDialogDidFailWithErrorEvent"));
        }

        [Test]
        public void SignedInPostsGoOutAtOnce()
        {
            TwitterBinding.Login("ann", "pw");
            FacebookBinding.Login();
            SocialStandIn.Settle();
            SocialStandIn.ClearJournal();
            SocialServer.Scenarios(null);
            SocialSharing.PostTwitterStatus("rank up");
            SocialSharing.PostFacebookGraph("t1", "t2", "t3", "t4", "t5");
            SocialStandIn.Settle();
            Assert.AreEqual(0, Pending());
            string[] posts = Posts();
            Assert.AreEqual("_twitterPostStatusUpdate(rank up)", posts[0]);
            string graph = SocialStandIn.Journal().First(c => c.StartsWith("graphRequest("));
            Hashtable parameters = JsonTextParser.DecodeDictionary(
                graph.Substring(graph.IndexOf('{'), graph.Length - graph.IndexOf('{') - 1));
            Assert.AreEqual(7, parameters.Count);
            Assert.AreEqual(FacebookBinding.GetFacebookAccessToken(), parameters[GameLiterals.FacebookAccessTokenKey]);
            for (int i = 0; i < 5; i++) Assert.AreEqual("t" + (i + 1), parameters[GameLiterals.FacebookPublishKeys[i]]);
            Assert.AreEqual(GameLiterals.FacebookPublishFixedValue, parameters[GameLiterals.FacebookPublishFixedKey]);
            Assert.AreEqual(GameLiterals.SocialStatusPosted, SocialSharing.TwitterStatus());
            Assert.AreEqual(GameLiterals.SocialStatusPosted, SocialSharing.FacebookStatus());
            CollectionAssert.AreEqual(
                new[] { "POST /1.1/statuses/update.json True", "POST /graph/me/feed True" },
                SocialServer.Requests().Select(r => r["method"] + " " + r["path"] + " " + r["verified"]).ToArray(),
                "the status post correctly signed");
        }

        [Test]
        public void AMessageWhileSignedOutIsNeitherPostedNorASignIn()
        {
            SocialSharing.PostFacebookMessage("m");
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, SocialStandIn.Journal().Length);
            Assert.AreEqual(0, Pending());
        }

        // Each case: when the sign-in finishes (seconds after the post, negative: never), and
        // which checks see the post sent; the pending object is gone after its last check.
        [Test]
        public void APendingPostWaitsForTheSignInAtMostSixChecks()
        {
            object[,] cases = {
                { 20f, 1 },     // posted at the 30 s check
                { 95f, 0 },     // after the sixth check (about 90 s): nothing
                { -1f, 0 },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                SocialStandIn.Configure("{'twitter': {'login': 'wait'}}");
                SocialSharing.TwitterLogout();
                SocialStandIn.ClearJournal();
                float start = Time.realtimeSinceStartup;
                SocialSharing.PostTwitterStatus("waiting " + i);
                EngineHost.StepFrames(1);
                Assert.AreEqual(1, Pending(), "case " + i);
                Assert.Contains("_twitterShowOauthLoginDialog()", SocialStandIn.Journal());
                Assert.IsTrue(EngineHost.LoadLevel("SocialAway"), "a scene load on the way");
                float login = (float)cases[i, 0];
                bool signedIn = false;
                int checks = 0;
                float lastCheck = 0;
                for (PendingPost pending;
                     (pending = (PendingPost)Object.FindObjectOfType(typeof(PendingPost))) != null && checks < 8;
                     checks++)
                {
                    float at = pending.nextCheckTime + 0.2f - start;
                    if (!signedIn && login >= 0 && login < at)
                    {
                        RunUntil(start, login);
                        Assert.IsTrue(SocialStandIn.FinishLogin("twitter", true));
                        SocialStandIn.Settle();
                        signedIn = true;
                    }
                    RunUntil(start, at);
                    lastCheck = at;
                }
                if (login >= 0 && !signedIn)
                {
                    RunUntil(start, login);
                    SocialStandIn.FinishLogin("twitter", true);
                    SocialStandIn.Settle();
                }
                Assert.AreEqual((int)cases[i, 1] == 1 ? 2 : 6, checks, "case " + i + ": checks made");
                Assert.That(lastCheck, Is.InRange(15f * checks, 15f * checks + 2f), "case " + i + ": about 15 s apart");
                Assert.AreEqual(cases[i, 1], Posts().Count(p => p == "_twitterPostStatusUpdate(waiting " + i + ")"),
                                "case " + i);
                Assert.AreEqual(0, Pending(), "case " + i + ": gone after its last check");
                SocialStandIn.Settle();
                EngineHost.LoadLevel("SocialStart");
                SocialStandIn.FinishLogin("twitter", false);
                SocialStandIn.Configure("{'twitter': {'login': 'succeed'}}");
            }
        }

        // Signed in at the binding but not yet in the service: no page is shown, the flag is
        // set, and the post goes out at the first check, not at once; the status waits for the
        // post's answer.
        [Test]
        public void ABindingAlreadySignedInPostsAtTheFirstCheck()
        {
            TwitterBinding.Login("ann", "pw");
            SocialStandIn.Settle();
            SocialSharing.twitterLoggedIn = false;
            SocialSharing.twitterStatus = GameLiterals.SocialStatusIdle;
            SocialStandIn.ClearJournal();
            float start = Time.realtimeSinceStartup;
            SocialSharing.PostTwitterStatus("first check");
            SocialSharing.PostTwitterStatus("second post");
            EngineHost.StepFrames(1);
            Assert.IsFalse(SocialStandIn.Journal().Contains("_twitterShowOauthLoginDialog()"));
            Assert.AreEqual("_twitterPostStatusUpdate(second post)", Posts().Single(),
                            "the flag was set by the first: the second goes at once");
            Assert.AreEqual(1, Pending());
            RunUntil(start, 14.5f);
            Assert.AreEqual(1, Posts().Length, "not before the first check");
            EngineHost.SetTimeScale(0);
            try
            {
                RunUntil(start, 15.5f);
            }
            finally
            {
                EngineHost.SetTimeScale(1);
            }
            CollectionAssert.AreEqual(
                new[] { "_twitterPostStatusUpdate(second post)", "_twitterPostStatusUpdate(first check)" }, Posts(),
                "real time: a paused game still checks");
            Assert.AreEqual(0, Pending());
            SocialStandIn.Settle();
        }

        [Test]
        public void TwoSignedOutPostsEachPostTheirOwnTextOnce()
        {
            SocialStandIn.Configure("{'facebook': {'login': 'wait'}}");
            float start = Time.realtimeSinceStartup;
            SocialSharing.PostFacebookGraph("a", "", "", "", "");
            SocialSharing.PostFacebookGraph("b", "", "", "", "");
            EngineHost.StepFrames(1);
            Assert.AreEqual(2, Pending());
            RunUntil(start, 5f);
            Assert.IsTrue(SocialStandIn.FinishLogin("facebook", true));
            SocialStandIn.Settle();
            Assert.AreEqual(GameLiterals.SocialStatusConnected, SocialSharing.FacebookStatus());
            RunUntil(start, 15.5f);
            RunUntil(start, 30.5f);
            string[] graphs = SocialStandIn.Journal().Where(c => c.StartsWith("graphRequest(POST, me/feed")).ToArray();
            Assert.AreEqual(1, graphs.Count(g => g.Contains("\"message\":\"a\"")));
            Assert.AreEqual(1, graphs.Count(g => g.Contains("\"message\":\"b\"")));
            Assert.AreEqual(0, Pending());
            SocialStandIn.Settle();
            SocialStandIn.Configure("{'facebook': {'login': 'succeed'}}");
        }

        [Test]
        public void AFailedSignInOrPostIsOnlyLogged()
        {
            SocialStandIn.Configure("{'twitter': {'login': 'fail'}}");
            SocialServer.Plan("/1.1/statuses/update.json", 500, "down");
            SocialSharing.EnsureTwitterLogin();
            SocialStandIn.Settle();
            Assert.IsFalse(SocialSharing.IsTwitterLoggedIn());
            Assert.AreEqual(GameLiterals.SocialStatusIdle, SocialSharing.TwitterStatus());
            StringAssert.Contains(GameLiterals.TwitterLoginFailedPrefix, EngineHost.ReadLog());
            SocialStandIn.Configure("{'twitter': {'login': 'succeed'}}");
            SocialSharing.EnsureTwitterLogin();
            SocialStandIn.Settle();
            Assert.AreEqual(GameLiterals.SocialStatusConnected, SocialSharing.TwitterStatus());
            SocialSharing.PostTwitterStatus("s");
            SocialStandIn.Settle();
            Assert.AreEqual(GameLiterals.SocialStatusConnected, SocialSharing.TwitterStatus(),
                            "a failed post keeps the status");
            StringAssert.Contains(GameLiterals.TwitterPostFailedPrefix + "down", EngineHost.ReadLog());
            Assert.IsTrue(SocialSharing.IsTwitterLoggedIn());
        }
    }
}
