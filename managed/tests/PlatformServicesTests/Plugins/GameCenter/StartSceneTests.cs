// The start scene played through: the bootstrap makes the service objects and starts the
// sign-in, achievements earned while signed out are reported at the next sign-in and confirmed,
// and the overlay opens again at every level load. On the bundle only (the scene is generated).
using System;
using System.Collections;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;
using Object = KorvaEngine.Object;

namespace GameCenterTests
{
    [TestFixture]
    public class StartSceneTests
    {
        [TestFixtureSetUp]
        public void OnlyOnTheBundle()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the start scene comes with the bundle");
            // Managers the table tests placed would answer beside the scene's.
            GameObject placed;
            while ((placed = GameObject.Find("GameCenterManager")) != null) Object.DestroyImmediate(placed);
            GameCenterStandIn.Reset();
        }

        static void StartTheRunAgain()
        {
            ServicesBootstrap.servicesStarted = false;
            GameCenterController.authenticationStarted = false;
            GameCenterController.signedIn = false;
            GameCenterController.ResetCounters();
        }

        static int ManagerCopies()
        {
            return Object.FindObjectsOfType(typeof(GameCenterManager)).Length;
        }

        static string[] Reports()
        {
            return GameCenterStandIn.Calls("_gameCenterReportAchievement");
        }

        static string Report(int achievement)
        {
            return "_gameCenterReportAchievement(" + GameCenterController.GetAchievementId(achievement) + ", 100)";
        }

        [Test]
        public void A_AnUnavailableServiceLeavesTheControllerSignedOutAndSubscribed_Nothing()
        {
            StartTheRunAgain();
            GameCenterStandIn.Configure("{'available': false}");
            int before = GameCenterManager.CallbackCount("playerDidAuthenticateEvent");
            Assert.IsTrue(EngineHost.LoadLevel("GameCenterStart"));
            EngineHost.StepFrames(1);
            GameCenterStandIn.Settle();
            Assert.AreEqual(1, ManagerCopies(), "the service prefab was instantiated");
            Assert.AreEqual(0, ServiceMarker.awakened, "the optional prefab is off");
            Assert.IsTrue(GameCenterController.authenticationStarted);
            Assert.IsFalse(GameCenterController.signedIn);
            Assert.AreEqual(before, GameCenterManager.CallbackCount("playerDidAuthenticateEvent"));
            Assert.AreEqual(new[] { "_gameCenterIsGameCenterAvailable()" },
                            GameCenterStandIn.Journal().Where(c => c.StartsWith("_gameCenter")).ToArray());

            GameCenterController.UnlockAchievement(6);
            Assert.AreEqual(0, Reports().Length, "earned while signed out: nothing sent");
            foreach (GameCenterManager copy in Object.FindObjectsOfType(typeof(GameCenterManager)))
                Object.DestroyImmediate(copy.gameObject);
        }

        [Test]
        public void B_TheBootstrapSignsInOnceAndPendingAchievementsAreReportedAndConfirmed()
        {
            StartTheRunAgain();
            GameCenterStandIn.Reset();
            // The first sign-in fails: the player is signed out while the game goes on.
            GameCenterStandIn.Configure(
                "{'alias': 'Ann', 'player_id': 'G:ann', 'fail': {'authenticate': 'The player cancelled'}}");
            Assert.IsTrue(EngineHost.LoadLevel("GameCenterStart"));
            EngineHost.StepFrames(1);
            GameCenterStandIn.Settle();
            string[] calls = GameCenterStandIn.Journal();
            Assert.AreEqual(new[] { "_gameCenterIsGameCenterAvailable()", "_gameCenterIsPlayerAuthenticated()",
                                    "_gameCenterAuthenticateLocalPlayer()",
                                    "_gameCenterShowCompletionBannerForAchievements()" },
                            calls.Where(c => c.StartsWith("_gameCenter")).ToArray());
            Assert.IsFalse(GameCenterController.signedIn);
            StringAssert.Contains(GameLiterals.GameCenterSignInFailedPrefix + "The player cancelled",
                                  EngineHost.ReadLog());

            // Earned while signed out: nothing goes out.
            GameCenterController.UnlockAchievement(8);
            GameCenterController.AddCollectibles(30);
            Assert.AreEqual(0, Reports().Length);

            // The player signs in from the achievements button: both are reported at 100 and
            // confirmed by the service's answers.
            GameCenterStandIn.Configure("{'succeed': ['authenticate']}");
            GameCenterController.ShowAchievementsUI();
            GameCenterStandIn.Settle();
            Assert.IsTrue(GameCenterController.signedIn);
            Assert.AreEqual(new[] { Report(8), Report(13) }, Reports());
            Assert.AreEqual(GameCenterController.AchievementState.Confirmed, GameCenterController.achievementStates[8]);
            Assert.AreEqual(GameCenterController.AchievementState.Confirmed,
                            GameCenterController.achievementStates[13]);
            ArrayList received = (ArrayList)GameCenterStandIn.Received()["achievements"];
            Assert.AreEqual(2, received.Count);
            Assert.AreEqual(true, ((ArrayList)received[0])[2], "the completion banner was asked for");

            // Signed in, an achievement goes out at once; a failed report stays Unlocked and is
            // sent again at the next sign-in, the confirmed ones are not.
            GameCenterStandIn.ClearJournal();
            GameCenterStandIn.Configure("{'fail': {'report': 'The network is down'}}");
            GameCenterController.UnlockAchievement(19);
            GameCenterStandIn.Settle();
            Assert.AreEqual(new[] { Report(19) }, Reports());
            Assert.AreEqual(GameCenterController.AchievementState.Unlocked, GameCenterController.achievementStates[19]);

            GameCenterStandIn.ClearJournal();
            GameCenterStandIn.Configure("{'succeed': ['report'], 'sign_out': true}");
            GameCenterStandIn.Settle();
            Assert.IsFalse(GameCenterController.signedIn);
            GameCenterController.ShowAchievementsUI();
            GameCenterStandIn.Settle();
            Assert.AreEqual(new[] { Report(19) }, Reports());
            Assert.AreEqual(GameCenterController.AchievementState.Confirmed,
                            GameCenterController.achievementStates[19]);

            // Signed in and nothing pending: a sign-in reports nothing; the achievements view opens.
            GameCenterStandIn.ClearJournal();
            GameCenterController.ShowAchievementsUI();
            Assert.AreEqual(new[] { "_gameCenterIsGameCenterAvailable()", "_gameCenterIsPlayerAuthenticated()",
                                    "_gameCenterShowAchievements()" },
                            GameCenterStandIn.Journal());
        }

        [Test]
        public void C_ASecondBootstrapStartDoesNothingAndEveryLevelLoadOpensTheOverlay()
        {
            int copies = ManagerCopies();
            GameCenterStandIn.ClearJournal();
            EngineHost.ClearLog();
            Assert.IsTrue(EngineHost.LoadLevel("GameCenterStart"));
            EngineHost.StepFrames(2);
            Assert.AreEqual(copies, ManagerCopies(), "no second service object");
            Assert.AreEqual(0, GameCenterStandIn.Journal().Count(c => c.StartsWith("_gameCenter")),
                            "no second sign-in");
            Assert.IsFalse(EngineHost.ReadLog().Contains("EntryPointNotFound"));

            Assert.AreEqual(new[] { "activateLantrelUI()" }, GameCenterStandIn.Calls("activateLantrelUI"),
                            "the load reached a bootstrap");

            // The overlay's calls need no platform: off the device they still reach the player,
            // at every level load that reaches a bootstrap.
            EngineHost.SetReportedPlatform(RuntimePlatform.OSXPlayer);
            try
            {
                GameCenterStandIn.ClearJournal();
                Assert.IsTrue(EngineHost.LoadLevel("GameCenterStart"));
                EngineHost.StepFrames(1);
                Assert.IsTrue(LantrelBindings.IsUIActive());
                LantrelBindings.DeactivateUI();
                Assert.IsFalse(LantrelBindings.IsUIActive());
                LantrelBindings.CloseSession();
                Assert.AreEqual(new[] { "activateLantrelUI()", "isLantrelUIActive()", "deactivateLantrelUI()",
                                        "isLantrelUIActive()", "closeLantrelSession()" },
                                GameCenterStandIn.Journal());
                string log = EngineHost.ReadLog();
                Assert.IsFalse(log.Contains("EntryPointNotFound"), log);
            }
            finally
            {
                EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            }
            GameCenterStandIn.ClearJournal();
            Assert.IsTrue(EngineHost.LoadLevel("GameCenterAway"));
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, GameCenterStandIn.Calls("activateLantrelUI").Length, "no bootstrap in that scene");
        }
    }
}
