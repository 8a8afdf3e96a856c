// The inventory: registration, adding and removing, the special-unit, training and offer rules,
// bonuses, the clear and forfeit families and the analytics events they send.
using System.Collections.Generic;
using System.Linq;
using NUnit.Framework;
using ItemType = PlayerPurchasedStuff.ItemType;
using ItemClass = PlayerPurchasedStuff.ItemClass;
using KorvaTestHost;

namespace GameDataTests
{
    [TestFixture]
    public class PlayerPurchasedStuffTests
    {
        [SetUp]
        [TearDown]
        public void FreshData()
        {
            GameDataState.Fresh();
        }

        static void Hold(params ItemType[] types)
        {
            foreach (ItemType type in types)
                PlayerPurchasedStuff.AddOne(type);
        }

        // The recorded events as "name item [flag]".
        static List<string> Events()
        {
            return AnalyticsRecorder.events
                .Select(e => e.name + " " + string.Join(" ", e.parameters.Select(p => p.Key + "=" + p.Value).ToArray()))
                .ToList();
        }

        [Test]
        public void InitRegistersTheTwentyOneTypesOnceInTheirOrder()
        {
            int[] order = { 0, 1, 2, 3, 20, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 14, 17, 18, 19 };
            int[] classes = { 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 5, 5, 5, 5, 5, 5, 5, 6, 6 };
            Assert.AreEqual(order, PlayerPurchasedStuff.RegisteredTypes.Select(t => (int)t).ToArray());
            Assert.AreEqual(
                classes,
                PlayerPurchasedStuff.RegisteredTypes.Select(t => (int)PlayerPurchasedStuff.GetItemClass(t)).ToArray());
            Assert.AreEqual(21, PlayerPurchasedStuff.Counts.Count);
            foreach (ItemType type in PlayerPurchasedStuff.RegisteredTypes)
            {
                Assert.AreEqual(0, PlayerPurchasedStuff.GetCount(type));
                Assert.IsFalse(PlayerPurchasedStuff.Has(type));
                string name = PlayerPurchasedStuff.GetItemName(type);
                Assert.AreEqual(type.ToString(), name, "each item's name literal is its enumerator's text");
                Assert.AreEqual(type, PlayerPurchasedStuff.TypeByName(name));
                Assert.AreEqual(PlayerPurchasedStuff.GetItemClass(type) == ItemClass.SquadMember,
                                PlayerPurchasedStuff.IsSpecial(type));
            }
            Assert.AreEqual(0, PlayerPurchasedStuff.MinimumRank());
            Assert.IsTrue(PlayerPurchasedStuff.Registered);

            PlayerPurchasedStuff.Counts[ItemType.EquipmentA] = 3;
            PlayerPurchasedStuff.SpecialsHeld = 2;
            PlayerPurchasedStuff.Init();
            PlayerPurchasedStuff.Register(ItemType.EquipmentA, ItemClass.Doubler, "Other");
            Assert.AreEqual(3, PlayerPurchasedStuff.GetCount(ItemType.EquipmentA), "a second Init does nothing");
            Assert.AreEqual(2, PlayerPurchasedStuff.SpecialsHeld);
            Assert.AreEqual(ItemClass.Equipment, PlayerPurchasedStuff.GetItemClass(ItemType.EquipmentA));
            Assert.AreEqual(21, PlayerPurchasedStuff.RegisteredTypes.Count);
        }

        [Test]
        public void AddingAndRemovingCountsAndTheSquadMemberCounter()
        {
            PlayerPurchasedStuff.AddItems(ItemType.ExtraSoldier, 2);
            PlayerPurchasedStuff.AddItems(ItemType.ExtraSoldier, 1);
            Assert.AreEqual(3, PlayerPurchasedStuff.GetCount(ItemType.ExtraSoldier));
            Assert.AreEqual(2, PlayerPurchasedStuff.SpecialsHeld, "one per addition of a squad member");
            Assert.IsTrue(PlayerPurchasedStuff.IsSpecialHeld());
            PlayerPurchasedStuff.AddItems(ItemType.ExtraSoldier, -2);
            Assert.AreEqual(1, PlayerPurchasedStuff.GetCount(ItemType.ExtraSoldier));
            Assert.AreEqual(2, PlayerPurchasedStuff.SpecialsHeld, "a negative addition leaves it");
            PlayerPurchasedStuff.AddItems(ItemType.ExtraSoldier, -1);
            Assert.AreEqual(0, PlayerPurchasedStuff.GetCount(ItemType.ExtraSoldier));
            Assert.AreEqual(2, PlayerPurchasedStuff.SpecialsHeld);

            Hold(ItemType.SpecialUnitB);
            Assert.IsTrue(PlayerPurchasedStuff.RemoveOne(ItemType.SpecialUnitB));
            Assert.AreEqual(2, PlayerPurchasedStuff.SpecialsHeld);
            Assert.IsFalse(PlayerPurchasedStuff.RemoveOne(ItemType.SpecialUnitB), "none left");
            Assert.AreEqual(2, PlayerPurchasedStuff.SpecialsHeld);
            Hold(ItemType.EquipmentA);
            Assert.IsTrue(PlayerPurchasedStuff.RemoveOne(ItemType.EquipmentA));
            Assert.AreEqual(2, PlayerPurchasedStuff.SpecialsHeld, "other classes leave it");

            PlayerPurchasedStuff.AddItems((ItemType)42, 5);
            Assert.AreEqual(0, PlayerPurchasedStuff.GetCount((ItemType)42));
            Assert.IsFalse(PlayerPurchasedStuff.Has((ItemType)42));
            Assert.IsFalse(PlayerPurchasedStuff.Counts.ContainsKey((ItemType)42));
            Assert.IsFalse(PlayerPurchasedStuff.RemoveOne((ItemType)42));
            Assert.IsFalse(PlayerPurchasedStuff.HasByName(GameLiterals.EquipmentAItem));
            Hold(ItemType.EquipmentA);
            Assert.IsTrue(PlayerPurchasedStuff.HasByName(GameLiterals.EquipmentAItem));
        }

        [Test]
        public void SpecialUnitsUnlockAtTheirCampaignLevels()
        {
            // type, first level at which it is unlocked.
            int[,] thresholds = { { 2, 3 }, { 20, 7 }, { 3, 11 }, { 4, 16 }, { 1, 21 } };
            for (int i = 0; i < thresholds.GetLength(0); i++)
            {
                ItemType type = (ItemType)thresholds[i, 0];
                SceneNavigator.HighestLevel = thresholds[i, 1] - 1;
                Assert.IsFalse(PlayerPurchasedStuff.IsUnlocked(type), type + " below");
                Assert.IsFalse(PlayerPurchasedStuff.IsOffered(type));
                SceneNavigator.HighestLevel = thresholds[i, 1];
                Assert.IsTrue(PlayerPurchasedStuff.IsUnlocked(type), type + " at");
                Assert.IsTrue(PlayerPurchasedStuff.IsUnlocked(type.ToString()));
            }
            SceneNavigator.HighestLevel = 10;
            Assert.IsTrue(PlayerPurchasedStuff.IsUnlocked(ItemType.SpecialUnitE));
            Assert.IsFalse(PlayerPurchasedStuff.IsUnlocked(ItemType.SpecialUnitC));
            Assert.IsTrue(PlayerPurchasedStuff.IsUnlocked(ItemType.ExtraSoldier), "other types always");
            SceneNavigator.HighestLevel = 1;
            Assert.IsTrue(PlayerPurchasedStuff.IsUnlocked(ItemType.Training7));
        }

        [Test]
        public void OneSquadMemberAtATimeAndTrainingInOrder()
        {
            SceneNavigator.HighestLevel = 30;
            Assert.IsTrue(PlayerPurchasedStuff.CanAddSpecial(ItemType.SpecialUnitB));
            Assert.IsTrue(PlayerPurchasedStuff.CanAdd(GameLiterals.SpecialUnitBItem));
            Hold(ItemType.SpecialUnitA);
            Assert.IsFalse(PlayerPurchasedStuff.CanAddSpecial(ItemType.SpecialUnitB), "another squad member is held");
            Assert.IsFalse(PlayerPurchasedStuff.CanAddSpecial(GameLiterals.SpecialUnitBItem));
            Assert.IsFalse(PlayerPurchasedStuff.CanAdd(ItemType.SpecialUnitB));
            Assert.IsTrue(PlayerPurchasedStuff.IsOffered(ItemType.SpecialUnitB), "offered while unlocked");
            Assert.IsTrue(PlayerPurchasedStuff.IsOffered(GameLiterals.SpecialUnitBItem));

            Assert.IsFalse(PlayerPurchasedStuff.CanAddTraining(ItemType.Training3));
            Assert.IsTrue(PlayerPurchasedStuff.CanAddTraining(ItemType.Training1));
            Hold(ItemType.Training1, ItemType.Training2);
            Assert.IsTrue(PlayerPurchasedStuff.CanAddTraining(ItemType.Training3));
            Assert.IsTrue(PlayerPurchasedStuff.CanAddTraining(GameLiterals.Training3Item));
            Assert.IsTrue(PlayerPurchasedStuff.IsOffered(ItemType.Training3));
            Assert.IsTrue(PlayerPurchasedStuff.CanAdd(ItemType.Training3));
            Hold(ItemType.Training3);
            Assert.IsFalse(PlayerPurchasedStuff.CanAddTraining(ItemType.Training3));
            Assert.IsFalse(PlayerPurchasedStuff.CanAddTraining(ItemType.Training1));
            Assert.IsFalse(PlayerPurchasedStuff.IsOffered(ItemType.Training3));

            Assert.IsTrue(PlayerPurchasedStuff.CanAdd(ItemType.RewardDoubler));
            Assert.IsTrue(PlayerPurchasedStuff.IsOffered(GameLiterals.EquipmentCItem));
            Hold(ItemType.RewardDoubler, ItemType.EquipmentC);
            Assert.IsFalse(PlayerPurchasedStuff.CanAdd(ItemType.RewardDoubler));
            Assert.IsFalse(PlayerPurchasedStuff.IsOffered(ItemType.EquipmentC));
            Assert.IsFalse(PlayerPurchasedStuff.CanAddTraining(ItemType.RewardDoubler),
                           "not held is the rule for other types");
        }

        [Test]
        public void MinimumRankAndEquipmentBonuses()
        {
            Hold(ItemType.Training2, ItemType.Training4);
            Assert.AreEqual(4, PlayerPurchasedStuff.MinimumRank());
            Hold(ItemType.Training7);
            Assert.AreEqual(7, PlayerPurchasedStuff.MinimumRank());

            Assert.AreEqual(new[] { 0f, 0f, 0f, 0f, 0f },
                            Enumerable.Range(1, 5).Select(k => PlayerPurchasedStuff.GetEquipmentBonus(k)).ToArray());
            Hold(ItemType.EquipmentD, ItemType.EquipmentE);
            Assert.AreEqual(0.5f, PlayerPurchasedStuff.GetEquipmentBonus(5));
            Hold(ItemType.EquipmentA, ItemType.EquipmentB, ItemType.EquipmentC);
            Assert.AreEqual(
                new[] { -0.25f, 0.25f, 0f, 0.25f, 0.5f, 0f, 0f },
                new[] { 1, 2, 3, 4, 5, 0, 6 }.Select(k => PlayerPurchasedStuff.GetEquipmentBonus(k)).ToArray());
        }

        [Test]
        public void TrainingRaisesTheRosterSetsTheBonusesAndRefillsTheLootBag()
        {
            SoldierStorage.Reserve.Add(GameDataState.Soldier(1, 500));
            SoldierStorage.Reserve.Add(GameDataState.Soldier(2, 15000));
            SoldierStorage.Fallen.Add(GameDataState.Soldier(3, 100, true));
            SoldierStorage.Roster = new[] { GameDataState.Soldier(4, 0) };
            Hold(ItemType.Training1, ItemType.Training2, ItemType.Training3);
            Assert.AreEqual(12000f, SoldierStorage.Reserve[0].experience);
            Assert.AreEqual(new object[] { 3, 0.6f, 48f },
                            new object[] { SoldierStorage.Reserve[0].burstSize, SoldierStorage.Reserve[0].shotInterval,
                                           SoldierStorage.Reserve[0].health });
            Assert.AreEqual(15000f, SoldierStorage.Reserve[1].experience);
            Assert.AreEqual(12000f, SoldierStorage.Roster[0].experience);
            Assert.AreEqual(100f, SoldierStorage.Fallen[0].experience, "the fallen stay as they were");
            Assert.AreEqual(0.1f, PlayerPurchasedStuff.GetUpgradeBonus(0));
            Assert.AreEqual(-0.05f, PlayerPurchasedStuff.GetUpgradeBonus(3));
            // 800 no-loot entries times 1 - 0.05 in single precision, truncated.
            Assert.AreEqual(760, LootTable.noLootCount);
            Assert.IsNotNull(LootTable.bag);

            PlayerPurchasedStuff.AddItems(ItemType.Training4, 0);
            Assert.AreEqual(0.1f, PlayerPurchasedStuff.GetUpgradeBonus(0), "a zero addition has no effect");
            Assert.IsFalse(GameCenterController.IsUnlocked(1));
            Hold(ItemType.Training4, ItemType.Training5, ItemType.Training6, ItemType.Training7);
            Assert.IsFalse(GameCenterController.IsUnlocked(1), "only in the training achievement level");
            Assert.AreEqual(680, LootTable.noLootCount);
            Assert.AreEqual(80000f, SoldierStorage.Reserve[1].experience);
        }

        [Test]
        public void TheLootBagHoldsItsKindsOnceEachPass()
        {
            LootTable.Refill();
            int[] drawn = new int[5];
            for (int i = 0; i < 900; i++)
                drawn[LootTable.NextKind()]++;
            Assert.AreEqual(new[] { 800, 20, 40, 20, 20 }, drawn);
        }

        [Test]
        public void ClearingKeepsWhatEachFamilyDoesNotName()
        {
            foreach (ItemType type in PlayerPurchasedStuff.RegisteredTypes.ToArray())
                PlayerPurchasedStuff.AddItems(type, 2);
            Assert.AreEqual(0.2f, PlayerPurchasedStuff.GetUpgradeBonus(0));
            PlayerPurchasedStuff.ClearSpecials();
            Assert.AreEqual(0, PlayerPurchasedStuff.SpecialsHeld);
            foreach (ItemType type in new[] { ItemType.SpecialUnitA, ItemType.SpecialUnitB, ItemType.SpecialUnitC,
                                              ItemType.SpecialUnitD, ItemType.ExtraSoldier, ItemType.SpecialUnitE })
                Assert.AreEqual(0, PlayerPurchasedStuff.GetCount(type));
            Assert.AreEqual(2, PlayerPurchasedStuff.GetCount(ItemType.EquipmentA));
            PlayerPurchasedStuff.ClearEquipment();
            for (int type = 6; type <= 10; type++)
                Assert.AreEqual(0, PlayerPurchasedStuff.GetCount((ItemType)type));
            Assert.AreEqual(2, PlayerPurchasedStuff.GetCount(ItemType.Training1));
            PlayerPurchasedStuff.ClearProgressItems();
            for (int type = 1; type <= 17; type++)
                Assert.AreEqual(0, PlayerPurchasedStuff.GetCount((ItemType)type), "type " + type);
            Assert.AreEqual(0, PlayerPurchasedStuff.GetCount(ItemType.SpecialUnitE));
            Assert.AreEqual(new[] { 2, 2, 2 }, new[] { PlayerPurchasedStuff.GetCount(ItemType.BaseItem),
                                                       PlayerPurchasedStuff.GetCount(ItemType.RewardDoubler),
                                                       PlayerPurchasedStuff.GetCount(ItemType.ExperienceDoubler) });
            Assert.AreEqual(0f, PlayerPurchasedStuff.GetUpgradeBonus(0),
                            "the training bonuses are those of no training");
            Assert.AreEqual(0f, PlayerPurchasedStuff.GetUpgradeBonus(1));
            CollectionAssert.IsEmpty(AnalyticsRecorder.events, "clearing reports nothing");
        }

        [Test]
        public void ForfeitingReportsEachHeldMissionItemLost()
        {
            Hold(ItemType.SpecialUnitE, ItemType.EquipmentB, ItemType.ExtraSoldier, ItemType.Training1,
                 ItemType.RewardDoubler);
            PlayerPurchasedStuff.AddItems(ItemType.EquipmentE, 3);
            PlayerPurchasedStuff.ForfeitMissionItems();
            string key = GameLiterals.ItemNameKey + "=";
            Assert.AreEqual(new[] {
                GameLiterals.ItemLostEvent + " " + key + GameLiterals.ExtraSoldierItem,
                GameLiterals.ItemLostEvent + " " + key + GameLiterals.SpecialUnitEItem,
                GameLiterals.ItemLostEvent + " " + key + GameLiterals.EquipmentBItem,
                GameLiterals.ItemLostEvent + " " + key + GameLiterals.EquipmentEItem,
            }, Events());
            Assert.IsTrue(AnalyticsRecorder.events.All(e => !e.timed));
            Assert.AreEqual(0, PlayerPurchasedStuff.GetCount(ItemType.EquipmentE));
            Assert.AreEqual(0, PlayerPurchasedStuff.SpecialsHeld);
            Assert.AreEqual(1, PlayerPurchasedStuff.GetCount(ItemType.Training1));
            Assert.AreEqual(1, PlayerPurchasedStuff.GetCount(ItemType.RewardDoubler));
        }

        [Test]
        public void AdditionsAreReportedByKindInBothForms()
        {
            PlayerPurchasedStuff.ReportAddition(ItemType.Training5);
            PlayerPurchasedStuff.ReportAddition(ItemType.EquipmentA);
            PlayerPurchasedStuff.ReportAddition(ItemType.Training2, 7);
            PlayerPurchasedStuff.ReportAddition(ItemType.RewardDoubler, 7);
            string key = GameLiterals.ItemNameKey + "=";
            Assert.AreEqual(
                new[] {
                    GameLiterals.TrainingAddedEvent + " " + key + GameLiterals.Training5Item,
                    GameLiterals.ItemAddedEvent + " " + key + GameLiterals.EquipmentAItem,
                    GameLiterals.TrainingBoughtEvent + " " + key + GameLiterals.Training2Item,
                    GameLiterals.ItemBoughtEvent + " " + key + GameLiterals.RewardDoublerItem + " " +
                        GameLiterals.ItemFlagKey + "=7",
                },
                Events());
            // As the analytics service received it: the parameters decoded from the one text.
            Assert.AreEqual("{\"kind\":\"event\",\"name\":\"" + GameLiterals.ItemBoughtEvent +
                                "\",\"parameters\":[[\"" + GameLiterals.ItemNameKey + "\",\"" +
                                GameLiterals.RewardDoublerItem + "\"],[\"" + GameLiterals.ItemFlagKey +
                                "\",\"7\"]],\"timed\":false}",
                            AnalyticsRecorder.ReceivedText(AnalyticsRecorder.Received().Count - 1));
        }
    }
}
