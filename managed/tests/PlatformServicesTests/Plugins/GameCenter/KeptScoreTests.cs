// A score whose report failed is kept by the service in the library folder and sent again after
// the next sign-in, also by the next run of the game: the two fixtures run in two host processes
// that share one home folder, the first leaving the score behind, the second finding it.
using System;
using System.Collections.Generic;
using System.IO;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;

namespace GameCenterTests
{
    static class KeptScore
    {
        public const string Board = "board.kept";
        public const long Value = 4000000001L;

        public static string StoreFile()
        {
            return Path.Combine(Path.GetDirectoryName(Application.persistentDataPath),
                                "Library/GameCenterPendingScores.json");
        }
    }

    [TestFixture, Explicit("the first of two host processes; run by its own ctest")]
    public class KeptScoreFirstRun
    {
        [Test]
        public void AFailedScoreIsStoredForTheNextRun()
        {
            GameObject host = new GameObject("Service Host");
            host.AddComponent<GameCenterManager>();
            GameCenterStandIn.Reset();
            GameCenterStandIn.Configure(
                "{'forget_scores': true, 'authenticated': true, 'fail': {'score': 'The network is down'}}");
            List<string> failed = new List<string>();
            Action<string> keep = failed.Add;
            GameCenterManager.reportScoreDidFailEvent += keep;
            GameCenterBinding.ReportScore(KeptScore.Value, KeptScore.Board);
            GameCenterStandIn.Settle();
            GameCenterManager.reportScoreDidFailEvent -= keep;
            Assert.AreEqual(new[] { KeptScore.Board }, failed.ToArray());
            StringAssert.Contains("4000000001", File.ReadAllText(KeptScore.StoreFile()));
        }
    }

    [TestFixture, Explicit("the second of two host processes; run by its own ctest")]
    public class KeptScoreSecondRun
    {
        [Test]
        public void TheStoredScoreIsSentAfterTheNextSignIn()
        {
            Assert.IsTrue(File.Exists(KeptScore.StoreFile()), "the first run left its score");
            GameObject host = new GameObject("Service Host");
            host.AddComponent<GameCenterManager>();
            GameCenterStandIn.Reset();
            List<string> finished = new List<string>();
            Action<string> keep = finished.Add;
            GameCenterManager.reportScoreDidFinishEvent += keep;
            GameCenterBinding.AuthenticateLocalPlayer();
            GameCenterStandIn.Settle();
            GameCenterManager.reportScoreDidFinishEvent -= keep;
            Assert.AreEqual(new[] { KeptScore.Board }, finished.ToArray());
            System.Collections.ArrayList scores = (System.Collections.ArrayList)GameCenterStandIn.Received()["scores"];
            Assert.AreEqual(1, scores.Count, "sent once");
            Assert.AreEqual(new object[] { KeptScore.Board, (double)KeptScore.Value },
                            ((System.Collections.ArrayList)scores[0]).ToArray());
            Assert.AreEqual("[]", File.ReadAllText(KeptScore.StoreFile()), "sent: no longer kept");
        }
    }
}
