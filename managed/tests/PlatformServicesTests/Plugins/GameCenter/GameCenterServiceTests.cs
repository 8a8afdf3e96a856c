// The service behind the binding, as the stand-in plays it over the platform's social service:
// the answers' shapes and orders, photos stored as PNG files, and what it keeps.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;
using Object = KorvaEngine.Object;

namespace GameCenterTests
{
    [TestFixture]
    public class GameCenterServiceTests
    {
        List<string> m_Answers = new List<string>();
        Action<string> m_Text;
        Action<List<GameCenterScore>> m_Scores;
        Action<List<GameCenterPlayer>> m_Players;

        [TestFixtureSetUp]
        public void PlaceTheManager()
        {
            if (GameObject.Find("GameCenterManager") == null)
                new GameObject("Service Host").AddComponent<GameCenterManager>();
        }

        [SetUp]
        public void Listen()
        {
            GameCenterStandIn.Reset();
            m_Answers.Clear();
            m_Text = text => m_Answers.Add("text:" + text);
            m_Scores = list =>
                m_Answers.Add("scores:" + string.Join(";", list.Select(s => s.playerId + "/" + s.alias + "/" + s.rank +
                                                                            "/" + s.value + "/" + s.maxRange)
                                                               .ToArray()));
            m_Players = list => m_Answers.Add(
                "players:" +
                string.Join(";", list.Select(p => p.playerId + "/" + p.alias + "/" + p.isFriend).ToArray()));
            GameCenterManager.retrieveScoresDidFailEvent += m_Text;
            GameCenterManager.retrieveScoresDidLoadEvent += m_Scores;
            GameCenterManager.retrieveScoresForPlayerIdDidLoadEvent += m_Scores;
            GameCenterManager.loadPlayerDataDidFailEvent += m_Text;
            GameCenterManager.loadPlayerDataDidLoadEvent += m_Players;
            GameCenterManager.loadProfilePhotoDidLoadEvent += m_Text;
            GameCenterManager.loadProfilePhotoDidFailEvent += m_Text;
        }

        [TearDown]
        public void StopListening()
        {
            GameCenterManager.retrieveScoresDidFailEvent -= m_Text;
            GameCenterManager.retrieveScoresDidLoadEvent -= m_Scores;
            GameCenterManager.retrieveScoresForPlayerIdDidLoadEvent -= m_Scores;
            GameCenterManager.loadPlayerDataDidFailEvent -= m_Text;
            GameCenterManager.loadPlayerDataDidLoadEvent -= m_Players;
            GameCenterManager.loadProfilePhotoDidLoadEvent -= m_Text;
            GameCenterManager.loadProfilePhotoDidFailEvent -= m_Text;
            GameCenterStandIn.Reset();
        }

        const string kBoard =
            "{'leaderboards': [{'category': 'board.top', 'title': 'Top', 'max_range': 3, 'scores': [" +
            "{'player': 'G:a', 'value': 300, 'rank': 1}, {'player': 'G:b', 'value': 200, 'rank': 2}, {'player': 'G:c', 'value': 100, 'rank': 3}]}]," +
            " 'players': [{'id': 'G:a', 'alias': 'Ann', 'friend': true}, {'id': 'G:b', 'alias': 'Bob'}, {'id': 'G:c', 'alias': 'Cy'}]}";

        [Test]
        public void ScoreQueriesAnswerTheirRangeWithPlayersOrTheFailureFirst()
        {
            GameCenterStandIn.Configure(kBoard);
            GameCenterBinding.RetrieveScoresForLeaderboard(false, 2, 2, 5, "board.top");
            GameCenterStandIn.Settle();
            Assert.AreEqual(new[] { "scores:G:b/Bob/2/200/3;G:c/Cy/3/100/3" }, m_Answers.ToArray());

            m_Answers.Clear();
            GameCenterBinding.RetrieveScoresForPlayerIdAndLeaderboard("G:a", "board.top");
            GameCenterStandIn.Settle();
            Assert.AreEqual(new[] { "scores:G:a/Ann/1/300/0" }, m_Answers.ToArray(),
                            "no maxRange for a player's score");

            // The players fail: the failure, then the scores without alias.
            m_Answers.Clear();
            GameCenterStandIn.Configure("{'fail': {'players': 'No players'}}");
            GameCenterBinding.RetrieveScoresForLeaderboard(true, 0, 1, 1, "board.top");
            GameCenterStandIn.Settle();
            Assert.AreEqual(new[] { "text:No players", "scores:G:a/" + GameCenterScore.UnknownAlias + "/1/300/3" },
                            m_Answers.ToArray());
        }

        [Test]
        public void PlayerDataAndFriendsAnswerAsTheDeviceDoes()
        {
            GameCenterStandIn.Configure(kBoard);
            GameCenterBinding.RetrieveFriends(false);
            GameCenterStandIn.Settle();
            Assert.AreEqual(0, m_Answers.Count, "friends only while signed in");

            GameCenterStandIn.Configure("{'authenticated': true}");
            GameCenterBinding.RetrieveFriends(false);
            GameCenterStandIn.Settle();
            Assert.AreEqual(new[] { "players:" }, m_Answers.ToArray(), "no friends: an empty list");

            m_Answers.Clear();
            GameCenterStandIn.Configure("{'friends': ['G:a']}");
            GameCenterBinding.RetrieveFriends(false);
            GameCenterStandIn.Settle();
            GameCenterBinding.LoadPlayerData(new[] { "G:b", "G:c" }, false);
            GameCenterStandIn.Settle();
            Assert.AreEqual(new[] { "players:G:a/Ann/True", "players:G:b/Bob/False;G:c/Cy/False" },
                            m_Answers.ToArray());
        }

        [Test]
        public void PhotosAreStoredAsPngFilesNamedSafelyAfterThePlayer()
        {
            string documents = Application.persistentDataPath;
            string[][] cases = {
                new[] { "G:1", "G_3A1.png" },
                new[] { "G_1", "G_5F1.png" },
                new[] { "../escape", ".._2Fescape.png" },
                new[] { "/etc/passwd", "_2Fetc_2Fpasswd.png" },
            };
            foreach (string[] row in cases)
            {
                m_Answers.Clear();
                GameCenterStandIn.Configure("{'authenticated': true, 'player_id': '" + row[0] +
                                            "', 'photo': [48, 32]}");
                GameCenterBinding.LoadProfilePhotoForLocalPlayer();
                GameCenterStandIn.Settle();
                string path = Path.Combine(documents, row[1]);
                Assert.AreEqual(new[] { "text:" + path }, m_Answers.ToArray(), row[0]);
                Assert.AreEqual("OK", PngCheck(path), row[0]);
                byte[] png = File.ReadAllBytes(path);  // the header chunk's width and height
                Assert.AreEqual(new[] { 48, 32 }, new[] { BigEndian(png, 16), BigEndian(png, 20) });
            }
            Assert.IsFalse(File.Exists(Path.Combine(Path.GetDirectoryName(documents), "escape.png")));

            // A stored photo answers at once, before the platform is asked again.
            m_Answers.Clear();
            GameCenterStandIn.Configure("{'player_id': 'G:1', 'fail': {'photo': 'offline'}}");
            GameCenterBinding.LoadProfilePhotoForLocalPlayer();
            EngineHost.StepFrames(1);
            Assert.AreEqual(new[] { "text:" + Path.Combine(documents, "G_3A1.png") }, m_Answers.ToArray());

            // An id with nothing left to name a file is refused; a platform failure passes on.
            foreach (string id in new[] { "..", "" })
            {
                m_Answers.Clear();
                GameCenterStandIn.Configure("{'player_id': '" + id + "', 'succeed': ['photo']}");
                GameCenterBinding.LoadProfilePhotoForLocalPlayer();
                GameCenterStandIn.Settle();
                Assert.AreEqual(1, m_Answers.Count, id);
                StringAssert.Contains("does not name a photo file", m_Answers[0]);
            }
            m_Answers.Clear();
            GameCenterStandIn.Configure("{'player_id': 'G:2', 'fail': {'photo': 'offline'}}");
            GameCenterBinding.LoadProfilePhotoForLocalPlayer();
            GameCenterStandIn.Settle();
            Assert.AreEqual(new[] { "text:offline" }, m_Answers.ToArray());
        }

        [Test]
        public void ViewsAreRecordedAndTheirClosingGoesToTheSpawner()
        {
            GameCenterStandIn.Respond(
                "{'on': '_gameCenterShowAchievements', 'answer': {'object': 'GamecenterSpawner', 'method': 'GameCenterClosed', 'text': 'achievements'}}");
            GameObject spawner = new GameObject("GamecenterSpawner");
            ClosedProbe probe = spawner.AddComponent<ClosedProbe>();
            try
            {
                GameCenterBinding.ShowAchievements();
                GameCenterBinding.ShowLeaderboardWithTimeScopeAndLeaderboardId(2, "board.top");
                EngineHost.StepFrames(1);
                Assert.AreEqual("achievements", probe.closed);
                Assert.AreEqual(new object[] { "present achievements", "present leaderboard board.top" },
                                ((System.Collections.ArrayList)GameCenterStandIn.Received()["screens"]).ToArray());
            }
            finally
            {
                Object.DestroyImmediate(spawner);
            }
        }

        static int BigEndian(byte[] bytes, int at)
        {
            return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
        }

        static string PngCheck(string path)
        {
            ProcessStartInfo start = new ProcessStartInfo("pngcheck", "-q \"" + path + "\"");
            start.UseShellExecute = false;
            start.RedirectStandardOutput = true;
            using (Process process = Process.Start(start))
            {
                string output = process.StandardOutput.ReadToEnd();
                process.WaitForExit();
                return process.ExitCode == 0 ? "OK" : output;
            }
        }
    }

    public class ClosedProbe : MonoBehaviour
    {
        public string closed;

        public void GameCenterClosed(string view)
        {
            closed = view;
        }
    }
}
