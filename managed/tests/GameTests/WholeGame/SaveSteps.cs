// The whole-game run's two host processes around the player: the first (KORVA_RUN_STEP=seed)
// writes the save the run starts from with the game's own save manager, the tutorial done and
// the campaign at level 1; the second (read), a fresh process on the same home, reads what the
// run's results screen saved and logs it for the run's check. Without the variable both ignore.
using System;
using System.Linq;
using KorvaEngine;
using NUnit.Framework;

namespace GameTests.WholeGame
{
    [TestFixture]
    public class SaveSteps
    {
        // The money the seeded save starts with.
        public const int StartMoney = 500;

        static string Step()
        {
            return Environment.GetEnvironmentVariable("KORVA_RUN_STEP") ?? "";
        }

        [Test]
        public void SeedsTheSave()
        {
            if (Step() != "seed") Assert.Ignore("the seed step's");
            Assert.IsFalse(CloudSaveManager.Load(), "the run's home holds a save already");
            SceneNavigator.TutorialCompleted = true;
            SceneNavigator.StorySeen[0] = true;
            SceneNavigator.CurrentLevel = 1;
            SceneNavigator.HighestLevel = 1;
            SceneNavigator.CampaignStep = 1;
            PlayerMoney.Money = StartMoney;
            CloudSaveManager.Save();
            CloudSaveManager.SaveRoster();
            Assert.IsTrue(CloudSaveManager.Load());
            Assert.IsTrue(SceneNavigator.TutorialCompleted);
            Assert.AreEqual(new[] { 1, StartMoney }, new[] { SceneNavigator.CurrentLevel, PlayerMoney.Money });
        }

        [Test]
        public void ReadsTheRunBack()
        {
            if (Step() != "read") Assert.Ignore("the read step's");
            bool progress = CloudSaveManager.Load();
            bool roster = CloudSaveManager.LoadRoster();
            SoldierStorage.SoldierData[] squad = SoldierStorage.Roster ?? new SoldierStorage.SoldierData[0];
            // The completion bonus and the first mission's first-time reward, as the game prices them.
            Console.WriteLine(
                "read back: progress={0} roster={1} level={2} highest={3} best0={4} money={5} start={6} reserve={7} squad={8} fallen={9} bonus={10} first={11}",
                progress, roster, SceneNavigator.CurrentLevel, SceneNavigator.HighestLevel,
                SceneNavigator.GetBestMission(0), PlayerMoney.Money, StartMoney, SoldierStorage.Reserve.Count,
                string.Join(",", squad.Select(s => s.id.ToString()).ToArray()), SoldierStorage.Fallen.Count,
                GameSettings.GetReward(14), GameSettings.GetReward(27));
            Assert.IsTrue(progress && roster, "the save files");
        }
    }
}
