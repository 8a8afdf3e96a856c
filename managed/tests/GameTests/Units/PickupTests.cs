// Loot and pickups on the level: the loot bag's passes, the spawners' single drop, the marker's
// prefabs; a squad soldier walking into the real triggers of the bonus and health pickups and the
// four collectibles, with what each collection counts, records and removes; the health pickup's
// expiry on the manual clock; and the collected sets' rules.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Units
{
    [TestFixture]
    public class PickupTests
    {
        static readonly Vector3 Field = new Vector3(-30, 0, 30);

        // The loot earlier fixtures' enemies dropped goes first: the tests find their drops by name.
        [SetUp]
        public void RemoveLeftLoot()
        {
            if (!EngineHost.hasBundle) return;
            foreach (System.Type kind in new[] { typeof(HealthPickup), typeof(BonusPickup), typeof(CollectiblePickupA),
                                                 typeof(CollectiblePickupD) })
                foreach (Component left in Object.FindObjectsOfType(kind))
                    if (left.name.EndsWith("(Clone)")) Object.Destroy(left.gameObject);
            EngineHost.StepFrames(1);
        }

        [TearDown]
        public void Clear()
        {
            if (!EngineHost.hasBundle) return;
            UnitScene.Clear();
            GameSettings.TrainingLootBonus = 0;
            SceneNavigator.TutorialActive = false;
        }

        static int[] Draws(int count)
        {
            int[] drawn = new int[5];
            for (int i = 0; i < count; ++i) drawn[LootTable.NextKind()]++;
            return drawn;
        }

        [Test]
        public void AFreshLootBagGivesEachKindItsShareInEveryPass()
        {
            GameSettings.TrainingLootBonus = 0;
            LootTable.bag = null;
            Assert.AreNotEqual(-1, LootTable.NextKind(), "a draw before any marker started fills the bag first");
            LootTable.Refill();
            Assert.AreEqual(800, LootTable.noLootCount);
            Assert.AreEqual(new[] { 800, 20, 40, 20, 20 }, Draws(900));
            Assert.AreEqual(new[] { 800, 20, 40, 20, 20 }, Draws(900), "draw 901 starts a new pass over the same bag");
            GameSettings.TrainingLootBonus = 0.5f;
            LootTable.Reset();
            Assert.AreEqual(1200, LootTable.noLootCount);
            Assert.AreEqual(new[] { 1200, 20, 40, 20, 20 }, Draws(1300));
            GameSettings.TrainingLootBonus = 0;
        }

        [Test]
        public void ASpawnerDropsOnceAndAnEnemyTakesOverItsSetting()
        {
            if (!EngineHost.hasBundle) return;
            LootMarker marker = GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<LootMarker>();
            Assert.AreSame(UnitScene.Prefabs.healthPack, marker.GetPrefab(1));
            Assert.AreSame(UnitScene.Prefabs.bonus, marker.GetPrefab(2));
            Assert.IsNull(marker.GetPrefab(0));
            Assert.IsNull(marker.GetPrefab(5));

            // A spawner that drops nothing never draws: a pass of 900 still holds all 100 loot.
            LootTable.Refill();
            GameObject box = UnitScene.Tagged("Box", UnitScene.Stranger, Field);
            LootSpawner idle = box.AddComponent<LootSpawner>();
            idle.dropsLoot = false;
            idle.SpawnLoot();
            Assert.IsFalse(idle.dropped);
            Assert.AreEqual(new[] { 800, 20, 40, 20, 20 }, Draws(900), "the pass is whole");

            // A spawner on a prop drops once, when the prop goes, at its offset and rotation.
            LootTable.Refill();
            GameObject crate = UnitScene.Tagged("Crate", UnitScene.Stranger, Field + new Vector3(5, 0, 0));
            crate.transform.rotation = Quaternion.Euler(0, 90, 0);
            LootSpawner drop = crate.AddComponent<LootSpawner>();
            EngineHost.StepFrames(1);
            int kind = 0;
            for (int tries = 0; tries < 900 && kind == 0; ++tries)
            {
                drop.dropped = false;
                drop.SpawnLoot();
                kind = drop.droppedKind;
            }
            Assert.AreNotEqual(0, kind, "a pass holds loot");
            Transform spawned = LastSpawned(marker.GetPrefab(kind));
            Assert.AreEqual(crate.transform.position + new Vector3(0, 2, 0), spawned.position);
            Assert.AreEqual(0f, Quaternion.Angle(crate.transform.rotation, spawned.rotation), 1e-3f);
            Object.Destroy(spawned.gameObject);
            int afterFirst = Pickups();
            drop.SpawnLoot();
            Object.Destroy(crate);
            EngineHost.StepFrames(1);
            Assert.AreEqual(afterFirst - 1, Pickups(), "spent: neither a second call nor the destruction drops again");

            // On an enemy the spawner hands over its setting and goes.
            EnemyUnit enemy = EnemyUnitTests.Enemy("Carrier", Field + new Vector3(10, 0, 0), UnitScene.Stranger);
            LootSpawner handOver = enemy.gameObject.AddComponent<LootSpawner>();
            EngineHost.StepFrames(2);
            Assert.IsTrue(enemy.dropsLoot);
            Assert.IsTrue(handOver == null, "the spawner went");
            EnemyUnit plain = EnemyUnitTests.Enemy("Plain", Field + new Vector3(12, 0, 0), UnitScene.Stranger);
            EngineHost.StepFrames(1);
            Assert.IsFalse(plain.dropsLoot, "without a spawner no loot");
        }

        static int Pickups()
        {
            return Object.FindObjectsOfType(typeof(HealthPickup)).Length +
                   Object.FindObjectsOfType(typeof(BonusPickup)).Length +
                   Object.FindObjectsOfType(typeof(CollectiblePickupA)).Length +
                   Object.FindObjectsOfType(typeof(CollectiblePickupD)).Length;
        }

        static Transform LastSpawned(Transform prefab)
        {
            GameObject found = GameObject.Find(prefab.name + "(Clone)");
            Assert.IsNotNull(found, prefab.name);
            return found.transform;
        }

        // A squad soldier's body that walks into triggers: a kinematic body moved a step a frame.
        static SquadSoldier Walker(Vector3 at)
        {
            GameObject o = UnitScene.Tagged("Walker", GameLiterals.SquadTag, at);
            BoxCollider body = o.AddComponent<BoxCollider>();
            body.size = new Vector3(1, 2, 1);
            body.center = new Vector3(0, 1, 0);
            Rigidbody rigid = o.AddComponent<Rigidbody>();
            rigid.isKinematic = true;
            rigid.useGravity = false;
            o.AddComponent<UnitHealth>().Current = 10;
            return o.AddComponent<SquadSoldier>();
        }

        static void WalkThrough(Transform walker, Vector3 to)
        {
            Vector3 from = walker.position;
            for (int i = 1; i <= 10; ++i)
            {
                walker.position = Vector3.Lerp(from, to, i / 10f);
                EngineHost.StepFrames(1);
            }
        }

        static Transform Place(Transform prefab, Vector3 at)
        {
            return UnitScene.Track((Transform)Object.Instantiate(prefab, at, Quaternion.identity));
        }

        static HintPopup Popup()
        {
            return GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<HintPopup>();
        }

        [Test]
        public void BonusPickupsCountTheirKindAndGoAtOnceOnlyWhenReachedFromFarAbove()
        {
            if (!EngineHost.hasBundle) return;
            var table = new[] {
                new { kind = 0, hint = 4, height = 5.0f, gone = 4.0f },
                new { kind = 1, hint = 5, height = 0f, gone = 4.0f },
                new { kind = 2, hint = 14, height = 5.01f, gone = 0f },
            };
            foreach (var row in table)
            {
                string label = "kind " + row.kind;
                // The pickup hangs under a carrier; the soldier's body reaches it at the row's height difference.
                GameObject carrierObject =
                    UnitScene.Tagged("Carrier", UnitScene.Stranger, Field + new Vector3(0, row.height, 0));
                SpawnedSquadObject carrier = carrierObject.AddComponent<SpawnedSquadObject>();
                Transform bonus = (Transform)Object.Instantiate(UnitScene.Prefabs.bonus,
                                                                carrierObject.transform.position, Quaternion.identity);
                bonus.parent = carrierObject.transform;
                BonusPickup pickup = bonus.GetComponent<BonusPickup>();
                pickup.bonusKind = row.kind;
                SquadSoldier walker = Walker(Field + new Vector3(-5, 0, 0));
                BoxCollider tall = (BoxCollider)walker.collider;
                tall.size = new Vector3(1, 12, 1);
                EngineHost.StepFrames(1);
                GameObject marker = UnitScene.Tagged("Drop Marker", UnitScene.Stranger, Field);
                carrier.groundMarker = marker.transform;
                int[] counters = { LevelStats.BonusA, LevelStats.BonusB, LevelStats.BonusC };
                int shown = Popup().placedCount;
                WalkThrough(walker.transform, Field + new Vector3(5, 0, 0));
                Assert.IsTrue(pickup == null || pickup.collected, label);
                int[] now = { LevelStats.BonusA, LevelStats.BonusB, LevelStats.BonusC };
                Assert.AreEqual(5, now[row.kind] - counters[row.kind], label + ": amount 5 to its counter");
                Assert.AreEqual(shown + 1, Popup().placedCount, label + ": one hint");
                Assert.AreEqual(row.hint, Popup().lastPlaced.kind, label);
                Assert.IsNotNull(GameObject.Find("Pickup Effect(Clone)"), label + ": its effect");
                if (row.gone == 0)
                {
                    Assert.IsTrue(bonus == null, label + ": gone at once");
                    Assert.IsTrue(marker == null, label + ": the carrier's ground marker removed");
                }
                else
                {
                    Assert.IsFalse(bonus == null, label + ": still there");
                    Assert.IsFalse(bonus.renderer.enabled, label + ": hidden");
                    Assert.IsFalse(bonus.GetChild(0).particleEmitter.emit, label + ": its glow off");
                    Assert.IsFalse(marker == null, label + ": the marker stays");
                    // A second contact does nothing.
                    WalkThrough(walker.transform, Field + new Vector3(-5, 0, 0));
                    Assert.AreEqual(5, new[] {
                        LevelStats.BonusA, LevelStats.BonusB, LevelStats.BonusC
                    }[row.kind] - counters[row.kind], label);
                    EngineHost.StepFrames(90);
                    Assert.IsFalse(bonus == null, label + ": not before 4 s");
                    EngineHost.StepFrames(30);
                    Assert.IsTrue(bonus == null, label + ": gone after 4 s");
                }
                UnitScene.Clear();
            }
        }

        [Test]
        public void InTheSpecialModePickupsReportTheirFlowEvents()
        {
            if (!EngineHost.hasBundle) return;
            GameFlowController flow =
                GameObject.FindWithTag(GameLiterals.FlowControllerTag).AddComponent<GameFlowController>();
            flow.enabled = false;  // no level start: only the events are read
            try
            {
                SquadSoldier walker = Walker(Field + new Vector3(-5, 0, 0));
                BonusPickup bonus = Place(UnitScene.Prefabs.bonus, Field).GetComponent<BonusPickup>();
                HealthPickup plain =
                    Place(UnitScene.Prefabs.healthPack, Field + new Vector3(0, 0, 3)).GetComponent<HealthPickup>();
                HealthPickup flowPack =
                    Place(UnitScene.Prefabs.healthPack, Field + new Vector3(0, 0, 6)).GetComponent<HealthPickup>();
                plain.pickupKind = flowPack.pickupKind = 1;
                flowPack.flowPickup = true;
                EngineHost.StepFrames(1);
                flow.bonusSpawnPending = false;
                plain.SetFlowEvent(2);
                Assert.IsFalse(flow.bonusSpawnPending, "only a flow pickup asks the flow controller");
                bonus.SetFlowEvent(0);
                Assert.AreEqual(0, bonus.flowEventId);

                SceneNavigator.TutorialActive = true;
                WalkThrough(walker.transform, Field + new Vector3(5, 0, 0));
                Assert.IsTrue(flow.bonusSpawnPending, "the bonus pickup raised its event");
                flow.bonusSpawnPending = false;
                walker.transform.position = Field + new Vector3(-5, 0, 3);
                EngineHost.StepFrames(1);
                WalkThrough(walker.transform, Field + new Vector3(5, 0, 3));
                Assert.IsFalse(flow.bonusSpawnPending, "an ordinary health pickup raises none");
                walker.transform.position = Field + new Vector3(-5, 0, 6);
                EngineHost.StepFrames(1);
                WalkThrough(walker.transform, Field + new Vector3(5, 0, 6));
                Assert.IsTrue(flow.bonusSpawnPending, "a flow health pickup raises its event");
            }
            finally
            {
                SceneNavigator.TutorialActive = false;
                Object.Destroy(flow);
            }
        }

        [Test]
        public void AHealthPickupAppliesItsKindOnceWhenASquadSoldierWalksIn()
        {
            if (!EngineHost.hasBundle) return;
            // The squad: one hurt soldier with a heal child, one dead.
            UnitBase hurt = UnitScene.Spawn(Field + new Vector3(0, 0, 8), GameLiterals.SquadTag);
            GameObject healChild = new GameObject("Heal");
            healChild.transform.parent = hurt.transform;
            healChild.transform.localPosition = Vector3.zero;
            healChild.AddComponent("EllipsoidParticleEmitter");
            HealOverTime heal = healChild.AddComponent<HealOverTime>();
            UnitBase fallen = UnitScene.Spawn(Field + new Vector3(3, 0, 8), GameLiterals.SquadTag);
            GameObject fallenHeal = new GameObject("Heal");
            fallenHeal.transform.parent = fallen.transform;
            HealOverTime fallenPool = fallenHeal.AddComponent<HealOverTime>();
            fallen.dead = true;
            EngineHost.StepFrames(1);
            hurt.health.Maximum = 20;
            hurt.health.Current = 5;

            var table = new[] {
                new { kind = 1, flow = false, pool = 10f, bonusA = 0, bonusB = 0, kind18 = 0, supply = -1 },
                new { kind = 1, flow = true, pool = 20f, bonusA = 0, bonusB = 0, kind18 = 0, supply = -1 },
                new { kind = 2, flow = false, pool = 0f, bonusA = 1, bonusB = 0, kind18 = 0, supply = -1 },
                new { kind = 3, flow = false, pool = 0f, bonusA = 0, bonusB = 1, kind18 = 0, supply = -1 },
                new { kind = 4, flow = false, pool = 0f, bonusA = 0, bonusB = 0, kind18 = 1, supply = -1 },
                new { kind = 5, flow = false, pool = 0f, bonusA = 0, bonusB = 0, kind18 = 0, supply = -1 },
                new { kind = 6, flow = false, pool = 0f, bonusA = 0, bonusB = 0, kind18 = 0, supply = 1 },
                new { kind = 9, flow = false, pool = 0f, bonusA = 0, bonusB = 0, kind18 = 0, supply = 4 },
                new { kind = 10, flow = false, pool = 0f, bonusA = 0, bonusB = 0, kind18 = 0, supply = 0 },
            };
            SquadSoldier walker = Walker(Field + new Vector3(-5, 0, 0));
            EngineHost.StepFrames(1);
            foreach (var row in table)
            {
                string label = "kind " + row.kind + (row.flow ? " (flow)" : "");
                heal.Pool = 0;
                heal.particleEmitter.emit = false;
                HealthPickup pickup = Place(UnitScene.Prefabs.healthPack, Field).GetComponent<HealthPickup>();
                pickup.pickupKind = row.kind;
                pickup.flowPickup = row.flow;
                EngineHost.StepFrames(1);
                int a = LevelStats.BonusA, b = LevelStats.BonusB, k18 = LevelStats.GetCount(18);
                int[] supplies = Enumerable.Range(0, 5).Select(LevelStats.GetSupplyCount).ToArray();
                int money = LevelStats.MoneyEarned;
                walker.transform.position = Field + new Vector3(-5, 0, 0);
                EngineHost.StepFrames(1);
                WalkThrough(walker.transform, Field + new Vector3(5, 0, 0));
                Assert.IsTrue(pickup == null, label + ": consumed");
                float healed = hurt.health.Current - 5;
                Assert.AreEqual(row.pool, heal.Pool + healed, 1e-4f,
                                label + ": max health 20 × the fraction, in the pool or given");
                Assert.AreEqual(0f, fallenPool.Pool, label + ": the dead heal nothing");
                Assert.AreEqual(row.bonusA, LevelStats.BonusA - a, label);
                Assert.AreEqual(row.bonusB, LevelStats.BonusB - b, label);
                Assert.AreEqual(row.kind18, LevelStats.GetCount(18) - k18, label);
                for (int s = 0; s < 5; ++s)
                    Assert.AreEqual(s == row.supply ? 1 : 0, LevelStats.GetSupplyCount(s) - supplies[s],
                                    label + ": supply " + s);
                if (row.kind == 4) Assert.AreEqual(money + GameSettings.GetReward(18), LevelStats.MoneyEarned, label);
                if (row.kind == 5) Assert.AreEqual(money, LevelStats.MoneyEarned, label + ": nothing at all");
                hurt.health.Current = 5;
            }
        }

        [Test]
        public void AnActivatedHealthPickupBlinksOutAfterItsLifetime()
        {
            if (!EngineHost.hasBundle) return;
            HealthPickup shortLife = Place(UnitScene.Prefabs.healthPack, Field).GetComponent<HealthPickup>();
            HealthPickup longLife =
                Place(UnitScene.Prefabs.healthPack, Field + new Vector3(5, 0, 0)).GetComponent<HealthPickup>();
            HealthPickup kept =
                Place(UnitScene.Prefabs.healthPack, Field + new Vector3(10, 0, 0)).GetComponent<HealthPickup>();
            EngineHost.StepFrames(1);
            shortLife.Activate(false);
            longLife.Activate(true);
            EngineHost.StepFrames(30 * 6 - 2);
            Assert.AreEqual(0, shortLife.blinkOutLeft, "not before 6 s");
            EngineHost.StepFrames(3);
            Assert.That(shortLife.blinkOutLeft, Is.InRange(13, 14), "blinking after 6 s");
            EngineHost.StepFrames(91);
            Assert.IsTrue(shortLife == null, "gone 3 s later");
            EngineHost.StepFrames(30 * 12 - 95);
            Assert.AreEqual(0, longLife.blinkOutLeft, "a long life lasts 18 s");
            EngineHost.StepFrames(6);
            Assert.That(longLife.blinkOutLeft, Is.InRange(12, 14));
            EngineHost.StepFrames(92);
            Assert.IsTrue(longLife == null);
            Assert.IsFalse(kept == null, "a pickup never activated stays");
        }

        [Test]
        public void CollectiblesRecordThemselvesAndAreGoneNextTime()
        {
            if (!EngineHost.hasBundle) return;
            CollectedSetA.SetFlags(new bool[CollectedSetA.Count]);
            CollectedSetC.Reset();
            CollectedSetE.Reset();
            SquadSoldier walker = Walker(Field + new Vector3(-5, 0, 0));
            GameObject info = GameObject.FindWithTag(GameLiterals.LevelDescriptionTag);
            int campaign = info.GetComponent<LevelDescriptor>().levelNumber;
            CampaignProgress.Collected = new bool[CampaignProgress.LevelCount, CampaignProgress.SlotsPerLevel];
            EngineHost.StepFrames(1);

            CollectiblePickupA a = Place(UnitScene.Prefabs.itemA, Field).GetComponent<CollectiblePickupA>();
            a.itemId = 51;
            CollectiblePickupB b =
                Place(UnitScene.Prefabs.itemB, Field + new Vector3(0, 0, 3)).GetComponent<CollectiblePickupB>();
            b.itemId = 2;
            CollectiblePickupC c =
                Place(UnitScene.Prefabs.itemC, Field + new Vector3(0, 0, 6)).GetComponent<CollectiblePickupC>();
            c.itemId = 300;
            CollectiblePickupD d =
                Place(UnitScene.Prefabs.itemD, Field + new Vector3(0, 0, 9)).GetComponent<CollectiblePickupD>();
            d.itemId = 7;
            d.persistent = false;
            EngineHost.StepFrames(1);
            int k15 = LevelStats.GetCount(15), k13 = LevelStats.GetCount(13), k16 = LevelStats.GetCount(16);
            int points = CampaignProgress.Points;
            int shown = Popup().placedCount;
            for (int row = 0; row < 4; ++row)
            {
                walker.transform.position = Field + new Vector3(-5, 0, 3 * row);
                EngineHost.StepFrames(1);
                WalkThrough(walker.transform, Field + new Vector3(5, 0, 3 * row));
            }
            Assert.IsTrue(a == null && b == null && c == null && d == null, "all collected");
            Assert.IsTrue(CollectedSetA.IsCollected(51));
            Assert.IsTrue(CampaignProgress.IsCollected(campaign, 2));
            Assert.IsTrue(CollectedSetC.IsCollected(300));
            Assert.IsFalse(CollectedSetE.IsCollected(7), "D was not persistent");
            Assert.AreEqual(new[] { 1, 1, 1 }, new[] { LevelStats.GetCount(15) - k15, LevelStats.GetCount(13) - k13,
                                                       LevelStats.GetCount(16) - k16 });
            Assert.AreEqual(points + 1, CampaignProgress.Points, "a campaign point");
            Assert.AreEqual(shown + 1, Popup().placedCount, "its hint");

            // Played again: the recorded ones remove themselves at start; the others stay.
            CollectedSetE.Mark(8);
            Transform againA = Place(UnitScene.Prefabs.itemA, Field);
            againA.GetComponent<CollectiblePickupA>().itemId = 51;
            Transform againB = Place(UnitScene.Prefabs.itemB, Field);
            againB.GetComponent<CollectiblePickupB>().itemId = 2;
            Transform againC = Place(UnitScene.Prefabs.itemC, Field);
            againC.GetComponent<CollectiblePickupC>().itemId = 300;
            Transform notPersistentC = Place(UnitScene.Prefabs.itemC, Field);
            notPersistentC.GetComponent<CollectiblePickupC>().itemId = 300;
            notPersistentC.GetComponent<CollectiblePickupC>().persistent = false;
            Transform againD = Place(UnitScene.Prefabs.itemD, Field);
            againD.GetComponent<CollectiblePickupD>().itemId = 8;
            Transform freshA = Place(UnitScene.Prefabs.itemA, Field);
            freshA.GetComponent<CollectiblePickupA>().itemId = 50;
            EngineHost.StepFrames(2);
            Assert.AreEqual(new[] { true, true, true, false, true, false },
                            new[] { againA == null, againB == null, againC == null, notPersistentC == null,
                                    againD == null, freshA == null });
            Object.Destroy(notPersistentC.gameObject);
            Object.Destroy(freshA.gameObject);
        }

        [Test]
        public void ASpecialCollectibleCountsTowardItsAchievementAndTakesItsCarrier()
        {
            if (!EngineHost.hasBundle) return;
            SquadSoldier walker = Walker(Field + new Vector3(-5, 0, 0));
            GameObject carrier = UnitScene.Tagged("Carrier", UnitScene.Stranger, Field);
            Transform c = (Transform)Object.Instantiate(UnitScene.Prefabs.itemC, Field, Quaternion.identity);
            c.parent = carrier.transform;
            c.GetComponent<CollectiblePickupC>().collectMode = 1;
            c.GetComponent<CollectiblePickupC>().itemId = 301;
            EngineHost.StepFrames(1);
            int collectibles = GameCenterController.counters[10];
            int k30 = LevelStats.GetCount(30);
            WalkThrough(walker.transform, Field + new Vector3(5, 0, 0));
            Assert.IsTrue(carrier == null, "the carrier goes");
            Assert.AreEqual(collectibles + 1, GameCenterController.counters[10]);
            Assert.AreEqual(k30 + 1, LevelStats.GetCount(30));
            Assert.IsFalse(CollectedSetC.IsCollected(301), "a special one is not recorded");
        }

        [Test]
        public void PickupSoundsPlayWhereTheListenerIs()
        {
            if (!EngineHost.hasBundle) return;
            SquadSoldier walker = Walker(Field + new Vector3(-5, 0, 0));
            HealthPickup pickup = Place(UnitScene.Prefabs.healthPack, Field).GetComponent<HealthPickup>();
            pickup.pickupKind = 5;
            EngineHost.StepFrames(1);
            WalkThrough(walker.transform, Field);
            Assert.IsTrue(pickup == null);
            GameObject sound = GameObject.Find("One shot audio");
            Assert.IsNotNull(sound);
            Assert.AreEqual(Camera.main.transform.position, sound.transform.position);
            Assert.AreEqual(1f, sound.audio.volume);
        }

        [Test]
        public void CollectedSetsIgnoreIdsOutsideThemAndCopyWhatTheyAreGiven()
        {
            bool[] saved = CollectedSetA.GetFlags();
            CollectedSetA.SetFlags(new bool[CollectedSetA.Count]);
            CollectedSetA.Mark(52);
            CollectedSetA.Mark(-1);
            Assert.IsFalse(CollectedSetA.GetFlags().Any(f => f), "52 is outside set A");
            CollectedSetC.Reset();
            CollectedSetC.Mark(512);
            Assert.IsFalse(CollectedSetC.GetFlags().Any(f => f));
            Assert.IsFalse(CollectedSetC.IsCollected(512));
            Assert.AreEqual(512, CollectedSetC.GetFlags().Length);

            bool[] given = new bool[20];
            given[3] = true;
            CollectedSetE.SetFlags(given);
            given[4] = true;
            Assert.IsTrue(CollectedSetE.IsCollected(3));
            Assert.IsFalse(CollectedSetE.IsCollected(4), "a copy");
            Assert.AreEqual(20, CollectedSetE.GetFlags().Length, "of the given length");
            CollectedSetE.GetFlags()[5] = true;
            Assert.IsTrue(CollectedSetE.IsCollected(5), "the live array");
            CollectedSetE.Reset();
            Assert.AreEqual(512, CollectedSetE.GetFlags().Length);
            CollectedSetD.Reset();
            CollectedSetD.Mark(511);
            Assert.IsTrue(CollectedSetD.IsCollected(511));
            CollectedSetD.Reset();
            Assert.AreEqual("Compass", CollectedSetA.ItemName(0));
            Assert.AreEqual(52, System.Enum.GetValues(typeof(CollectedItemA)).Length);
            CollectedSetA.SetFlags(saved);
        }
    }
}
