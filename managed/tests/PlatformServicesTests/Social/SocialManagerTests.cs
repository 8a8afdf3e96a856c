// The social manager's 25 callbacks: what each passes its subscribers, what stops it with a
// failure before any subscriber runs, and that a callback nobody listens to never reads its text.
using System;
using System.Globalization;
using System.Linq;
using System.Reflection;
using System.Threading;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;

namespace SocialTests
{
    [TestFixture]
    public class SocialManagerTests
    {
        SocialNetworkingManager m_Manager;

        [SetUp]
        public void Start()
        {
            m_Manager = SocialStandIn.Manager();
            SocialStandIn.Reset();
        }

        // callback, text -> what the subscribers got, or "failure: <exception>" with none called.
        static readonly string[,] Cases = {
            { "twitterLoginSucceeded", "ignored", "twitterLoginSucceededEvent" },
            { "twitterLoginDidFail", "cancelled", "twitterLoginDidFailEvent: text cancelled" },
            { "twitterPostSucceeded", "", "twitterPostSucceededEvent" },
            { "twitterPostDidFail", "User is not logged in", "twitterPostDidFailEvent: text User is not logged in" },
            { "twitterHomeTimelineDidFinish", "[{\"id\": 1}, {\"id\": 2}]",
              "twitterHomeTimelineDidFinishEvent: list 2" },
            { "twitterHomeTimelineDidFinish", "<html>rate limited</html>", "twitterHomeTimelineDidFinishEvent: null" },
            { "twitterHomeTimelineDidFinish", "{\"error\": \"expired\"}", "failure: InvalidCastException" },
            { "twitterHomeTimelineDidFail", "timed out", "twitterHomeTimelineDidFailEvent: text timed out" },
            { "twitterRequestDidFinish", "{\"a\": 1, \"b\": 2}", "twitterRequestDidFinishEvent: dictionary 2" },
            { "twitterRequestDidFinish", "\"plain\"", "twitterRequestDidFinishEvent: text plain" },
            { "twitterRequestDidFinish", "not json", "twitterRequestDidFinishEvent: null" },
            { "twitterRequestDidFail", "refused", "twitterRequestDidFailEvent: text refused" },
            { "facebookLoginSucceeded", "", "facebookLoginSucceededEvent" },
            { "facebookLoginDidFail", "", "facebookLoginDidFailEvent: text " },
            { "facebookDidLogout", "", "facebookDidLogoutEvent" },
            { "facebookDidExtendToken", "0", "facebookDidExtendTokenEvent: 1970-01-01 00:00:00.000 Utc" },
            { "facebookDidExtendToken", " 1.5 ", "facebookDidExtendTokenEvent: 1970-01-01 00:00:01.500 Utc" },
            { "facebookDidExtendToken", "1,700,000,000", "facebookDidExtendTokenEvent: 2023-11-14 22:13:20.000 Utc" },
            { "facebookDidExtendToken", "1.7e9", "facebookDidExtendTokenEvent: 2023-11-14 22:13:20.000 Utc" },
            { "facebookDidExtendToken", "soon", "failure: FormatException" },
            { "facebookSessionInvalidated", "", "facebookSessionInvalidatedEvent" },
            { "facebookDidReceiveUsername", "Ann", "facebookDidReceiveUsernameEvent: text Ann" },
            { "facebookUsernameRequestDidFail", "no", "facebookUsernameRequestDidFailEvent: text no" },
            { "facebookPostSucceeded", "", "facebookPostSucceededEvent" },
            { "facebookPostDidFail", "no", "facebookPostDidFailEvent: text no" },
            { "facebookDidReceiveFriends", "{\"data\": [{\"name\": \"a\"}, {\"name\": \"b\"}]}",
              "facebookDidReceiveFriendsEvent: list 2" },
            { "facebookDidReceiveFriends", "{\"paging\": {}}", "facebookDidReceiveFriendsEvent: list 0" },
            { "facebookDidReceiveFriends", "[1, 2]", "facebookDidReceiveFriendsEvent: null" },
            { "facebookDidReceiveFriends", "{\"data\": {\"a\": 1}}", "failure: InvalidCastException" },
            { "facebookFriendRequestDidFail", "no", "facebookFriendRequestDidFailEvent: text no" },
            { "facebookDialogDidComplete", "", "facebookDialogDidCompleteEvent" },
            { "facebookDialogDidFailWithError", "bad", "facebookDialogDidFailWithErrorEvent: text bad" },
            { "facebookDialogDidNotComplete", "", "facebookDialogDidNotCompleteEvent" },
            { "facebookDialogDidCompleteWithUrl", "fbconnect://success",
              "facebookDialogDidCompleteWithUrlEvent: text fbconnect://success" },
            { "facebookDidReceiveCustomRequest", "[true]", "facebookDidReceiveCustomRequestEvent: list 1" },
            { "facebookDidReceiveCustomRequest", "12.5", "facebookDidReceiveCustomRequestEvent: Double 12.5" },
            { "facebookCustomRequestDidFail", "no", "facebookCustomRequestDidFailEvent: text no" },
        };

        string Deliver(string callback, string text)
        {
            using (SocialAnswers answers = new SocialAnswers())
            {
                try
                {
                    typeof(SocialNetworkingManager).GetMethod(callback).Invoke(m_Manager, new object[] { text });
                }
                catch (TargetInvocationException e)
                {
                    Assert.AreEqual(0, answers.lines.Count, callback + ": a subscriber ran before the failure");
                    return "failure: " + e.InnerException.GetType().Name;
                }
                Assert.AreEqual(1, answers.lines.Count, callback);
                return answers.lines[0];
            }
        }

        [Test]
        public void EachCallbackPassesItsSubscribersTheDecodedAnswer()
        {
            foreach (string culture in new[] { "", "de-DE" })
            {
                CultureInfo before = Thread.CurrentThread.CurrentCulture;
                Thread.CurrentThread.CurrentCulture = new CultureInfo(culture);
                try
                {
                    for (int i = 0; i < Cases.GetLength(0); i++)
                        Assert.AreEqual(Cases[i, 2], Deliver(Cases[i, 0], Cases[i, 1]),
                                        Cases[i, 0] + "(" + Cases[i, 1] + ") under '" + culture + "'");
                }
                finally
                {
                    Thread.CurrentThread.CurrentCulture = before;
                }
            }
            string[] callbacks = Enumerable.Range(0, Cases.GetLength(0)).Select(i => Cases[i, 0]).Distinct().ToArray();
            Assert.AreEqual(25, callbacks.Length, "every callback is in the table");
            CollectionAssert.AreEquivalent(SocialNetworkingManager.EventNames,
                                           callbacks.Select(c => c + "Event").ToArray());
        }

        // With nobody subscribed the text is never read: answers that would fail fail nothing.
        [Test]
        public void ACallbackNobodyListensToReadsNothing()
        {
            foreach (string name in new[] { "twitterHomeTimelineDidFinishEvent", "facebookDidReceiveFriendsEvent",
                                            "facebookDidExtendTokenEvent", "twitterRequestDidFinishEvent" })
                Assert.AreEqual(0, SocialNetworkingManager.CallbackCount(name), name);
            m_Manager.twitterHomeTimelineDidFinish("{\"error\": \"expired\"}");
            m_Manager.facebookDidReceiveFriends("{\"data\": 3");
            m_Manager.facebookDidReceiveFriends("{\"data\": 3}");
            m_Manager.facebookDidExtendToken("soon");
            m_Manager.twitterRequestDidFinish(null);
            Assert.AreEqual("", EngineHost.ReadLog().Trim());
        }

        // Through the send-message queue a failing answer is logged as a script failure and the
        // next answer of the same frame still arrives.
        [Test]
        public void AFailedAnswerIsLoggedAndTheNextIsStillDelivered()
        {
            SocialStandIn.LoadScript(
                "{'on': '_korvaEchoCall', 'answer': [" +
                "{'object': 'SocialNetworkingManager', 'method': 'twitterHomeTimelineDidFinish', 'text': '{}'}, " +
                "{'object': 'SocialNetworkingManager', 'method': 'twitterLoginDidFail', 'text': 'next'}]}");
            using (SocialAnswers answers = new SocialAnswers())
            {
                SocialStandIn._korvaEchoCall("go");
                EngineHost.StepFrames(1);
                CollectionAssert.AreEqual(new[] { "twitterLoginDidFailEvent: text next" }, answers.lines);
            }
            StringAssert.Contains("InvalidCastException", EngineHost.ReadLog());
        }

        // Subscribing takes the class's lock; a subscriber added while an event is raised hears
        // the next raise only.
        [Test]
        public void ASubscriberAddedDuringARaiseHearsTheNextOne()
        {
            int later = 0;
            Action<string> late = t => later++;
            bool added = false;
            Action<string> first = t =>
            {
                if (added) return;
                added = true;
                SocialNetworkingManager.twitterLoginDidFailEvent += late;
            };
            SocialNetworkingManager.twitterLoginDidFailEvent += first;
            try
            {
                m_Manager.twitterLoginDidFail("a");
                Assert.AreEqual(0, later);
                m_Manager.twitterLoginDidFail("b");
                Assert.AreEqual(1, later);
            }
            finally
            {
                SocialNetworkingManager.twitterLoginDidFailEvent -= first;
                SocialNetworkingManager.twitterLoginDidFailEvent -= late;
            }
            Assert.AreEqual(EngineHost.hasBundle ? 1 : 0,
                            SocialNetworkingManager.CallbackCount("twitterLoginDidFailEvent"),
                            "the sharing service's own, in the bundle");
        }
    }
}
