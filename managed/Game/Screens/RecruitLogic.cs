// Puts the squad for the barracks' level together: the most experienced soldiers of the reserve
// and new recruits, or in a replay a temporary squad of generated soldiers. It lends level 4 a
// specialist and takes it back when the barracks is left, and keeps the shown level in step
// with the campaign.
using System.Collections.Generic;
using KorvaEngine;

public class RecruitLogic : MonoBehaviour
{
    // Replay soldiers' ids count up from this, so that they never match a roster id.
    public const int ReplayIdBase = -666;
    public const int GiftLevel = 4;

    public bool GiftGranted;
    // The names of the recruits the last build made, in their places' order, and whether the
    // game had soldiers before them (so that they fill places of the squad, not start it).
    public readonly List<string> Recruited = new List<string>();
    public bool RecruitedIntoSquad;
    public PlayerPurchasedStuff.ItemType GiftItemType = PlayerPurchasedStuff.ItemType.SpecialUnitA;

    // Before the barracks screen's Start reads the level.
    void Awake()
    {
        if (!SceneNavigator.ReplayMode) SceneNavigator.CurrentLevel = SceneNavigator.CampaignStep;
    }

    // Leaving for a mission loads another scene and never quits: the mission reads the roster.
    void OnApplicationQuit()
    {
        if (!SceneNavigator.BarracksReplayFlag) SoldierStorage.ProcessMissionOutcome();
    }

    public void ReturnGift()
    {
        if (GiftGranted) PlayerPurchasedStuff.RemoveOne(GiftItemType);
    }

    // The squad size of a level: its default size and one place per extra soldier owned. A level
    // outside the table has no default size.
    public static int SquadSizeOf(int level)
    {
        int index = level - 1;
        int size = index >= 0 && index < LevelTable.SquadSizes.Length ? LevelTable.SquadSizes[index] : 0;
        return size + PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.ExtraSoldier);
    }

    public void BuildSquad(bool unused)
    {
        if (SceneNavigator.CurrentLevel == GiftLevel)
        {
            GiftItemType = PlayerPurchasedStuff.ItemType.SpecialUnitB;
            if (!PlayerPurchasedStuff.Has(PlayerPurchasedStuff.ItemType.SpecialUnitB))
            {
                PlayerPurchasedStuff.AddOne(PlayerPurchasedStuff.ItemType.SpecialUnitB);
                GiftGranted = true;
                SoldierStorage.ResetSpecialists();
            }
        }
        int reserveCount = SoldierStorage.Reserve.Count;
        int size = SquadSizeOf(SceneNavigator.CurrentLevel);
        int nextId = SoldierStorage.GetTotalSoldierCount() + 1;
        Recruited.Clear();
        RecruitedIntoSquad = nextId > 1;
        SoldierStorage.SoldierData[] squad = new SoldierStorage.SoldierData[size];
        SoldierStorage.Roster = squad;
        if (!SceneNavigator.ReplayMode)
        {
            int taken = size <= reserveCount ? size : reserveCount;
            for (int i = 0; i < taken; i++)
                squad[i] = SoldierStorage.TakeBestFromReserve();
            for (int i = taken; i < size; i++)
            {
                SoldierStorage.SoldierData recruit = new SoldierStorage.SoldierData();
                recruit.experience = SoldierStorage.MinExperienceOfRank(PlayerPurchasedStuff.MinimumRank());
                recruit.name = SquadDeathVoice.NextRecruitName();
                recruit.id = nextId++;
                recruit.look = NextRecruitLook(squad, i);
                SoldierStorage.ApplyRankValues(ref recruit);
                squad[i] = recruit;
                Recruited.Add(recruit.name);
            }
        }
        else
        {
            if (NameList.Entries.Length == 0) NameList.Init();
            int[] stored = RosterSelection.TakeSelection();
            int startingRank = PlayerPurchasedStuff.MinimumRank();
            for (int i = 0; i < size; i++)
            {
                SoldierStorage.SoldierData soldier = new SoldierStorage.SoldierData();
                soldier.name = NameList.EntryAt(startingRank);
                soldier.experience = SoldierStorage.MinExperienceOfRank(startingRank);
                soldier.id = i + ReplayIdBase;
                soldier.look =
                    stored != null && i < stored.Length && stored[i] != 0 ? stored[i] : DrawReplayLook(squad, i);
                SoldierStorage.ApplyRankValues(ref soldier);
                squad[i] = soldier;
            }
        }
        LevelStats.Reset();
        LevelStats.RecordStartRanks();
    }

    static bool LookTaken(SoldierStorage.SoldierData[] squad, int filled, int look)
    {
        for (int k = 0; k < filled; k++)
            if (squad[k].look == look) return true;
        return false;
    }

    // The recruits' counter cycles through every look, skipping those the squad already wears, so
    // that no two soldiers of one squad share a face; with every look taken the next one is used.
    static int NextRecruitLook(SoldierStorage.SoldierData[] squad, int filled)
    {
        for (int tries = 0; tries < GameSettings.LookCount; tries++)
        {
            if (GameSettings.NextLook > GameSettings.LookCount) GameSettings.NextLook = 1;
            int look = GameSettings.NextLook++;
            if (!LookTaken(squad, filled, look)) return look;
        }
        if (GameSettings.NextLook > GameSettings.LookCount) GameSettings.NextLook = 1;
        return GameSettings.NextLook++;
    }

    // A random look of 1 to LookCount - 1, drawn again until no earlier place wears it (while
    // the drawable looks outnumber the earlier places).
    static int DrawReplayLook(SoldierStorage.SoldierData[] squad, int filled)
    {
        int look = Random.Range(1, GameSettings.LookCount);
        if (filled >= GameSettings.LookCount - 1) return look;
        while (LookTaken(squad, filled, look))
            look = Random.Range(1, GameSettings.LookCount);
        return look;
    }
}
