// The levels recognised by their scene names, on the bundle's generated levels of those names:
// the separate money and points account, and the training level whose last training item earns
// an achievement. Each test puts the ordinary level back.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using ItemType = PlayerPurchasedStuff.ItemType;

namespace GameDataTests
{
    [TestFixture]
    public class NamedLevelTests
    {
        const string kOrdinaryLevel = "Level0";

        [SetUp]
        public void FreshData()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the named levels are the bundle's");
            GameDataState.Fresh();
        }

        [TearDown]
        public void BackToTheOrdinaryLevel()
        {
            if (EngineHost.hasBundle) Assert.IsTrue(EngineHost.LoadLevel(kOrdinaryLevel));
            GameDataState.Fresh();
        }

        [Test]
        public void TheSeparateAccountLevelKeepsItsOwnMoneyAndPoints()
        {
            PlayerMoney.Money = 1000;
            PlayerMoney.LifetimeMoney = 5000;
            CampaignProgress.Points = 40;
            Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.SeparateAccountSceneName));
            Assert.AreEqual(GameLiterals.SeparateAccountSceneName, Application.loadedLevelName);
            Assert.IsTrue(PlayerMoney.InSeparateAccountLevel());
            Assert.AreEqual(0, PlayerMoney.Get());
            PlayerMoney.Add(500);
            PlayerMoney.Spend(200);
            Assert.AreEqual(300, PlayerMoney.SeparateMoney);
            Assert.AreEqual(300, PlayerMoney.Get());
            Assert.AreEqual(1000, PlayerMoney.Money);
            Assert.AreEqual(5000L, PlayerMoney.LifetimeMoney);
            CampaignProgress.AddPoints(7);
            Assert.AreEqual(7, CampaignProgress.GetPoints());
            Assert.AreEqual(40, CampaignProgress.Points);
            PlayerMoney.SeparateMoney = 0;
            CampaignProgress.SeparatePoints = 0;
            Assert.AreEqual(0, PlayerMoney.Get(), "cleared counters until the level is left");
            Assert.AreEqual(0, CampaignProgress.GetPoints());

            PlayerMoney.Money = 250000;
            PlayerMoney.Add(1);
            Assert.IsTrue(GameCenterController.IsUnlocked(12), "the main money is tested after every addition");

            Assert.IsTrue(EngineHost.LoadLevel(kOrdinaryLevel));
            Assert.AreEqual(250000, PlayerMoney.Get());
            Assert.AreEqual(40, CampaignProgress.GetPoints());
        }

        [Test]
        public void TheLastTrainingLevelEarnsItsAchievementInTheTrainingLevel()
        {
            Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.TrainingAchievementSceneName));
            Assert.AreEqual(GameLiterals.TrainingAchievementSceneName, Application.loadedLevelName);
            PlayerPurchasedStuff.AddOne(ItemType.Training6);
            Assert.IsFalse(GameCenterController.IsUnlocked(1));
            PlayerPurchasedStuff.AddOne(ItemType.Training7);
            Assert.IsTrue(GameCenterController.IsUnlocked(1));
            Assert.IsFalse(PlayerMoney.InSeparateAccountLevel());
        }
    }
}
