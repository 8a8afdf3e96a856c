// The binding's 23 operations against the stand-in's journal: the entry point each reaches and
// the arguments as the native side received them; off the device nothing is called.
using System;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;

namespace GameCenterTests
{
    [TestFixture]
    public class GameCenterBindingTests
    {
        [SetUp]
        public void ResetStandIn()
        {
            GameCenterStandIn.Reset();
            // An unavailable service answers nothing, so the calls below leave only the journal.
            GameCenterStandIn.Configure("{'available': false}");
        }

        [TearDown]
        public void PutThePlatformBack()
        {
            GameCenterStandIn.Reset();
        }

        static readonly object[][] kOperations = {
            new object[] { (Action)(() => GameCenterBinding.IsGameCenterAvailable()),
                           "_gameCenterIsGameCenterAvailable()" },
            new object[] { (Action)GameCenterBinding.AuthenticateLocalPlayer, "_gameCenterAuthenticateLocalPlayer()" },
            new object[] { (Action)(() => GameCenterBinding.IsPlayerAuthenticated()),
                           "_gameCenterIsPlayerAuthenticated()" },
            new object[] { (Action)(() => GameCenterBinding.PlayerAlias()), "_gameCenterPlayerAlias()" },
            new object[] { (Action)(() => GameCenterBinding.PlayerIdentifier()), "_gameCenterPlayerIdentifier()" },
            new object[] { (Action)(() => GameCenterBinding.IsUnderage()), "_gameCenterIsUnderage()" },
            new object[] { (Action)(() => GameCenterBinding.RetrieveFriends(true)), "_gameCenterRetrieveFriends(1)" },
            new object[] { (Action)(() => GameCenterBinding.LoadPlayerData(new[] { "a", "b" }, false)),
                           "_gameCenterLoadPlayerData(a,b, 0)" },
            new object[] { (Action)(() => GameCenterBinding.LoadPlayerData(new string[0], true)),
                           "_gameCenterLoadPlayerData(, 1)" },
            new object[] { (Action)(() => GameCenterBinding.LoadPlayerData(new[] { "x,y" }, false)),
                           "_gameCenterLoadPlayerData(x,y, 0)" },
            new object[] { (Action)GameCenterBinding.LoadProfilePhotoForLocalPlayer,
                           "_gameCenterLoadProfilePhotoForLocalPlayer()" },
            new object[] { (Action)GameCenterBinding.LoadLeaderboardLeaderboardTitles,
                           "_gameCenterLoadLeaderboardLeaderboardTitles()" },
            new object[] { (Action)(() => GameCenterBinding.ReportScore(5000000000L, "board")),
                           "_gameCenterReportScore(5000000000, board)" },
            new object[] { (Action)(() => GameCenterBinding.ReportScore(long.MinValue, null)),
                           "_gameCenterReportScore(-9223372036854775808, )" },
            new object[] { (Action)(() => GameCenterBinding.ShowLeaderboardWithTimeScope(1)),
                           "_gameCenterShowLeaderboardWithTimeScope(1)" },
            new object[] { (Action)(() => GameCenterBinding.ShowLeaderboardWithTimeScopeAndLeaderboardId(7, "b")),
                           "_gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId(7, b)" },
            new object[] { (Action)(() => GameCenterBinding.RetrieveScores(true, 2, 1, 25)),
                           "_gameCenterRetrieveScores(1, 2, 1, 25)" },
            new object[] { (Action)(() => GameCenterBinding.RetrieveScoresForLeaderboard(false, 0, 26, 100, "b")),
                           "_gameCenterRetrieveScoresForLeaderboard(0, 0, 26, 100, b)" },
            new object[] { (Action)(() => GameCenterBinding.RetrieveScoresForPlayerId("G:1")),
                           "_gameCenterRetrieveScoresForPlayerId(G:1)" },
            new object[] { (Action)(() => GameCenterBinding.RetrieveScoresForPlayerIdAndLeaderboard("G:1", null)),
                           "_gameCenterRetrieveScoresForPlayerIdAndLeaderboard(G:1, )" },
            new object[] { (Action)(() => GameCenterBinding.ReportAchievement("ach", 33.3f)),
                           "_gameCenterReportAchievement(ach, 33.2999992)" },
            new object[] { (Action)GameCenterBinding.GetAchievements, "_gameCenterGetAchievements()" },
            new object[] { (Action)GameCenterBinding.ResetAchievements, "_gameCenterResetAchievements()" },
            new object[] { (Action)GameCenterBinding.ShowAchievements, "_gameCenterShowAchievements()" },
            new object[] { (Action)GameCenterBinding.RetrieveAchievementMetadata,
                           "_gameCenterRetrieveAchievementMetadata()" },
            new object[] { (Action)GameCenterBinding.ShowCompletionBannerForAchievements,
                           "_gameCenterShowCompletionBannerForAchievements()" },
        };

        [Test]
        public void EveryOperationReachesItsEntryPointWithItsArguments()
        {
            foreach (object[] row in kOperations)
            {
                GameCenterStandIn.ClearJournal();
                ((Action)row[0])();
                Assert.AreEqual(new[] { (string)row[1] }, GameCenterStandIn.Journal(), (string)row[1]);
            }
        }

        [Test]
        public void OffTheDeviceEveryOperationAnswersItsDefaultAndCallsNothing()
        {
            GameCenterStandIn.Configure(
                "{'available': true, 'authenticated': true, 'alias': 'Ann', 'player_id': 'G:1', 'underage': true}");
            EngineHost.SetReportedPlatform(RuntimePlatform.OSXPlayer);
            foreach (object[] row in kOperations) ((Action)row[0])();
            Assert.IsFalse(GameCenterBinding.IsGameCenterAvailable());
            Assert.IsFalse(GameCenterBinding.IsPlayerAuthenticated());
            Assert.IsFalse(GameCenterBinding.IsUnderage());
            Assert.AreEqual("", GameCenterBinding.PlayerAlias());
            Assert.AreEqual("", GameCenterBinding.PlayerIdentifier());
            GameCenterBinding.LoadPlayerData(null, true);  // nothing to join off the device
            Assert.AreEqual(0, GameCenterStandIn.Journal().Length);

            EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            Assert.IsTrue(GameCenterBinding.IsGameCenterAvailable());
            Assert.IsTrue(GameCenterBinding.IsPlayerAuthenticated());
            Assert.IsTrue(GameCenterBinding.IsUnderage());
            Assert.AreEqual("Ann", GameCenterBinding.PlayerAlias());
            Assert.AreEqual("G:1", GameCenterBinding.PlayerIdentifier());
        }

        [Test]
        public void OnTheDeviceANullIdListIsAScriptErrorAndTheTextQueriesCanBeNull()
        {
            Assert.Throws<ArgumentNullException>(() => GameCenterBinding.LoadPlayerData(null, false));
            Assert.AreEqual(0, GameCenterStandIn.Journal().Length);

            // Before any sign-in the service has no alias or id.
            GameCenterStandIn.Configure("{'available': true, 'alias': 'Ann', 'player_id': 'G:1'}");
            Assert.IsNull(GameCenterBinding.PlayerAlias());
            Assert.IsNull(GameCenterBinding.PlayerIdentifier());
        }

        [Test]
        public void AvailabilityNeedsTheSwitchAndSystemVersionFourPointOne()
        {
            string[][] cases = {
                new[] { "true", "4.1", "True" },
                new[] { "true", "4.0.2", "False" },
                new[] { "true", "10.0", "True" },
                new[] { "false", "5.1", "False" },
            };
            foreach (string[] row in cases)
            {
                GameCenterStandIn.Configure("{'available': " + row[0] + ", 'system_version': '" + row[1] + "'}");
                Assert.AreEqual(row[2], GameCenterBinding.IsGameCenterAvailable().ToString(), row[0] + " " + row[1]);
            }
            GameCenterStandIn.Configure("{'system_version': '5.1'}");
        }
    }
}
