// The shared state as a fresh process holds it, before any test changes it (this fixture runs
// first: the fixtures run in name order).
using KorvaEngine;
using NUnit.Framework;
using KorvaTestHost;

namespace GameTests.Missions
{
    [TestFixture]
    public class AInitialStateTests
    {
        [Test]
        public void EveryFieldStartsAtItsInitialValue()
        {
            Assert.AreEqual(1, SceneNavigator.CurrentLevel);
            Assert.AreEqual(1, SceneNavigator.HighestLevel);
            Assert.AreEqual(1, SceneNavigator.CampaignStep);
            Assert.AreEqual(0, SceneNavigator.AttemptCount);
            Assert.AreEqual(-1, SceneNavigator.SelectedMissionIndex, "none, not the first mission");
            Assert.AreEqual(new int[30], SceneNavigator.BestMission);
            Assert.AreEqual(new bool[3], SceneNavigator.StorySeen);
            Assert.AreEqual(0, SceneNavigator.SceneHistory.Count);
            Assert.IsFalse(SceneNavigator.ReplayMode || SceneNavigator.TutorialActive ||
                           SceneNavigator.TutorialCompleted || SceneNavigator.ExternalLinkOpened ||
                           SceneNavigator.OverlayShown || SceneNavigator.AnalyticsStarted ||
                           SceneNavigator.SyncFromStartScreen || SceneNavigator.BarracksReplayFlag);
            Assert.AreEqual(0, SceneNavigator.LevelPage + SceneNavigator.BarracksPanelIndex);

            Assert.AreEqual(GameLiterals.DefaultRewardCode, SessionOptions.RewardCode);
            Assert.IsFalse(SessionOptions.RewardRegistered || SessionOptions.FriendCodeRedeemed ||
                           SessionOptions.OwnCodeBonusReceived || SessionOptions.PendingRewardBonus);

            Assert.AreEqual(1, LevelStats.DirectStart);
            Assert.AreEqual(0, PendingLevel.Index);
        }

        [Test]
        public void PriceListsAnswerNothingBeforeTheyAreBuilt()
        {
            PlayerMoney.Money = 1000000;
            CampaignProgress.Points = 100;
            Assert.AreEqual(-1, ItemPriceList.GetPrice(GameLiterals.EquipmentAItem));
            Assert.IsFalse(ItemPriceList.CanAfford(GameLiterals.EquipmentAItem));
            Assert.IsFalse(ItemPriceList.Buy(GameLiterals.EquipmentAItem, false));
            Assert.AreEqual(-1, PointCostList.GetCost(GameLiterals.Training1Item));
            Assert.IsFalse(PointCostList.CanAfford(GameLiterals.Training1Item));
            Assert.IsFalse(PointCostList.Buy(GameLiterals.Training1Item));
            ItemPriceList.Refund(GameLiterals.EquipmentAItem);
            Assert.AreEqual(1000000, PlayerMoney.Money);
            Assert.AreEqual(100, CampaignProgress.Points);
            Assert.AreEqual(0, AnalyticsRecorder.events.Count);
        }
    }
}
