// The saved shared state across two host processes: the first (KORVA_SAVE_STEP=write) saves
// values away from every default and copies the file to KORVA_SAVE_TRANSFER, the second (read)
// loads that file in its own fresh home. In the other runs only the missing-file case runs.
using System;
using System.IO;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Missions
{
    [TestFixture]
    public class SavedStateTests
    {
        static string Step()
        {
            return Environment.GetEnvironmentVariable("KORVA_SAVE_STEP") ?? "";
        }

        static string Transfer()
        {
            return Path.Combine(Environment.GetEnvironmentVariable("KORVA_SAVE_TRANSFER"),
                                GameLiterals.ProgressSaveFile);
        }

        static readonly int[] Best = { 3, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3 };

        [Test]
        public void AFreshProcessStartsWithoutASave()
        {
            if (Step() == "read") Assert.Ignore("this process reads a save");
            Assert.IsFalse(File.Exists(CloudSaveManager.ProgressPath()));
            EngineHost.ClearLog();
            Assert.IsFalse(CloudSaveManager.Load());
            Assert.AreEqual(1, MissionScenes.CountInLog(GameLiterals.NothingSavedMessage));
            Assert.AreEqual(1, SceneNavigator.CurrentLevel);
            Assert.AreEqual(GameLiterals.DefaultRewardCode, SessionOptions.RewardCode);
        }

        [Test]
        public void WritesEverySavedField()
        {
            if (Step() != "write") Assert.Ignore("the write step's");
            SceneNavigator.CurrentLevel = 12;
            SceneNavigator.HighestLevel = 14;
            SceneNavigator.CampaignStep = 13;
            SceneNavigator.ExternalLinkOpened = true;
            SessionOptions.RewardRegistered = true;
            SessionOptions.OwnCodeBonusReceived = true;
            SessionOptions.FriendCodeRedeemed = true;
            SessionOptions.RewardCode = "a1b2c3d";
            SessionOptions.PendingRewardBonus = true;
            SceneNavigator.AttemptCount = 5;
            Best.CopyTo(SceneNavigator.BestMission, 0);
            SceneNavigator.TutorialCompleted = true;
            SceneNavigator.StorySeen[0] = true;
            SceneNavigator.StorySeen[2] = true;
            // Not saved: the next process starts them from their initial values.
            SceneNavigator.SelectedMissionIndex = 2;
            SceneNavigator.ReplayMode = true;
            SceneNavigator.LevelPage = 2;
            CloudSaveManager.Save();
            File.Copy(CloudSaveManager.ProgressPath(), Transfer(), true);
        }

        [Test]
        public void ReadsEverySavedFieldBack()
        {
            if (Step() != "read") Assert.Ignore("the read step's");
            File.Copy(Transfer(), CloudSaveManager.ProgressPath(), true);
            Assert.IsTrue(CloudSaveManager.Load());
            Assert.AreEqual(new[] { 12, 14, 13, 5 },
                            new[] { SceneNavigator.CurrentLevel, SceneNavigator.HighestLevel,
                                    SceneNavigator.CampaignStep, SceneNavigator.AttemptCount });
            Assert.IsTrue(SceneNavigator.ExternalLinkOpened && SceneNavigator.TutorialCompleted);
            Assert.AreEqual(Best, SceneNavigator.BestMission);
            Assert.AreEqual(new[] { true, false, true }, SceneNavigator.StorySeen);
            Assert.IsTrue(SessionOptions.RewardRegistered && SessionOptions.OwnCodeBonusReceived &&
                          SessionOptions.FriendCodeRedeemed && SessionOptions.PendingRewardBonus);
            Assert.AreEqual("a1b2c3d", SessionOptions.RewardCode);
            Assert.AreEqual(-1, SceneNavigator.SelectedMissionIndex);
            Assert.IsFalse(SceneNavigator.ReplayMode);
            Assert.AreEqual(0, SceneNavigator.LevelPage);
        }

        [Test]
        public void ZResetProgressSavesAndLoadsTheResetValues()
        {
            if (Step() == "write") Assert.Ignore("the transfer file is written already");
            SceneNavigator.CurrentLevel = 9;
            CloudSaveManager.ResetProgress();
            Assert.AreEqual(1, SceneNavigator.CurrentLevel);
            SceneNavigator.CurrentLevel = 4;
            Assert.IsTrue(CloudSaveManager.Load());
            Assert.AreEqual(1, SceneNavigator.CurrentLevel, "the reset was saved");
            File.Delete(CloudSaveManager.ProgressPath());
        }
    }
}
