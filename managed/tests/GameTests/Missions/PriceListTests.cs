// The money and campaign-point price tables and their purchases, with the analytics events read
// back from the recording layer.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using NUnit.Framework;
using KorvaTestHost;

namespace GameTests.Missions
{
    [TestFixture]
    public class PriceListTests
    {
        [SetUp]
        public void Build()
        {
            PlayerPurchasedStuff.Init();
            ItemPriceList.Build();
            PointCostList.Build();
            AnalyticsRecorder.Clear();
            SceneNavigator.CurrentLevel = 1;
        }

        static string Name(PlayerPurchasedStuff.ItemType type)
        {
            return PlayerPurchasedStuff.GetItemName(type);
        }

        static string Name(int type)
        {
            return Name((PlayerPurchasedStuff.ItemType)type);
        }

        [Test]
        public void TheTablesHoldTheirEntriesInOrder()
        {
            var money = new[] {
                new { name = Name(6), price = 5000 },
                new { name = Name(7), price = 3000 },
                new { name = Name(8), price = 6000 },
                new { name = Name(9), price = 3000 },
                new { name = Name(10), price = 6000 },
                new { name = GameLiterals.FurtherItem1, price = 100000 },
                new { name = GameLiterals.FurtherItem2, price = 150000 },
                new { name = GameLiterals.FurtherItem3, price = 200000 },
                new { name = GameLiterals.FurtherItem4, price = 100000 },
                new { name = GameLiterals.FurtherItem5, price = 200000 },
                new { name = Name(4), price = 30000 },
                new { name = Name(2), price = 15000 },
                new { name = Name(3), price = 25000 },
                new { name = Name(1), price = 40000 },
                new { name = GameLiterals.Support4Item, price = 15000 },
                new { name = Name(5), price = 20000 },
                new { name = Name(20), price = 20000 },
                new { name = GameLiterals.FurtherItem6, price = 15000 },
                new { name = GameLiterals.Support0Item, price = 10000 },
                new { name = GameLiterals.Support2Item, price = 5000 },
                new { name = GameLiterals.Support1Item, price = 8000 },
                new { name = GameLiterals.Support3Item, price = 12000 },
                new { name = GameLiterals.Support5Item, price = 2500 },
            };
            CollectionAssert.AreEqual(money.Select(e => e.name).ToArray(), ItemPriceList.Names().ToArray());
            foreach (var e in money)
                Assert.AreEqual(e.price, ItemPriceList.GetPrice(e.name), e.name);

            int[] costs = { 3, 4, 5, 6, 7, 10, 15 };
            CollectionAssert.AreEqual(Enumerable.Range(11, 7).Select(t => Name(t)).ToArray(),
                                      PointCostList.Names().ToArray());
            for (int i = 0; i < costs.Length; i++)
                Assert.AreEqual(costs[i], PointCostList.GetCost(Name(11 + i)));

            foreach (int type in new[] { 0, 18, 19 })
            {
                Assert.AreEqual(-1, ItemPriceList.GetPrice(Name(type)), "type " + type);
                Assert.AreEqual(-1, PointCostList.GetCost(Name(type)), "type " + type);
            }
            Assert.AreEqual(-1, ItemPriceList.GetPrice(null));
            ItemPriceList.Build();
            Assert.AreEqual(23, ItemPriceList.Names().Count(), "a second build replaces the table");
        }

        [Test]
        public void PurchasesPayExactlyThePriceAndRefundsOnlyPositivePrices()
        {
            string item = Name(6);
            PlayerMoney.Money = 4999;
            Assert.IsFalse(ItemPriceList.CanAfford(item));
            Assert.IsFalse(ItemPriceList.Buy(item, false));
            Assert.AreEqual(4999, PlayerMoney.Money);
            PlayerMoney.Money = 5000;
            Assert.IsTrue(ItemPriceList.CanAfford(item));
            Assert.IsTrue(ItemPriceList.Buy(item, true));
            Assert.AreEqual(0, PlayerMoney.Money, "exactly the price leaves nothing");
            Assert.AreEqual(0, AnalyticsRecorder.events.Count, "a silent purchase sends nothing");

            Assert.IsFalse(ItemPriceList.Buy(Name(18), false), "no price, no purchase");
            ItemPriceList.Refund(Name(18));
            ItemPriceList.Refund("");
            Assert.AreEqual(0, PlayerMoney.Money);
            ItemPriceList.Refund(item);
            Assert.AreEqual(5000, PlayerMoney.Money);
            Assert.AreEqual(0, AnalyticsRecorder.events.Count);

            CampaignProgress.Points = 3;
            Assert.IsFalse(PointCostList.CanAfford(Name(12)));
            Assert.IsTrue(PointCostList.Buy(Name(11)));
            Assert.AreEqual(0, CampaignProgress.Points);
            Assert.IsFalse(PointCostList.Buy(Name(11)));
            Assert.AreEqual(1, AnalyticsRecorder.events.Count, "only the successful purchase");
        }

        static string Parameters(AnalyticsRecorder.RecordedEvent e)
        {
            return string.Join(";", e.parameters.Select(p => p.Key + "=" + p.Value).ToArray());
        }

        [Test]
        public void AMoneyPurchaseNamesItsItemLevelAndBand()
        {
            string item = Name(7);
            var cases = new[] {
                new { level = 1, band = GameLiterals.PurchaseBand1Key },
                new { level = 5, band = GameLiterals.PurchaseBand1Key },
                new { level = 7, band = GameLiterals.PurchaseBand2Key },
                new { level = 15, band = GameLiterals.PurchaseBand3Key },
                new { level = 16, band = GameLiterals.PurchaseBand4Key },
                new { level = 25, band = GameLiterals.PurchaseBand5Key },
                new { level = 26, band = GameLiterals.PurchaseBand6Key },
                new { level = 30, band = GameLiterals.PurchaseBand6Key },
                new { level = 0, band = (string)null },
                new { level = 31, band = (string)null },
            };
            foreach (var c in cases)
            {
                AnalyticsRecorder.Clear();
                SceneNavigator.CurrentLevel = c.level;
                PlayerMoney.Money = 3000;
                Assert.IsTrue(ItemPriceList.Buy(item, false));
                Assert.AreEqual(1, AnalyticsRecorder.events.Count);
                AnalyticsRecorder.RecordedEvent e = AnalyticsRecorder.events[0];
                Assert.AreEqual(GameLiterals.MoneyPurchaseEvent, e.name);
                Assert.IsFalse(e.timed);
                string expected = GameLiterals.PurchaseItemKey + "=" + item + ";" + GameLiterals.PurchaseLevelKey +
                                  "=" + GameLiterals.LevelLabelPrefix + c.level +
                                  (c.band != null ? ";" + c.band + "=" + item : "");
                Assert.AreEqual(expected, Parameters(e), "level " + c.level);
            }
        }

        [Test]
        public void APointsPurchaseNamesItsItemAndLevelWithoutBand()
        {
            SceneNavigator.CurrentLevel = 7;
            CampaignProgress.Points = 20;
            string item = Name(17);
            Assert.IsTrue(PointCostList.Buy(item));
            Assert.AreEqual(5, CampaignProgress.Points);
            AnalyticsRecorder.RecordedEvent e = AnalyticsRecorder.events.Single();
            Assert.AreEqual(GameLiterals.PointsPurchaseEvent, e.name);
            Assert.AreEqual(GameLiterals.PointsItemKey + "=" + item + ";" + item + "=" + GameLiterals.LevelLabelPrefix +
                                "7",
                            Parameters(e));
        }
    }
}
