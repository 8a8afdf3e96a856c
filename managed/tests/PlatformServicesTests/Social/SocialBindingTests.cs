// The two social bindings against the stand-in's journal, on and off the device, and what the
// two networks answer over HTTPS from the local services: sign-in, the graph paths, dialogs,
// status posts by the answer's status and body, signed requests (checked by oauthlib on the
// server), multipart image posts, the composer, and the sessions kept only in owner-only files.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;

namespace SocialTests
{
    [TestFixture]
    public class SocialBindingTests
    {
        [SetUp]
        public void Start()
        {
            SocialStandIn.Manager();
            SocialStandIn.Reset();
        }

        static string Last()
        {
            string[] journal = SocialStandIn.Journal();
            return journal.Length == 0 ? "nothing" : journal[journal.Length - 1];
        }

        static List<string> Answers(Action calls)
        {
            using (SocialAnswers answers = new SocialAnswers())
            {
                calls();
                SocialStandIn.Settle();
                return answers.lines;
            }
        }

        [Test]
        public void EachOperationReachesItsEntryPointWithTheScriptSidesArguments()
        {
            Hashtable parameters = new Hashtable { { "message", "hi" }, { "count", 2.0 } };
            Hashtable unwritable = new Hashtable { { "bad", new object() } };
            var options = new Dictionary<string, string> { { "link", "http://a" }, { "name", "A" } };
            object[,] cases = {
                { (Action)(() => FacebookBinding.Init("app-1")), "_facebookInit(app-1)" },
                { (Action)(() => FacebookBinding.LoginWithRequestedPermissions(new[] { "email", "publish_stream" })),
                  "_facebookLoginWithRequestedPermissions(email,publish_stream)" },
                { (Action)(() => FacebookBinding.LoginWithRequestedPermissions(new[] { "email" })),
                  "_facebookLoginWithRequestedPermissions(email)" },
                { (Action)(() => FacebookBinding.LoginWithRequestedPermissions(new string[0])),
                  "_facebookLoginWithRequestedPermissions()" },
                { (Action)(() => FacebookBinding.PostMessageWithLink("m", "l", "n")),
                  "_facebookPostMessageWithLink(m, l, n)" },
                { (Action)(() => FacebookBinding.PostMessageWithLinkAndLinkToImage("m", "l", "n", "i", "c")),
                  "_facebookPostMessageWithLinkAndLinkToImage(m, l, n, i, c)" },
                { (Action)(() => FacebookBinding.PostImageInAlbum("/nowhere.png", "c", "77")),
                  "_facebookPostImageInAlbum(/nowhere.png, c, 77)" },
                { (Action)(() => FacebookBinding.ShowPostMessageDialogWithOptions("l", null, "", "c")),
                  "dialog(stream.publish, {\"api_key\":\"app-1\",\"caption\":\"c\",\"link\":\"l\"})" },
                { (Action)(() => FacebookBinding.ShowPostMessageDialogWithCustomOptions(options)),
                  "dialog(stream.publish, {\"api_key\":\"app-1\",\"link\":\"http://a\",\"name\":\"A\"})" },
                { (Action)(() => FacebookBinding.ShowPostMessageDialogWithCustomOptions(null)),
                  "_facebookShowPostMessageDialogWithCustomOptions(null)" },
                { (Action)(() => FacebookBinding.ShowDialog("apprequests", null)),
                  "dialog(apprequests, {\"api_key\":\"app-1\"})" },
                { (Action)(() => FacebookBinding.GraphRequest("me/albums", "GET", parameters)),
                  "graphRequest(GET, me/albums, {\"count\":2,\"message\":\"hi\"})" },
                { (Action)(() => FacebookBinding.GraphRequest("me/feed", "POST", unwritable)), "nothing" },
                { (Action)(() => FacebookBinding.RestRequest("users.getInfo", "POST", unwritable)), "nothing" },
                { (Action)(() => TwitterBinding.Init(SocialServer.ConsumerKey, SocialServer.ConsumerSecret)),
                  "_twitterInit(" + SocialServer.ConsumerKey + ", <withheld, " + SocialServer.ConsumerSecret.Length +
                      " bytes>)" },
                { (Action)(() => TwitterBinding.Login("ann", "hunter2")), "_twitterLogin(ann, <withheld, 7 bytes>)" },
                { (Action)(() => TwitterBinding.PerformRequest("get", "/account/settings.json", null)),
                  "statusRequest(GET, " + SocialServer.Root + "/1.1/account/settings.json, , , signed)" },
                { (Action)(() => TwitterBinding.PerformRequest("post", "/friendships/create.json",
                                                               new Hashtable { { "screen_name", "bob" } })),
                  "statusRequest(POST, " + SocialServer.Root + "/1.1/friendships/create.json, screen_name, , signed)" },
                { (Action)(() => TwitterBinding.PerformRequest("post", "/x", unwritable)),
                  "_twitterPerformRequest(post, /x, null)" },
                { (Action)(() => TwitterBinding.ShowTweetComposer("m", "/nowhere.png")),
                  "_twitterShowTweetComposer(m, /nowhere.png)" },
            };
            FacebookBinding.Login();
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                SocialStandIn.ClearJournal();
                ((Action)cases[i, 0])();
                string[] journal = SocialStandIn.Journal();
                if ((string)cases[i, 1] == "nothing") Assert.AreEqual(0, journal.Length, "case " + i);
                else Assert.Contains(cases[i, 1], journal, "case " + i);
                SocialStandIn.Settle();
            }
        }

        [Test]
        public void OffTheDeviceNothingIsCalledAndTheDefaultsAnswer()
        {
            FacebookBinding.Login();
            TwitterBinding.Login("ann", "pw");
            SocialStandIn.Settle();
            SocialStandIn.ClearJournal();
            EngineHost.SetReportedPlatform(RuntimePlatform.OSXPlayer);
            try
            {
                Assert.AreEqual("", FacebookBinding.GetFacebookAccessToken());
                Assert.AreEqual("", TwitterBinding.LoggedInUsername());
                Assert.IsFalse(FacebookBinding.IsLoggedIn() || TwitterBinding.IsLoggedIn() ||
                               TwitterBinding.IsTweetSheetSupported() || TwitterBinding.CanUserTweet());
                FacebookBinding.Init("a");
                FacebookBinding.PostMessage("m");
                FacebookBinding.GraphRequest("me", "GET", new Hashtable());
                TwitterBinding.PostStatusUpdate("s");
                TwitterBinding.PerformRequest("get", "/x", null);
                Assert.AreEqual(0, SocialStandIn.Journal().Length);
            }
            finally
            {
                EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            }
        }

        [Test]
        public void TheGraphNetworkSignsInOnceAndRoutesItsPaths()
        {
            Assert.AreEqual(new[] { "facebookLoginSucceededEvent" }, Answers(FacebookBinding.Login).ToArray());
            Assert.IsTrue(FacebookBinding.IsLoggedIn());
            StringAssert.StartsWith("graph-token-", FacebookBinding.GetFacebookAccessToken());
            SocialStandIn.Configure("{'facebook': {'login': 'fail', 'expiry': 0}}");
            SocialServer.Scenarios(new Hashtable {
                { "/graph/me", new Hashtable { { "body", "{\"id\": \"4\", \"name\": \"Ann Lee\"}" } } },
                { "/graph/v1/me", new Hashtable { { "body", "{\"id\": \"4\", \"name\": \"Ann Lee\"}" } } },
                { "/graph/12345/likes", new Hashtable { { "body", "{\"ok\": true}" } } },
            });
            Assert.AreEqual(new[] { "facebookLoginSucceededEvent" }, Answers(FacebookBinding.Login).ToArray(),
                            "already signed in: at once");
            CollectionAssert.AreEqual(new[] {
                "facebookDidReceiveUsernameEvent: text Ann Lee",
                "facebookPostSucceededEvent",
                "facebookDidReceiveFriendsEvent: list 0",
                "facebookDidReceiveCustomRequestEvent: dictionary 1",
                "facebookDidReceiveUsernameEvent: text Ann Lee",
                "facebookDidExtendTokenEvent: 1970-01-01 00:00:00.000 Utc",
            }, Answers(() =>
            {
                FacebookBinding.GetLoggedinUsersName();
                FacebookBinding.PostMessage("hello");
                FacebookBinding.GetFriends();
                FacebookBinding.GraphRequest("12345/likes", "POST", new Hashtable());
                FacebookBinding.GraphRequest("/v1/me", "GET", new Hashtable());
                FacebookBinding.ExtendAccessToken();
            }));
            List<Hashtable> requests = SocialServer.Requests();
            CollectionAssert.AreEqual(new[] { "GET /graph/me", "POST /graph/me/feed", "GET /graph/me/friends",
                                              "POST /graph/12345/likes", "GET /graph/v1/me" },
                                      requests.Select(r => r["method"] + " " + r["path"]).ToArray());
            Assert.AreEqual("hello", ((Hashtable)requests[1]["form"])["message"]);
            Assert.IsTrue(requests.All(r => (bool)r["verified"]), "each carries the session's token");
            CollectionAssert.AreEqual(new[] { "facebookFriendRequestDidFailEvent: text Unsupported request" },
                                      Answers(() =>
                                              {
                                                  SocialServer.Plan(
                                                      "/graph/me/friends", 400,
                                                      "{\"error\": {\"message\": \"Unsupported request\"}}");
                                                  FacebookBinding.GetFriends();
                                              }));
            CollectionAssert.AreEqual(new[] { "facebookDidLogoutEvent", "facebookLoginDidFailEvent: text " },
                                      Answers(() => { FacebookBinding.Logout(); FacebookBinding.Login(); }));
            Assert.IsFalse(FacebookBinding.IsLoggedIn());
            Assert.IsNull(FacebookBinding.GetFacebookAccessToken(), "no token: nothing, on the device");
            CollectionAssert.AreEqual(new[] { "facebookPostDidFailEvent: text The session is not open" },
                                      Answers(() => FacebookBinding.PostMessage("m")));
        }

        [Test]
        public void AnImagePostOfAMissingFileOnlyLogs()
        {
            FacebookBinding.Login();
            TwitterBinding.Login("ann", "pw");
            SocialStandIn.Settle();
            string missing = Path.Combine(Application.persistentDataPath, "missing.png");
            EngineHost.ClearLog();
            Assert.AreEqual(0, Answers(() =>
            {
                FacebookBinding.PostImage(missing, "c");
                TwitterBinding.PostStatusUpdateWithImage("s", missing);
            }).Count);
            string log = EngineHost.ReadLog();
            StringAssert.Contains("image does not exist: " + missing, log);
            StringAssert.Contains("image file does not exist at path: " + missing, log);
            string image = Path.Combine(Application.persistentDataPath, "shot.png");
            File.WriteAllBytes(image, new byte[] { 0x89, 0x50, 0x4E, 0x47 });
            SocialServer.Scenarios(null);
            CollectionAssert.AreEqual(
                new[] { "facebookDidReceiveCustomRequestEvent: dictionary 1", "twitterPostSucceededEvent" },
                Answers(() =>
                        {
                            FacebookBinding.PostImage(image, "c");
                            TwitterBinding.PostStatusUpdateWithImage("s \u00e9", image);
                        }));
            Assert.Contains(
                "statusRequest(POST, " + SocialServer.Root +
                    "/1.1/statuses/update.json, status, multipart: status, media[] screenshot.png 4 bytes, signed)",
                SocialStandIn.Journal());
            // The server read both bodies with python's email parser: the parts, the file name
            // and the file's bytes; the status post's signature held.
            List<Hashtable> requests = SocialServer.Requests();
            Assert.AreEqual(2, requests.Count);
            string sha1 = PythonOracle.Run(
                "import hashlib, sys; print(hashlib.sha1(open(sys.stdin.read(), 'rb').read()).hexdigest())", image)[0];
            Assert.AreEqual("/graph/me/photos", requests[0]["path"]);
            Assert.AreEqual("message=c source=shot.png", Parts(requests[0]));
            Assert.AreEqual("/1.1/statuses/update.json", requests[1]["path"]);
            Assert.AreEqual("status=s \u00e9 media[]=screenshot.png", Parts(requests[1]));
            Hashtable media = (Hashtable)((ArrayList)requests[1]["parts"])[1];
            Assert.AreEqual(4.0, media["size"]);
            Assert.AreEqual(sha1, media["sha1"]);
            Assert.IsTrue((bool)requests[1]["verified"]);
        }

        static string Parts(Hashtable request)
        {
            List<string> parts = new List<string>();
            foreach (Hashtable part in (ArrayList)request["parts"])
                if ((string)part["name"] != "access_token")
                    parts.Add(part["name"] + "=" + (part["filename"] ?? part["text"]));
            return string.Join(" ", parts.ToArray());
        }

        [Test]
        public void EachDialogOutcomeIsAnsweredByItsCallback()
        {
            string[,] outcomes = {
                { "complete", "facebookDialogDidCompleteEvent" },
                { "not", "facebookDialogDidNotCompleteEvent" },
                { "url:fbconnect://success?post_id=1",
                  "facebookDialogDidCompleteWithUrlEvent: text fbconnect://success?post_id=1" },
                { "error:The dialog failed", "facebookDialogDidFailWithErrorEvent: text The dialog failed" },
            };
            FacebookBinding.Init("app-9");
            for (int i = 0; i < outcomes.GetLength(0); i++)
            {
                SocialStandIn.Configure("{'facebook': {'dialog': '" + outcomes[i, 0] + "'}}");
                SocialStandIn.ClearJournal();
                CollectionAssert.AreEqual(new[] { outcomes[i, 1] }, Answers(FacebookBinding.ShowPostMessageDialog),
                                          outcomes[i, 0]);
                CollectionAssert.AreEqual(new[] { "_facebookShowPostMessageDialog()",
                                                  "dialog(stream.publish, {\"api_key\":\"app-9\"})",
                                                  "PausePlayerFromNative(1)", "PausePlayerFromNative(0)" },
                                          SocialStandIn.Journal(), "paused while shown");
            }
            Assert.AreEqual(0, Answers(() => FacebookBinding.ShowPostMessageDialogWithCustomOptions(null)).Count,
                            "no options: no dialog");
        }

        [Test]
        public void TheStatusNetworkSignsInByPasswordOrPage()
        {
            Assert.AreEqual("", TwitterBinding.LoggedInUsername());
            CollectionAssert.AreEqual(new[] { "twitterPostDidFailEvent: text User is not logged in",
                                              "twitterPostDidFailEvent: text User is not logged in",
                                              "twitterPostDidFailEvent: text User is not logged in" }, Answers(() =>
            {
                TwitterBinding.PostStatusUpdate("s");
                TwitterBinding.GetHomeTimeline();
                TwitterBinding.PerformRequest("get", "/x", null);
            }));
            SocialServer.Scenarios(null);
            CollectionAssert.AreEqual(new[] { "twitterLoginSucceededEvent" },
                                      Answers(() => TwitterBinding.Login("ann_lee", "hunter2")));
            Assert.IsTrue(TwitterBinding.IsLoggedIn());
            Assert.AreEqual("ann_lee", TwitterBinding.LoggedInUsername());
            Hashtable tokenRequest = SocialServer.Requests().Single();
            Assert.AreEqual("POST /oauth/access_token", tokenRequest["method"] + " " + tokenRequest["path"]);
            Hashtable form = (Hashtable)tokenRequest["form"];
            Assert.AreEqual("client_auth ann_lee hunter2",
                            form["x_auth_mode"] + " " + form["x_auth_username"] + " " + form["x_auth_password"]);
            Assert.IsTrue((bool)tokenRequest["verified"], "signed with the consumer's credentials");
            StringAssert.DoesNotContain("hunter2", string.Join("\n", SocialStandIn.Journal()) + EngineHost.ReadLog());
            TwitterBinding.Logout();
            SocialServer.Plan("/oauth/access_token", 401, "Invalid user name or password");
            CollectionAssert.AreEqual(new[] { "twitterLoginDidFailEvent: text Invalid user name or password" },
                                      Answers(() => TwitterBinding.Login("ann_lee", "wrong")));
            Assert.IsFalse(TwitterBinding.IsLoggedIn());
            SocialServer.Scenarios(null);
            TwitterBinding.Login("ann_lee", "hunter2");
            SocialStandIn.Settle();
            TwitterBinding.Logout();
            Assert.IsFalse(TwitterBinding.IsLoggedIn());
            SocialStandIn.Configure("{'twitter': {'login': 'cancel'}}");
            CollectionAssert.AreEqual(new[] { "twitterLoginDidFailEvent: text cancelled" },
                                      Answers(TwitterBinding.ShowOauthLoginDialog));
            SocialStandIn.Configure("{'twitter': {'login': 'wait', 'screen_name': 'page_user'}}");
            Assert.AreEqual(0, Answers(TwitterBinding.ShowOauthLoginDialog).Count, "the page is still shown");
            SocialServer.Scenarios(null);
            Assert.IsTrue(SocialStandIn.FinishLogin("twitter", true));
            SocialStandIn.Settle();
            Assert.AreEqual("page_user", TwitterBinding.LoggedInUsername());
            CollectionAssert.AreEqual(
                new[] { "POST /oauth/request_token True", "GET /oauth/authorize True",
                        "POST /oauth/access_token True" },
                SocialServer.Requests().Select(r => r["method"] + " " + r["path"] + " " + r["verified"]).ToArray(),
                "the page's three steps, the token steps signed");
            Assert.IsFalse(SocialStandIn.FinishLogin("twitter", true), "nothing waits any more");
            Assert.IsTrue(SocialStandIn.Refused("{'twitter': {'rest_base': 'http://127.0.0.1/1.1'}}"),
                          "no plain-http base");
        }

        // Every status request is signed and the server's oauthlib check decides: the timeline,
        // a request with its method upper-cased and its path on the REST base, and a request
        // changed by one byte after signing, refused and answered as a failure.
        [Test]
        public void TheServerVerifiesEverySignedRequestAndRefusesATamperedOne()
        {
            TwitterBinding.Login("ann", "pw");
            SocialStandIn.Settle();
            SocialServer.Scenarios(null);
            CollectionAssert.AreEqual(new[] { "twitterHomeTimelineDidFinishEvent: list 0",
                                              "twitterRequestDidFinishEvent: dictionary 0",
                                              "twitterRequestDidFinishEvent: dictionary 0",
                                              "twitterPostSucceededEvent" }, Answers(() =>
            {
                TwitterBinding.GetHomeTimeline();
                TwitterBinding.PerformRequest("post", "/friendships/create.json",
                                              new Hashtable { { "screen_name", "bob & co" }, { "follow", true } });
                TwitterBinding.PerformRequest("Get", "/users/show.json", new Hashtable { { "screen_name", "bob" } });
                TwitterBinding.PostStatusUpdate("Rank up! 100% \u2713");
            }));
            List<Hashtable> requests = SocialServer.Requests();
            CollectionAssert.AreEqual(new[] { "GET /1.1/statuses/home_timeline.json",
                                              "POST /1.1/friendships/create.json", "GET /1.1/users/show.json",
                                              "POST /1.1/statuses/update.json" },
                                      requests.Select(r => r["method"] + " " + r["path"]).ToArray());
            Assert.IsTrue(requests.All(r => (bool)r["signed"] && (bool)r["verified"]));
            Assert.AreEqual("bob & co true", ((Hashtable)requests[1]["form"])["screen_name"] + " " +
                                                 ((Hashtable)requests[1]["form"])["follow"]);
            Assert.AreEqual("bob", ((Hashtable)requests[2]["query"])["screen_name"]);
            Assert.AreEqual("Rank up! 100% \u2713", ((Hashtable)requests[3]["form"])["status"]);

            SocialServer.Scenarios(null);
            SocialStandIn.Configure("{'twitter': {'tamper': true}}");
            CollectionAssert.AreEqual(
                new[] { "twitterPostDidFailEvent: text Could not authenticate you.", "twitterPostSucceededEvent" },
                Answers(() =>
                        {
                            TwitterBinding.PostStatusUpdate("changed on the way");
                            TwitterBinding.PostStatusUpdate("sent as signed");
                        }));
            requests = SocialServer.Requests();
            Assert.AreEqual("changed on the wax False",
                            ((Hashtable)requests[0]["form"])["status"] + " " + requests[0]["verified"]);
            Assert.AreEqual(true, requests[1]["verified"], "only the one request was changed");
        }

        // Success only for a 2xx answer holding a JSON object with an id; otherwise the failure
        // carries the answer's "error" text, else the whole answer.
        [Test]
        public void AStatusPostSucceedsOnlyOnAnAnswerThatIsAPost()
        {
            TwitterBinding.Login("ann", "pw");
            SocialStandIn.Settle();
            object[,] answers = {
                { 200, "{\"id\": 7, \"text\": \"s\"}", "twitterPostSucceededEvent" },
                { 201, "{\"id_str\": \"7\", \"id\": 7}", "twitterPostSucceededEvent" },
                { 200, "{\"error\": \"Status is a duplicate.\"}",
                  "twitterPostDidFailEvent: text Status is a duplicate." },
                { 200, "{\"errors\": [{\"code\": 187}]}",
                  "twitterPostDidFailEvent: text {\"errors\": [{\"code\": 187}]}" },
                { 500, "{\"id\": 7}", "twitterPostDidFailEvent: text {\"id\": 7}" },
                { 503, "<html>over capacity</html>", "twitterPostDidFailEvent: text <html>over capacity</html>" },
                { 200, "", "twitterPostDidFailEvent: text " },
                { 403, "{\"error\": \"Forbidden\"}", "twitterPostDidFailEvent: text Forbidden" },
            };
            for (int i = 0; i < answers.GetLength(0); i++)
            {
                SocialServer.Plan("/1.1/statuses/update.json", (int)answers[i, 0], (string)answers[i, 1]);
                CollectionAssert.AreEqual(new[] { answers[i, 2] }, Answers(() => TwitterBinding.PostStatusUpdate("s")),
                                          "case " + i);
            }
        }

        [Test]
        public void TheComposerShowsOnlyWhenTheUserCanPost()
        {
            Assert.IsFalse(TwitterBinding.IsTweetSheetSupported());
            SocialStandIn.Configure("{'twitter': {'composer': true}}");
            Assert.IsTrue(TwitterBinding.IsTweetSheetSupported());
            Assert.IsFalse(TwitterBinding.CanUserTweet());
            Assert.AreEqual(0, Answers(() => TwitterBinding.ShowTweetComposer("m", null)).Count);
            Assert.IsFalse(SocialStandIn.Journal().Any(c => c.StartsWith("tweetComposer")));
            SocialStandIn.Configure("{'twitter': {'can_tweet': true}}");
            Assert.AreEqual(0, Answers(() => TwitterBinding.ShowTweetComposer("m", null)).Count, "no answer follows");
            CollectionAssert.AreEqual(
                new[] { "tweetComposer(m, no image)", "PausePlayerFromNative(1)", "PausePlayerFromNative(0)" },
                SocialStandIn.Journal().Skip(SocialStandIn.Journal().Length - 3).ToArray());
        }

        // The sessions and the consumer credentials live in owner-only files of the library
        // folder; no secret reaches the log or the journal.
        [Test]
        public void SessionsAreKeptOwnerOnlyAndNoSecretIsWrittenOut()
        {
            TwitterBinding.Init(SocialServer.ConsumerKey, SocialServer.ConsumerSecret);
            TwitterBinding.Login("ann", "pass-word-123");
            FacebookBinding.Login();
            SocialStandIn.Settle();
            TwitterBinding.PostStatusUpdate("status");
            SocialStandIn.Settle();
            Assert.IsTrue(SocialServer.Requests().All(r => (bool)r["verified"]));
            string library = Path.Combine(Path.GetDirectoryName(Application.persistentDataPath), "Library");
            string[] files = { "SocialGraphSession.json", "SocialStatusSession.json", "SocialStatusConsumer.json" };
            foreach (string file in files)
            {
                string path = Path.Combine(library, file);
                Assert.IsTrue(File.Exists(path), file);
                Assert.AreEqual(
                    "600",
                    PythonOracle.Run("import os, sys; print(oct(os.stat(sys.stdin.read()).st_mode & 0o777)[2:])",
                                     path)[0],
                    file);
                StringAssert.DoesNotContain("pass-word-123", File.ReadAllText(path));
            }
            Hashtable session =
                JsonTextParser.DecodeDictionary(File.ReadAllText(Path.Combine(library, "SocialStatusSession.json")));
            string written = string.Join("\n", SocialStandIn.Journal()) + EngineHost.ReadLog();
            foreach (string secret in new[] { "pass-word-123", SocialServer.ConsumerSecret,
                                              (string)session["oauth_token_secret"], (string)session["oauth_token"],
                                              FacebookBinding.GetFacebookAccessToken() })
                StringAssert.DoesNotContain(secret, written.Replace("_facebookGetFacebookAccessToken", ""));
        }
    }
}
