// The roster: ranks and their values, kills, deaths and experience on the squad, the mission's
// outcome, the best reserve soldier, minimum ranks, the squad size, the sorted roster and the
// health modifiers.
using System.Linq;
using NUnit.Framework;
using ItemType = PlayerPurchasedStuff.ItemType;
using SoldierData = SoldierStorage.SoldierData;

namespace GameDataTests
{
    [TestFixture]
    public class SoldierStorageTests
    {
        [SetUp]
        [TearDown]
        public void FreshData()
        {
            GameDataState.Fresh();
        }

        [Test]
        public void RanksFollowExperienceAtTheirThresholds()
        {
            float[] experience = { 0f,     1999.99f, 2000f,  5999f,  6000f,   12000f, 20000f, 34999.9f,
                                   35000f, 60000f,   80000f, 99999f, 100000f, 1e7f,   -5f };
            int[] ranks = { 0, 0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 8, 0 };
            for (int i = 0; i < experience.Length; i++)
                Assert.AreEqual(ranks[i], SoldierStorage.RankFromExperience(experience[i]),
                                "experience " + experience[i]);
            float[] minimum = { 0, 2000, 6000, 12000, 20000, 35000, 60000, 80000, 100000 };
            for (int rank = 0; rank <= 8; rank++)
            {
                Assert.AreEqual(minimum[rank], SoldierStorage.MinExperienceOfRank(rank));
                Assert.AreEqual(rank, SoldierStorage.RankFromExperience(minimum[rank]));
            }
            Assert.AreEqual(0f, SoldierStorage.MinExperienceOfRank(9));
            Assert.AreEqual(0f, SoldierStorage.MinExperienceOfRank(-1));
            Assert.AreEqual(8, SoldierStorage.RankThresholds.Length);
        }

        [Test]
        public void RankValuesComeFromTheRankTable()
        {
            int[] bursts = { 2, 2, 3, 3, 4, 4, 5, 5, 6 };
            float[] intervals = { 0.8f, 0.75f, 0.7f, 0.6f, 0.55f, 0.5f, 0.4f, 0.35f, 0.3f };
            float[] health = { 30, 36, 42, 48, 54, 60, 66, 72, 78 };
            for (int rank = 0; rank <= 8; rank++)
            {
                SoldierData soldier = new SoldierData();
                soldier.experience = SoldierStorage.MinExperienceOfRank(rank) + 1;
                soldier.kills = 5;
                SoldierData copy = SoldierStorage.ApplyRankValues(ref soldier);
                Assert.AreEqual(new object[] { bursts[rank], intervals[rank], health[rank] },
                                new object[] { soldier.burstSize, soldier.shotInterval, soldier.health },
                                "rank " + rank);
                Assert.AreEqual(soldier, copy);
                Assert.AreEqual(5, soldier.kills);
            }
            SoldierData captain = new SoldierData();
            captain.experience = 35000;
            SoldierStorage.ApplyRankValues(ref captain);
            Assert.AreEqual(new object[] { 4, 0.5f, 60f },
                            new object[] { captain.burstSize, captain.shotInterval, captain.health });
            float burst, interval, top;
            SoldierStorage.GetTopRankValues(out burst, out interval, out top);
            Assert.AreEqual(new[] { 6f, 0.3f, 78f }, new[] { burst, interval, top });
            Assert.AreEqual(new[] { "Rookie", "Private", "Corporal", "Sergeant", "Lieutenant", "Captain", "Major",
                                    "Colonel", "General" },
                            System.Enum.GetNames(typeof(SoldierRank)));
            Assert.AreEqual(new[] { GameLiterals.RookieRank, GameLiterals.PrivateRank, GameLiterals.CorporalRank,
                                    GameLiterals.SergeantRank, GameLiterals.LieutenantRank, GameLiterals.CaptainRank,
                                    GameLiterals.MajorRank, GameLiterals.ColonelRank, GameLiterals.GeneralRank },
                            System.Enum.GetNames(typeof(SoldierRank)), "the rank literals are the enumerators' names");
        }

        [Test]
        public void KillsDeathsAndExperienceLandOnTheSquad()
        {
            SoldierStorage.Roster =
                new[] { GameDataState.Soldier(7, 100), GameDataState.Soldier(8, 100), GameDataState.Soldier(7, 100) };
            SoldierStorage.AddKill(7);
            SoldierStorage.AddKill(7);
            SoldierStorage.AddKill(99);
            Assert.AreEqual(new[] { 2, 0, 0 }, SoldierStorage.Roster.Select(s => s.kills).ToArray(),
                            "the first record of the id");
            SoldierStorage.MarkDead(7);
            SoldierStorage.MarkDead(99);
            Assert.AreEqual(new[] { true, false, true }, SoldierStorage.Roster.Select(s => s.dead).ToArray(),
                            "every record of the id");

            SoldierStorage.AddExperienceToAll(100);
            Assert.AreEqual(new[] { 100f, 100f, 100f }, SoldierStorage.Roster.Select(s => s.experience).ToArray(),
                            "a level entered directly");
            LevelStats.DirectStart = 0;
            SceneNavigator.TutorialActive = true;
            SoldierStorage.AddExperienceToAll(100);
            Assert.AreEqual(100f, SoldierStorage.Roster[1].experience, "the special squad mode");
            SceneNavigator.TutorialActive = false;
            SoldierStorage.AddExperienceToAll(2000);
            Assert.AreEqual(new[] { 100f, 2100f, 100f }, SoldierStorage.Roster.Select(s => s.experience).ToArray(),
                            "the living only");
            Assert.AreEqual(2, SoldierStorage.Roster[1].burstSize, "ranks wait for the mission's end");
            Assert.AreEqual(30f, SoldierStorage.Roster[1].health);

            SoldierStorage.Roster = null;
            Assert.DoesNotThrow(
                () =>
                {
                    SoldierStorage.AddExperienceToAll(50);
                    SoldierStorage.AddKill(7);
                    SoldierStorage.MarkDead(7);
                    SoldierStorage.ProcessMissionOutcome();
                },
                "a survival level's squad has no roster");
            Assert.IsNull(SoldierStorage.Roster);
        }

        [Test]
        public void TheMissionOutcomeMovesTheSquadInReverseOrder()
        {
            SoldierStorage.Reserve.Add(GameDataState.Soldier(1, 0));
            SoldierStorage.Roster = new[] { GameDataState.Soldier(10, 0), GameDataState.Soldier(11, 0, true),
                                            GameDataState.Soldier(12, 0) };
            SoldierStorage.Roster[2].experience = 6500;
            SoldierStorage.ProcessMissionOutcome();
            Assert.AreEqual(new[] { 1, 12, 10 }, SoldierStorage.Reserve.Select(s => s.id).ToArray());
            Assert.AreEqual(new[] { 11 }, SoldierStorage.Fallen.Select(s => s.id).ToArray());
            Assert.AreEqual(3, SoldierStorage.Reserve[1].burstSize, "ranks brought up to date");
            Assert.AreEqual(42f, SoldierStorage.Reserve[1].health);
            Assert.IsNotNull(SoldierStorage.Roster);
            Assert.AreEqual(0, SoldierStorage.Roster.Length);
            Assert.AreEqual(4, SoldierStorage.GetTotalSoldierCount());
            SoldierStorage.AddToReserve(GameDataState.Soldier(13, 0));
            SoldierStorage.AddToFallen(GameDataState.Soldier(14, 0, true));
            Assert.AreEqual(13, SoldierStorage.Reserve.Last().id);
            Assert.AreEqual(14, SoldierStorage.Fallen.Last().id);
            SoldierStorage.ClearRoster();
            Assert.AreEqual(0, SoldierStorage.Roster.Length);
        }

        [Test]
        public void TheBestReserveSoldierIsTheLaterOfEquals()
        {
            Assert.AreEqual(new SoldierData(), SoldierStorage.TakeBestFromReserve(), "the empty record");
            SoldierStorage.Reserve.Add(GameDataState.Soldier(1, 300));
            SoldierStorage.Reserve.Add(GameDataState.Soldier(2, 900));
            SoldierStorage.Reserve.Add(GameDataState.Soldier(3, 100));
            SoldierStorage.Reserve.Add(GameDataState.Soldier(4, 900));
            Assert.AreEqual(4, SoldierStorage.TakeBestFromReserve().id);
            Assert.AreEqual(2, SoldierStorage.TakeBestFromReserve().id);
            Assert.AreEqual(new[] { 1, 3 }, SoldierStorage.Reserve.Select(s => s.id).ToArray());
            SoldierStorage.Reserve.Clear();
            SoldierStorage.Reserve.Add(GameDataState.Soldier(5, 0));
            SoldierStorage.Reserve.Add(GameDataState.Soldier(6, 0));
            Assert.AreEqual(6, SoldierStorage.TakeBestFromReserve().id, "no experience: still the later");
        }

        [Test]
        public void RaisingToTheMinimumRankLeavesTheFallenAndTheBetter()
        {
            SoldierStorage.Reserve.Add(GameDataState.Soldier(1, 500));
            SoldierStorage.Reserve.Add(GameDataState.Soldier(2, 15000));
            SoldierStorage.Fallen.Add(GameDataState.Soldier(3, 500, true));
            PlayerPurchasedStuff.Counts[ItemType.Training3] = 1;
            SoldierStorage.RaiseToMinimumRank();
            Assert.AreEqual(12000f, SoldierStorage.Reserve[0].experience);
            Assert.AreEqual(new object[] { 3, 0.6f, 48f },
                            new object[] { SoldierStorage.Reserve[0].burstSize, SoldierStorage.Reserve[0].shotInterval,
                                           SoldierStorage.Reserve[0].health });
            Assert.AreEqual(15000f, SoldierStorage.Reserve[1].experience);
            Assert.AreEqual(500f, SoldierStorage.Fallen[0].experience);
            Assert.IsNull(SoldierStorage.Roster, "an absent squad stays absent");
        }

        [Test]
        public void TheSquadSizeAddsTheSpecialUnitsHeld()
        {
            Assert.AreEqual(0, SoldierStorage.GetSquadSize(), "no roster counts as empty");
            SoldierStorage.Roster = new[] { GameDataState.Soldier(1, 0), GameDataState.Soldier(2, 0) };
            foreach (ItemType type in new[] { ItemType.SpecialUnitA, ItemType.SpecialUnitB, ItemType.SpecialUnitC,
                                              ItemType.SpecialUnitD, ItemType.SpecialUnitE })
                PlayerPurchasedStuff.AddOne(type);
            PlayerPurchasedStuff.AddItems(ItemType.ExtraSoldier, 3);
            PlayerPurchasedStuff.AddOne(ItemType.EquipmentA);
            Assert.AreEqual(7, SoldierStorage.GetSquadSize(), "the extra soldiers are the recruiting logic's");
            SoldierStorage.Reserve.Add(GameDataState.Soldier(3, 0));
            SoldierStorage.Fallen.Add(GameDataState.Soldier(4, 0, true));
            Assert.AreEqual(4, SoldierStorage.GetTotalSoldierCount());
            SoldierStorage.Roster = null;
            Assert.AreEqual(2, SoldierStorage.GetTotalSoldierCount());
        }

        [Test]
        public void TheSortedRosterHoldsTheTopKillersOfReserveAndFallen()
        {
            for (int i = 0; i < 50; i++)
            {
                SoldierData soldier = GameDataState.Soldier(100 + i, 0, i % 3 == 0, (i * 37) % 23);
                if (soldier.dead) SoldierStorage.Fallen.Add(soldier);
                else SoldierStorage.Reserve.Add(soldier);
            }
            SoldierStorage.Roster = new[] { GameDataState.Soldier(1, 0, false, 1000) };
            SoldierData[] top = SoldierStorage.GetSortedRoster(30);
            Assert.AreEqual(30, top.Length);
            int[] expected = SoldierStorage.Reserve.Concat(SoldierStorage.Fallen)
                                 .Select(s => s.kills)
                                 .OrderByDescending(k => k)
                                 .Take(30)
                                 .ToArray();
            Assert.AreEqual(expected, top.Select(s => s.kills).ToArray());
            Assert.IsFalse(top.Any(s => s.id == 1), "the squad is not listed");
            Assert.AreEqual(30, top.Select(s => s.id).Distinct().Count());
            Assert.AreEqual(50, SoldierStorage.GetSortedRoster(1337).Length);
            Assert.AreEqual(0, SoldierStorage.GetSortedRoster(0).Length);
            SoldierStorage.Reserve.RemoveRange(5, SoldierStorage.Reserve.Count - 5);
            SoldierStorage.Fallen.RemoveRange(5, SoldierStorage.Fallen.Count - 5);
            Assert.AreEqual(10, SoldierStorage.GetSortedRoster(30).Length);
        }

        [Test]
        public void HealthModifiersByKeyAndDifficulty()
        {
            string[] keys = {
                GameLiterals.RookieRank, GameLiterals.PrivateRank, GameLiterals.CorporalRank, GameLiterals.SergeantRank,
                GameLiterals.LieutenantRank, GameLiterals.CaptainRank, GameLiterals.MajorRank, GameLiterals.ColonelRank,
                GameLiterals.GeneralRank, GameLiterals.SpecialUnitAKey, GameLiterals.SpecialUnitBKey,
                GameLiterals.SpecialUnitCKey, GameLiterals.SpecialUnitDKey, GameLiterals.SpecialUnitEKey,
                GameLiterals.EventUnitKey,
            };
            Assert.AreEqual(15, keys.Distinct().Count());
            foreach (string key in keys)
            {
                Assert.AreEqual(
                    new[] { 0f, 2 * -0.15f, 0f, -2 * -0.15f, 0f },
                    new[] { 0, 1, 2, 3, 4 }.Select(level => SoldierStorage.GetModifier(key, level)).ToArray(), key);
            }
            Assert.AreEqual(15, SoldierStorage.ModifierTable.Count);
            Assert.IsTrue(SoldierStorage.ModifierTableBuilt);
            Assert.AreEqual(0f, SoldierStorage.GetModifier("Sergeant ", 1));
            Assert.AreEqual(0f, SoldierStorage.GetModifier(null, 1));
            Assert.AreEqual(-0.3f, SoldierStorage.GetModifier(SoldierRank.Major.ToString(), 1));
        }
    }
}
