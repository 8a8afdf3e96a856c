// The second of two host processes sharing one home folder: the files the first one's new game
// at level 21 wrote, as a later start reads them.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using ItemType = PlayerPurchasedStuff.ItemType;

namespace GameTests.ImmediateScreens
{
    [TestFixture]
    public class NewGameReadBackTests
    {
        [Test]
        public void TheNewGameAtLevel21IsWhatALaterStartReads()
        {
            ScreenClicks.FreshState();
            PlayerMoney.Money = -1;
            Assert.IsTrue(CloudSaveManager.Load());
            Assert.IsTrue(CloudSaveManager.LoadRoster());
            Assert.AreEqual(21, SceneNavigator.CurrentLevel);
            Assert.AreEqual(21, SceneNavigator.HighestLevel);
            Assert.AreEqual(21, SceneNavigator.CampaignStep);
            for (int i = 0; i < 30; i++)
                Assert.AreEqual(i < 20 ? 2 : 0, SceneNavigator.BestMission[i], "level " + (i + 1));
            Assert.AreEqual(PlayerMoney.KeptMoney + DeleteSaveScreen.StarterMoney, PlayerMoney.Get());
            Assert.AreEqual(CampaignProgress.KeptPoints + DeleteSaveScreen.StarterPoints, CampaignProgress.GetPoints());
            foreach (ItemType type in new[] { ItemType.Training1, ItemType.Training2, ItemType.Training3,
                                              ItemType.Training4 })
                Assert.AreEqual(1, PlayerPurchasedStuff.GetCount(type), type.ToString());
            Assert.AreEqual(0, SoldierStorage.Reserve.Count + SoldierStorage.Fallen.Count, "the roster reset");
        }
    }
}
