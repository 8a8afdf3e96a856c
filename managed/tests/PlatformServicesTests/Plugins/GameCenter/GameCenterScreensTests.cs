// The event logger's handlers and the demo screen's layout, lists and buttons.
using System;
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;
using Object = KorvaEngine.Object;

namespace GameCenterTests
{
    [TestFixture]
    public class GameCenterScreensTests
    {
        GameCenterManager m_Manager;

        [SetUp]
        public void ResetStandIn()
        {
            GameObject found = GameObject.Find("GameCenterManager");
            if (found == null) (found = new GameObject("Service Host")).AddComponent<GameCenterManager>();
            m_Manager = found.GetComponent<GameCenterManager>();
            GameCenterStandIn.Reset();
            GameCenterStandIn.Configure("{'available': false}");
        }

        static int[] Counts()
        {
            return GameCenterManager.EventNames.Select(name => GameCenterManager.CallbackCount(name)).ToArray();
        }

        [Test]
        public void TheLoggerHoldsOneHandlerPerEventWhileEnabledAndWritesNothingWhenDisabled()
        {
            Assert.AreEqual(23, GameCenterManager.EventNames.Length);
            int[] before = Counts();
            GameObject host = new GameObject("logger");
            GameCenterEventLogger logger = host.AddComponent<GameCenterEventLogger>();
            try
            {
                Assert.AreEqual(before.Select(c => c + 1).ToArray(), Counts(), "one handler on each event");
                logger.enabled = false;
                Assert.AreEqual(before, Counts());
                logger.enabled = true;
                Assert.AreEqual(before.Select(c => c + 1).ToArray(), Counts(), "enabled again: still one");

                EngineHost.ClearLog();
                m_Manager.reportScoreDidFail("board.top");
                m_Manager.loadPlayerDataDidLoad("[{\"playerId\": \"G:7\", \"alias\": \"Ann\"}]");
                m_Manager.playerDidLogOut("");
                string log = EngineHost.ReadLog();
                StringAssert.Contains("reportScoreDidFail: board.top", log);
                StringAssert.Contains("loadPlayerDataDidLoad:", log);
                StringAssert.Contains("playerId: G:7, alias: Ann", log);
                StringAssert.Contains("playerDidLogOut", log);

                logger.enabled = false;
                EngineHost.ClearLog();
                m_Manager.reportScoreDidFail("board.top");
                Assert.IsFalse(EngineHost.ReadLog().Contains("board.top"), "a disabled logger writes nothing");
            }
            finally
            {
                Object.DestroyImmediate(host);
            }
            Assert.AreEqual(before, Counts());
        }

        [Test]
        public void DemoButtonsAreLaidOutInTwoColumnsByScreenSize()
        {
            object[][] cases = {
                new object[] { 640, 960, false, 0, new Rect(5, 5, 320, 80) },
                new object[] { 640, 960, true, 2, new Rect(315, 175, 320, 80) },
                new object[] { 960, 640, true, 0, new Rect(635, 5, 320, 80) },
                new object[] { 320, 480, false, 1, new Rect(5, 50, 160, 40) },
                new object[] { 480, 320, true, 6, new Rect(315, 275, 160, 40) },
                new object[] { 959, 959, true, 0, new Rect(794, 5, 160, 40) },
            };
            foreach (object[] row in cases)
            {
                Rect rect = GameCenterDemoScreen.ButtonRect((bool)row[2], (int)row[3], (int)row[0], (int)row[1]);
                Assert.AreEqual((Rect)row[4], rect, string.Join(" ", row.Select(v => v.ToString()).ToArray()));
            }
        }

        [Test]
        public void DemoReportButtonsWaitForTheirListsAndUseTheNewestFirstEntry()
        {
            int before = GameCenterManager.CallbackCount("categoriesDidLoadEvent");
            GameObject host = new GameObject("demo");
            GameCenterDemoScreen screen = host.AddComponent<GameCenterDemoScreen>();
            EngineHost.StepFrames(2);  // Start, and the buttons drawn
            Assert.AreEqual(before + 1, GameCenterManager.CallbackCount("categoriesDidLoadEvent"));
            int shared = GameCenterManager.CallbackCount("playerDidAuthenticateEvent");

            GameCenterStandIn.ClearJournal();
            screen.Press(false, 3);
            screen.Press(true, 2);
            Assert.AreEqual(0, GameCenterStandIn.Journal().Length, "no list yet: the report buttons do nothing");

            m_Manager.categoriesDidLoad("{\"First\": \"board.first\"}");
            m_Manager.categoriesDidLoad("{\"Second\": \"board.second\"}");
            m_Manager.achievementMetadataDidLoad("[{\"identifier\": \"korva.squad.streak\"}]");
            EngineHost.Seed(5);
            screen.Press(true, 2);
            screen.Press(false, 3);
            screen.Press(true, 4);
            string[] calls = GameCenterStandIn.Journal();
            Assert.AreEqual(3, calls.Length);
            StringAssert.StartsWith("_gameCenterReportScore(", calls[0]);
            StringAssert.EndsWith(", board.second)", calls[0], "the second list replaced the first");
            long score = long.Parse(calls[0].Split('(', ',')[1]);
            Assert.That(score, Is.InRange(1L, 99998L));
            StringAssert.StartsWith("_gameCenterReportAchievement(korva.squad.streak, ", calls[1]);
            int percent = int.Parse(calls[1].Split(' ', ')')[1]);
            Assert.That(percent, Is.InRange(2, 59));
            Assert.AreEqual("_gameCenterRetrieveScoresForLeaderboard(0, 2, 1, 25, board.second)", calls[2]);

            // A second screen shares the sign-in handler; a destroyed screen takes its lists' handlers.
            GameObject other = new GameObject("demo 2");
            other.AddComponent<GameCenterDemoScreen>();
            EngineHost.StepFrames(1);
            Assert.AreEqual(shared, GameCenterManager.CallbackCount("playerDidAuthenticateEvent"));
            Object.DestroyImmediate(host);
            Object.DestroyImmediate(other);
            Assert.AreEqual(before, GameCenterManager.CallbackCount("categoriesDidLoadEvent"));
            Assert.AreEqual(shared, GameCenterManager.CallbackCount("playerDidAuthenticateEvent"));
        }
    }
}
