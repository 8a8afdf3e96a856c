// The barracks' squad: the best reserve soldiers and recruits for a campaign level, a generated
// squad for a replay, the lent specialist of level 4, the level sync, and the faces that stay
// unique within a squad.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Barracks
{
    [TestFixture]
    public class RecruitingTests
    {
        GameObject holder;
        RecruitLogic recruiting;

        [SetUp]
        public void FreshState()
        {
            BarracksState.Fresh();
            holder = new GameObject("Recruiting");
            recruiting = holder.AddComponent<RecruitLogic>();
        }

        [TearDown]
        public void RemoveHolder()
        {
            Object.DestroyImmediate(holder);
        }

        static void Reserve(params SoldierStorage.SoldierData[] soldiers)
        {
            foreach (SoldierStorage.SoldierData soldier in soldiers)
                SoldierStorage.Reserve.Add(soldier);
        }

        static int[] Ids(SoldierStorage.SoldierData[] squad)
        {
            return squad.Select(s => s.id).ToArray();
        }

        [Test]
        public void ALevelOfThreeTakesTheThreeMostExperiencedWithTiesToTheLaterRecord()
        {
            SceneNavigator.CurrentLevel = 3;
            Reserve(BarracksState.Soldier(1, 100, 1), BarracksState.Soldier(2, 5000, 2),
                    BarracksState.Soldier(3, 5000, 3), BarracksState.Soldier(4, 300, 4),
                    BarracksState.Soldier(5, 9000, 5));
            recruiting.BuildSquad(true);
            Assert.AreEqual(new[] { 5, 3, 2 }, Ids(SoldierStorage.Roster));
            Assert.AreEqual(new[] { 1, 4 }, SoldierStorage.Reserve.Select(s => s.id).ToArray());
            Assert.AreEqual(3, LevelStats.StartRanks.Length);
            Assert.AreEqual(SoldierRank.Corporal, LevelStats.StartRanks[0]);
        }

        [Test]
        public void ExtraSoldiersAddRecruitsWithTheNextIds()
        {
            SceneNavigator.CurrentLevel = 1;
            Reserve(BarracksState.Soldier(1, 2500, 9));
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.ExtraSoldier] = 1;
            recruiting.BuildSquad(true);
            SoldierStorage.SoldierData[] squad = SoldierStorage.Roster;
            Assert.AreEqual(new[] { 1, 2, 3 }, Ids(squad));
            Assert.AreEqual(new float[] { 2500, 0, 0 }, squad.Select(s => s.experience).ToArray());
            Assert.AreEqual(new[] { 9, 1, 2 }, squad.Select(s => s.look).ToArray());
            Assert.AreEqual(3, GameSettings.NextLook);
            Assert.AreEqual(0, SoldierStorage.Reserve.Count);
            // The two recruits are the ones the barracks names, in a squad that had a soldier.
            Assert.AreEqual(new[] { squad[1].name, squad[2].name }, recruiting.Recruited.ToArray());
            Assert.IsTrue(recruiting.RecruitedIntoSquad);
            Assert.AreEqual(string.Format(LocalizedText.Get(GameLiterals.RecruitsPluralKey),
                                          string.Format(LocalizedText.Get(GameLiterals.RecruitsAndKey), squad[1].name,
                                                        squad[2].name)),
                            BarracksScreen.RecruitsText(recruiting.Recruited));
            // The first squad of a game starts it: nobody joins it.
            SoldierStorage.Roster = null;
            SoldierStorage.Reserve.Clear();
            SoldierStorage.Fallen.Clear();
            recruiting.BuildSquad(true);
            Assert.AreEqual(3, recruiting.Recruited.Count);
            Assert.IsFalse(recruiting.RecruitedIntoSquad);
        }

        [Test]
        public void RecruitsStartAtTheRankOfTheTrainingOwned()
        {
            SceneNavigator.CurrentLevel = 2;
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.Training3] = 1;
            recruiting.BuildSquad(true);
            Assert.AreEqual(new float[] { 12000, 12000 }, SoldierStorage.Roster.Select(s => s.experience).ToArray());
            SoldierStorage.SoldierData expected = SoldierStorage.Roster[0];
            SoldierStorage.ApplyRankValues(ref expected);
            Assert.AreEqual(expected.health, SoldierStorage.Roster[0].health);
        }

        [Test]
        public void TheLookCounterWrapsAfterTheLastLook()
        {
            SceneNavigator.CurrentLevel = 2;
            GameSettings.NextLook = 31;
            recruiting.BuildSquad(true);
            Assert.AreEqual(new[] { 31, 1 }, SoldierStorage.Roster.Select(s => s.look).ToArray());
            Assert.AreEqual(2, GameSettings.NextLook);
        }

        [Test]
        public void RecruitsSkipTheLooksTheSquadAlreadyWears()
        {
            SceneNavigator.CurrentLevel = 3;
            Reserve(BarracksState.Soldier(1, 100, 2));
            GameSettings.NextLook = 2;
            recruiting.BuildSquad(true);
            Assert.AreEqual(new[] { 2, 3, 4 }, SoldierStorage.Roster.Select(s => s.look).ToArray());
        }

        [Test]
        public void AFirstGameWithoutARosterStartsTheIdsAtOne()
        {
            SoldierStorage.Roster = null;
            SceneNavigator.CurrentLevel = 1;
            recruiting.BuildSquad(true);
            Assert.AreEqual(new[] { 1, 2 }, Ids(SoldierStorage.Roster));
        }

        [Test]
        public void AReplaySquadIsGeneratedAndReusesTheStoredLooksPlaceByPlace()
        {
            SceneNavigator.CurrentLevel = 3;
            SceneNavigator.ReplayMode = true;
            Reserve(BarracksState.Soldier(1, 100, 2));
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.Training2] = 1;
            RosterSelection.SetSelection(new[] { 7, 0, 9 });
            recruiting.BuildSquad(true);
            SoldierStorage.SoldierData[] squad = SoldierStorage.Roster;
            Assert.AreEqual(new[] { -666, -665, -664 }, Ids(squad));
            Assert.IsTrue(squad.All(s => s.name == "Corporal" && s.experience == 6000));
            Assert.AreEqual(7, squad[0].look);
            Assert.AreEqual(9, squad[2].look);
            Assert.That(squad[1].look, Is.InRange(1, 30));
            Assert.AreNotEqual(7, squad[1].look);
            Assert.AreEqual(1, SoldierStorage.Reserve.Count, "the reserve is not touched");
            Assert.IsNull(RosterSelection.TakeSelection(), "the stored looks are taken once");
        }

        [Test]
        public void ReplayDrawsNeverRepeatAnEarlierPlace()
        {
            SceneNavigator.CurrentLevel = 3;
            SceneNavigator.ReplayMode = true;
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.ExtraSoldier] = 7;
            for (int seed = 0; seed < 40; seed++)
            {
                EngineHost.Seed(seed);
                recruiting.BuildSquad(true);
                int[] looks = SoldierStorage.Roster.Select(s => s.look).ToArray();
                Assert.AreEqual(10, looks.Length);
                CollectionAssert.AllItemsAreUnique(looks, "seed " + seed);
                Assert.IsTrue(looks.All(l => l >= 1 && l <= 30));
            }
        }

        [Test]
        public void LevelFourLendsOneSpecialistOnceAndTakesItBack()
        {
            SceneNavigator.CurrentLevel = 4;
            SoldierStorage.SpecialAvailable[1] = false;
            recruiting.BuildSquad(true);
            recruiting.BuildSquad(false);
            Assert.AreEqual(1, PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.SpecialUnitB));
            Assert.IsTrue(recruiting.GiftGranted);
            Assert.IsTrue(SoldierStorage.SpecialAvailable.All(a => a));
            recruiting.ReturnGift();
            Assert.AreEqual(0, PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.SpecialUnitB));
            Assert.IsTrue(recruiting.GiftGranted, "the flag stays set");
        }

        [Test]
        public void AnOwnedSpecialistOfTheGiftTypeIsNotLentAgain()
        {
            SceneNavigator.CurrentLevel = 4;
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.SpecialUnitB] = 1;
            recruiting.BuildSquad(true);
            Assert.AreEqual(1, PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.SpecialUnitB));
            Assert.IsFalse(recruiting.GiftGranted);
            recruiting.ReturnGift();
            Assert.AreEqual(1, PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.SpecialUnitB));
        }

        [Test]
        public void AwakeShowsTheCampaignStepOutsideAReplay()
        {
            SceneNavigator.CampaignStep = 7;
            SceneNavigator.CurrentLevel = 3;
            GameObject campaign = new GameObject("Campaign");
            campaign.AddComponent<RecruitLogic>();
            Assert.AreEqual(7, SceneNavigator.CurrentLevel);
            SceneNavigator.ReplayMode = true;
            SceneNavigator.CurrentLevel = 3;
            GameObject replay = new GameObject("Replay");
            replay.AddComponent<RecruitLogic>();
            Assert.AreEqual(3, SceneNavigator.CurrentLevel);
            Object.DestroyImmediate(campaign);
            Object.DestroyImmediate(replay);
        }

        [Test]
        public void LeavingFromAButtonWithoutThreeAncestorsStillRefundsAndSaves()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("going back needs the bundle's scene-transition tag");
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.EquipmentB] = 1;
            recruiting.GiftGranted = true;
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.SpecialUnitB] = 1;
            GameObject parent = new GameObject("Row");
            holder.transform.parent = parent.transform;
            GameObject button = new GameObject("Leave");
            button.transform.parent = holder.transform;
            BackButtonHandler handler = button.AddComponent<BackButtonHandler>();
            SoldierStorage.Roster = new[] { BarracksState.Soldier(4, 300, 2) };
            SceneNavigator.RememberScene(GameLiterals.MainMenuSceneName);
            EngineHost.ClearLog();
            handler.OnLeaveBarracks();
            // Without the barracks root the lent specialist is not taken back first, so it is
            // refunded like a bought one.
            Assert.AreEqual(3000 + 15000, PlayerMoney.Money);
            Assert.AreEqual(0, PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.SpecialUnitB));
            Assert.AreEqual(0, PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.EquipmentB));
            Assert.AreEqual(new[] { 4 }, SoldierStorage.Reserve.Select(s => s.id).ToArray());
            Assert.IsTrue(System.IO.File.Exists(CloudSaveManager.ProgressPath()));
            Assert.IsTrue(System.IO.File.Exists(CloudSaveManager.RosterPath()));
            holder.transform.parent = null;
            Object.DestroyImmediate(parent);
        }
    }
}
