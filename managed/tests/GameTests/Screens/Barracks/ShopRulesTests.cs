// The barracks' rules that need no scene: the preselected mission variant, the item shop's text
// keys and icon names, the line-up's slots and the highlighted description, and what the
// inventory's shop services pay and refund.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Barracks
{
    [TestFixture]
    public class ShopRulesTests
    {
        [SetUp]
        public void FreshState()
        {
            BarracksState.Fresh();
        }

        // level, remembered, replay, best of the previous level, best of this level -> variant
        [TestCase(1, -1, false, 0, 0, 0)]
        [TestCase(1, 2, false, 0, 0, 2)]
        [TestCase(5, -1, false, 3, 0, 2)]
        [TestCase(5, -1, false, 1, 0, 0)]
        [TestCase(5, -1, false, 0, 0, 0)]  // a previous best of 0 would start "mission 0"
        [TestCase(5, 1, false, 3, 0, 1)]
        [TestCase(5, 1, true, 0, 3, 2)]    // a replay ignores the remembered variant
        [TestCase(5, -1, true, 0, 2, 1)]
        [TestCase(5, -1, true, 0, 1, 0)]
        [TestCase(5, -1, true, 0, 0, 0)]
        [TestCase(1, -1, true, 0, 3, 2)]
        public void TheVariantIsPreselectedFromTheProgress(int level, int remembered, bool replay, int previousBest,
                                                          int best, int expected)
        {
            int[] bests = new int[SceneNavigator.LevelCount];
            if (level >= 2) bests[level - 2] = previousBest;
            bests[level - 1] = best;
            Assert.AreEqual(expected, BarracksPanelSwitch.Preselect(level, remembered, replay, bests));
        }

        [TestCase("MedKit2", true, "item_title_Med_kit_2")]
        [TestCase("MedKit2", false, "item_description_Med_kit_2")]
        [TestCase("EquipmentA", true, "item_title_Equipment_a")]
        [TestCase("x", true, "item_title_x")]
        [TestCase("AB", true, "item_title_A_b")]
        [TestCase("", true, "")]
        public void ItemKeysSplitTheNameIntoWords(string name, bool title, string key)
        {
            Assert.AreEqual(key, InventoryPanel.LocalizationKey(name, title));
        }

        [TestCase("Icon_MedKit (Instance)", true, "MedKit")]
        [TestCase("Icon_MedKit (Instance)", false, "Icon_MedKit")]
        [TestCase("MedKit Icon_", true, "MedKit ")]
        [TestCase("(Instance)", true, "(Instance)")]
        [TestCase("A(b)", true, "A(b)")]
        [TestCase("AB(c)", true, "A")]
        [TestCase("Plain", true, "Plain")]
        public void IconNamesLoseTheMarkerAndTheInstanceSuffix(string material, bool removeMarker, string name)
        {
            Assert.AreEqual(name, InventoryPanel.IconItemName(material, removeMarker));
        }

        [Test]
        public void TheLineUpIsCentredThirtyApart()
        {
            Assert.AreEqual(new[] { -45f, -15f, 15f, 45f }, new[] { SquadLineUp.SlotX(0, 4), SquadLineUp.SlotX(1, 4),
                                                                    SquadLineUp.SlotX(2, 4), SquadLineUp.SlotX(3, 4) });
            Assert.AreEqual(0f, SquadLineUp.SlotX(0, 1));
            Assert.AreEqual(-15f, SquadLineUp.SlotX(0, 2));
        }

        [Test]
        public void TheDescriptionsLastLineIsHighlighted()
        {
            // Without a text table (the plain run) every key reads as the empty text.
            string highlighted =
                "[#FFD200]" + LocalizedText.Get("briefing_highlight") + "\n" + LocalizedText.Get("level_3_goal");
            Assert.AreEqual("First line\n" + highlighted,
                            BarracksScreen.HighlightedDescription("First line\nlevel_3_goal"));
            Assert.AreEqual(highlighted, BarracksScreen.HighlightedDescription("level_3_goal"));
            Assert.AreEqual("", BarracksScreen.HighlightedDescription(""));
        }

        [Test]
        public void MoneyAndTrainingItemsArePaidFromTheirOwnAccounts()
        {
            PlayerMoney.Money = 5000;
            CampaignProgress.Points = 3;
            Assert.IsTrue(PlayerPurchasedStuff.IsMoneyItem(PlayerPurchasedStuff.ItemType.EquipmentA));
            Assert.IsFalse(PlayerPurchasedStuff.IsMoneyItem(PlayerPurchasedStuff.ItemType.Training1));
            Assert.IsTrue(PlayerPurchasedStuff.CanAfford(PlayerPurchasedStuff.ItemType.EquipmentA));
            Assert.IsFalse(PlayerPurchasedStuff.CanAfford(PlayerPurchasedStuff.ItemType.EquipmentC));
            Assert.IsTrue(PlayerPurchasedStuff.CanAfford(PlayerPurchasedStuff.ItemType.Training1));
            Assert.IsFalse(PlayerPurchasedStuff.CanAfford(PlayerPurchasedStuff.ItemType.Training2));
            Assert.IsFalse(PlayerPurchasedStuff.Buy(PlayerPurchasedStuff.ItemType.EquipmentC, false));
            Assert.AreEqual(5000, PlayerMoney.Money, "a refused purchase spends nothing");
            Assert.IsTrue(PlayerPurchasedStuff.Buy(PlayerPurchasedStuff.ItemType.EquipmentA, false));
            Assert.IsTrue(PlayerPurchasedStuff.Buy(PlayerPurchasedStuff.ItemType.Training1, false));
            Assert.AreEqual(0, PlayerMoney.Money);
            Assert.AreEqual(0, CampaignProgress.Points);
            Assert.AreEqual(new[] { GameLiterals.MoneyPurchaseEvent, GameLiterals.PointsPurchaseEvent },
                            AnalyticsRecorder.events.ConvertAll(e => e.name).ToArray());
        }

        [Test]
        public void TheRefundPaysOnePricePerHeldMissionItemType()
        {
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.EquipmentA] = 2;
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.SpecialUnitB] = 1;
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.Training1] = 1;
            PlayerPurchasedStuff.RefundAll();
            Assert.AreEqual(5000 + 15000, PlayerMoney.Money);
            Assert.AreEqual(0, PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.EquipmentA));
            Assert.AreEqual(0, PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.SpecialUnitB));
            Assert.AreEqual(1, PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.Training1),
                            "training stays");
        }

        [Test]
        public void TheLevelTableHoldsTheDefaultSquadSizes()
        {
            LevelTable.Fill();
            Assert.AreEqual(30, LevelTable.LevelCount);
            Assert.AreEqual(new[] { 2, 2, 3, 1, 3 },
                            new[] { LevelTable.SquadSizes[0], LevelTable.SquadSizes[1], LevelTable.SquadSizes[2],
                                    LevelTable.SquadSizes[3], LevelTable.SquadSizes[4] });
            Assert.AreEqual(3, LevelTable.SquadSizes[29]);
        }
    }
}
