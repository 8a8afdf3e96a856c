// The start-up loaders: the cloud start-up decision as one table against the stand-in's cloud
// (with the downloads each "not yet" starts), and through real scene loads the intro asking for
// the cloud copies and switching scenes when its clip has run, and the start-up scene waiting for
// its own clip.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Startup
{
    [TestFixture]
    public class LoaderTests
    {
        const string Progress = CloudSaveManager.progressCloudName;
        const string Roster = CloudSaveManager.rosterCloudName;

        [TearDown]
        public void NoCloud()
        {
            CloudJournal.Reset();
        }

        static string[] CloudCalls()
        {
            return CloudJournal.Calls().Where(c => c.StartsWith("_iCloud")).ToArray();
        }

        static string InCloud(string name) { return "_iCloudIsFileInCloud(" + name + ")"; }
        static string Downloaded(string name) { return "_iCloudIsFileDownloaded(" + name + ")"; }

        // The cloud before the decision, the files already on the device, the scene chosen, and
        // the download questions asked.
        public static readonly object[] Decisions = {
            new object[] { "unavailable", "{}", new string[0], GameLiterals.StartupMenuSceneName, new string[0] },
            new object[] { "no documents folder", "{'key_value_store': true, 'remote': {}}", new string[0],
                           GameLiterals.StartupMenuSceneName, new string[0] },
            new object[] { "no progress copy",
                           "{'key_value_store': true, 'container': true, 'remote': {'roster.cloud': 'r'}}",
                           new string[0], GameLiterals.StartupMenuSceneName, new string[0] },
            new object[] { "no roster copy",
                           "{'key_value_store': true, 'container': true, 'remote': {'progress.cloud': 'p'}}",
                           new string[0], GameLiterals.StartupMenuSceneName, new string[0] },
            new object[] {
                "both downloaded",
                "{'key_value_store': true, 'container': true, 'remote': {'progress.cloud': 'p', 'roster.cloud': 'r'}}",
                new[] { Progress, Roster }, GameLiterals.StartupMenuSceneName,
                new[] { Downloaded(Progress), Downloaded(Roster) }
            },
            new object[] {
                "progress downloading",
                "{'key_value_store': true, 'container': true, 'remote': {'progress.cloud': 'p', 'roster.cloud': 'r'}}",
                new string[0], GameLiterals.CloudWaitSceneName, new[] { Downloaded(Progress) }
            },
            new object[] {
                "roster downloading",
                "{'key_value_store': true, 'container': true, 'remote': {'progress.cloud': 'p', 'roster.cloud': 'r'}}",
                new[] { Progress }, GameLiterals.CloudWaitSceneName, new[] { Downloaded(Progress), Downloaded(Roster) }
            },
        };

        [Test, TestCaseSource("Decisions")]
        public void TheStartUpDecision(string what, string cloud, string[] onDevice, string scene,
                                       string[] downloadQuestions)
        {
            CloudJournal.Reset();
            CloudJournal.Configure(cloud);
            foreach (string name in onDevice) PlatformServices.iCloudBinding.IsFileDownloaded(name);  // fetched before
            CloudJournal.Clear();
            Assert.AreEqual(scene, CloudStartupLoader.ChooseScene(), what);
            string[] calls = CloudCalls();
            CollectionAssert.AreEqual(downloadQuestions,
                                      calls.Where(c => c.StartsWith("_iCloudIsFileDownloaded")).ToArray(), what);
            // The tests stop at the first false one.
            if (what == "no progress copy") CollectionAssert.DoesNotContain(calls, InCloud(Roster));
            // A "not yet" started that download: asked again, the copy is there.
            if (scene == GameLiterals.CloudWaitSceneName)
            {
                string pending = onDevice.Length == 0 ? Progress : Roster;
                Assert.IsTrue(PlatformServices.iCloudBinding.IsFileDownloaded(pending), what);
            }
        }

        [Test]
        public void Z_TheIntroAsksForTheCopiesAndTheStartUpSceneWaitsForItsClip()
        {
            if (!EngineHost.hasBundle) return;
            // Unavailable: the intro asks nothing more.
            CloudJournal.Reset();
            Assert.IsTrue(EngineHost.LoadLevel("Intro"));
            EngineHost.StepFrames(1);
            CollectionAssert.AreEqual(new[] { "_iCloudIsiCloudAvailable()" }, CloudCalls());

            // Available with the progress copy only: both asked about, its download started.
            CloudJournal.Reset();
            CloudJournal.Configure("{'key_value_store': true, 'container': true, 'remote': {'progress.cloud': 'p'}}");
            Assert.IsTrue(EngineHost.LoadLevel("Intro"));
            EngineHost.StepFrames(1);
            CollectionAssert.AreEqual(
                new[] { "_iCloudIsiCloudAvailable()", InCloud(Progress), Downloaded(Progress), InCloud(Roster) },
                CloudCalls());
            Assert.IsTrue(GameObject.Find("Intro Anim").animation.isPlaying);
            int frames = 0;
            while (Application.loadedLevelName == "Intro" && frames < 60)
            {
                EngineHost.StepFrames(1);
                ++frames;
            }
            Assert.AreEqual(GameLiterals.IntroNextSceneName, Application.loadedLevelName);
            Assert.That(frames, Is.InRange(29, 33), "after the one-second clip");

            // The start-up scene: nothing while its half-second clip plays, then (the progress copy
            // now downloaded, no roster copy) the title.
            CloudJournal.Clear();
            EngineHost.StepFrames(10);
            Assert.AreEqual(GameLiterals.IntroNextSceneName, Application.loadedLevelName);
            Assert.AreEqual(0, CloudCalls().Length, "no question while the clip plays");
            frames = 0;
            while (Application.loadedLevelName == GameLiterals.IntroNextSceneName && frames < 30)
            {
                EngineHost.StepFrames(1);
                ++frames;
            }
            Assert.AreEqual(GameLiterals.StartupMenuSceneName, Application.loadedLevelName);
            Assert.IsNotNull(GameObject.Find("Title Marker"));
        }
    }
}
