// The persistent roster of the player's soldiers: the current squad, the living reserve and the
// fallen. Experience gives one of nine ranks and the rank the combat values; kills, deaths and
// experience land on the squad during a mission, and the mission's end moves the squad back into
// the reserve or to the fallen.
using System.Collections.Generic;

public static partial class SoldierStorage
{
    // One soldier, copied by value. burstSize, shotInterval and health are always the values of
    // the rank the experience gives (ApplyRankValues).
    public struct SoldierData
    {
        public int id;
        public bool dead;
        public string name;
        public float experience;    // never decreases
        public int burstSize;
        public float shotInterval;  // seconds
        public float health;
        public int kills;
        public int look;            // skin variant: the skin prefix followed by this number
    }

    // The experience at which ranks 1-8 start.
    public static readonly float[] RankThresholds = {
        PrivateData.MinExperience, CorporalData.MinExperience, SergeantData.MinExperience,
        LieutenantData.MinExperience, CaptainData.MinExperience, MajorData.MinExperience,
        ColonelData.MinExperience, GeneralData.MinExperience,
    };

    static readonly int[] RankBurstSizes = {
        RookieData.BurstSize, PrivateData.BurstSize, CorporalData.BurstSize, SergeantData.BurstSize,
        LieutenantData.BurstSize, CaptainData.BurstSize, MajorData.BurstSize, ColonelData.BurstSize,
        GeneralData.BurstSize,
    };
    static readonly float[] RankShotIntervals = {
        RookieData.ShotInterval, PrivateData.ShotInterval, CorporalData.ShotInterval,
        SergeantData.ShotInterval, LieutenantData.ShotInterval, CaptainData.ShotInterval,
        MajorData.ShotInterval, ColonelData.ShotInterval, GeneralData.ShotInterval,
    };
    static readonly float[] RankHealth = {
        RookieData.Health, PrivateData.Health, CorporalData.Health, SergeantData.Health,
        LieutenantData.Health, CaptainData.Health, MajorData.Health, ColonelData.Health,
        GeneralData.Health,
    };

    // The rank names and unit-kind keys of the health modifier table.
    static readonly string[] ModifierKeys = {
        GameLiterals.RookieRank, GameLiterals.PrivateRank, GameLiterals.CorporalRank,
        GameLiterals.SergeantRank, GameLiterals.LieutenantRank, GameLiterals.CaptainRank,
        GameLiterals.MajorRank, GameLiterals.ColonelRank, GameLiterals.GeneralRank,
        GameLiterals.SpecialUnitAKey, GameLiterals.SpecialUnitBKey, GameLiterals.SpecialUnitCKey,
        GameLiterals.SpecialUnitDKey, GameLiterals.SpecialUnitEKey, GameLiterals.EventUnitKey,
    };

    // The squad of the current or last mission; null until a squad is assembled or ClearRoster.
    public static SoldierData[] Roster;
    public static List<SoldierData> Reserve = new List<SoldierData>(256);
    public static List<SoldierData> Fallen = new List<SoldierData>(256);
    public static Dictionary<string, float[]> ModifierTable;
    public static bool ModifierTableBuilt;

    sealed class KillsComparer : IComparer<SoldierData>
    {
        public int Compare(SoldierData a, SoldierData b)
        {
            return a.kills.CompareTo(b.kills);
        }
    }

    static KillsComparer killsComparison;

    public static int RankFromExperience(float experience)
    {
        int rank = 0;
        while (rank < RankThresholds.Length && experience >= RankThresholds[rank])
            rank++;
        return rank;
    }

    // 0 for rank 0 and any index outside 0-8.
    public static float MinExperienceOfRank(int rank)
    {
        return rank >= 1 && rank <= RankThresholds.Length ? RankThresholds[rank - 1] : 0f;
    }

    // The only writer of the three rank values.
    public static SoldierData ApplyRankValues(ref SoldierData soldier)
    {
        int rank = RankFromExperience(soldier.experience);
        soldier.burstSize = RankBurstSizes[rank];
        soldier.shotInterval = RankShotIntervals[rank];
        soldier.health = RankHealth[rank];
        return soldier;
    }

    // The highest rank's values, the reference maxima of the power calculation.
    public static void GetTopRankValues(out float burstSize, out float shotInterval, out float health)
    {
        burstSize = GeneralData.BurstSize;
        shotInterval = GeneralData.ShotInterval;
        health = GeneralData.Health;
    }

    public static void MarkDead(int id)
    {
        if (Roster == null) return;
        for (int i = 0; i < Roster.Length; i++)
            if (Roster[i].id == id) Roster[i].dead = true;
    }

    public static void AddKill(int id)
    {
        if (Roster == null) return;
        for (int i = 0; i < Roster.Length; i++)
        {
            if (Roster[i].id != id) continue;
            Roster[i].kills++;
            return;
        }
    }

    // To every living squad member; nothing in a level entered directly or in the special squad
    // mode. Ranks follow at the mission's end. A survival level's squad comes from a prefab, with
    // no roster: nothing to add to then.
    public static void AddExperienceToAll(float amount)
    {
        if (LevelStats.DirectStart != 0 || SceneNavigator.TutorialActive || Roster == null) return;
        for (int i = 0; i < Roster.Length; i++)
            if (!Roster[i].dead) Roster[i].experience += amount;
    }

    public static void AddToReserve(SoldierData soldier)
    {
        Reserve.Add(soldier);
    }

    public static void AddToFallen(SoldierData soldier)
    {
        Fallen.Add(soldier);
    }

    // Removes and returns the most experienced reserve soldier, the later one of equals; the empty
    // record from an empty reserve.
    public static SoldierData TakeBestFromReserve()
    {
        SoldierData best = new SoldierData();
        int bestIndex = 0;
        for (int i = 0; i < Reserve.Count; i++)
        {
            if (Reserve[i].experience < best.experience) continue;
            best = Reserve[i];
            bestIndex = i;
        }
        if (Reserve.Count > 0) Reserve.RemoveAt(bestIndex);
        return best;
    }

    // The squad, last member first, into the fallen or the reserve with ranks brought up to date.
    public static void ProcessMissionOutcome()
    {
        if (Roster == null) return;
        for (int i = Roster.Length - 1; i >= 0; i--)
        {
            SoldierData soldier = ApplyRankValues(ref Roster[i]);
            if (soldier.dead) Fallen.Add(soldier);
            else Reserve.Add(soldier);
        }
        ClearRoster();
    }

    public static void ClearRoster()
    {
        Roster = new SoldierData[0];
    }

    // Every squad and reserve soldier below the inventory's minimum rank starts that rank.
    public static void RaiseToMinimumRank()
    {
        float minimum = MinExperienceOfRank(PlayerPurchasedStuff.MinimumRank());
        if (Roster != null)
            for (int i = 0; i < Roster.Length; i++)
                RaiseTo(ref Roster[i], minimum);
        if (Reserve == null) return;
        for (int i = 0; i < Reserve.Count; i++)
        {
            SoldierData soldier = Reserve[i];
            RaiseTo(ref soldier, minimum);
            Reserve[i] = soldier;
        }
    }

    static void RaiseTo(ref SoldierData soldier, float experience)
    {
        if (soldier.experience >= experience) return;
        soldier.experience = experience;
        ApplyRankValues(ref soldier);
    }

    // The squad with the special units and extra soldiers the inventory holds; an absent squad
    // counts as empty.
    public static int GetSquadSize()
    {
        return (Roster != null ? Roster.Length : 0) +
               PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.SpecialUnitA) +
               PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.SpecialUnitD) +
               PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.SpecialUnitC) +
               PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.SpecialUnitE) +
               PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.SpecialUnitB);
    }

    public static int GetTotalSoldierCount()
    {
        return (Roster != null ? Roster.Length : 0) + Reserve.Count + Fallen.Count;
    }

    // The reserve and the fallen (not the squad), most kills first, at most max records.
    public static SoldierData[] GetSortedRoster(int max)
    {
        SoldierData[] all = new SoldierData[Reserve.Count + Fallen.Count];
        Reserve.CopyTo(all, 0);
        Fallen.CopyTo(all, Reserve.Count);
        if (killsComparison == null) killsComparison = new KillsComparer();
        System.Array.Sort(all, killsComparison);
        int count = System.Math.Min(System.Math.Max(max, 0), all.Length);
        SoldierData[] result = new SoldierData[count];
        for (int k = 0; k < count; k++)
            result[k] = all[all.Length - 1 - k];
        return result;
    }

    // The health change of a rank or unit kind at difficulty level 1-3; 0 for other keys and
    // levels.
    public static float GetModifier(string key, int level)
    {
        if (!ModifierTableBuilt)
        {
            ModifierTable = new Dictionary<string, float[]>();
            foreach (string modifierKey in ModifierKeys)
                ModifierTable[modifierKey] = new float[] { 2f, 0f, -2f };
            ModifierTableBuilt = true;
        }
        float[] entry;
        if (key == null || !ModifierTable.TryGetValue(key, out entry)) return 0f;
        if (level < 1 || level > 3) return 0f;
        return entry[level - 1] * GameSettings.HealthModifierFactor;
    }
}
