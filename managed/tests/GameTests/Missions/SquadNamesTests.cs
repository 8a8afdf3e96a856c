// Squad names, the rank insignia and the boot scene's wait for the cloud save files. The names
// run on any level; the insignia and the cloud wait need the bundle's resources and scenes.
using System.IO;
using System.Linq;
using System.Runtime.InteropServices;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class SquadNamesTests
    {
        [DllImport("__Internal")] static extern int _korvaCloudConfigure(string script);
        [DllImport("__Internal")] static extern void _korvaCloudReset();

        GameObject host;
        int frameRate;

        // The boot wait ends on the title scene, which sets the frame rate when it wakes and starts
        // the game up on its first visit: the rate is put back, the start-up skipped.
        [SetUp]
        public void SkipTheTitlesStartUp()
        {
            frameRate = Application.targetFrameRate;
            SceneNavigator.AnalyticsStarted = true;
        }


        [TearDown]
        public void RemoveUnits()
        {
            foreach (GameObject o in Object.FindObjectsOfType(typeof(GameObject))
                         .Cast<GameObject>()
                         .Where(o => o.name.StartsWith("Named ")))
                Object.DestroyImmediate(o);
            if (host != null) Object.DestroyImmediate(host);
            Application.targetFrameRate = frameRate;
        }

        ResourceLoader Loader(params string[][] lists)
        {
            host = new GameObject("Names");
            ResourceLoader loader = host.AddComponent<ResourceLoader>();
            for (int i = 0; i < lists.Length; i++)
            {
                GameObject unit = new GameObject("Named " + i);
                UnitBase unitBase = unit.AddComponent<UnitBase>();
                unitBase.idleClipNames = lists[i];
                loader.AddUnit(unitBase);
            }
            return loader;
        }

        [Test]
        public void SoldiersSharingAListGetDifferentNames()
        {
            string[] pair = { "Alpha", "Bravo" };
            for (int seed = 1; seed <= 20; seed++)
            {
                Random.seed = seed;
                ResourceLoader loader = Loader(pair, pair);
                loader.FinishUnits();
                CollectionAssert.AreEquivalent(pair, loader.names, "seed " + seed);
                Assert.IsFalse(loader.duplicateAccepted);
                for (int i = 0; i < 2; i++)
                    Assert.AreEqual(loader.names[i], loader.units[i].GetComponent<UnitBase>().GetIdleClip(),
                                    "the unit keeps the name drawn");
                RemoveUnits();
            }
        }

        [Test]
        public void SoldiersWithoutNamesAllGetTheDefaultName()
        {
            ResourceLoader loader = Loader(new string[0], new[] { "Alpha" }, new string[0]);
            loader.FinishUnits();
            CollectionAssert.AreEqual(
                new[] { GameLiterals.DefaultSoldierLabel, "Alpha", GameLiterals.DefaultSoldierLabel }, loader.names);
        }

        // Two soldiers and one name: the second keeps the shared name after a bounded number of
        // redraws, with one warning, instead of drawing for ever.
        [Test]
        public void TooFewNamesEndWithASharedNameAndOneWarning()
        {
            EngineHost.ClearLog();
            string[] one = { "Alpha" };
            ResourceLoader loader = Loader(one, one, one);
            loader.FinishUnits();
            CollectionAssert.AreEqual(new[] { "Alpha", "Alpha", "Alpha" }, loader.names);
            Assert.IsTrue(loader.duplicateAccepted);
            Assert.AreEqual(1 + 2 * (ResourceLoader.RedrawsPerName + 1), loader.draws);
            Assert.AreEqual(1, MissionScenes.CountInLog("Too few names for the squad"));
        }

        // Units collected by the squad tag on the first frame, once.
        [Test]
        public void CollectedByTagTheNamesAreGivenOnTheFirstFrameOnce()
        {
            if (!EngineHost.hasBundle) return;  // the tag is the bundle's
            ResourceLoader loader =
                Loader(new[] { "Alpha", "Bravo", "Charlie" }, new[] { "Alpha", "Bravo", "Charlie" });
            foreach (GameObject unit in loader.units) unit.tag = GameLiterals.SquadTag;
            loader.Clear();
            Assert.IsNull(loader.units);
            loader.collectByTag = true;
            EngineHost.StepFrames(1);
            Assert.IsTrue(loader.namesAssigned);
            Assert.AreEqual(2, loader.names.Length);
            Assert.AreNotEqual(loader.names[0], loader.names[1]);
            int draws = loader.draws;
            EngineHost.StepFrames(2);
            Assert.AreEqual(draws, loader.draws, "given once");
        }

        [Test]
        public void RankInsigniaOutsideTheRanksAreRankZeros()
        {
            if (!EngineHost.hasBundle) return;
            Assert.AreEqual("Rank0", ResourceLoader.GetRankTexture(-1, false).name);
            Assert.AreEqual("Rank0", ResourceLoader.GetRankTexture(9, false).name);
            Assert.AreEqual("Rank8", ResourceLoader.GetRankTexture(8, false).name);
            Texture2D[] set = ResourceLoader.LoadRankTextures(false);
            Assert.AreEqual(9, set.Length);
            Assert.AreEqual("Rank0", set[0].name);
            for (int i = 1; i < 9; i++)
                Assert.AreEqual("Insignia" + i, set[i].name);
        }

        // The wait ends only once both save files are in the cloud folder (at once without a cloud
        // account); the skip button loads at once.
        [Test]
        public void ZTheBootWaitLoadsTheStartSceneOnceBothCloudFilesAreThere()
        {
            if (!EngineHost.hasBundle) return;
            RuntimePlatform before = Application.platform;
            EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            _korvaCloudReset();
            try
            {
                Assert.AreEqual(1, _korvaCloudConfigure("{\"container\": true}"));
                string folder = iCloudBinding.DocumentsDirectory();
                foreach (string name in new[] { CloudSaveManager.progressCloudName, CloudSaveManager.rosterCloudName })
                    File.Delete(Path.Combine(folder, name));
                MissionScenes.Open(MissionScenes.Widgets);
                new GameObject("Boot wait").AddComponent<CloudFileChecker>();
                EngineHost.StepFrames(3);
                File.WriteAllBytes(Path.Combine(folder, CloudSaveManager.progressCloudName), new byte[] { 1 });
                EngineHost.StepFrames(3);
                Assert.AreEqual(MissionScenes.Widgets, Application.loadedLevelName, "one file keeps it waiting");
                File.WriteAllBytes(Path.Combine(folder, CloudSaveManager.rosterCloudName), new byte[] { 1 });
                MissionScenes.StepUntilLoaded(GameLiterals.MainMenuSceneName, 5);

                // Without a cloud account there is nothing to download: the boot scene goes on by itself.
                _korvaCloudReset();
                MissionScenes.Open(GameLiterals.BootSceneName);
                MissionScenes.StepUntilLoaded(GameLiterals.MainMenuSceneName, 5);

                // With an account and no file anywhere the boot scene waits until its skip button is tapped.
                Assert.AreEqual(1, _korvaCloudConfigure("{\"container\": true}"));
                foreach (string name in new[] { CloudSaveManager.progressCloudName, CloudSaveManager.rosterCloudName })
                {
                    File.Delete(Path.Combine(folder, name));
                    File.Delete(Path.Combine(Application.persistentDataPath, name));
                }
                MissionScenes.Open(GameLiterals.BootSceneName);
                EngineHost.StepFrames(3);
                Assert.AreEqual(GameLiterals.BootSceneName, Application.loadedLevelName,
                                "no cloud files: the boot scene waits");
                POINTER_INFO tap = new POINTER_INFO();
                tap.eventKind = PointerEventKind.Tap;
                GameObject.Find(GameLiterals.SkipButtonName).GetComponent<UIPushButton>().ReceivePointer(ref tap);
                MissionScenes.StepUntilLoaded(GameLiterals.MainMenuSceneName, 2);
            }
            finally
            {
                _korvaCloudReset();
                EngineHost.SetReportedPlatform(before);
            }
        }
    }
}
