// The manager's callbacks: payload texts decoded into records and raised as events, or failing
// the whole answer before any subscriber runs.
using System;
using System.Collections.Generic;
using System.Globalization;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;
using Object = KorvaEngine.Object;

namespace GameCenterTests
{
    [TestFixture]
    public class GameCenterManagerTests
    {
        GameCenterManager m_Manager;

        [TestFixtureSetUp]
        public void FindOrPlaceTheManager()
        {
            GameObject found = GameObject.Find("GameCenterManager");
            if (found == null)
            {
                found = new GameObject("Service Host");
                found.AddComponent<GameCenterManager>();
                Assert.AreEqual("GameCenterManager", found.name, "the manager names its object");
            }
            m_Manager = found.GetComponent<GameCenterManager>();
        }

        static readonly DateTime kEpoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);

        [Test]
        public void ScoreAnswersDecodeMemberByMember()
        {
            List<GameCenterScore> seen = null;
            Action<List<GameCenterScore>> keep = list => seen = list;
            GameCenterManager.retrieveScoresDidLoadEvent += keep;
            try
            {
                m_Manager.retrieveScoresDidLoad(
                    "[{\"category\": \"board\", \"date\": 0, \"formattedValue\": \"1,000\", \"playerId\": \"G:1\", \"rank\": 1, \"value\": 5000000000, \"maxRange\": 40, \"alias\": \"Ann\", \"isFriend\": true}," +
                    " {\"date\": 1.5, \"rank\": \"2\", \"value\": \"7\", \"category\": 3}, {}]");
                Assert.AreEqual(3, seen.Count);
                GameCenterScore first = seen[0], second = seen[1], empty = seen[2];
                Assert.AreEqual(new object[] { "board", "1,000", 5000000000L, "G:1", "Ann", true, 1, 40, kEpoch },
                                new object[] { first.category, first.formattedValue, first.value, first.playerId,
                                               first.alias, first.isFriend, first.rank, first.maxRange, first.date });
                Assert.AreEqual(DateTimeKind.Utc, first.date.Kind);
                Assert.AreEqual(kEpoch.AddMilliseconds(500).AddSeconds(1), second.date, "1.5 s after the epoch");
                Assert.AreEqual(2, second.rank, "a string holding a number");
                Assert.AreEqual(7L, second.value);
                Assert.IsNull(second.category, "a string member of another kind");
                Assert.AreEqual(GameCenterScore.UnknownAlias, second.alias, "no alias: the placeholder");
                Assert.AreEqual(0, second.maxRange, "no maxRange: 0");
                Assert.AreEqual(new DateTime(), empty.date, "no date: the zero date-time");

                // Oracles: the system's date tool and Mono's own epoch conversion agree.
                string[] dates = PythonOracle.Run(
                    "import datetime\nfor s in ['0', '1.5']: print(datetime.datetime.fromtimestamp(float(s), datetime.timezone.utc).strftime('%Y-%m-%dT%H:%M:%S.%fZ'))\n",
                    "");
                Assert.AreEqual(dates[0],
                                first.date.ToString("yyyy-MM-dd'T'HH:mm:ss.ffffff'Z'", CultureInfo.InvariantCulture));
                Assert.AreEqual(dates[1],
                                second.date.ToString("yyyy-MM-dd'T'HH:mm:ss.ffffff'Z'", CultureInfo.InvariantCulture));
            }
            finally
            {
                GameCenterManager.retrieveScoresDidLoadEvent -= keep;
            }
        }

        [Test]
        public void AchievementPlayerAndMetadataAnswersDecode()
        {
            List<GameCenterAchievement> achievements = null;
            List<GameCenterPlayer> players = null;
            List<GameCenterAchievementMetadata> metadata = null;
            Action<List<GameCenterAchievement>> a = list => achievements = list;
            Action<List<GameCenterPlayer>> p = list => players = list;
            Action<List<GameCenterAchievementMetadata>> m = list => metadata = list;
            GameCenterManager.achievementsDidLoadEvent += a;
            GameCenterManager.loadPlayerDataDidLoadEvent += p;
            GameCenterManager.achievementMetadataDidLoadEvent += m;
            try
            {
                m_Manager.achievementsDidLoad(
                    "[{\"identifier\": \"x\", \"completed\": true, \"hidden\": false, \"lastReportedDate\": 86400, \"percentComplete\": \"33.5\"}, {\"percentComplete\": 100}]");
                Assert.AreEqual(33.5f, achievements[0].percentComplete);
                Assert.AreEqual(100.0f, achievements[1].percentComplete);
                Assert.IsTrue(achievements[0].completed);
                Assert.AreEqual(kEpoch.AddDays(1), achievements[0].lastReportedDate);

                m_Manager.loadPlayerDataDidLoad("[]");
                Assert.IsNotNull(players);
                Assert.AreEqual(0, players.Count, "[] gives an empty list");
                m_Manager.loadPlayerDataDidLoad("[{\"alias\": \"Bob\", \"isFriend\": false, \"playerId\": \"G:2\"}]");
                Assert.AreEqual("G:2", players[0].playerId);
                Assert.AreEqual("Bob", players[0].alias);

                m_Manager.achievementMetadataDidLoad(
                    "[{\"achievedDescription\": \"won\", \"identifier\": \"x\", \"hidden\": true, \"maximumPoints\": 10, \"title\": \"T\", \"unachievedDescription\": \"not yet\"}]");
                Assert.AreEqual(new object[] { "x", "won", "not yet", true, 10, "T" },
                                new object[] { metadata[0].identifier, metadata[0].achievedDescription,
                                               metadata[0].unachievedDescription, metadata[0].hidden,
                                               metadata[0].maximumPoints, metadata[0].title });
            }
            finally
            {
                GameCenterManager.achievementsDidLoadEvent -= a;
                GameCenterManager.loadPlayerDataDidLoadEvent -= p;
                GameCenterManager.achievementMetadataDidLoadEvent -= m;
            }
        }

        // The whole-number members as their round-trip text parsed, as they were first read.
        static string ReadThroughText(object value, bool wide)
        {
            string text = value as string;
            if (value is double) text = ((double)value).ToString("R", CultureInfo.InvariantCulture);
            if (text == null) return "fails";
            long number;
            if (!long.TryParse(text, NumberStyles.Integer, CultureInfo.InvariantCulture, out number)) return "fails";
            if (!wide && (number < int.MinValue || number > int.MaxValue)) return "fails";
            return number.ToString(CultureInfo.InvariantCulture);
        }

        [Test]
        public void WholeNumberMembersReadAsTheirTextParsed()
        {
            List<object> values = new List<object> {
                0.0, -0.0, 1.0, -1.0, 2.5, -2.5, 1e-300, 2147483647.0, 2147483648.0, -2147483648.0,
                -2147483649.0, 4294967296.0, 999999999999999.0, -999999999999999.0, 1e15, -1e15, 1e16,
                9007199254740993.0, 1.5e300, "12", "-7", "1e3", "x", true, null
            };
            System.Random random = new System.Random(2026);
            for (int i = 0; i < 400; ++i)
            {
                double magnitude = Math.Pow(10, random.Next(0, 18));
                double v = Math.Floor(random.NextDouble() * magnitude) * (random.Next(2) == 0 ? 1 : -1);
                values.Add(i % 4 == 3 ? v + 0.5 : v);
            }
            foreach (object value in values)
                foreach (string member in new[] { "rank", "maxRange", "value" })
                {
                    System.Collections.Hashtable json = new System.Collections.Hashtable();
                    json[member] = value;
                    string read;
                    try
                    {
                        GameCenterScore score = new GameCenterScore(json);
                        long number = member == "rank" ? score.rank : member == "value" ? score.value : score.maxRange;
                        read = number.ToString(CultureInfo.InvariantCulture);
                    }
                    catch (FormatException)
                    {
                        read = "fails";
                    }
                    Assert.AreEqual(ReadThroughText(value, member == "value"), read,
                                    member + " " + (value is double ? ((double)value).ToString("R") : "" + value));
                }
        }

        [Test]
        public void ABadMemberFailsTheWholeAnswerBeforeAnySubscriber()
        {
            int raised = 0;
            Action<List<GameCenterScore>> scores = list => ++raised;
            Action<List<GameCenterAchievement>> achievements = list => ++raised;
            Action<List<GameCenterPlayer>> players = list => ++raised;
            GameCenterManager.retrieveScoresDidLoadEvent += scores;
            GameCenterManager.achievementsDidLoadEvent += achievements;
            GameCenterManager.loadPlayerDataDidLoadEvent += players;
            try
            {
                string[][] cases = {
                    new[] { "retrieveScoresDidLoad", "[{\"rank\": 1}, {\"rank\": 2.5}]" },
                    new[] { "retrieveScoresDidLoad", "[{\"value\": \"many\"}]" },
                    new[] { "retrieveScoresDidLoad", "[{\"maxRange\": null}]" },
                    new[] { "retrieveScoresDidLoad", "[{\"date\": \"yesterday\"}]" },
                    new[] { "retrieveScoresDidLoad", "[{\"rank\": 4294967296}]" },
                    new[] { "achievementsDidLoad", "[{\"hidden\": 1}]" },
                    new[] { "achievementsDidLoad", "[{}, null]" },
                    new[] { "achievementsDidLoad", "{\"identifier\": \"x\"}" },
                    new[] { "loadPlayerDataDidLoad", "[\"G:1\"]" },
                    new[] { "loadPlayerDataDidLoad", "not json" },
                };
                foreach (string[] row in cases)
                {
                    Action<string> callback =
                        (Action<string>)Delegate.CreateDelegate(typeof(Action<string>), m_Manager, row[0]);
                    Assert.Throws<FormatException>(() => callback(row[1]), row[0] + " " + row[1]);
                }
            }
            finally
            {
                GameCenterManager.retrieveScoresDidLoadEvent -= scores;
                GameCenterManager.achievementsDidLoadEvent -= achievements;
                GameCenterManager.loadPlayerDataDidLoadEvent -= players;
            }
            Assert.AreEqual(0, raised);
        }

        [Test]
        public void AnswersDeliveredByTheEngineDecodeAlsoWithoutSubscribers()
        {
            // Through the real send-message queue: a bad answer with nobody subscribed is still
            // decoded and its failure logged; the answer after it is delivered.
            GameCenterStandIn.Reset();
            GameCenterStandIn.Respond(
                "{'on': '_gameCenterGetAchievements', 'answer': [{'object': 'GameCenterManager', 'method': 'achievementsDidLoad', 'text': '[{\\'hidden\\': 1}]'}, {'object': 'GameCenterManager', 'method': 'playerDidAuthenticate', 'text': ''}]}");
            int signIns = 0;
            Action counted = () => ++signIns;
            GameCenterManager.playerDidAuthenticateEvent += counted;
            try
            {
                Assert.AreEqual(0, GameCenterManager.CallbackCount("achievementsDidLoadEvent"));
                GameCenterStandIn.Configure("{'available': false}");
                GameCenterBinding.GetAchievements();
                EngineHost.StepFrames(1);
                StringAssert.Contains("hidden", EngineHost.ReadLog(), "the decoding error is logged");
                Assert.AreEqual(1, signIns, "the empty text still raises the sign-in event");
            }
            finally
            {
                GameCenterManager.playerDidAuthenticateEvent -= counted;
                GameCenterStandIn.Reset();
            }
        }

        [Test]
        public void LeaderboardsAreTheMembersOfOneObject()
        {
            List<GameCenterLeaderboard> seen = null;
            Action<List<GameCenterLeaderboard>> keep = list => seen = list;
            GameCenterManager.categoriesDidLoadEvent += keep;
            try
            {
                m_Manager.categoriesDidLoad("{\"Top Squads\": \"board.top\", \"Odd\": 5}");
                seen.Sort((x, y) => string.CompareOrdinal(x.title, y.title));
                Assert.AreEqual("Odd", seen[0].title);
                Assert.IsNull(seen[0].category, "a value that is not a string");
                Assert.AreEqual("board.top", seen[1].category);
                Assert.Throws<FormatException>(() => m_Manager.categoriesDidLoad("[]"));
            }
            finally
            {
                GameCenterManager.categoriesDidLoadEvent -= keep;
            }
        }

        [Test]
        public void TextAnswersPassTheirTextAndEmptyOnesNothing()
        {
            List<string> seen = new List<string>();
            Action<string> failed = text => seen.Add("failed:" + text);
            Action finished = () => seen.Add("reset");
            GameCenterManager.reportScoreDidFailEvent += failed;
            GameCenterManager.resetAchievementsDidFinishEvent += finished;
            try
            {
                m_Manager.reportScoreDidFail("board");
                m_Manager.resetAchievementsDidFinish("ignored");
                Assert.AreEqual(new[] { "failed:board", "reset" }, seen.ToArray());
            }
            finally
            {
                GameCenterManager.reportScoreDidFailEvent -= failed;
                GameCenterManager.resetAchievementsDidFinishEvent -= finished;
            }
        }
    }
}
