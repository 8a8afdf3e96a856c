// The support purchases of the in-mission menu on the generated mission template: the menu
// opens from the first frame and pauses, each of the six supports is bought with exactly its
// price (money, delivery, sound, level event and spending in the mission statistics), one less
// buys nothing, supports that cannot come are refused before paying, the overlays, and a level
// without mission statistics.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class SupportPurchaseTests
    {
        MissionEventRelay relay;
        MissionController mission;
        GameObject controller;

        [SetUp]
        public void OpenMission()
        {
            SceneNavigator.OverlayShown = false;
            MissionScenes.OpenRunningMission(1);
            controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
            relay = controller.GetComponent<MissionEventRelay>();
            mission = GameObject.FindWithTag(GameLiterals.FlowControllerTag).GetComponent<MissionController>();
            // The first level allows one drop; these tests give the squad of two room for more.
            relay.TargetedSupport.dropsAvailable = 5;
            AnalyticsRecorder.Clear();
        }

        [TearDown]
        public void ResumeGame()
        {
            PauseController.Resume();
            LevelStats.Reset();
            PlayerMoney.Money = 0;
        }

        static int Clones(string prefab)
        {
            return Object.FindObjectsOfType(typeof(GameObject)).Count(o => o.name == prefab + "(Clone)");
        }

        static int PurchaseSounds()
        {
            return Object.FindObjectsOfType(typeof(AudioSource))
                .Cast<AudioSource>()
                .Count(s =>
                           s.clip != null && s.clip.name == "SupportPurchase" && s.gameObject.name == "One shot audio");
        }

        static string[] LevelEvents()
        {
            return AnalyticsRecorder.events.Where(e => e.name == GameLiterals.LevelEventEvent)
                .Select(e => e.parameters.First(p => p.Key == GameLiterals.EventNameKey).Value).ToArray();
        }

        int Stat(string key)
        {
            return mission.Stats[key];
        }

        [Test]
        public void TheMenuOpensFromTheFirstFramePausesAndCountsEachOpening()
        {
            Assert.IsTrue(relay.Initialized);
            Assert.IsNotNull(relay.TargetedSupport, "the anchor binds the spawners");
            Assert.IsNotNull(relay.UnitSupport);
            relay.Open();
            Assert.IsTrue(PauseController.IsPaused());
            Assert.IsTrue(relay.IsOpen());
            Assert.IsTrue(relay.TargetedSupportAvailable, "two of the squad, below the limit");
            Assert.IsTrue(relay.UnitSupportAvailable);
            relay.Open();
            Assert.AreEqual(2, Stat(GameLiterals.MenuOpenStatKey), "one opening a call");
        }

        [Test]
        public void EachSupportIsBoughtWithExactlyItsPriceAndNotWithOneLess()
        {
            relay.Open();
            var table = new[] {
                new { buy = (System.Action)relay.BuyUnit3, item = GameLiterals.Support0Item, clone = "Support Unit 3",
                      sound = true, ev = GameLiterals.Unit3BoughtEvent },
                new { buy = (System.Action)relay.BuyUnit1, item = GameLiterals.Support1Item, clone = "Support Unit 1",
                      sound = true, ev = GameLiterals.Unit1BoughtEvent },
                new { buy = (System.Action)relay.BuyUnit2, item = GameLiterals.Support2Item, clone = "Support Unit 2",
                      sound = true, ev = GameLiterals.Unit2BoughtEvent },
                new { buy = (System.Action)relay.BuyUnit4, item = GameLiterals.Support3Item, clone = "Support Unit 4",
                      sound = true, ev = GameLiterals.Unit4BoughtEvent },
                new { buy = (System.Action)relay.BuyTargetedStrike, item = GameLiterals.Support4Item,
                      clone = "Support Strike", sound = true, ev = GameLiterals.StrikeBoughtEvent },
                new { buy = (System.Action)relay.BuyMapReveal, item = GameLiterals.Support5Item, clone = (string)null,
                      sound = false, ev = GameLiterals.MapRevealBoughtEvent },
            };
            TacticalMap map = controller.GetComponent<TacticalMap>();
            foreach (var row in table)
            {
                int price = ItemPriceList.GetPrice(row.item);
                Assert.Greater(price, 0, row.item);
                int spent = Stat(GameLiterals.SecondAmountKey), total = Stat(GameLiterals.AmountTotalKey);
                int sounds = PurchaseSounds(), events = LevelEvents().Length;
                int clones = row.clone != null ? Clones(row.clone) : 0;

                PlayerMoney.Money = price - 1;
                row.buy();
                Assert.AreEqual(price - 1, PlayerMoney.Money, row.item + ": one less buys nothing");
                Assert.AreEqual(sounds, PurchaseSounds(), row.item + ": no sound");
                Assert.AreEqual(events, LevelEvents().Length, row.item + ": no event");
                Assert.AreEqual(spent, Stat(GameLiterals.SecondAmountKey), row.item);
                if (row.clone != null) Assert.AreEqual(clones, Clones(row.clone), row.item + ": nothing delivered");
                else Assert.IsFalse(map.ShowEnemiesFlag, "the map stays hidden");

                PlayerMoney.Money = price;
                row.buy();
                Assert.AreEqual(0, PlayerMoney.Money, row.item + ": exactly the price");
                Assert.AreEqual(sounds + (row.sound ? 1 : 0), PurchaseSounds(), row.item + ": the purchase sound");
                Assert.AreEqual(row.ev, LevelEvents().Last(), row.item);
                Assert.AreEqual(events + 1, LevelEvents().Length, row.item);
                Assert.AreEqual(spent + price, Stat(GameLiterals.SecondAmountKey), row.item + ": spending");
                Assert.AreEqual(total + price, Stat(GameLiterals.AmountTotalKey), row.item + ": total");
                if (row.clone != null) Assert.AreEqual(clones + 1, Clones(row.clone), row.item + ": delivered");
                else Assert.IsTrue(map.ShowEnemiesFlag, "the map shows the enemies");
            }
        }

        [Test]
        public void SupportsThatCannotComeAreRefusedBeforeAnythingIsPaid()
        {
            int strike = ItemPriceList.GetPrice(GameLiterals.Support4Item);
            int unit = ItemPriceList.GetPrice(GameLiterals.Support1Item);
            foreach (GameObject member in GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag))
                Object.DestroyImmediate(member);
            relay.Open();
            Assert.IsFalse(relay.TargetedSupportAvailable, "no unit of the squad to drop it on");
            PlayerMoney.Money = strike;
            relay.BuyTargetedStrike();
            Assert.AreEqual(strike, PlayerMoney.Money, "nothing paid without a target");

            for (int i = 0; i < relay.TargetedSupport.DropsAvailable(); i++)
            {
                GameObject member = new GameObject("Member");
                member.tag = GameLiterals.SquadTag;
                member.AddComponent<UnitBase>();
            }
            relay.Open();
            Assert.IsFalse(relay.TargetedSupportAvailable, "the spawner's limit is reached");
            relay.BuyTargetedStrike();
            Assert.AreEqual(strike, PlayerMoney.Money);

            relay.UnitSupport.spawnerEnabled = false;
            relay.Open();
            Assert.IsFalse(relay.UnitSupportAvailable);
            PlayerMoney.Money = unit;
            relay.BuyUnit1();
            Assert.AreEqual(unit, PlayerMoney.Money, "a switched-off spawner takes no money");
            relay.UnitSupport.spawnerEnabled = true;

            LevelStats.MissionRunning = false;
            relay.Open();
            Assert.IsFalse(relay.UnitSupportAvailable || relay.TargetedSupportAvailable,
                           "nothing while the mission is not running");
            Assert.AreEqual(0, LevelEvents().Length);
        }

        [Test]
        public void TheOverlaysComeOnceAndCloseTakesThemAndTheClosingTouch()
        {
            relay.Open();
            relay.OpenOverlays();
            relay.OpenOverlays();
            Assert.IsTrue(SceneNavigator.OverlayShown);
            Assert.AreEqual(3, relay.OverlayPrefabs.Length);
            foreach (GameObject overlay in relay.OverlayPrefabs)
                Assert.AreEqual(1, Clones(overlay.name), overlay.name + " once");
            relay.Close();
            Assert.IsFalse(relay.IsOpen());
            Assert.IsTrue(controller.GetComponent<TouchCommandInput>().touchConsumed,
                          "the closing touch gives no order");
            EngineHost.StepFrames(1);
            foreach (GameObject overlay in relay.OverlayPrefabs) Assert.AreEqual(0, Clones(overlay.name), overlay.name);
            Assert.IsTrue(PauseController.IsPaused(), "the menu's slide resumes the game, not the close");
            relay.Resume();
            Assert.IsFalse(PauseController.IsPaused());
        }

        [Test]
        public void ZAMenuBeforeItsFirstFrameOrWithoutMissionStatisticsStillWorks()
        {
            GameObject holder = new GameObject("Bare Relay");
            MissionEventRelay bare = holder.AddComponent<MissionEventRelay>();
            bare.Open();
            Assert.IsFalse(bare.IsOpen(), "not before its first frame");
            Assert.IsFalse(PauseController.IsPaused());

            Object.Destroy(mission);
            EngineHost.StepFrames(1);
            Assert.IsNull(GameObject.FindWithTag(GameLiterals.FlowControllerTag).GetComponent<MissionController>());
            bare.Open();
            Assert.IsTrue(bare.IsOpen(), "no mission statistics: the menu still opens");
            Assert.IsTrue(PauseController.IsPaused());
            PlayerMoney.Money = ItemPriceList.GetPrice(GameLiterals.Support5Item);
            bare.BuyMapReveal();
            Assert.AreEqual(0, PlayerMoney.Money);
            Assert.IsTrue(controller.GetComponent<TacticalMap>().ShowEnemiesFlag, "delivered without the statistics");
            Object.Destroy(holder);
        }
    }
}
