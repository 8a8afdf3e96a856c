// The social event logger's handlers and the three demo screens: their layout by screen size,
// the hiding field, the handlers made once, and every button's call in the journal.
using System;
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;
using Object = KorvaEngine.Object;

namespace SocialTests
{
    [TestFixture]
    public class SocialScreensTests
    {
        SocialNetworkingManager m_Manager;

        [SetUp]
        public void Start()
        {
            m_Manager = SocialStandIn.Manager();
            SocialStandIn.Reset();
        }

        static int[] Counts()
        {
            return SocialNetworkingManager.EventNames.Select(name => SocialNetworkingManager.CallbackCount(name))
                .ToArray();
        }

        [Test]
        public void TheLoggerHoldsOneHandlerPerEventWhileEnabled()
        {
            int[] before = Counts();
            GameObject host = new GameObject("logger");
            SocialNetworkingEventLogger logger = host.AddComponent<SocialNetworkingEventLogger>();
            try
            {
                Assert.AreEqual("SocialNetworkingEventLogger", host.name);
                Assert.AreEqual(before.Select(c => c + 1).ToArray(), Counts());
                logger.enabled = false;
                Assert.AreEqual(before, Counts());
                logger.enabled = true;
                Assert.AreEqual(before.Select(c => c + 1).ToArray(), Counts(), "enabled again: each once");
                EngineHost.ClearLog();
                m_Manager.twitterLoginDidFail("cancelled");
                m_Manager.twitterHomeTimelineDidFinish("[1, 2, 3]");
                m_Manager.twitterRequestDidFinish("{}");
                m_Manager.twitterRequestDidFinish("nothing");
                m_Manager.facebookDidExtendToken("0");
                m_Manager.facebookDidReceiveCustomRequest("[1]");
                string log = EngineHost.ReadLog();
                foreach (string line in new[] { "twitterLoginDidFail: cancelled", "twitterHomeTimelineDidFinish: 3",
                                                "twitterRequestDidFinish: Hashtable",
                                                "twitterRequestDidFinish: no value",
                                                "facebookDidExtendToken: " +
                                                    new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc),
                                                "facebookDidReceiveCustomRequest" })
                    StringAssert.Contains(line, log);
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
            Vector2[] social = { SocialNetworkingDemoScreen.SmallButton, SocialNetworkingDemoScreen.LargeButton };
            Vector2[] analytics = { FlurryDemoScreen.SmallButton, FlurryDemoScreen.LargeButton };
            object[][] cases = {
                new object[] { social, 960, 640, false, 0, new Rect(5, 5, 320, 70) },
                new object[] { social, 960, 640, false, 1, new Rect(5, 85, 320, 70) },
                new object[] { social, 960, 640, true, 0, new Rect(635, 5, 320, 70) },
                new object[] { social, 320, 480, true, 2, new Rect(155, 85, 160, 30) },
                new object[] { analytics, 320, 480, false, 1, new Rect(5, 55, 160, 40) },
                new object[] { analytics, 640, 960, true, 1, new Rect(315, 95, 320, 80) },
                new object[] { analytics, 959, 959, true, 0, new Rect(794, 5, 160, 40) },
            };
            foreach (object[] row in cases)
                Assert.AreEqual((Rect)row[5],
                                DemoButtonLayout.ButtonRect((bool)row[3], (int)row[4], ((Vector2[])row[0])[0],
                                                            ((Vector2[])row[0])[1], (int)row[1], (int)row[2]),
                                string.Join(" ", row.Skip(1).Select(v => v.ToString()).ToArray()));
        }

        static string[] PressAll(List<KeyValuePair<string, Action>> buttons, params string[] skipped)
        {
            var calls = new List<string>();
            foreach (KeyValuePair<string, Action> button in buttons)
            {
                if (skipped.Contains(button.Key)) continue;
                SocialStandIn.ClearJournal();
                button.Value();
                string[] journal = SocialStandIn.Journal();
                calls.Add(journal.Length == 0 ? "(" + button.Key + ")" : journal[0].Split('(')[0]);
            }
            return calls.ToArray();
        }

        [Test]
        public void EverySocialDemoButtonCallsItsOperation()
        {
            GameObject host = new GameObject("demo");
            SocialNetworkingDemoScreen screen = host.AddComponent<SocialNetworkingDemoScreen>();
            EngineHost.StepFrames(3);  // Start (handlers, the screenshot), then the buttons drawn
            try
            {
                // The screenshot the image buttons post is written by the engine's capture.
                string shot = Application.persistentDataPath + "/" + screen.screenshotFileName;
                for (int i = 0; i < 120 && !System.IO.File.Exists(shot); i++) EngineHost.StepFrames(1);
                Assert.IsTrue(System.IO.File.Exists(shot), "the start's screenshot");
                CollectionAssert.AreEqual(new[] { "_facebookInit", "_facebookIsLoggedIn", "_facebookLogin",
                                                  "_facebookLogout", "_facebookGetLoggedinUsersName",
                                                  "_facebookPostImage" },
                                          PressAll(screen.Buttons(false), "Next Scene"));
                CollectionAssert.AreEqual(new[] { "_twitterInit", "_twitterIsLoggedIn", "_twitterLoggedInUsername",
                                                  "_twitterShowOauthLoginDialog", "_twitterLogout",
                                                  "_twitterPostStatusUpdate", "_twitterPostStatusUpdateWithImage",
                                                  "_twitterCanUserTweet", "_twitterShowTweetComposer",
                                                  "_twitterPerformRequest" },
                                          PressAll(screen.Buttons(true)));
                screen.hideStatusPosts = true;
                List<KeyValuePair<string, Action>> hidden = screen.Buttons(true);
                Assert.AreEqual(8, hidden.Count);
                Assert.AreEqual("Can User Tweet?", hidden[5].Key, "the next button takes the first post's place");
                int timeline = SocialNetworkingManager.CallbackCount("twitterHomeTimelineDidFinishEvent");
                GameObject second = new GameObject("demo 2");
                second.AddComponent<SocialNetworkingDemoScreen>();
                EngineHost.StepFrames(1);
                Assert.AreEqual(timeline, SocialNetworkingManager.CallbackCount("twitterHomeTimelineDidFinishEvent"),
                                "the handlers are made once");
                Object.DestroyImmediate(second);
            }
            finally
            {
                Object.DestroyImmediate(host);
            }
        }

        [Test]
        public void EveryGraphAndAnalyticsDemoButtonCallsItsOperation()
        {
            GameObject host = new GameObject("demo");
            FacebookDemoScreen facebook = host.AddComponent<FacebookDemoScreen>();
            FlurryDemoScreen flurry = host.AddComponent<FlurryDemoScreen>();
            EngineHost.StepFrames(2);
            try
            {
                CollectionAssert.AreEqual(new[] { "_facebookPostMessage", "_facebookPostMessageWithLinkAndLinkToImage",
                                                  "_facebookGetFriends", "_facebookShowPostMessageDialogWithOptions",
                                                  "_facebookShowPostMessageDialogWithCustomOptions" },
                                          PressAll(facebook.Buttons(false), "Next Scene"));
                CollectionAssert.AreEqual(new[] { "_facebookGraphRequest", "_facebookGraphRequest",
                                                  "_facebookRestRequest", "_facebookShowDialog" },
                                          PressAll(facebook.Buttons(true)));
                CollectionAssert.AreEqual(new[] { "_flurrySetAge", "_flurryLogEvent", "_flurryLogEventWithParameters",
                                                  "_flurryLogEvent", "_flurryEndTimedEvent",
                                                  "_flurrySetSessionReportsOnCloseEnabled",
                                                  "_flurrySetSessionReportsOnPauseEnabled" },
                                          PressAll(flurry.Buttons(false)));
                CollectionAssert.AreEqual(new[] { "_flurrySetAppCircleEnabled", "_flurryGetHook", "_flurryUpdateHook",
                                                  "_flurryRemoveHook", "_flurryOpenCatalog", "_flurryOpenTakeover",
                                                  "_flurryGetOfferCount" },
                                          PressAll(flurry.Buttons(true)));
            }
            finally
            {
                Object.DestroyImmediate(host);
            }
        }
    }
}
