// The barracks shop's item list on the generated scene: the tabs fill it with their category's
// rows of two slots (prices, costs, owned and unavailable marks), the icons select their item in
// the shop and light alone, the category rows show their heading, and the money band report when
// the barracks opens. Presses go through the sprite toolkit's buttons from injected touches.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Barracks
{
    [TestFixture]
    public class ShopListTests
    {
        MenuTouchButton menu;
        UIItemList list;
        InventoryPanel shop;

        [SetUp]
        public void FreshState()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the barracks scene is in the bundle run");
            BarracksState.Fresh();
            NoticeFlags.IntroShown = true;
            EngineHost.SetTimeScale(1);
        }

        // Opens the barracks with the shop group in view.
        void Open()
        {
            Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.BarracksSceneName));
            EngineHost.StepFrames(3);
            GameObject group = GameObject.Find(GameLiterals.ShopGroupName);
            menu = group.GetComponent<MenuTouchButton>();
            list = group.GetComponent<UIItemList>();
            shop = GameObject.Find(GameLiterals.ShopObjectName).GetComponent<InventoryPanel>();
            (Object.FindObjectOfType(typeof(BarracksScreen)) as BarracksScreen).ShowShop();
            EngineHost.StepFrames(2);
        }

        static void Tap(Transform target)
        {
            Vector3 at = Camera.main.WorldToScreenPoint(target.position);
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(at.x, at.y), 1);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(at.x, at.y), 1);
            EngineHost.StepFrames(2);
        }

        Transform[] Rows()
        {
            return Enumerable.Range(0, list.Count).Select(i => ((Component)list.GetItem(i)).transform).ToArray();
        }

        Transform[] Slots()
        {
            List<Transform> slots = new List<Transform>();
            foreach (Transform row in Rows())
                foreach (string side in new[] { GameLiterals.ShopLeftSlotName, GameLiterals.ShopRightSlotName })
                    if (row.Find(side) != null) slots.Add(row.Find(side));
            return slots.ToArray();
        }

        static string Text(Transform slot, string child)
        {
            return slot.Find(child).GetComponent<SpriteText>().Text;
        }

        static BriefingStoreButton Entry(Transform slot)
        {
            return slot.Find(GameLiterals.ShopButtonChildName).GetComponent<BriefingStoreButton>();
        }

        static UIPushButton.ButtonState State(Transform slot)
        {
            return slot.GetComponent<UIPushButton>().ControlState;
        }

        [Test]
        public void TheTabsFillTheListWithTheirCategoryInRowsOfTwo()
        {
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.Training1] = 1;
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.EquipmentC] = 1;
            Open();
            Assert.AreEqual(0, menu.Mode);
            Assert.AreEqual(3, list.Count, "five equipment items");
            Assert.AreEqual(new[] { "EquipmentB", "EquipmentC", "EquipmentD", "EquipmentE", "EquipmentA" },
                            Slots().Select(s => s.renderer.sharedMaterial.name).ToArray());
            Transform equipmentC = Slots()[1];
            Assert.AreEqual(Vector3.one, equipmentC.Find(GameLiterals.ShopOwnedMarkerName).localScale, "owned");
            Assert.AreEqual(Vector3.zero, equipmentC.Find(GameLiterals.IconUnavailableChildName).localScale,
                            "an owned item keeps the prefab's unavailable mark");
            Assert.AreEqual(GameLiterals.ItemIconTag, equipmentC.Find(GameLiterals.ShopOwnedMarkerName).gameObject.tag);
            Transform equipmentA = Slots()[4];
            Assert.AreEqual("5,000", Text(equipmentA, GameLiterals.ShopPriceTextName), "the grouped money price");
            Assert.AreEqual("", Text(equipmentA, GameLiterals.ShopSecondTextName));

            Transform trainingTab = GameObject.Find("Training Tab Button").transform;
            shop.PulseTraining = true;
            Tap(trainingTab);
            Assert.AreEqual(2, menu.Mode);
            Assert.IsFalse(shop.PulseTraining);
            Assert.AreEqual(new Color(1, 1, 1, 0),
                            shop.TrainingTab.renderer.material.GetColor(GameLiterals.TintProperty));
            Transform[] rows = Rows();
            Assert.AreEqual(4, rows.Length, "seven items: four rows");
            Assert.AreEqual(4, rows.Distinct().Count(), "each row added once");
            Assert.IsNull(rows[3].Find(GameLiterals.ShopRightSlotName), "the last row has one slot");
            Transform[] slots = Slots();
            Assert.AreEqual(
                new[] { "Training1", "Training5", "Training2", "Training6", "Training3", "Training7", "Training4" },
                slots.Select(s => s.renderer.sharedMaterial.name).ToArray());
            Assert.AreEqual(Enumerable.Range(0, 7).ToArray(), slots.Select(s => Entry(s).ItemIndex).ToArray());
            Assert.AreEqual("", Text(slots[0], GameLiterals.ShopPriceTextName), "training costs points");
            Assert.AreEqual(PointCostList.GetCost("Training1").ToString(),
                            Text(slots[0], GameLiterals.ShopSecondTextName));
            // Training 1 owned; 2 can be bought next; 5 cannot yet.
            Vector3 hidden = ListPopulator.HiddenMarkerScale;
            Assert.AreEqual(
                new[] { Vector3.one, hidden, hidden },
                new[] { 0, 2, 1 }.Select(i => slots[i].Find(GameLiterals.ShopOwnedMarkerName).localScale).ToArray());
            Assert.AreEqual(
                new[] { Vector3.zero, new Vector3(0.65f, 1, 1) },
                new[] { 2, 1 }.Select(i => slots[i].Find(GameLiterals.IconUnavailableChildName).localScale).ToArray());

            // The same tab again clears its pulse but keeps the list.
            shop.PulseTraining = true;
            shop.TrainingTab.renderer.material.SetColor(GameLiterals.TintProperty, Color.white);
            Tap(trainingTab);
            Assert.IsFalse(shop.PulseTraining);
            Assert.AreEqual(new Color(1, 1, 1, 0),
                            shop.TrainingTab.renderer.material.GetColor(GameLiterals.TintProperty));
            CollectionAssert.AreEqual(rows, Rows(), "not refilled");

            shop.PulseSpecialists = true;
            Tap(GameObject.Find("Specialist Tab Button").transform);
            Assert.AreEqual(1, menu.Mode);
            Assert.IsFalse(shop.PulseSpecialists);
            Assert.AreEqual(new[] { "SpecialUnitB", "SpecialUnitD", "SpecialUnitE", "SpecialUnitA", "SpecialUnitC" },
                            Slots().Select(s => s.renderer.sharedMaterial.name).ToArray());
            Assert.IsTrue(
                Slots().All(s => s.Find(GameLiterals.IconUnavailableChildName).localScale == new Vector3(0.65f, 1, 1)),
                "no specialist is unlocked on level 1");
            Tap(GameObject.Find("Equipment Tab Button").transform);
            Assert.AreEqual(0, menu.Mode);
            Assert.AreEqual(3, list.Count);
            menu.SetMode(7);
            Assert.AreEqual("EquipmentB", Slots()[0].renderer.sharedMaterial.name,
                            "any other mode lists the equipment");
        }

        [Test]
        public void AnItemWithoutPriceOrCostShowsMinusOne()
        {
            Open();
            ListPopulator populator = menu.GetComponent<ListPopulator>();
            populator.Reset(list);
            Material icon = Resources.Load(GameLiterals.ShopIconPathPrefix + "EquipmentA") as Material;
            populator.AddItem(list, "NoSuchItem", icon, 1);
            Assert.AreEqual(1, list.Count);
            Assert.AreEqual("", Text(Slots()[0], GameLiterals.ShopPriceTextName));
            Assert.AreEqual("-1", Text(Slots()[0], GameLiterals.ShopSecondTextName));
            Assert.IsNull(Rows()[0].Find(GameLiterals.ShopRightSlotName), "one item: the one-slot row");
        }

        [Test]
        public void AnIconSelectsItsItemAndLightsAlone()
        {
            Open();
            Transform[] slots = Slots();
            Assert.AreEqual(-1, shop.SelectedIconIndex, "no icon is active after the start");
            Assert.IsTrue(slots.All(s => State(s) != UIPushButton.ButtonState.Pressed));
            Tap(slots[3]);
            Assert.AreEqual(3, shop.SelectedIconIndex);
            Assert.AreEqual((int)PlayerPurchasedStuff.ItemType.EquipmentE, shop.SelectedItem);
            Assert.AreEqual(Vector3.one, shop.BuyButtonObject.transform.localScale, "the shop shows the item");
            EngineHost.StepFrames(1);
            Assert.AreEqual(new[] { 3 }, Enumerable.Range(0, slots.Length)
                                             .Where(i => State(slots[i]) == UIPushButton.ButtonState.Pressed)
                                             .ToArray());
            // Two icons of one number light together and do not reset each other.
            Entry(slots[1]).ItemIndex = 0;
            Tap(slots[0]);
            EngineHost.StepFrames(1);
            Assert.AreEqual((int)PlayerPurchasedStuff.ItemType.EquipmentB, shop.SelectedItem);
            Assert.AreEqual(new[] { 0, 1 }, Enumerable.Range(0, slots.Length)
                                                .Where(i => State(slots[i]) == UIPushButton.ButtonState.Pressed)
                                                .ToArray());
            Assert.AreEqual(UIPushButton.ButtonState.Normal, State(slots[3]), "the earlier icon went back");

            // An icon less than three levels deep neither clears the selection nor lights.
            GameObject loose = new GameObject("Loose Icon");
            UIPushButton looseButton = loose.AddComponent<UIPushButton>();
            GameObject child = new GameObject(GameLiterals.ShopButtonChildName);
            child.transform.parent = loose.transform;
            child.AddComponent<BriefingStoreButton>().ItemIndex = 0;
            EngineHost.StepFrames(2);
            Assert.AreEqual(0, shop.SelectedIconIndex);
            Assert.AreNotEqual(UIPushButton.ButtonState.Pressed, looseButton.ControlState);
        }

        [Test]
        public void ACategoryRowShowsItsHeadingOnlyWhenTheRowChanges()
        {
            Open();
            Transform[] rows =
                Enumerable.Range(0, 3).Select(i => GameObject.Find("Category Row " + i).transform).ToArray();
            Assert.AreEqual(1, menu.SelectedRow);
            Assert.AreEqual(UIPushButton.ButtonState.Pressed, rows[1].GetComponent<UIPushButton>().ControlState,
                            "the default row looks pressed from the start");
            Tap(rows[2]);
            Assert.AreEqual(2, menu.SelectedRow);
            Assert.AreEqual(LocalizedText.Get(GameLiterals.SecondCategoryTitleKey), shop.Title.Text);
            EngineHost.StepFrames(1);
            Assert.AreEqual(new[] { UIPushButton.ButtonState.Normal, UIPushButton.ButtonState.Normal,
                                    UIPushButton.ButtonState.Pressed },
                            rows.Select(r => r.GetComponent<UIPushButton>().ControlState).ToArray());
            shop.Title.SetText("changed");
            Tap(rows[2]);
            Assert.AreEqual("changed", shop.Title.Text, "the selected row does not show its heading again");
            Tap(rows[1]);
            Assert.AreEqual(LocalizedText.Get(GameLiterals.FirstCategoryTitleKey), shop.Title.Text);
        }

        static IEnumerable<object[]> MoneyBands()
        {
            yield return new object[] { 0, GameLiterals.ZeroLabel };
            yield return new object[] { 1, "band_1" };
            yield return new object[] { 10000, "band_1" };
            yield return new object[] { 10001, "band_2" };
            yield return new object[] { 400000, "band_8" };
            yield return new object[] { 400001, "band_9" };
            yield return new object[] { -5, "band_9" };
        }

        [Test]
        public void TheMoneyBandIsReportedWhenTheShopStarts()
        {
            SceneNavigator.CurrentLevel = 4;
            foreach (object[] row in MoneyBands())
            {
                AnalyticsRecorder.Clear();
                PlayerMoney.Money = (int)row[0];
                GameObject holder = new GameObject("Band Reporter");
                holder.AddComponent<MenuTouchButton>();
                EngineHost.StepFrames(1);
                Object.Destroy(holder);
                AnalyticsRecorder.RecordedEvent sent = AnalyticsRecorder.events.Single();
                Assert.AreEqual(GameLiterals.LevelLabelPrefix + "3" + GameLiterals.AmountsEventSuffix, sent.name);
                Assert.AreEqual(new[] { new KeyValuePair<string, string>(GameLiterals.MoneyBandKey, (string)row[1]) },
                                sent.parameters.ToArray(), "money " + row[0]);
                Assert.IsFalse(sent.timed);
            }
            SceneNavigator.ReplayMode = true;
            AnalyticsRecorder.Clear();
            new GameObject("Replay Reporter").AddComponent<MenuTouchButton>();
            EngineHost.StepFrames(1);
            CollectionAssert.IsEmpty(AnalyticsRecorder.events, "no report in a replay");
        }
    }
}
