// The player's item inventory: a count per registered item type. Special units and the extra
// soldier join the next squad, training levels raise the roster's minimum rank and set the
// training bonuses, equipment adds combat bonuses and the doublers double rewards.
using System.Collections.Generic;
using KorvaEngine;

public static partial class PlayerPurchasedStuff
{
    public enum ItemType
    {
        BaseItem = 0,
        SpecialUnitA = 1,
        SpecialUnitB = 2,
        SpecialUnitC = 3,
        SpecialUnitD = 4,
        ExtraSoldier = 5,
        EquipmentA = 6,
        EquipmentB = 7,
        EquipmentC = 8,
        EquipmentD = 9,
        EquipmentE = 10,
        Training1 = 11,
        Training2 = 12,
        Training3 = 13,
        Training4 = 14,
        Training5 = 15,
        Training6 = 16,
        Training7 = 17,
        RewardDoubler = 18,
        ExperienceDoubler = 19,
        SpecialUnitE = 20,
    }

    // 0 plain, 1 squad member, 2 and 3 equipment, 5 training, 6 doubler; 4 is not used.
    public enum ItemClass
    {
        Plain = 0,
        SquadMember = 1,
        Equipment = 2,
        DefensiveEquipment = 3,
        Unused = 4,
        Training = 5,
        Doubler = 6,
    }

    public static readonly Dictionary<ItemType, int> Counts = new Dictionary<ItemType, int>();
    public static readonly Dictionary<ItemType, ItemClass> Classes = new Dictionary<ItemType, ItemClass>();
    public static readonly Dictionary<ItemType, string> Names = new Dictionary<ItemType, string>();
    public static readonly Dictionary<string, ItemType> TypesByName = new Dictionary<string, ItemType>();
    public static readonly List<ItemType> RegisteredTypes = new List<ItemType>();
    public static int SpecialsHeld;  // squad-member items added and not yet removed
    public static bool Registered;

    static readonly ItemType[] SpecialTypes = {
        ItemType.SpecialUnitA, ItemType.SpecialUnitB, ItemType.SpecialUnitC, ItemType.SpecialUnitD,
        ItemType.ExtraSoldier, ItemType.SpecialUnitE,
    };
    static readonly ItemType[] ForfeitedTypes = {
        ItemType.SpecialUnitA, ItemType.SpecialUnitB, ItemType.SpecialUnitC, ItemType.SpecialUnitD,
        ItemType.ExtraSoldier, ItemType.SpecialUnitE, ItemType.EquipmentA, ItemType.EquipmentB,
        ItemType.EquipmentC, ItemType.EquipmentD, ItemType.EquipmentE,
    };

    // Registers the 21 types in their fixed order, once per process.
    public static void Init()
    {
        if (Registered) return;
        Registered = true;
        Register(ItemType.BaseItem, ItemClass.Plain, GameLiterals.BaseItemItem);
        Register(ItemType.SpecialUnitA, ItemClass.SquadMember, GameLiterals.SpecialUnitAItem);
        Register(ItemType.SpecialUnitB, ItemClass.SquadMember, GameLiterals.SpecialUnitBItem);
        Register(ItemType.SpecialUnitC, ItemClass.SquadMember, GameLiterals.SpecialUnitCItem);
        Register(ItemType.SpecialUnitE, ItemClass.SquadMember, GameLiterals.SpecialUnitEItem);
        Register(ItemType.SpecialUnitD, ItemClass.SquadMember, GameLiterals.SpecialUnitDItem);
        Register(ItemType.ExtraSoldier, ItemClass.SquadMember, GameLiterals.ExtraSoldierItem);
        Register(ItemType.EquipmentA, ItemClass.Equipment, GameLiterals.EquipmentAItem);
        Register(ItemType.EquipmentB, ItemClass.Equipment, GameLiterals.EquipmentBItem);
        Register(ItemType.EquipmentC, ItemClass.Equipment, GameLiterals.EquipmentCItem);
        Register(ItemType.EquipmentD, ItemClass.DefensiveEquipment, GameLiterals.EquipmentDItem);
        Register(ItemType.EquipmentE, ItemClass.DefensiveEquipment, GameLiterals.EquipmentEItem);
        Register(ItemType.Training1, ItemClass.Training, GameLiterals.Training1Item);
        Register(ItemType.Training2, ItemClass.Training, GameLiterals.Training2Item);
        Register(ItemType.Training3, ItemClass.Training, GameLiterals.Training3Item);
        Register(ItemType.Training5, ItemClass.Training, GameLiterals.Training5Item);
        Register(ItemType.Training6, ItemClass.Training, GameLiterals.Training6Item);
        Register(ItemType.Training4, ItemClass.Training, GameLiterals.Training4Item);
        Register(ItemType.Training7, ItemClass.Training, GameLiterals.Training7Item);
        Register(ItemType.RewardDoubler, ItemClass.Doubler, GameLiterals.RewardDoublerItem);
        Register(ItemType.ExperienceDoubler, ItemClass.Doubler, GameLiterals.ExperienceDoublerItem);
        SpecialsHeld = 0;
    }

    // Adds the entries the type does not have yet; existing ones stay.
    public static void Register(ItemType type, ItemClass itemClass, string name)
    {
        if (!Classes.ContainsKey(type)) Classes.Add(type, itemClass);
        if (!Names.ContainsKey(type)) Names.Add(type, name);
        if (!TypesByName.ContainsKey(name)) TypesByName.Add(name, type);
        if (!Counts.ContainsKey(type))
        {
            Counts.Add(type, 0);
            RegisteredTypes.Add(type);
        }
    }

    public static bool Has(ItemType type)
    {
        int count;
        return Counts.TryGetValue(type, out count) && count >= 1;
    }

    public static bool HasByName(string name)
    {
        return Has(TypeByName(name));
    }

    // An unknown name gives BaseItem's value, as the default of the enumeration.
    public static ItemType TypeByName(string name)
    {
        ItemType type;
        return name != null && TypesByName.TryGetValue(name, out type) ? type : default(ItemType);
    }

    public static int GetCount(ItemType type)
    {
        int count;
        return Counts.TryGetValue(type, out count) ? count : 0;
    }

    public static ItemClass GetItemClass(ItemType type)
    {
        ItemClass itemClass;
        return Classes.TryGetValue(type, out itemClass) ? itemClass : ItemClass.Plain;
    }

    public static string GetItemName(ItemType type)
    {
        string name;
        return Names.TryGetValue(type, out name) ? name : "";
    }

    public static bool IsSpecial(ItemType type)
    {
        return Classes.ContainsKey(type) && Classes[type] == ItemClass.SquadMember;
    }

    static bool IsTraining(ItemType type)
    {
        return Classes.ContainsKey(type) && Classes[type] == ItemClass.Training;
    }

    // Set while an addition is only tried out (the soldier power previews): it unlocks nothing.
    public static bool AchievementsMuted;

    // A negative count subtracts. Training items raise the roster to the new minimum rank, set
    // the training bonuses and refill the loot bag.
    public static void AddItems(ItemType type, int count)
    {
        if (Counts.ContainsKey(type)) Counts[type] = count + Counts[type];
        if (count > 0 && IsSpecial(type)) SpecialsHeld++;
        if (IsTraining(type) && count != 0)
        {
            SoldierStorage.RaiseToMinimumRank();
            GameSettings.SetTrainingBonuses(TrainingRecord(type));
            if (type == ItemType.Training7 && !AchievementsMuted &&
                Application.loadedLevelName == GameLiterals.TrainingAchievementSceneName)
                GameCenterController.UnlockAchievement(1);
            LootTable.Refill();
        }
    }

    static GameSettings.TrainingUpgradeValues TrainingRecord(ItemType type)
    {
        switch (type)
        {
            case ItemType.Training1: return GameSettings.TrainingLevel1;
            case ItemType.Training2: return GameSettings.TrainingLevel2;
            case ItemType.Training3: return GameSettings.TrainingLevel3;
            case ItemType.Training4: return GameSettings.TrainingLevel4;
            case ItemType.Training5: return GameSettings.TrainingLevel5;
            case ItemType.Training6: return GameSettings.TrainingLevel6;
            default: return GameSettings.TrainingLevel7;
        }
    }

    public static void AddOne(ItemType type)
    {
        AddItems(type, 1);
    }

    // False and no change when none is held.
    public static bool RemoveOne(ItemType type)
    {
        if (GetCount(type) < 1) return false;
        Counts[type] = Counts[type] - 1;
        if (IsSpecial(type)) SpecialsHeld--;
        return true;
    }

    // Special units become available from fixed campaign levels on; other types always are.
    public static bool IsUnlocked(ItemType type)
    {
        int reached = SceneNavigator.HighestLevel;
        switch (type)
        {
            case ItemType.SpecialUnitB: return reached >= 3;
            case ItemType.SpecialUnitE: return reached >= 7;
            case ItemType.SpecialUnitC: return reached >= 11;
            case ItemType.SpecialUnitD: return reached >= 16;
            case ItemType.SpecialUnitA: return reached >= 21;
            default: return true;
        }
    }

    // One squad-member item at a time.
    public static bool CanAddSpecial(ItemType type)
    {
        return IsUnlocked(type) && !Has(type) && SpecialsHeld == 0;
    }

    // Training levels come one after another.
    public static bool CanAddTraining(ItemType type)
    {
        if (type >= ItemType.Training2 && type <= ItemType.Training7)
            return Has(type - 1) && !Has(type);
        return !Has(type);
    }

    public static bool IsOffered(ItemType type)
    {
        switch (GetItemClass(type))
        {
            case ItemClass.SquadMember: return IsUnlocked(type);
            case ItemClass.Training: return CanAddTraining(type);
            default: return !Has(type);
        }
    }

    public static bool CanAdd(ItemType type)
    {
        switch (GetItemClass(type))
        {
            case ItemClass.SquadMember: return CanAddSpecial(type);
            case ItemClass.Training: return CanAddTraining(type);
            default: return !Has(type);
        }
    }

    public static bool IsUnlocked(string name) { return IsUnlocked(TypeByName(name)); }
    public static bool CanAddSpecial(string name) { return CanAddSpecial(TypeByName(name)); }
    public static bool CanAddTraining(string name) { return CanAddTraining(TypeByName(name)); }
    public static bool IsOffered(string name) { return IsOffered(TypeByName(name)); }
    public static bool CanAdd(string name) { return CanAdd(TypeByName(name)); }

    public static bool IsSpecialHeld()
    {
        return SpecialsHeld > 0;
    }

    // The highest training level held, 0-7.
    public static int MinimumRank()
    {
        for (ItemType type = ItemType.Training7; type >= ItemType.Training1; type--)
            if (Has(type)) return type - ItemType.Training1 + 1;
        return 0;
    }

    // Bonus kinds: 0 health, 1 shot interval, 2 shot factor, 3 empty loot share, 4 damage.
    public static float GetUpgradeBonus(int kind)
    {
        switch (kind)
        {
            case 0: return GameSettings.TrainingHealthBonus;
            case 1: return GameSettings.TrainingShotIntervalBonus;
            case 2: return GameSettings.TrainingShotFactorBonus;
            case 3: return GameSettings.TrainingLootBonus;
            case 4: return GameSettings.TrainingDamageBonus;
            default: return 0f;
        }
    }

    // The bonus of the same kinds by the squad's rank level 1-5; none is bought yet, so 0.
    public static float GetUpgradeBonusByRank(int level)
    {
        return 0f;
    }

    // Bonus kinds: 1 shot interval, 2 shot factor, 3 none, 4 damage, 5 added health.
    public static float GetEquipmentBonus(int kind)
    {
        switch (kind)
        {
            case 1: return Has(ItemType.EquipmentA) ? GameSettings.EquipmentBonus1 : 0f;
            case 2: return Has(ItemType.EquipmentB) ? GameSettings.EquipmentBonus2 : 0f;
            case 4: return Has(ItemType.EquipmentC) ? GameSettings.EquipmentBonus3 : 0f;
            case 5:
                return (Has(ItemType.EquipmentD) ? GameSettings.EquipmentBonus4 : 0f) +
                       (Has(ItemType.EquipmentE) ? GameSettings.EquipmentBonus5 : 0f);
            default: return 0f;
        }
    }

    // The analytics event of an added item, training items and others each their own.
    public static void ReportAddition(ItemType type)
    {
        if (IsTraining(type)) AnalyticsEvents.TrainingAdded(GetItemName(type));
        else AnalyticsEvents.ItemAdded(GetItemName(type));
    }

    // The second form: the bought events, the non-training one with the flag byte.
    public static void ReportAddition(ItemType type, byte flag)
    {
        if (IsTraining(type)) AnalyticsEvents.TrainingBought(GetItemName(type));
        else AnalyticsEvents.ItemBought(GetItemName(type), flag);
    }

    static void SetCount(ItemType type, int count)
    {
        if (Counts.ContainsKey(type)) Counts[type] = count;
    }

    public static void ClearSpecials()
    {
        foreach (ItemType type in SpecialTypes)
            SetCount(type, 0);
        SpecialsHeld = 0;
    }

    public static void ClearEquipment()
    {
        for (ItemType type = ItemType.EquipmentA; type <= ItemType.EquipmentE; type++)
            SetCount(type, 0);
    }

    public static void ClearTraining()
    {
        for (ItemType type = ItemType.Training1; type <= ItemType.Training7; type++)
            SetCount(type, 0);
        GameSettings.SetTrainingBonuses(GameSettings.TrainingLevel0);
    }

    public static void ClearMissionItems()
    {
        ClearSpecials();
        ClearEquipment();
    }

    // Keeps the plain item and the doublers.
    public static void ClearProgressItems()
    {
        ClearMissionItems();
        ClearTraining();
    }

    // Leaving a mission early: each held mission item is reported lost, then all are cleared.
    public static void ForfeitMissionItems()
    {
        foreach (ItemType type in ForfeitedTypes)
            if (Has(type)) AnalyticsEvents.ItemLost(GetItemName(type));
        ClearMissionItems();
    }
}
