// The generated item shop scene: nothing while the mission overlay is open; the money and points
// labels; a press buys only what is available and affordable, paying with money (its analytics
// event in the journal) or campaign points; the training chain and the specialist rule.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using ItemType = PlayerPurchasedStuff.ItemType;

namespace GameTests.ImmediateScreens
{
    [TestFixture]
    public class ShopTests
    {
        GuiMenuScreen shop;

        [SetUp]
        public void Fresh()
        {
            ScreenClicks.FreshState();
            ScreenClicks.ResetJournal();
            ScreenClicks.Open(GameLiterals.ItemShopSceneName);
            shop = Object.FindObjectOfType(typeof(GuiMenuScreen)) as GuiMenuScreen;
            Assert.IsNotNull(shop);
        }

        static Rect RectOf(ItemType type)
        {
            GuiMenuScreen.Entry entry = GuiMenuScreen.Entries.First(e => e.type == type);
            return ScreenClicks.Fraction(entry.x, entry.y, 0.3f, 0.1f);
        }

        static void Press(ItemType type)
        {
            ScreenClicks.Click(ScreenClicks.Centre(RectOf(type)));
        }

        string Label(string name)
        {
            return EngineHost.TextOf(shop.transform.Find(name).GetComponent<GUIText>());
        }

        [Test]
        public void FourteenEntriesInThreeColumns()
        {
            CollectionAssert.AreEqual(new[] { 4, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16 },
                                      GuiMenuScreen.Entries.Select(e => (int)e.type).ToArray());
            Assert.AreEqual(0.675f, RectOf(ItemType.Training6).x / Screen.width, 1e-4f);
            Assert.AreEqual(0.65f, RectOf(ItemType.Training6).y / Screen.height, 1e-4f);
            Assert.AreEqual(0.5f, RectOf(ItemType.ExtraSoldier).y / Screen.height, 1e-4f);
        }

        [Test]
        public void WithTheOverlayOpenNothingIsShownNorBought()
        {
            PlayerMoney.Money = 1000000;
            EngineHost.StepFrames(1);
            StringAssert.StartsWith(GameLiterals.ShopMoneyText + "1000000", Label(GameLiterals.ShopMoneyLabelName));
            Assert.AreEqual(GameLiterals.ShopPointsText + "0", Label(GameLiterals.ShopPointsLabelName));
            SceneNavigator.OverlayShown = true;
            Press(ItemType.EquipmentA);
            EngineHost.StepFrames(1);
            Assert.AreEqual("", Label(GameLiterals.ShopMoneyLabelName));
            Assert.AreEqual("", Label(GameLiterals.ShopPointsLabelName));
            Assert.IsFalse(PlayerPurchasedStuff.Has(ItemType.EquipmentA));
            Assert.AreEqual(1000000, PlayerMoney.Get());
        }

        [Test]
        public void MoneyEntriesBuyOnceWhenAffordable()
        {
            int price = ItemPriceList.GetPrice(GameLiterals.EquipmentAItem);
            PlayerMoney.Money = price - 1;
            Press(ItemType.EquipmentA);
            Assert.IsFalse(PlayerPurchasedStuff.Has(ItemType.EquipmentA), "unaffordable");
            Assert.AreEqual(price - 1, PlayerMoney.Get());

            PlayerMoney.Money = price * 2;
            ScreenClicks.Click(ScreenClicks.JustOutside(RectOf(ItemType.EquipmentA)));
            Assert.IsFalse(PlayerPurchasedStuff.Has(ItemType.EquipmentA), "a press beside the entry");
            Press(ItemType.EquipmentA);
            Assert.AreEqual(1, PlayerPurchasedStuff.GetCount(ItemType.EquipmentA));
            Assert.AreEqual(price, PlayerMoney.Get());
            CollectionAssert.Contains(ScreenClicks.Journal(), "_flurryLogEventWithParameters", "the purchase event");
            Assert.AreEqual(GameLiterals.ShopUnavailableCaption,
                            GuiMenuScreen.CaptionOf(GuiMenuScreen.Entries.First(e => e.type == ItemType.EquipmentA)));
            Press(ItemType.EquipmentA);
            Assert.AreEqual(1, PlayerPurchasedStuff.GetCount(ItemType.EquipmentA), "owned: no second");
            Assert.AreEqual(price, PlayerMoney.Get());
        }

        [Test]
        public void TrainingComesInOrderAndNeedsTheLevelBelow()
        {
            CampaignProgress.Points = 100;
            GuiMenuScreen.Entry second = GuiMenuScreen.Entries.First(e => e.type == ItemType.Training2);
            Assert.AreEqual(GameLiterals.ShopLockedCaption, GuiMenuScreen.CaptionOf(second));
            Press(ItemType.Training2);
            Assert.IsFalse(PlayerPurchasedStuff.Has(ItemType.Training2), "locked");
            Press(ItemType.Training1);
            Assert.IsTrue(PlayerPurchasedStuff.Has(ItemType.Training1));
            Assert.AreEqual(100 - PointCostList.GetCost(GameLiterals.Training1Item), CampaignProgress.GetPoints());
            StringAssert.EndsWith(GameLiterals.ShopPointsSuffix, GuiMenuScreen.CaptionOf(second),
                                  "available in the next pass");
            Press(ItemType.Training2);
            Press(ItemType.Training3);
            Assert.IsTrue(PlayerPurchasedStuff.Has(ItemType.Training3));
            Press(ItemType.Training5);
            Assert.IsFalse(PlayerPurchasedStuff.Has(ItemType.Training5), "the level below has no entry here");
            PlayerPurchasedStuff.AddOne(ItemType.Training4);
            Press(ItemType.Training5);
            Assert.IsTrue(PlayerPurchasedStuff.Has(ItemType.Training5));
        }

        [Test]
        public void ASpecialistIsNotBoughtWhileOneIsHeld()
        {
            SceneNavigator.HighestLevel = 30;
            PlayerMoney.Money = 1000000;
            PlayerPurchasedStuff.AddOne(ItemType.SpecialUnitB);
            Press(ItemType.SpecialUnitD);
            Assert.IsFalse(PlayerPurchasedStuff.Has(ItemType.SpecialUnitD));
            Assert.AreEqual(1000000, PlayerMoney.Get());
            PlayerPurchasedStuff.RemoveOne(ItemType.SpecialUnitB);
            Press(ItemType.SpecialUnitD);
            Assert.IsTrue(PlayerPurchasedStuff.Has(ItemType.SpecialUnitD));
        }

        [Test]
        public void ZLastTheOtherSceneAndBack()
        {
            float w = Screen.width, h = Screen.height;
            ScreenClicks.Click(ScreenClicks.Centre(new Rect(0.2f * w, 0.8f * h, 0.15f * w, 0.1f * h)));
            Assert.AreEqual(GameLiterals.BarracksSceneName, ScreenClicks.SceneAfter(GameLiterals.ItemShopSceneName));
            Assert.AreEqual(GameLiterals.ItemShopSceneName, SceneNavigator.SceneHistory.Peek());
            ScreenClicks.Open(GameLiterals.ItemShopSceneName);
            SceneNavigator.ClearHistory();
            SceneNavigator.RememberScene(GameLiterals.MenuSceneName);
            ScreenClicks.Click(ScreenClicks.Centre(ScreenClicks.Exit(0.2f)));
            Assert.AreEqual(GameLiterals.MenuSceneName, ScreenClicks.SceneAfter(GameLiterals.ItemShopSceneName));
        }
    }
}
