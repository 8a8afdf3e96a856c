// What the game counts during one level: the money earned, a counter per counted reward kind,
// the supply pickups, the charges of the squad's three special commands, the soldiers' ranks
// before the level and the level-wide flags. Every reward report pays the player at once and may
// show a floating popup where it happened.
using KorvaEngine;

public static class LevelStats
{
    public const int KindCount = 31;       // reward kinds 0 to 30
    public const int SupplyKindCount = 5;
    public const int ChargeTypeCount = 3;
    public const int NoChargeType = 3;     // the squad's selection when no type has charges
    public const int SupplyPopupKind = 31;
    public const int AchievementStepKind = 10;
    public const int CampaignPointMessage = 13;

    // 1 until the start-up screen has run: the level was entered directly. A reset leaves it.
    public static int DirectStart = 1;

    // True while the level's units may act.
    public static bool MissionRunning;

    // From the level's start until its mission ends.
    public static bool LevelInProgress;

    // Set once the squad stands in the level; the battle camera then takes its first soldier.
    public static bool SquadDeployed;

    public static int MoneyEarned;
    public static int SupplyMoneyEarned;

    // The mission chosen on the barracks screen (1 to 3); 0 after a reset. Kept in the chosen
    // mission's record.
    public static int SelectedMission
    {
        get { return SceneNavigator.Mission.Number; }
        set { SceneNavigator.Mission.Number = value; }
    }

    public static bool BonusAwarded;

    // The chosen difficulty, 1 (easy) to 3 (hard), set before a level; 2 scales nothing.
    public static int Difficulty = 2;

    // The level's three bonus item counters.
    public static int BonusA;
    public static int BonusB;
    public static int BonusC;

    // Per reward kind; only the counted kinds ever move.
    static readonly int[] kindCounts = new int[KindCount];
    static readonly int[] supplyCounts = new int[SupplyKindCount];

    // Charges of the thrown, launched and barrage commands.
    public static readonly int[] ChargeCounts = new int[ChargeTypeCount];

    // The controller object of the level and its two components; null until FindHud, and again
    // once the scene is unloaded (every use tests them).
    public static GameObject HudObject;
    public static SquadController Squad;
    public static EarningsPopupRelay RewardPopup;

    public static SoldierRank[] StartRanks = new SoldierRank[0];
    public static int[] MarkedIds = new int[0];

    // Per kind: its group (1 to 5), 0 for a counted kind outside the groups, -1 for a kind that
    // counts nothing; and whether it shows a popup.
    static readonly int[] KindGroups = {
        4, 4, 4, 4, 4, 1, 1, 2, 2, 3,   // 0-9
        3, 3, 3, 5, -1, 0, 5, -1, 5, 3, // 10-19
        1, 0, 1, 1, -1, 1, 1, -1, -1, -1, // 20-29
        5,                               // 30
    };
    static readonly bool[] KindPopups = {
        true, true, true, true, true, true, true, true, true, true,
        true, true, true, true, false, true, true, false, true, true,
        true, true, true, true, true, true, true, false, false, false,
        true,
    };

    public static void Reset()
    {
        MissionRunning = false;
        LevelInProgress = false;
        MoneyEarned = 0;
        SupplyMoneyEarned = 0;
        SelectedMission = 0;
        BonusAwarded = false;
        System.Array.Clear(kindCounts, 0, kindCounts.Length);
        System.Array.Clear(supplyCounts, 0, supplyCounts.Length);
        System.Array.Clear(ChargeCounts, 0, ChargeCounts.Length);
        StartRanks = new SoldierRank[0];
        MarkedIds = new int[0];
    }

    public static void FindHud()
    {
        HudObject = GameObject.FindGameObjectWithTag(GameLiterals.ControllerTag);
        if (HudObject == null) return;
        Squad = HudObject.GetComponent<SquadController>();
        RewardPopup = HudObject.GetComponent<EarningsPopupRelay>();
    }

    // A reward report. Every kind pays and adds to the level's score; only the counted kinds
    // count (by one, whatever the amount), and only the kinds with a popup show one. The height
    // is not used.
    public static void Add(int amount, Vector3 position, float height, int kind)
    {
        bool popup = false;
        if ((uint)kind < KindCount)
        {
            if (KindGroups[kind] >= 0) kindCounts[kind]++;
            popup = KindPopups[kind];
            if (kind == AchievementStepKind) GameCenterController.CountAchievement7Step();
        }
        MoneyEarned += amount;
        LevelScore.Score += amount;
        PlayerMoney.Add(amount);
        if (popup && RewardPopup != null) RewardPopup.ShowEarning(amount, position, kind);
    }

    // A supply pickup: counted and added to the level's supply totals, but not paid into the
    // player's money; its popup always shows the supply kind.
    public static void AddSupply(int amount, Vector3 position, float height, int supplyKind)
    {
        bool popup = false;
        if ((uint)supplyKind < SupplyKindCount)
        {
            supplyCounts[supplyKind]++;
            popup = true;
        }
        SupplyMoneyEarned += amount;
        LevelSessionFlags.SupplyTotal += amount;
        if (popup && RewardPopup != null) RewardPopup.ShowEarning(amount, position, SupplyPopupKind);
    }

    public static void AddCampaignPoint(Vector3 position)
    {
        CampaignProgress.AddPoints(1);
        GameObject controller = GameObject.FindGameObjectWithTag(GameLiterals.ControllerTag);
        HintPopup popup = controller != null ? controller.GetComponent<HintPopup>() : null;
        if (popup != null)
            popup.ShowAt(CampaignPointMessage, GameSettings.PickupMessageTime, position.x, position.y, position.z, 0,
                         1);
    }

    public static void AddBonusA(int amount) { BonusA += amount; }
    public static void AddBonusB(int amount) { BonusB += amount; }
    public static void AddBonusC(int amount) { BonusC += amount; }

    public static int GetMoneyEarned() { return MoneyEarned; }
    public static int GetSelectedMission() { return SelectedMission; }
    public static void SetSelectedMission(int mission) { SelectedMission = mission; }

    // The counter of a reward kind; 0 for a kind that counts nothing.
    public static int GetCount(int kind)
    {
        return (uint)kind < KindCount ? kindCounts[kind] : 0;
    }

    public static int GetSupplyCount(int supplyKind)
    {
        return (uint)supplyKind < SupplyKindCount ? supplyCounts[supplyKind] : 0;
    }

    // The group of a reward kind (1 to 5), 0 for none.
    public static int GroupOf(int kind)
    {
        return (uint)kind < KindCount && KindGroups[kind] > 0 ? KindGroups[kind] : 0;
    }

    public static int CountGroup(int group)
    {
        int sum = 0;
        for (int kind = 0; kind < KindCount; kind++)
            if (KindGroups[kind] == group) sum += kindCounts[kind];
        return sum;
    }

    public static int ValueGroup(int group)
    {
        int sum = 0;
        for (int kind = 0; kind < KindCount; kind++)
            if (KindGroups[kind] == group) sum += kindCounts[kind] * GameSettings.GetReward(kind);
        return sum;
    }

    public static int CountGroup1() { return CountGroup(1); }
    public static int CountGroup2() { return CountGroup(2); }
    public static int CountGroup3() { return CountGroup(3); }
    public static int CountGroup4() { return CountGroup(4); }
    public static int CountGroup5() { return CountGroup(5); }
    public static int ValueGroup1() { return ValueGroup(1); }
    public static int ValueGroup2() { return ValueGroup(2); }
    public static int ValueGroup3() { return ValueGroup(3); }
    public static int ValueGroup4() { return ValueGroup(4); }
    public static int ValueGroup5() { return ValueGroup(5); }

    public static int TotalValue()
    {
        int sum = 0;
        for (int group = 1; group <= 5; group++)
            sum += ValueGroup(group);
        return sum;
    }

    public static int GetCharges(int type)
    {
        return ChargeCounts[type];
    }

    public static bool HasCharges(int type)
    {
        return ChargeCounts[type] > 0;
    }

    public static bool HasThrown() { return HasCharges(0); }
    public static bool HasLaunched() { return HasCharges(1); }
    public static bool HasBarrage() { return HasCharges(2); }

    public static bool HasSeveralChargeTypes()
    {
        int types = 0;
        for (int type = 0; type < ChargeTypeCount; type++)
            if (ChargeCounts[type] > 0) types++;
        return types >= 2;
    }

    // More charges of a type; with none selected the type becomes the selection, and the label
    // follows the selected type's count.
    public static void AddCharges(int type, int count)
    {
        ChargeCounts[type] += count;
        if (Squad == null) return;
        if (Squad.selected == SpecialWeapon.None) Squad.selected = (SpecialWeapon)type;
        if ((int)Squad.selected == type) ShowChargeLabel(type);
    }

    // Uses one charge: false without one. The last one moves the squad's selection to the next
    // type with charges, in the order t+1, t+2 (wrapping), or to none.
    public static bool UseCharge(int type)
    {
        if (ChargeCounts[type] < 1) return false;
        ChargeCounts[type] -= 1;
        if (ChargeCounts[type] <= 0 && Squad != null)
        {
            for (int step = 1; step < ChargeTypeCount; step++)
            {
                int next = (type + step) % ChargeTypeCount;
                if (ChargeCounts[next] <= 0) continue;
                Squad.selected = (SpecialWeapon)next;
                ShowChargeLabel(next);
                return true;
            }
            Squad.selected = SpecialWeapon.None;
            Squad.chargeLabel = Squad.noChargeLabel;
        }
        return true;
    }

    public static bool TryUseThrown() { return UseCharge(0); }
    public static bool TryUseLaunched() { return UseCharge(1); }
    public static bool TryUseBarrage() { return UseCharge(2); }

    static void ShowChargeLabel(int type)
    {
        string prefix = Squad.chargeLabelPrefixes != null && type < Squad.chargeLabelPrefixes.Length
                            ? Squad.chargeLabelPrefixes[type]
                            : "";
        Squad.chargeLabel = prefix + GameLiterals.ChargeLabelSeparator +
                            ChargeCounts[type].ToString(System.Globalization.CultureInfo.InvariantCulture) +
                            GameLiterals.ChargeLabelClosing;
    }

    // The rank of every roster slot now, for the results screen's promotions.
    public static void RecordStartRanks()
    {
        SoldierStorage.SoldierData[] roster = SoldierStorage.Roster;
        int count = roster != null ? roster.Length : 0;
        StartRanks = new SoldierRank[count];
        for (int i = 0; i < count; i++)
            StartRanks[i] = (SoldierRank)SoldierStorage.RankFromExperience(roster[i].experience);
    }

    public static SoldierRank[] GetStartRanks()
    {
        return StartRanks;
    }

    public static void SetMarkedIds(int[] ids)
    {
        MarkedIds = ids ?? new int[0];
    }

    public static bool IsMarked(int id)
    {
        for (int i = 0; i < MarkedIds.Length; i++)
            if (MarkedIds[i] == id) return true;
        return false;
    }
}
